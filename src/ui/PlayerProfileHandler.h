#pragma once
// One seat's tab on the board page: picture, name, money, turn indicator and ring, game-over mark.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"

#include <string>

class PlayerProfileHandler {
public:
    // A default-built handler has looked nothing up; the elements are bound by the other
    // constructor, so assign a handler built that way before using the tab.
    PlayerProfileHandler() = default;
    PlayerProfileHandler(platform::ui::Toolkit& kit, int seat);

    void OnActivePlayer();
    void OnInactivePlayer();
    void SetFill(float fill) const { mTurnRing.SetFill(fill); }
    void OnBankrupt(const std::string& cause) const;
    // The tabs outlive a match: a new one starts without the last one's end marks.
    void ClearGameOver() const;
    void OnEarningMoney(platform::FrameLoop& loop, platform::OwnerId owner) const;
    void OnSpendingMoney(platform::FrameLoop& loop, platform::OwnerId owner) const;

    platform::ui::Button mTab;
    platform::ui::Image mNameTab;
    platform::ui::Label mNameLabel;
    platform::ui::Image mPiecePart1, mPiecePart2;
    platform::ui::Object mTurnIndicator;
    platform::ui::Image mTurnRing;
    platform::ui::Image mPicture;
    platform::ui::Label mMoneyLabel;
    platform::ui::Object mGameOver;
    platform::ui::Label mGameOverReason;
    platform::ui::Clip mEarnedClip, mSpentClip;
    platform::ui::Image mBackground, mNameTag, mOutline;
    // Marks a seat the computer plays.
    platform::ui::Object mComputerMark;
    // OnActivePlayer sets this and OnInactivePlayer clears it, so it stays false until the first
    // turn.
    bool mIsActive = false;
};
