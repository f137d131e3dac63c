// The back key on the board: open windows first (newest first, never past the debt decision),
// then an in-match mode, then the pause page; and the log window it closes.
#include "MatchFixture.h"

#include "ui/ScreenFlow.h"

using namespace Quarn::Vexil::Tollaro;
using ScreenID = UI::ScreenID;

namespace {

// Presses back in a started two-seat match and checks what each press closes or leaves alone.
// Windows are opened by option clicks or direct board calls, and the outcome is read from the
// toolkit's active state, the in-match mode, the dimmed squares and the current screen. SetUp has
// already played through the opening, so a test begins at the first turn.
class BackKey : public MatchFixture {
protected:
    void SetUp() override { StartPassAndPlay(2); }
    ScreenFlow& F() { return mApp->GetScene().Flow(); }
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    int Dimmed() {
        int n = 0;
        for (int i = 0; i < 40; ++i) n += TileAt(i).IsDimmed() ? 1 : 0;
        return n;
    }
};

TEST_F(BackKey, ClosesTheNewestWindowThenLeavesTheModeThenPauses) {
    // Squares 1 and 3 together are a whole colour group, the holding that building asks for.
    Own(0, 1);
    Own(0, 3);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Build"));
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Log"));
    // Opening the log leaves the build mode and closes its window.
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_FALSE(Shown("BoardPage/Windows/Build"));
    EXPECT_EQ(mKit.ScrollPosition(mKit.Find("BoardPage/Windows/Log/Scroll"), true), 1.0f);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Mortgage"));
    // The two are the log and the mortgage window, in that order, since the build window left the
    // list when the log opened. The next two presses depend on this order.
    ASSERT_EQ(GetBoard().OpenWindows().size(), 2u);

    F().BackButtonHandler();
    EXPECT_FALSE(Shown("BoardPage/Windows/Mortgage"));
    EXPECT_TRUE(Shown("BoardPage/Windows/Log"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_EQ(Dimmed(), 0);
    EXPECT_TRUE(mKit.IsActive(PieceOf(0).pieceObject.Id()));
    F().BackButtonHandler();
    EXPECT_FALSE(Shown("BoardPage/Windows/Log"));
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Game);

    // A mode without a listed window: the key leaves it and lifts the dimming.
    Game().SetIngameMode(Game::IngameMode::Sell);
    GetBoard().ToggleTilesEligibility(true);
    F().BackButtonHandler();
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
    EXPECT_EQ(Dimmed(), 0);
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Game);
    // With no window listed and no mode set there is nothing left to close, so this fourth press
    // is the first to leave the game page.
    F().BackButtonHandler();
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Pause);
}

TEST_F(BackKey, DoesNothingWhileTheDebtDecisionIsOpenOrAnAuctionRuns) {
    GetBoard().OpenBankruptcyOrRepayBoard();
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Log"));
    F().BackButtonHandler();
    // The log was opened after the debt window and is the newest, yet the press spares it: an open
    // debt decision outranks the newest-first rule.
    EXPECT_TRUE(Shown("BoardPage/Windows/Log")) << "whatever window is on top";
    EXPECT_TRUE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Game);
    // Both windows must go before the auction half. With the debt decision still open the press
    // would do nothing anyway, and the auction checks would prove nothing.
    GetBoard().CloseLogBoard();
    GetBoard().CloseBankruptcyOrRepayBoard();

    Game().SetIngameMode(Game::IngameMode::Auction);
    F().BackButtonHandler();
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Auction);
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Game);
}

TEST_F(BackKey, WithTheChatOnTopItClosesTheChatAndKeepsTheMode) {
    Own(0, 1);
    Own(0, 3);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Build"));
    // Listing a window and showing it are separate steps here. Added after the build window, the
    // chat counts as the newest.
    GetBoard().AddOpenWindows(GetBoard().mChatWindow);
    GetBoard().mChatWindow.SetActive(true);
    F().BackButtonHandler();
    EXPECT_FALSE(Shown("BoardPage/Windows/Chat"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::Build);
    EXPECT_TRUE(Shown("BoardPage/Windows/Build"));
}

TEST_F(BackKey, AListedWindowClosedOverTheForSaleWindowKeepsItsDimming) {
    ASSERT_TRUE(Roll(1, 2));
    SettleTurn();
    ASSERT_TRUE(OfferShown());
    GetBoard().DisplayLogBoard();
    F().BackButtonHandler();
    EXPECT_FALSE(Shown("BoardPage/Windows/Log"));
    EXPECT_TRUE(OfferShown());
    // All 40 squares but one are dimmed. Had closing the log cleared the dimming as well, the
    // count would be 0.
    EXPECT_EQ(Dimmed(), 39) << "the for-sale window's dimming stays";
}

} // namespace
