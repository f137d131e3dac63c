#pragma once
// The board page's seat tabs, money display, roll button and the end pages.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"
#include "rules/SeatTabs.h"
#include "services/SceneContext.h"
#include "ui/PlayerProfileHandler.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Quarn::Vexil::Tollaro {

class Board;
class GameManager;

class UIManager : public platform::Behaviour, public SeatTabs {
public:
    UIManager(SceneContext& ctx, GameManager& game, Board& board);

    // Opens the match page and plays the opening; the first turn starts when it ends.
    void StartGame() override;

    void ToggleDice(bool flag) override;
    bool IsRollUsable() const override { return mRollButton.IsInteractable(); }
    // The full-screen clips go through the board's notification queue.
    void ShowSalaryVFX() override;
    void ShowTradeAcceptedVFX() override;
    void ShowTradeDeclinedVFX() override;
    void ShowReachedJailVFX() {}
    void SetPlayerName(int id, const std::string& name, const std::string& picture) override;
    void SetMoneyStats(int id, int oldmoney, int newmoney, bool overrideFlag, bool overrideAnimateFlag) override;
    void ReflectTurnIndicatorChanges(int index, int count) override;
    void SetTurnFill(int id, float fill) override;
    void OnEarningMoney(int id) override;
    void OnSpendingMoney(int id) override;
    void OnBankrupt(int id, const std::string& cause) override;
    void SetTradeButtonUsable(bool usable) override;
    void OnGameEnded(bool isAWin, bool causeOfDC) override;
    // The badge that tells the person the match was saved; it animates and hides by itself.
    void ShowSavedBadge() override;
    // The game's built-in version against the remote "GameVersion" setting of the skin; false
    // when the remote names another version. The one check for start-up and the online modes.
    bool IsLatestVersion() const;
    static std::string BuiltInVersion();
    static std::string RemoteVersionKey();
    static std::string GetStandings(int placing);
    static std::string FormatMoney(int value);
    // The seat is played by the computer and its tab says so.
    bool IsShownAsComputer(int id) const;

    // Told when an end page opens (the screen flow follows it).
    std::function<void()> mOnEndPageShown;

    PlayerProfileHandler& Tab(int id) { return mTabs.at(static_cast<std::size_t>(id)); }

private:
    platform::Routine AnimateTabs(int count);
    platform::Routine AnimateSavedBadge();
    void FillStandings(platform::ui::Object page, bool isAWin);

    SceneContext& mCtx;
    GameManager& mGame;
    Board& mBoard;
    std::array<PlayerProfileHandler, 6> mTabs;
    std::array<std::uint64_t, 6> mMoneyTweens{};
    platform::ui::Object mBoardPage, mWonPage, mLostPage, mPausePage;
    platform::ui::Button mRollButton;
    platform::ui::Transform mSavedBadge;
    platform::ui::Object mDiceEffect;
    platform::ui::Button mTradeButton;
    platform::ui::Label mTradeLabel;
};

} // namespace Quarn::Vexil::Tollaro
