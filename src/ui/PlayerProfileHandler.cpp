/*
 * Holds the handles of one seat's tab and switches its look. OnActivePlayer and OnInactivePlayer
 * are a pair that set the same parts to opposite states, so a part added to one needs its
 * counterpart in the other. SetFill moves the ring in between, and the money clips and the
 * game-over mark work apart from the turn state.
 */
#include "ui/PlayerProfileHandler.h"

#include "rules/TollaroConstants.h"

using platform::ui::Color;
using platform::ui::Object;

namespace {
constexpr Color kInactive{0.78f, 0.80f, 0.84f, 1};
constexpr Color kSelectedOutline{1.0f, 0.84f, 0.25f, 1};
// With an alpha of 0 the outline is invisible without being switched off.
constexpr Color kUnselectedOutline{1, 1, 1, 0};
} // namespace

// The parts are looked up below the seat's own root, so the same child names serve each seat.
PlayerProfileHandler::PlayerProfileHandler(platform::ui::Toolkit& kit, int seat) {
    const std::string base = "BoardPage/SeatTabs/Seat" + std::to_string(seat);
    Object root = Object::Find(kit, base);
    mTab = root.FindChild("Button");
    mNameTab = root.FindChild("NameTab");
    mNameLabel = root.FindChild("NameLabel");
    mPiecePart1 = root.FindChild("PiecePart1");
    mPiecePart2 = root.FindChild("PiecePart2");
    mTurnIndicator = root.FindChild("TurnIndicator");
    mTurnRing = root.FindChild("TurnIndicator/Ring");
    mPicture = root.FindChild("Picture");
    mMoneyLabel = root.FindChild("MoneyLabel");
    mGameOver = root.FindChild("GameOver");
    mGameOverReason = root.FindChild("GameOver/ReasonLabel");
    mEarnedClip = root.FindChild("EarnedClip");
    mSpentClip = root.FindChild("SpentClip");
    mBackground = root.FindChild("Background");
    mNameTag = root.FindChild("NameTag");
    mOutline = root.FindChild("Outline");
    mComputerMark = root.FindChild("ComputerMark");
}

void PlayerProfileHandler::OnActivePlayer() {
    using Quarn::Vexil::Tollaro::TollaroConstants;
    mIsActive = true;
    mBackground.SetPicture("ui/tab_active");
    mNameTab.SetActive(true);
    mTurnIndicator.SetActive(true);
    // The ring starts full at each turn, whatever SetFill left from the one before.
    mTurnRing.SetFill(1);
    // Only this skin tints the background and outline; with the others the picture alone tells the
    // two states apart.
    if (TollaroConstants::Skin == TollaroConstants::Skins::Tollaro) {
        mBackground.SetColor(Color::White());
        mOutline.SetColor(kSelectedOutline);
    }
}

void PlayerProfileHandler::OnInactivePlayer() {
    using Quarn::Vexil::Tollaro::TollaroConstants;
    mIsActive = false;
    mBackground.SetPicture("ui/tab_inactive");
    mNameTab.SetActive(false);
    mTurnIndicator.SetActive(false);
    mTurnRing.SetFill(1);
    if (TollaroConstants::Skin == TollaroConstants::Skins::Tollaro) {
        mBackground.SetColor(kInactive);
        mOutline.SetColor(kUnselectedOutline);
    }
}

// The mark stays until ClearGameOver takes it off; the turn methods do not touch it.
void PlayerProfileHandler::OnBankrupt(const std::string& cause) const {
    mGameOver.SetActive(true);
    mGameOverReason.SetText(cause);
}

void PlayerProfileHandler::ClearGameOver() const {
    mGameOver.SetActive(false);
    mGameOverReason.SetText("");
}

void PlayerProfileHandler::OnEarningMoney(platform::FrameLoop& loop, platform::OwnerId owner) const {
    mEarnedClip.SetActive(true);
    // The callback gets its own copy of the handle rather than this tab's address, so it does not
    // depend on the tab object still being there when the clip ends. The clip is made active
    // before it plays and hidden again by that callback.
    platform::ui::Clip clip = mEarnedClip;
    clip.Play(loop, owner, [clip] { clip.SetActive(false); });
}

// Works like OnEarningMoney on a separate clip, so a gain and a payment close together do not cut
// each other off.
void PlayerProfileHandler::OnSpendingMoney(platform::FrameLoop& loop, platform::OwnerId owner) const {
    mSpentClip.SetActive(true);
    platform::ui::Clip clip = mSpentClip;
    clip.Play(loop, owner, [clip] { clip.SetActive(false); });
}
