// Jail: the ways in, the choices a jailed seat is offered, and the ways out.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Path of the jail window; the helpers below append a button's name to it.
const std::string kWindow = "BoardPage/Windows/InJail";

// Square 10 has two places for a piece, the cell (mTileContents) and the visiting side
// (mTileContentsOther). The tests tell jailed from free by the piece's parent as well as by
// mIsInJail.
class Jail : public MatchFixture {
protected:
    // Seat 1 sits in jail; seat 0 ends a quiet turn so that seat 1's turn starts.
    void JailSeatOneAndPassTheTurn() {
        // The jail state, the piece's square number and its place on the board are set one by one,
        // since no move is played that would bring them into line.
        Seat(1).PutInJail();
        PieceOf(1).SetTileID(10);
        GetBoard().PlacePiece(PieceOf(1), 10, false);
        // 1 + 3 is no double and the tax square makes no offer, so seat 0 is done after this one
        // roll and its turn can be passed on. The tax touches only seat 0's money.
        ASSERT_TRUE(Roll(1, 3)); // income tax
        SettleTurn();
        PressDone();
        ASSERT_EQ(Game().GetActiveID(), 1);
    }
    // Usable asks whether a click would be accepted, Shown only whether the button is visible. A
    // greyed-out button is shown but not usable.
    bool Usable(const std::string& button) { return mKit.CanClick(mKit.Find(kWindow + "/" + button)); }
    bool Shown(const std::string& button) { return mKit.IsActiveInHierarchy(mKit.Find(kWindow + "/" + button)); }
    int Count(Board::NotificationType type) {
        const auto& raised = Raised();
        return static_cast<int>(std::count_if(raised.begin(), raised.end(), [type](const auto& n) { return n.mType == type; }));
    }
};

// The starts lie on both sides of square 10. From 35 or 36 a forward move would cross the start,
// so the unchanged 1000 shows that no salary is paid on the way to jail.
TEST_F(Jail, GoingToJailMovesThePieceWithoutSalaryFromEitherSide) {
    StartPassAndPlay(2);
    struct Case {
        int mStart;
        Game::LogType mLog;
        const char* mLine;
    } cases[] = {
        {5, Game::LogType::GoToJail, "Player1 got sent to the JAIL."},
        {35, Game::LogType::Overspeeding, "Player1 got sent to JAIL for OVERSPEEDING."},
        {36, Game::FortuneLog(8), "<b>Player1 was taken to JAIL for painting the statue."},
        {2, Game::TreasuryLog(13), "<b>Player1 was sent to JAIL by the judge."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLine);
        // The cases share one match, so the seat is freed first. The turn count and the doubles
        // count get values other than zero so that their reset by GoToJail can be seen.
        Seat(0).mIsInJail = false;
        Seat(0).mWasInJailTurns = 1;
        Game().mDoublesCount = 2;
        PieceOf(0).SetTileID(c.mStart);
        Completion done("GoToJail");
        Game().GoToJail(c.mLog, done.Callback());
        // The jail state and the log line are in place as soon as GoToJail returns. The piece
        // arrives later, so its square is checked only after the completion has run.
        EXPECT_TRUE(Seat(0).mIsInJail);
        EXPECT_EQ(Seat(0).mWasInJailTurns, 0);
        EXPECT_EQ(Game().mDoublesCount, 0);
        EXPECT_TRUE(Game().mJailSkipDouble);
        EXPECT_EQ(mLogLines.back(), c.mLine);
        RunUntil([&] { return done.Count() > 0; });
        done.ExpectOnce();
        EXPECT_EQ(PieceOf(0).GetTileID(), 10);
        EXPECT_EQ(PieceOf(0).pieceTrans.Parent(), TileAt(10).mTileContents) << "in the cell, not visiting";
        EXPECT_EQ(Seat(0).mMoney, 1000);
    }
}

// The window offers choices without forcing one: the dice stay usable beside it, and rolling
// counts as trying for a double. An option the seat cannot take stays visible but greyed out.
TEST_F(Jail, AJailedPersonIsOfferedTheChoicesAtTheStartOfItsTurn) {
    StartPassAndPlay(2);
    JailSeatOneAndPassTheTurn();
    EXPECT_TRUE(GetBoard().IsInJailShowing());
    EXPECT_EQ(mKit.GetColor(mKit.Find(kWindow + "/Piece")), Game().mPlayerColor[1]);
    EXPECT_TRUE(Usable("PayFineButton"));
    EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "/PayFineButton/Label")), "PAY $100") << "the button says what it costs";
    EXPECT_TRUE(Shown("UseCardButton"));
    EXPECT_FALSE(Usable("UseCardButton")) << "no card held";
    EXPECT_FLOAT_EQ(mKit.GetColor(mKit.Find(kWindow + "/UseCardButton/Label")).a, 0.5f);
    EXPECT_TRUE(Usable("RollForDoubleButton"));
    EXPECT_TRUE(RollUsable()) << "the seat may roll without choosing";
    // The tip is read only after time has run, unlike the buttons, which are right as soon as the
    // turn starts.
    Tick(1);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/TipLabel")), "Make a decision");
}

// The fine needs at least its full amount, so 100 can pay and 99 cannot. One card of either deck
// is enough for the card button, and the message names only the ways that are open.
TEST_F(Jail, TheChoicesFollowMoneyAndHeldCards) {
    struct Case {
        int mMoney;
        bool mFortuneCard, mTreasuryCard;
        bool mPayUsable, mCardUsable;
        const char* mMessage;
    } cases[] = {
        {100, false, false, true, false, "Pay to leave, use a card, or try for a double."},
        {99, false, false, false, false, "You have $99, less than the $100 fine: try for a double."},
        {99, true, false, false, true, "You have $99, less than the $100 fine: use a card, or try for a double."},
        {500, false, true, true, true, "Pay to leave, use a card, or try for a double."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mMoney);
        // The old app is dropped so that each case starts from a new match, with no jail state or
        // cards left from the one before.
        mApp.reset();
        StartPassAndPlay(2);
        // Money and cards are set before the turn passes to seat 1, so the window already opens on
        // these values.
        Seat(1).mMoney = c.mMoney;
        Seat(1).mHasGetOutOfJailFortuneCard = c.mFortuneCard;
        Seat(1).mHasGetOutOfJailTreasuryCard = c.mTreasuryCard;
        JailSeatOneAndPassTheTurn();
        EXPECT_EQ(Usable("PayFineButton"), c.mPayUsable);
        EXPECT_EQ(Usable("UseCardButton"), c.mCardUsable);
        EXPECT_EQ(mKit.Text(mKit.Find(kWindow + "/MessageLabel")), c.mMessage) << "a greyed-out PAY says why";
    }
}

// Paying takes effect within the click: the seat is free, the money is 1000 - 100 = 900 and the
// window is closed before any roll. The seat then has an ordinary turn, in which a double earns
// another roll.
TEST_F(Jail, PayingTheFineFreesTheSeatToRollAndADoubleRollsAgain) {
    StartPassAndPlay(2);
    JailSeatOneAndPassTheTurn();
    ASSERT_TRUE(mKit.Click(kWindow + "/PayFineButton"));
    EXPECT_FALSE(Seat(1).mIsInJail);
    EXPECT_EQ(Seat(1).mMoney, 900);
    EXPECT_EQ(mLogLines.back(), "Player2 paid a fine of $100 to get out of JAIL.");
    EXPECT_EQ(Count(Board::NotificationType::Paid100Fine), 1);
    EXPECT_FALSE(GetBoard().IsInJailShowing());
    EXPECT_FALSE(Shown("PayFineButton"));
    EXPECT_EQ(PieceOf(1).pieceTrans.Parent(), TileAt(10).mTileContentsOther) << "just visiting";
    EXPECT_EQ(mCalls.back(), "OnPayJail100Fine,1");
    // 2 + 2 takes the piece from 10 to 14. The offer there has to be declined before the extra
    // roll becomes available.
    ASSERT_TRUE(Roll(2, 2)); // to 14, a site
    SettleTurn();
    EXPECT_EQ(PieceOf(1).GetTileID(), 14);
    DeclineOffer();
    EXPECT_EQ(Game().GetActiveID(), 1) << "a double after the fine rolls again";
    EXPECT_TRUE(RollUsable());
}

// With both cards held, one use spends only the Fortune card; the Treasury flag stays set for the
// next time.
TEST_F(Jail, AHeldCardFreesTheSeatAndTheFortuneOneIsPlayedFirst) {
    StartPassAndPlay(2);
    CardManager& cards = Cards();
    Card* fortune = cards.mGetOutOfJailFortuneCard;
    Card* treasury = cards.mGetOutOfJailTreasuryCard;
    // Both cards leave their draw piles, as they would when drawn. The deck count at the end
    // relies on this: the Fortune pile holds 15 without the held card and must come back to 16
    // with it.
    cards.mFortuneCards.Erase(fortune);
    cards.mTreasuryCards.Erase(treasury);
    fortune->mIsPlayerOwned = treasury->mIsPlayerOwned = true;
    Seat(1).mHasGetOutOfJailFortuneCard = Seat(1).mHasGetOutOfJailTreasuryCard = true;
    JailSeatOneAndPassTheTurn();
    ASSERT_TRUE(Usable("UseCardButton"));
    ASSERT_TRUE(mKit.Click(kWindow + "/UseCardButton"));
    EXPECT_FALSE(Seat(1).mIsInJail);
    EXPECT_EQ(Seat(1).mMoney, 1000);
    EXPECT_FALSE(Seat(1).mHasGetOutOfJailFortuneCard);
    EXPECT_TRUE(Seat(1).mHasGetOutOfJailTreasuryCard);
    EXPECT_FALSE(fortune->mIsPlayerOwned);
    EXPECT_EQ(cards.mUsedFortuneCards.back(), fortune);
    EXPECT_EQ(mLogLines.back(), "Player2 used a JAIL PASS (FORTUNE).");
    EXPECT_EQ(Count(Board::NotificationType::UseCard), 1);
    EXPECT_EQ(PieceOf(1).pieceTrans.Parent(), TileAt(10).mTileContentsOther);

    // The next time the Treasury card goes.
    Seat(1).PutInJail();
    Completion done("OnUseJailFreeCard");
    Game().Dispatch(Calls::OnUseJailFreeCard{1}, done.Callback());
    EXPECT_EQ(mLogLines.back(), "Player2 used a JAIL PASS (TREASURY).");
    EXPECT_EQ(cards.mUsedTreasuryCards.back(), treasury);

    // The played Fortune card comes round again at the deck's next refill.
    while (!cards.mFortuneCards.empty()) cards.UsedFortuneCard();
    cards.RefillFortuneCards();
    EXPECT_EQ(cards.mFortuneCards.size(), 16u);
    EXPECT_NE(std::find(cards.mFortuneCards.begin(), cards.mFortuneCards.end(), fortune), cards.mFortuneCards.end());
}

// The button closes the window and rolls in one step. 3 and 4 are no double, so the seat stays in
// jail, its count of jail turns goes to 1 and the turn can be ended.
TEST_F(Jail, RollForDoubleClosesTheWindowAndRolls) {
    StartPassAndPlay(2);
    JailSeatOneAndPassTheTurn();
    // The dice values are queued before the click, since the click itself rolls.
    mDice->Push(3);
    mDice->Push(4);
    ASSERT_TRUE(mKit.Click(kWindow + "/RollForDoubleButton"));
    EXPECT_FALSE(GetBoard().IsInJailShowing());
    SettleTurn();
    EXPECT_TRUE(Seat(1).mIsInJail);
    EXPECT_EQ(Seat(1).mWasInJailTurns, 1);
    EXPECT_TRUE(DoneShown());
}

// The roll is made with the dice instead of the window's button. The window must close at once,
// before the piece has settled, and the double both frees the seat and moves it: 10 + 5 + 5 = 20.
TEST_F(Jail, RollingWithTheWindowOpenClosesIt) {
    StartPassAndPlay(2);
    JailSeatOneAndPassTheTurn();
    ASSERT_TRUE(Roll(5, 5)); // a double frees the seat
    EXPECT_FALSE(GetBoard().IsInJailShowing());
    EXPECT_FALSE(Shown("PayFineButton")) << "no fine to pay once the seat has rolled";
    SettleTurn();
    EXPECT_FALSE(Seat(1).mIsInJail);
    EXPECT_EQ(PieceOf(1).GetTileID(), 20);
}

// Paying or playing a card needs a jailed seat, and seat 7 does not exist in a match of two. None
// of the three calls may take money, raise a notification or move the piece.
TEST_F(Jail, LeavingJailNeedsASeatInJail) {
    StartPassAndPlay(2);
    // The piece starts away from square 10, so being put on the visiting side by mistake would
    // show.
    PieceOf(0).SetTileID(25);
    Completion fine("fine of a free seat"), card("card of a free seat"), nobody("fine of no seat");
    Game().Dispatch(Calls::OnPayJail100Fine{0}, fine.Callback());
    Game().Dispatch(Calls::OnUseJailFreeCard{0}, card.Callback());
    Game().Dispatch(Calls::OnPayJail100Fine{7}, nobody.Callback());
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(Count(Board::NotificationType::Paid100Fine), 0);
    EXPECT_NE(PieceOf(0).pieceTrans.Parent(), TileAt(10).mTileContentsOther);
}

// The dispatched call asks only that the seat is in jail, not that it holds a card. Whether a card
// is held is judged earlier, by the window's button, which is greyed out without one.
TEST_F(Jail, ACardPlayedWithoutOneStillFrees) {
    StartPassAndPlay(2);
    Seat(0).PutInJail();
    Completion done("OnUseJailFreeCard");
    Game().Dispatch(Calls::OnUseJailFreeCard{0}, done.Callback());
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_EQ(Count(Board::NotificationType::UseCard), 1);
}

} // namespace
