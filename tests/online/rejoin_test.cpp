// A device whose connection is lost in the match goes back to its seat: the relay holds it, the
// others see it away, and the calls it missed play through its queue before live ones.
#include "RoomFixture.h"

#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "rules/TimeController.h"
#include "sim/OnlineRunner.h"

#include "match/MatchState.h"

#include <algorithm>

namespace {

class RejoinTest : public RoomFixture {
protected:
    void StartThree() {
        for (int i = 0; i < 3; ++i) AddDevice();
        Meet(3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        mAutoplay = true;
        Run(10);
    }
    int Seen(int device, const std::string& event) {
        const auto& e = Dev(device).mPages.mEvents;
        return static_cast<int>(std::count(e.begin(), e.end(), event));
    }
};

TEST_F(RejoinTest, ALostDeviceComesBackAndTheMatchGoesOnInStep) {
    StartThree();
    ASSERT_FALSE(Dev(0).Game().IsMatchOver());
    const std::size_t before = Dev(0).mCalls.size();
    mHub.Drop(Rooms(1));
    EXPECT_TRUE(Dev(1).Room().IsReconnecting());
    EXPECT_EQ(Seen(1, "ShowReconnecting"), 1);
    ASSERT_TRUE(RunUntil([&] { return Seen(0, "SeatAway:1") == 1 && Seen(2, "SeatAway:1") == 1; }, 5));
    // The others play on meanwhile (the away seat's turn times out as usual).
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Room().Rejoins() == 1; }, 30));
    EXPECT_EQ(Seen(1, "HideReconnecting"), 1);
    ASSERT_TRUE(RunUntil([&] { return Seen(0, "SeatBack:1") == 1; }, 5));
    Run(60);
    EXPECT_GT(Dev(1).mCalls.size(), before + 10);
    ExpectInStep();
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Dev(d).Room().DesyncCount(), 0) << d;
        EXPECT_FALSE(Dev(d).mPages.Has("OnLostConnection")) << d;
    }
}

TEST_F(RejoinTest, TheMasterLostComesBackAsAnOrdinaryMember) {
    StartThree();
    ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    mHub.Drop(Rooms(0));
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Room().IsMasterClient(); }, 5));
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Room().Rejoins() == 1; }, 30));
    EXPECT_FALSE(Dev(0).Room().IsMasterClient());
    EXPECT_FALSE(Dev(0).Game().IsMasterClient());
    Run(60);
    ExpectInStep();
}

// With computer seats: the role moves while the master's connection is down, and nobody can tell
// the lost device. Back at its seat it plays the computer seats no more (the new master does);
// had it gone on, every call it made for them would be refused.
TEST_F(RejoinTest, AMasterLostComesBackAndLeavesTheComputerSeatsToTheNewOne) {
    for (int i = 0; i < 2; ++i) AddDevice();
    Meet(4);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
    ASSERT_EQ(Dev(0).Room().mFakePlayerIDs, (std::vector<int>{2, 3}));
    mAutoplay = true;
    Run(10);
    ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    mHub.Drop(Rooms(0));
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Room().Rejoins() == 1; }, 30));
    Run(60);
    for (int seat : {2, 3}) {
        EXPECT_FALSE(Dev(0).Game().GetPlayer(seat).IsAI()) << seat;
        EXPECT_TRUE(Dev(1).Game().GetPlayer(seat).IsAI()) << seat;
    }
    for (int d = 0; d < 2; ++d) {
        const auto& refused = Dev(d).mRefused;
        const auto spoke = std::count_if(refused.begin(), refused.end(), [](const std::string& r) { return r.find("may not send it now") != std::string::npos; });
        EXPECT_LE(spoke, 1) << "device " << d << " refused calls for seats their sender no longer plays";
    }
    EXPECT_GT(Dev(0).mCalls.size(), 30u);
    ExpectInStep();
}

TEST_F(RejoinTest, PastTheGraceTheDeviceGivesTheMatchUp) {
    mHub.SetRejoinGrace(3);
    StartThree();
    mHub.Drop(Rooms(2));
    // Its attempts reach the hub only once its link works again: here it never does in time.
    mHub.SetDeviceDelay(Rooms(2), 120);
    ASSERT_TRUE(RunUntil([&] { return Dev(2).mPages.Has("OnLostConnection"); }, 200));
    EXPECT_FALSE(Dev(2).Room().IsReconnecting());
    EXPECT_EQ(Dev(2).Room().Rejoins(), 0);
}

// A master that stops timing seats out (a modified one, or one stuck) would hold the match up
// for ever: the others, their turn clocks run out, vote it out and the new master goes on.
TEST_F(RejoinTest, AMasterThatSendsNoTimeOutIsVotedOut) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    Dev(0).Game().mTimeController->mTimeEachRound = 1e9; // its clock never runs out
    Dev(0).Game().mTimeController->StartRound();
    const int active = Dev(1).Game().GetActiveID();
    ASSERT_TRUE(RunUntil([&] { return Dev(1).Room().IsMasterClient() && Dev(2).Room().IsMasterClient() == false; }, 60));
    ASSERT_TRUE(RunUntil([&] { return Dev(2).Game().GetActiveID() != active; }, 20)) << "the new master timed the seat out";
    EXPECT_EQ(Dev(2).mCalls.back().rfind("OnTimeOut", 0), 0u);
    // The old master, whose own clock never ran out, plays the new master's time-out too.
    EXPECT_EQ(Dev(0).mCalls.back(), Dev(2).mCalls.back());
    EXPECT_EQ(Dev(0).Game().GetActiveID(), Dev(2).Game().GetActiveID());
    // The people play on under the new master.
    const int turns = Dev(1).Game().TurnsStarted();
    mAutoplay = true;
    Run(300);
    EXPECT_GT(Dev(1).Game().TurnsStarted(), turns + 20);
    ExpectInStep();
    // And to the match's end, with the same places everywhere.
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().IsMatchOver() && Dev(1).Game().IsMatchOver() && Dev(2).Game().IsMatchOver(); }, 20000))
        << Dev(1).Game().TurnsStarted() << " turns";
    ExpectInStep();
    // The seats went out in the same order everywhere, the winner last (the last seat out's own
    // device included), and the match's states are equal at its end.
    EXPECT_EQ(Dev(0).Game().mKOOrder.size(), 3u);
    for (int d = 1; d < 3; ++d) {
        EXPECT_EQ(Dev(0).Game().mKOOrder, Dev(d).Game().mKOOrder) << d;
        EXPECT_EQ(Dev(0).Game().CaptureState(), Dev(d).Game().CaptureState()) << d;
    }
}

// The hostile member of the reported run: it moved its PlayerID to the active seat and spoke for
// it. The relay refuses the move, every device keeps the seat it saw at the start, and the call
// is refused alike everywhere.
TEST_F(RejoinTest, AMemberCannotMoveToAnotherSeatOnceTheMatchHasStarted) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(3);
    ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    const Quarn::Vexil::Tollaro::MatchState before = Dev(0).Game().CaptureState();
    Rooms(2).SetLocalPlayerProperty("PlayerID", 0);
    Run(1);
    Rooms(2).SendCall("OnDeclareBankruptcy", {0, false}, platform::CallTarget::All());
    Rooms(2).SendCall("OnEndTurn", {false, false}, platform::CallTarget::All());
    Run(1);
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(Dev(d).Logged("Refused OnDeclareBankruptcy,0,False")) << d;
        EXPECT_TRUE(Dev(d).Logged("Refused OnEndTurn")) << d;
        EXPECT_EQ(Dev(d).Game().CaptureState(), before) << d;
        EXPECT_EQ(std::get<int>(Rooms(d).GetMembers()[2].mProps.at("PlayerID")), 2) << "the relay kept the seat";
    }
    mAutoplay = true;
    Run(30);
    ExpectInStep();
}

// The simulator's fault runs: devices lose their connections through whole matches and come back
// every time, with every state the same on every device.
TEST(FaultRuns, EveryLostDeviceComesBackAndTheDevicesStayInStep) {
    int drops = 0, rejoins = 0;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        sim::OnlineOptions o;
        o.mDevices = 4;
        o.mSeed = seed;
        o.mMaxTurns = 150;
        o.mFaults = true;
        o.mDelayMax = 0.05;
        const sim::OnlineResult r = sim::RunOnlineMatch(o);
        EXPECT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << r.mEnded << ": " << r.mError;
        drops += r.mDrops;
        rejoins += r.mRejoins;
    }
    EXPECT_GT(drops, 5);
    EXPECT_GE(rejoins, drops - 3); // a drop in a match's last seconds may end with the match
}

} // namespace
