// Debt at a turn start, repaying it by selling and mortgaging, the three ways of leaving the
// match, the knock-out order and the end pages' standings.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/Property.h"
#include "ui/ScreenFlow.h"
#include "RulesProbe.h"

#include <algorithm>
#include <functional>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Drives whole matches through the rules and the fake interface to check how debt holds a turn,
// how it is repaid and how seats leave. Money is written straight into a seat, a turn start, a
// roll or a trade lets the game meet it, and the tests then read windows, buttons and
// notifications. A turn has to start, or the cause has to run, after the money is set, since that
// is when the debt shows.
class Debt : public MatchFixture {
protected:
    // Asks for activity in the whole hierarchy, so an active child of a hidden window or page
    // counts as not shown.
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    // Ends seat 0's first turn without a roll, so seat 1's turn starts.
    void PassTurn() { RulesProbe(Game()).OnEndTurn(false, false, {}); }
    bool RepayUsable() { return mKit.CanClick(Game().mOptions.mRepayDebt.Id()); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find(path)); }
    // Counts the notifications of one type. The base class's list is named with its class because
    // this function hides the inherited one of the same name.
    int Raised(Board::NotificationType type) {
        const auto& r = MatchFixture::Raised();
        return static_cast<int>(std::count_if(r.begin(), r.end(), [type](const auto& n) { return n.mType == type; }));
    }
};

// Zero is not yet a debt: with 0 the seat rolls as usual, with -1 the decision window opens and
// both rolling and trading are closed to it.
TEST_F(Debt, ATurnStartInDebtAsksForTheDecision) {
    StartPassAndPlay(2);
    // Seat 1 starts with nothing, seat 0 then with a debt of 1.
    struct Case {
        int mSeat;
        int mMoney;
        bool mWindow;
    } cases[] = {{1, 0, false}, {0, -1, true}};
    // Both cases run in one match, so their order matters. Seat 0 is active first, the first pass
    // hands the turn to seat 1 and the second brings it back to seat 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mMoney);
        Seat(c.mSeat).mMoney = c.mMoney;
        PassTurn();
        ASSERT_EQ(Game().GetActiveID(), c.mSeat);
        EXPECT_EQ(Shown("BoardPage/Windows/BankruptcyOrRepay"), c.mWindow);
        EXPECT_EQ(RollUsable(), !c.mWindow) << "a seat in debt cannot roll before it decides";
        EXPECT_EQ(mKit.Interactable(mKit.Find("BoardPage/Options/Trade")), !c.mWindow);
        if (!c.mWindow) continue;
        EXPECT_EQ(Text("BoardPage/Windows/BankruptcyOrRepay/DebtLabel"), "$1");
        EXPECT_TRUE(Seat(c.mSeat).mIsInDebt);
        EXPECT_TRUE(mKit.CanClick(Game().mOptions.mDeclareBankruptcy.Id()));
        EXPECT_TRUE(mKit.CanClick(mKit.Find("BoardPage/Options/Sell")));
        // The window must be the last of the open ones, not merely active.
        EXPECT_EQ(GetBoard().OpenWindows().back().Id(), mKit.Find("BoardPage/Windows/BankruptcyOrRepay"));
    }
}

// The amount that can be raised has to exceed the debt. Seat 1 can raise 195 against 195, which is
// refused; seat 0 can raise 170 against 169, which is accepted.
TEST_F(Debt, TheRepayButtonNeedsStrictlyMoreThanTheDebtFromSellingAndMortgaging) {
    StartPassAndPlay(2);
    // Each unbuilt deed raises half its price: Mayfair 195, Sapphire Heights 170.
    struct Case {
        int mSeat;
        int mTile;
        int mMoney;
        bool mUsable;
    } cases[] = {{1, 39, -195, false}, {0, 37, -169, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mMoney);
        // Each seat gets one deed of its own. Seat 1 still holds square 39 when seat 0 is checked,
        // so the sum has to count the active seat's deeds and no others.
        Own(c.mSeat, c.mTile);
        Seat(c.mSeat).mMoney = c.mMoney;
        PassTurn();
        ASSERT_EQ(Game().GetActiveID(), c.mSeat);
        EXPECT_EQ(RepayUsable(), c.mUsable);
        // The label fades to half alpha together with the button, so the refusal is visible as
        // well as effective.
        EXPECT_EQ(mKit.GetColor(Game().mOptions.LabelOf(Game().mOptions.mRepayDebt).Id()).a, c.mUsable ? 1.0f : 0.5f);
    }
}

TEST_F(Debt, MortgagingBackToExactlyZeroEndsTheDebtAndFreesTheRoll) {
    StartPassAndPlay(2);
    Own(1, 5);
    // Without this second deed the button would stay closed: square 5 raises 90 against a debt of
    // 90, which is not strictly more. With square 39 the sum is 90 + 195 = 285, yet mortgaging
    // square 5 alone then brings the money to exactly 0.
    Own(1, 39);
    const int value = Game().GetProperty(5).mMortgageValue;
    Seat(1).mMoney = -value;
    PassTurn();
    ASSERT_TRUE(RepayUsable());
    ASSERT_TRUE(mKit.Click(Game().mOptions.mRepayDebt.Id()));
    EXPECT_EQ(mCalls.back(), "OnRepayDebt,1");
    EXPECT_FALSE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    // Choosing to repay closes the window but settles nothing, so the roll stays shut until the
    // money is back.
    EXPECT_FALSE(RollUsable());
    Tick(1);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/TipLabel")), "Repay the bank before you go on. (Sell/Mortgage)");
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Mortgage"));
    // The click on the square mortgages it because the mortgage option was chosen just before; the
    // order of the two clicks matters.
    ASSERT_TRUE(mKit.Click(TileAt(5).mButton.Id()));
    EXPECT_EQ(Seat(1).mMoney, 0);
    EXPECT_FALSE(Seat(1).mIsInDebt);
    EXPECT_TRUE(RollUsable());
    EXPECT_TRUE(mKit.Interactable(mKit.Find("BoardPage/Options/Trade")));
    // Reaching 0 is enough to count as paid off, and it is announced once.
    EXPECT_EQ(Raised(Board::NotificationType::PaidOffDebt), 1);
}

TEST_F(Debt, EachWayOfLeavingHasItsTabTextAndNotification) {
    struct Case {
        const char* mWhat;
        bool mCauseOfDC;
        bool mKicked;
        const char* mTab;
        Board::NotificationType mType;
    } cases[] = {
        {"declared", false, false, "Bankrupt", Board::NotificationType::DeclaredBankruptcy},
        {"kicked", true, true, "Kicked", Board::NotificationType::KickedOut},
        {"disconnected", true, false, "Disconnected", Board::NotificationType::Disconnected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each case gets a new match, as the seat that left, its deeds and the knock-out order
        // would otherwise carry over.
        mApp.reset();
        mCalls.clear();
        StartPassAndPlay(3);
        Own(1, 1);
        Own(1, 3);
        // A built deed and a mortgaged one give the bank both kinds of state to clear: the houses
        // must go and the mortgage must be lifted when the seat leaves.
        Build(1, 2);
        Deed(3).SetCardState(Game::CardState::InMortgage);
        // The call's flag is true for a kick and for a disconnect alike, so this field decides
        // between the two. It has to be set before the dispatch and is cleared by it, so that a
        // later disconnect does not read as a kick.
        Game().mIsKickedOut = c.mKicked;
        Completion done(c.mWhat);
        Game().Dispatch(Calls::OnDeclareBankruptcy{1, c.mCauseOfDC}, done.Callback());
        done.ExpectOnce();
        EXPECT_EQ(mCalls.back(), std::string("OnDeclareBankruptcy,1,") + (c.mCauseOfDC ? "True" : "False"));
        EXPECT_TRUE(Seat(1).mIsBankrupt);
        EXPECT_FALSE(Game().mIsKickedOut);
        EXPECT_EQ(Text("BoardPage/SeatTabs/Seat1/GameOver/ReasonLabel"), c.mTab);
        // Every case expects a different type, so a count of 1 cannot come from a neighbouring
        // case.
        EXPECT_EQ(Raised(c.mType), 1);
        EXPECT_EQ(Game().mKOOrder, (std::vector<int>{1}));
        EXPECT_TRUE(GetBoard().IsBankOwned(1));
        EXPECT_EQ(TileAt(1).mHouses, 0);
        EXPECT_TRUE(Deed(3).IsCardInPlay());
        EXPECT_FALSE(mKit.IsActive(PieceOf(1).pieceObject.Id()));
        EXPECT_EQ(Game().GetActiveID(), 0) << "another seat's turn goes on";
        // Two of the three seats remain, so there is no winner yet.
        EXPECT_TRUE(Game().IsInGame());
        // A second report of the same seat only completes.
        Completion again("again");
        // The repeat gives a cause of its own, but the seat is already out: the callback must
        // still run, and the seat must not enter the knock-out order twice.
        Game().Dispatch(Calls::OnDeclareBankruptcy{1, true}, again.Callback());
        again.ExpectOnce();
        EXPECT_EQ(Game().mKOOrder.size(), 1u);
    }
}

TEST_F(Debt, TheActiveSeatDeclaringEndsItsTurnAndTheLastSeatLeftWins) {
    StartPassAndPlay(3);
    Seat(0).mMoney = -50;
    // Three turn ends go round the table, from seat 0 to 1, to 2 and back to 0, whose new turn
    // then starts with -50.
    RulesProbe(Game()).OnEndTurn(false, false, {});
    RulesProbe(Game()).OnEndTurn(false, false, {});
    RulesProbe(Game()).OnEndTurn(false, false, {});
    ASSERT_EQ(Game().GetActiveID(), 0);
    ASSERT_TRUE(mKit.Click(Game().mOptions.mDeclareBankruptcy.Id()));
    // Declaring asks for a confirmation first; the seat leaves the match on this second click.
    ASSERT_TRUE(mKit.Click("BoardPage/BankruptcyConfirm/ConfirmButton"));
    EXPECT_EQ(Game().GetActiveID(), 1) << "the turn passes on";
    EXPECT_TRUE(RollUsable());
    EXPECT_FALSE(Shown("BoardPage/Windows/BankruptcyOrRepay"));
    EXPECT_FALSE(Game().IsDoubles());
    Game().Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    // The winner is appended last once a single seat remains, so the order is complete and holds
    // every seat.
    EXPECT_EQ(Game().mKOOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Game().IsPostGame());
    EXPECT_TRUE(Shown("WonPage")) << "pass and play shows the won page whoever won";
    EXPECT_EQ(mApp->GetScene().Flow().CurrentScreen(), UI::ScreenID::PostGame);
    // The standings read the knock-out order from its end: 0, 1, 2 gives seat 2, Player3, the
    // first place and seat 0, Player1, the third.
    const char* expected[][2] = {{"Player3", "1st"}, {"Player2", "2nd"}, {"Player1", "3rd"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const std::string base = "WonPage/Standings/Row" + std::to_string(row);
        EXPECT_EQ(Text(base + "/NameLabel"), expected[row][0]);
        EXPECT_EQ(Text(base + "/PlaceLabel"), expected[row][1]);
    }
    EXPECT_FALSE(Shown("WonPage/Standings/Row3"));
}

} // namespace

namespace {

// Sets up matches in which seat 0 is the person and the other seats are played by the computer.
class SinglePlayerEnd : public Debt {
protected:
    void StartSingle(int seats) {
        StartSingleplayer(seats);
        // A failed ASSERT inside the starting helper returns from that helper alone, so the
        // failure has to be looked up here to stop this one too.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Game().IsSingleplayer());
    }
};

TEST_F(SinglePlayerEnd, ThePersonLeavingSeesTheLostPageWithItsPlacing) {
    StartSingle(3);
    Seat(0).mMoney = -10;
    Game().Dispatch(Calls::OnDeclareBankruptcy{0, false}, {});
    // Two computer seats could play on, but the match ends as soon as the person is out. In pass
    // and play the same three seats would go on.
    EXPECT_TRUE(Game().IsPostGame());
    EXPECT_TRUE(Shown("LostPage"));
    // The two still playing head the standings without a place; the person's own place below.
    EXPECT_EQ(Text("LostPage/Standings/Row0/NameLabel"), "Player2");
    EXPECT_EQ(Text("LostPage/Standings/Row1/NameLabel"), "Player3");
    EXPECT_EQ(Text("LostPage/Standings/Row1/PlaceLabel"), "\u2014");
    EXPECT_EQ(Text("LostPage/Standings/Row2/PlaceLabel"), "3rd");
    EXPECT_FALSE(Shown("LostPage/Standings/Row3"));
    EXPECT_FALSE(Shown("LostPage/DescriptionLabel")) << "only a disconnect explains itself";
}

TEST_F(SinglePlayerEnd, TheComputerSeatGoingBankruptInATwoSeatMatchLeadsToTheWonPage) {
    StartSingle(2);
    Game().Dispatch(Calls::OnDeclareBankruptcy{1, false}, {});
    // Seat 1 left first and seat 0 is appended as the winner, so the person heads the standings.
    EXPECT_EQ(Game().mKOOrder, (std::vector<int>{1, 0}));
    EXPECT_TRUE(Shown("WonPage"));
    EXPECT_EQ(Text("WonPage/Standings/Row0/PlaceLabel"), "1st");
    EXPECT_EQ(Text("WonPage/Standings/Row1/NameLabel"), "Player2");
    EXPECT_EQ(Text("WonPage/Standings/Row1/PlaceLabel"), "2nd");
}

} // namespace

namespace {

// Money that goes below zero inside a turn holds the turn where it stands: no roll, no Done,
// until the seat raises the money or gives up; then the turn goes on as it would have.
TEST_F(Debt, MoneyBelowZeroInsideATurnHoldsTheTurnUntilItIsRaised) {
    using T = Game::TileTypes;
    const std::string window = "BoardPage/Windows/BankruptcyOrRepay";
    struct Case {
        const char* mWhat;
        int mMoney;
        // These capture the fixture and not a game object, because the match is built anew for
        // each case before the cause runs.
        std::function<void()> mCause; // leaves seat 0 in debt
        bool mRolled;                 // the debt came after the roll: Done follows the repayment
    } cases[] = {
        {"rent", 0, [this] { Own(1, 3); EXPECT_TRUE(Roll(1, 2)); }, true},
        {"a tax", 50, [this] { EXPECT_TRUE(Roll(1, 3)); }, true},
        {"a card", 100, [this] { PutOnTop(T::Fortune, 11); EXPECT_TRUE(Roll(2, 6)); }, true},
        {"the third turn's jail fine", 20,
         [this] {
             // Owning square 13, which is 10 + 3, keeps the landing free of rent, so the debt
             // comes from the fine.
             Own(0, 13); // where the roll out of jail ends
             Seat(0).PutInJail();
             // Two turns already spent in jail make this the third, and 1 and 2 are no doubles, so
             // the fine falls due and exceeds the 20 at hand.
             Seat(0).mWasInJailTurns = 2;
             PieceOf(0).SetTileID(10);
             GetBoard().PlacePiece(PieceOf(0), 10, false);
             EXPECT_TRUE(Roll(1, 2));
         },
         true},
        {"keeping a traded deed mortgaged", 0,
         [this] {
             // Seat 1's deed is mortgaged before the trade, which is why accepting leads to the
             // window on traded mortgages. Keeping it so costs money seat 0 does not have. No dice
             // are rolled, so the roll is what must come back afterwards.
             Own(1, 1);
             Deed(1).SetCardState(Game::CardState::InMortgage);
             Own(0, 37);
             ASSERT_TRUE(Relay("OnLoadTrade,0,1,0,1,37,0"));
             ASSERT_TRUE(mKit.Click("BoardPage/Windows/TradeDecision/AcceptButton"));
             ASSERT_TRUE(GetBoard().IsTradedMortgagesShowing());
             ASSERT_TRUE(mKit.Click("BoardPage/Windows/TradedMortgages/KeepMortgagedButton"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mApp.reset();
        mCalls.clear();
        StartPassAndPlay(2);
        Own(0, 39); // mortgaging it raises 200
        Seat(0).mMoney = c.mMoney;
        c.mCause();
        // Waiting also stops at Done, so a turn that wrongly ran on is caught by the checks below
        // and not by a timeout.
        RunUntil([&] { return Shown(window) || DoneShown(); });
        Tick(1);
        // Makes sure the cause really produced a debt. The tax, for example, takes 200 from 50 and
        // leaves -150, which the deed on 39 can cover.
        ASSERT_LT(Seat(0).mMoney, 0);
        ASSERT_EQ(Game().GetActiveID(), 0);
        EXPECT_TRUE(Shown(window));
        EXPECT_FALSE(DoneShown());
        EXPECT_FALSE(RollUsable());
        EXPECT_TRUE(Seat(0).mIsInDebt);
        // Repaying: the sell and mortgage modes, then the turn goes on.
        ASSERT_TRUE(mKit.Click(Game().mOptions.mRepayDebt.Id()));
        EXPECT_FALSE(DoneShown());
        EXPECT_FALSE(RollUsable());
        ASSERT_TRUE(mKit.Click("BoardPage/Options/Mortgage"));
        ASSERT_TRUE(mKit.Click(TileAt(39).mButton.Id()));
        Tick(0.5);
        EXPECT_GE(Seat(0).mMoney, 0);
        EXPECT_FALSE(Seat(0).mIsInDebt);
        // The turn resumes at the step where it was held: Done if the dice were already rolled,
        // the roll if not.
        EXPECT_EQ(DoneShown(), c.mRolled);
        EXPECT_EQ(RollUsable(), !c.mRolled);
        EXPECT_EQ(Game().GetActiveID(), 0);
    }
}

// The computer gets no window to answer, so it has to mortgage by itself before its turn may pass
// on.
TEST_F(SinglePlayerEnd, AComputerSeatInDebtAfterItsMoveRaisesTheMoneyBeforeItsTurnEnds) {
    StartSingle(2);
    // The person owns the third square; the computer lands there with nothing and a deed to mortgage.
    Own(0, 3);
    Own(1, 39);
    Seat(1).mMoney = 0;
    RulesProbe(Game()).OnEndTurn(false, false, {});
    ASSERT_EQ(Game().GetActiveID(), 1);
    // 1 and 2 lead from the start to square 3. They are no doubles, so the computer has a single
    // move in this turn.
    mDice->Push(1);
    mDice->Push(2);
    ASSERT_TRUE(RunUntil([&] { return Game().GetActiveID() == 0; }));
    EXPECT_GE(Seat(1).mMoney, 0) << "the debt was raised within the computer's own turn";
    // Shows where the money came from: the seat had 0 and this deed was its means to pay the rent.
    EXPECT_TRUE(Deed(39).IsCardInMortgage());
    EXPECT_FALSE(Seat(1).mIsBankrupt);
}

} // namespace
