// Relayed calls: a call text, read and dispatched, reaches its executing operation and is traced
// as the very text played; a call that does not fit the match is refused and completes.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"

using namespace Quarn::Vexil::Tollaro;

namespace {

// Feeds call texts through Relay, as they would arrive from another device, and compares the match
// and the trace in mCalls with what was sent. Every call that can be read must run its callback
// once, whether it is played or refused, so whoever waits for it can go on.
class Dispatch : public MatchFixture {};

TEST_F(Dispatch, ARelayedTurnPlaysLikeTheLocalOneAndIsTracedAsPlayed) {
    StartPassAndPlay(2);
    const std::vector<std::string> turn = {"OnRollDice,1,2,False", "OnBuySite,3", "OnEndTurn,False,False"};
    for (const std::string& call : turn) {
        SCOPED_TRACE(call);
        Completion done(call);
        ASSERT_TRUE(Relay(call, done.Callback()));
        // A roll takes time to play out, so the match runs until the callback arrives before the
        // next call is sent.
        RunUntil([&] { return done.Count() > 0; });
        done.ExpectOnce();
        EXPECT_EQ(mCalls.back(), call);
    }
    EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 0);
    EXPECT_EQ(Seat(0).mMoney, 1000 - 65);
    EXPECT_EQ(Game().GetActiveID(), 1);
}

TEST_F(Dispatch, CallsThatDoNotFitTheMatchAreRefusedAndComplete) {
    StartPassAndPlay(2);
    Completion roll("roll");
    // The roll of 1 and 2 puts seat 0 on square 3, which is then on offer for the cases below.
    ASSERT_TRUE(Relay("OnRollDice,1,2,False", roll.Callback()));
    RunUntil([&] { return roll.Count() > 0; });
    struct Case {
        const char* mCall;
        const char* mWhy;
    } cases[] = {
        {"OnBuySite,1", "another square than the one the active seat stands on"},
        {"OnBuyStation,3", "the square on offer, by the wrong kind of purchase"},
        {"OnTimeOut,False,False,1", "a time-out for a turn that is not running"},
        {"OnMortgageCard,3,0", "a deed nobody holds"},
        {"OnSendChat,1,hello", "a call this device plays no part in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhy);
        Completion done(c.mWhy);
        // True only means that the text could be read; the refusal shows in the unchanged owner,
        // money and turn.
        ASSERT_TRUE(Relay(c.mCall, done.Callback()));
        done.ExpectOnce();
        EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), static_cast<int>(Game::Owner::Banker));
        EXPECT_EQ(Seat(0).mMoney, 1000);
        EXPECT_EQ(Game().GetActiveID(), 0);
    }
    EXPECT_FALSE(Relay("OnBuySite,40")) << "a square beyond the board is not read at all";
}

// Without a room the device hands its calls to itself and judges them as the room's queue does a
// relayed call at its head, before Dispatch: nothing for a seat outside the match, nothing once
// the match has ended.
TEST_F(Dispatch, ASubmittedCallIsJudgedAsTheQueueJudgesOneAtItsHead) {
    StartPassAndPlay(2);
    const std::size_t played = mCalls.size();
    Game().Submit(Calls::OnPayJail100Fine{4});
    Game().Submit(Calls::OnRepayDebt{3});
    EXPECT_EQ(mCalls.size(), played) << "seats 3 and 4 are not of this match";
    Game().Submit(Calls::OnRollDice{1, 2, false});
    ASSERT_EQ(mCalls.size(), played + 1);
    EXPECT_EQ(mCalls.back(), "OnRollDice,1,2,False");
    Game().OnGameEnded();
    Game().Submit(Calls::OnBuySite{3});
    EXPECT_EQ(mCalls.size(), played + 1) << "the match has ended";
    EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), static_cast<int>(Game::Owner::Banker));
}

} // namespace
