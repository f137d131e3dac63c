// The turn cycle on the real scene with scripted dice: salary, doubles, jail, seat order, time-outs.
#include "Completion.h"
#include "MatchFixture.h"

#include <limits>

#include "rules/MovementManager.h"
#include "ui/ScreenFlow.h"
#include "RulesProbe.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Has no set-up of its own: each test starts a match with the number of seats it needs. Dice are
// given to Roll, so the target tile of every move can be worked out in advance.
class TurnCycle : public MatchFixture {
protected:
    // Counts whole lines that are equal to the text, not lines that contain it.
    int CountLines(const std::string& text) const {
        return static_cast<int>(std::count(mLogLines.begin(), mLogLines.end(), text));
    }
    // Ends the current turn the way a person does, or at once after a double.
    void EndTurnByDone() {
        // Checks that the button is there before pressing it. A failure here leaves only this
        // helper, so the test itself runs on.
        ASSERT_TRUE(DoneShown());
        PressDone();
    }
};

// One move with its expected result. The end tile is start plus dice on a board of 40, so 37 + 4 =
// 41 ends on tile 1.
struct SalaryCase {
    int mStart;
    int mD1, mD2;
    int mEndTile;
    int mMoney;
};

TEST_F(TurnCycle, SalaryIsPaidOnceWhenAForwardMoveStepsOntoGo) {
    const SalaryCase cases[] = {
        {37, 1, 3, 1, 1200},  // passes Go
        {36, 1, 3, 0, 1200},  // stops on Go
        {5, 1, 3, 9, 1000},   // nowhere near Go
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.mStart));
        // The log must be emptied along with the match, because the salary lines are counted and
        // those of an earlier case would add up.
        mApp.reset();
        mLogLines.clear();
        StartPassAndPlay(2);
        PieceOf(0).SetTileID(c.mStart);
        ASSERT_TRUE(Roll(c.mD1, c.mD2));
        SettleTurn();
        EXPECT_EQ(PieceOf(0).GetTileID(), c.mEndTile);
        EXPECT_EQ(Seat(0).mMoney, c.mMoney);
        // Money alone could hide a salary paid twice and taken once; the log line must appear
        // exactly once, or not at all for the move from 5 to 9.
        EXPECT_EQ(CountLines("Player1 was paid SALARY of $200."), c.mMoney > 1000 ? 1 : 0);
        EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat0/MoneyLabel")), "$" + std::to_string(c.mMoney));
    }
}

// Money a hand-edited save or a long match could bring near the int range never wraps round.
TEST_F(TurnCycle, MoneyAtTheEdgesOfTheIntRangeDoesNotOverflow) {
    StartPassAndPlay(2);
    // Only 50 below the limit, so the salary of 200 would exceed it by 150 and turn negative if it
    // were simply added.
    Seat(0).mMoney = std::numeric_limits<int>::max() - 50;
    PieceOf(0).SetTileID(37);
    ASSERT_TRUE(Roll(1, 3));
    SettleTurn();
    // Deliberately loose: it excludes a wrapped amount without fixing the exact sum at which the
    // money stops.
    EXPECT_GT(Seat(0).mMoney, 1'000'000) << "the salary on top left a rich seat rich";
    EXPECT_FALSE(Seat(0).mIsInDebt);
    // The mirror case: 50 above the lowest int, a tax of 200 would wrap into a large positive
    // amount and wipe out the debt.
    Seat(1).mMoney = std::numeric_limits<int>::min() + 50;
    Game().DeductMoney(1, 200, {GameManager::MoneyReason::Tax, 4});
    EXPECT_LT(Seat(1).mMoney, -1'000'000) << "a deep debt stays a debt";
    EXPECT_TRUE(Seat(1).mIsInDebt);
}

TEST_F(TurnCycle, BackwardMoveOverGoPaysNothing) {
    StartPassAndPlay(2);
    Piece& piece = PieceOf(0);
    piece.SetTileID(2);
    Completion done("backward move");
    // The -1 is a target tile and not a number of steps. From tile 2 it is three steps back over
    // Go and wraps to 39; a single step back would end on 1.
    Game().mMovement->Move(piece, -1, false, done.Callback());
    RunUntil([&] { return done.Count() > 0; });
    EXPECT_EQ(piece.GetTileID(), 39);
    EXPECT_EQ(Seat(0).mMoney, 1000);
}

TEST_F(TurnCycle, ADoubleRollsAgainAndTheThirdDoubleGoesToJailWithoutMoving) {
    StartPassAndPlay(3);
    // The top card is fixed so that the landing on tile 2 neither moves the piece nor takes money,
    // which would upset the tiles that follow.
    PutOnTop(Game::TileTypes::Treasury, 3); // a card that only pays
    ASSERT_TRUE(Roll(1, 1)); // to 2, Treasury
    SettleTurn();
    EXPECT_EQ(Game().GetActiveID(), 0) << "a double keeps the turn";
    EXPECT_FALSE(DoneShown());
    ASSERT_TRUE(RollUsable());
    ASSERT_TRUE(Roll(2, 2)); // to 6, a site on offer
    SettleTurn();
    ASSERT_EQ(PieceOf(0).GetTileID(), 6);
    // The offer for tile 6 has to be answered before the dice can be used again.
    DeclineOffer();
    ASSERT_TRUE(RollUsable());
    ASSERT_TRUE(Roll(3, 3)); // third double: straight to jail
    SettleTurn();
    // Tile 10 shows that the roll was not played as a move: 6 + 6 would have ended on 12.
    EXPECT_EQ(PieceOf(0).GetTileID(), 10);
    EXPECT_TRUE(Seat(0).mIsInJail);
    EXPECT_EQ(CountLines("Player1 got sent to JAIL for OVERSPEEDING."), 1);
    EXPECT_EQ(CountLines("Player1 rolled a 6 (DOUBLE)."), 1);
    EXPECT_TRUE(DoneShown()) << "no further roll after the third double";
    EndTurnByDone();
    EXPECT_EQ(Game().GetActiveID(), 1);
    const auto& raised = Raised();
    EXPECT_TRUE(std::any_of(raised.begin(), raised.end(), [](const auto& n) { return n.mType == Board::NotificationType::Overspeeding; }));
}

TEST_F(TurnCycle, JailedSeatStaysTwiceThenTheThirdRollFreesItForAFine) {
    StartPassAndPlay(2);
    Seat(0).PutInJail();
    PieceOf(0).SetTileID(10);
    // Three rolls without a double, each adding up to 7, so the seat can leave jail only by
    // serving its time.
    const int rolls[3][2] = {{3, 4}, {2, 5}, {6, 1}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Game().GetActiveID(), 0);
        ASSERT_TRUE(Roll(rolls[i][0], rolls[i][1]));
        SettleTurn();
        if (i < 2) {
            EXPECT_TRUE(Seat(0).mIsInJail);
            // Counts the failed rolls: 1 after the first, 2 after the second. The third roll takes
            // the other path and frees the seat.
            EXPECT_EQ(Seat(0).mWasInJailTurns, i + 1);
            EXPECT_EQ(PieceOf(0).GetTileID(), 10);
        }
        FinishTurn();
        // Seat 1 takes a quiet turn in between.
        ASSERT_TRUE(Roll(1, 2));
        SettleTurn();
        FinishTurn();
    }
    EXPECT_FALSE(Seat(0).mIsInJail);
    // The third roll is also played as a move: 10 + 7 = 17, and the fine leaves 1000 - 100 = 900.
    EXPECT_EQ(PieceOf(0).GetTileID(), 17);
    EXPECT_EQ(Seat(0).mMoney, 900);
    EXPECT_EQ(CountLines("Player1 paid a fine of $100 to get out of JAIL."), 1);
}

TEST_F(TurnCycle, ADoubleOutOfJailMovesButGivesNoFurtherRoll) {
    StartPassAndPlay(2);
    Seat(0).PutInJail();
    PieceOf(0).SetTileID(10);
    ASSERT_TRUE(Roll(2, 2));
    SettleTurn();
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_EQ(PieceOf(0).GetTileID(), 14);
    ASSERT_TRUE(OfferShown());
    DeclineOffer();
    // Leaving jail uses up the double. Outside jail the same roll would have kept the turn and
    // offered the dice again.
    EXPECT_TRUE(DoneShown());
    EndTurnByDone();
    EXPECT_EQ(Game().GetActiveID(), 1);
}

TEST_F(TurnCycle, GoToJailSquareSendsThePieceBackAndCompletesOnce) {
    StartPassAndPlay(2);
    // 25 + 5 lands on tile 30, and from there the piece is taken to tile 10.
    PieceOf(0).SetTileID(25);
    Completion done("roll onto the go-to-jail square");
    RulesProbe(Game()).OnRollDisplay(2, 3, false, done.Callback());
    RunUntil([&] { return done.Count() > 0; });
    Tick(1);
    EXPECT_EQ(PieceOf(0).GetTileID(), 10);
    EXPECT_TRUE(Seat(0).mIsInJail);
    EXPECT_EQ(Seat(0).mMoney, 1000) << "a move to jail never pays the salary";
    EXPECT_EQ(CountLines("Player1 got sent to the JAIL."), 1);
}

TEST_F(TurnCycle, TaxSquaresTakeTheirFixedAmountsIntoDebt) {
    StartPassAndPlay(2);
    // Too little for the tax of 200, which is still taken in full: 150 - 200 = -50.
    Seat(0).mMoney = 150;
    PieceOf(0).SetTileID(1);
    ASSERT_TRUE(Roll(1, 2)); // to 4, income tax
    // Waits for the debt window rather than for a settled turn, because the seat has to deal with
    // the debt before Done appears.
    RunUntil([&] { return GetBoard().IsBankruptcyOrRepayShowing(); });
    Tick(0.6);
    EXPECT_FALSE(DoneShown());
    EXPECT_EQ(Seat(0).mMoney, -50);
    EXPECT_TRUE(Seat(0).mIsInDebt);
    EXPECT_EQ(CountLines("Player1 paid $200 in WAGE LEVY."), 1);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat0/MoneyLabel")), "-$50");
}

TEST_F(TurnCycle, EveryExecutedActionCompletesExactlyOnce) {
    StartPassAndPlay(2);
    struct Case {
        int mStart, mD1, mD2;
    } cases[] = {{0, 1, 2}, {25, 2, 3}, {36, 1, 3}, {1, 1, 2}, {3, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.mStart));
        // All cases share one match, so the traces of the previous one are undone here: the second
        // case jails the seat, and ending a turn moves both the active and the local seat on.
        Seat(0).mIsInJail = false;
        PieceOf(0).SetTileID(c.mStart);
        Game().SetActiveID(0);
        Game().SetPlayerID(0);
        Completion roll("OnRollDisplay");
        RulesProbe(Game()).OnRollDisplay(c.mD1, c.mD2, false, roll.Callback());
        RunUntil([&] { return roll.Count() > 0; });
        // The wait above stops at the first completion. Another second gives a wrong second one
        // the time to arrive before the count is checked.
        Tick(1);
        roll.ExpectOnce();
        Completion end("OnEndTurn");
        RulesProbe(Game()).OnEndTurn(false, false, end.Callback());
        // Checked without letting time pass, so ending a turn has to complete within the call.
        end.ExpectOnce();
    }
}

TEST_F(TurnCycle, BankruptSeatsAreSkipped) {
    StartPassAndPlay(4);
    Seat(1).mIsBankrupt = true;
    Seat(3).mIsBankrupt = true;
    // With seats 1 and 3 out, the turn goes from 0 to 2, then past 3 back to 0, then to 2 again.
    const int expected[] = {2, 0, 2};
    for (int next : expected) {
        ASSERT_TRUE(Roll(1, 2));
        SettleTurn();
        FinishTurn();
        EXPECT_EQ(Game().GetActiveID(), next);
        EXPECT_EQ(Game().GetLocalID(), next) << "pass and play: the device plays the active seat";
    }
}

TEST_F(TurnCycle, ATurnLostToTheTimerRightAfterADoubleGivesNoFurtherRoll) {
    StartPassAndPlay(2);
    PutOnTop(Game::TileTypes::Fortune, 2); // a card that only pays
    ASSERT_TRUE(Roll(4, 4)); // to 8, Fortune
    SettleTurn();
    ASSERT_EQ(Game().GetActiveID(), 0);
    // Seat 0 still has a roll due from its double at this point. Losing the turn must cancel that
    // roll and pass the turn on.
    Game().TimeOut(true);
    EXPECT_EQ(Game().GetActiveID(), 1);
    ASSERT_FALSE(mCalls.empty());
    EXPECT_EQ(mCalls.back(), "OnTimeOut,True,True,0");
}

TEST_F(TurnCycle, TheThirdTurnLostToTheTimerRemovesTheSeat) {
    StartPassAndPlay(3);
    // The lost turns need not follow each other directly; the other seats play in between, and the
    // count for seat 0 must survive that.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Game().GetActiveID(), 0);
        Game().TimeOut(true); // seat 0 loses its turn
        if (round < 2) {
            EXPECT_FALSE(Seat(0).mIsBankrupt);
            // Seats 1 and 2 play normally in between.
            for (int s = 1; s <= 2; ++s) {
                ASSERT_TRUE(Roll(1, 2));
                SettleTurn();
                FinishTurn();
            }
        }
    }
    EXPECT_TRUE(Seat(0).mIsBankrupt);
    EXPECT_FALSE(Game().mIsKickedOut) << "the flag is read and cleared by the bankruptcy";
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat0/GameOver/ReasonLabel")), "Kicked");
    const auto& raised = Raised();
    // The first two losses raise a time-out notice. The third raises the removal notice instead,
    // not both.
    EXPECT_EQ(std::count_if(raised.begin(), raised.end(), [](const auto& n) { return n.mType == Board::NotificationType::TimedOut; }), 2);
    EXPECT_EQ(std::count_if(raised.begin(), raised.end(), [](const auto& n) { return n.mType == Board::NotificationType::KickedOut; }), 1);
}

// A run of doubles belongs to the seat that rolled it: the next seat starts from none, even
// when the previous turn ended straight after a double.
TEST_F(TurnCycle, DoublesCountStartsAfreshForTheNextSeat) {
    StartPassAndPlay(2);
    ASSERT_TRUE(Roll(5, 5));
    SettleTurn();
    // Cuts the turn off while seat 0 has one double to its name, the state that could leak into
    // the next turn.
    Game().TimeOut(true); // seat 0's turn ends right after its double
    ASSERT_EQ(Game().GetActiveID(), 1);
    PutOnTop(Game::TileTypes::Treasury, 3);
    ASSERT_TRUE(Roll(1, 1)); // to 2, Treasury
    SettleTurn();
    ASSERT_TRUE(Roll(2, 2));
    SettleTurn();
    // Seat 1 has rolled two doubles. If the one from seat 0 were still counted, this would be the
    // third and the piece would be on 10 instead of 2 + 4 = 6.
    EXPECT_FALSE(Seat(1).mIsInJail) << "jailed at its own second double";
    EXPECT_EQ(PieceOf(1).GetTileID(), 6);
}

TEST_F(TurnCycle, TracedCallTextsFollowTheRelayForm) {
    StartPassAndPlay(2);
    ASSERT_TRUE(Roll(1, 3)); // to 4, income tax
    SettleTurn();
    PressDone();
    // A whole turn leaves two calls, one for the roll and one for its end. The tax paid in between
    // is a consequence of the roll and adds no call of its own.
    ASSERT_EQ(mCalls.size(), 2u);
    EXPECT_EQ(mCalls[0], "OnRollDice,1,3,False");
    EXPECT_EQ(mCalls[1], "OnEndTurn,False,False");
}

TEST_F(TurnCycle, LeavingTheMatchRebuildsTheSceneWithoutLeftovers) {
    StartApp();
    // Taken before the match starts, to be compared with the node found after the rebuild.
    const auto corner = mKit.Find("BoardPage/Board/Corner0");
    StartPassAndPlay(4);
    ASSERT_TRUE(Roll(3, 4));
    SettleTurn();
    // Counted while the match is up, so it includes the nodes the match added; after leaving,
    // fewer must remain.
    const std::size_t before = mKit.NodeCount();
    mApp->GetScene().Flow().OnLeaveGame();
    Tick(0.1);
    EXPECT_TRUE(mKit.IsActive(mKit.Find("Title")));
    EXPECT_FALSE(mKit.IsActive(mKit.Find("BoardPage")));
    EXPECT_EQ(mKit.ChildCount(mKit.Find("BoardPage/Board/Side0")), 0);
    EXPECT_EQ(mKit.ChildCount(mKit.Find("BoardPage/Windows/Log/Scroll/Content")), 0);
    EXPECT_LT(mKit.NodeCount(), before);
    EXPECT_EQ(mKit.Find("BoardPage/Board/Corner0"), corner) << "the scene's own corners, found again by name";
    // A second match in the rebuilt scene starts cleanly.
    StartPassAndPlay(2);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    // Nine tiles on the side, as after a first start. Tiles left over from the first match would
    // raise the number.
    EXPECT_EQ(mKit.ChildCount(mKit.Find("BoardPage/Board/Side0")), 9);
}

} // namespace
