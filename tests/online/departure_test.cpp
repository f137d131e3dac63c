// Members who leave: before the match (the seats after the leaver move down one), during it (the
// master relays the departed seat's bankruptcy once, whoever is master by then), and this device's
// own lost connection (its seat goes out here and it is told so).
#include "RoomFixture.h"

#include "match/CallText.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/TimeController.h"

#include <algorithm>
#include <string>

using namespace Quarn::Vexil::Tollaro;

namespace {

// The relay deals the dice: the hub is handed a value whose dice are the ones wanted.
void DealNextRoll(platform::sim::SimRoomHub& hub, int d1, int d2) {
    std::uint64_t v = 0;
    while (RoomClient::DiceOf(v) != std::make_pair(d1, d2)) ++v;
    hub.QueueRand(v);
}

// A member gone for good: it leaves the room (a broken connection would come back to its seat
// within the relay's grace).
void LeaveForGood(sim::OnlineDevice& d) { d.mApp->GetScene().Context().mRooms->LeaveRoom(); }

class DepartureTest : public RoomFixture {
public:
    using RoomFixture::Dev;
    using RoomFixture::Rooms;
    using RoomFixture::Run;
    using RoomFixture::mHub;
    void StartThree() {
        for (int i = 0; i < 3; ++i) AddDevice(7);
        Meet(3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        mAutoplay = true;
        Run(20);
    }
    int Played(int device, const std::string& call) {
        const auto& calls = Dev(device).mCalls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    bool MasterSent(int device, const std::string& call) {
        for (std::size_t k = 0; k < Dev(device).mCalls.size(); ++k) {
            if (Dev(device).mCalls[k] == call) return Dev(device).mSenders[k].mWasMaster;
        }
        return false;
    }
};

} // namespace

TEST_F(DepartureTest, BeforeTheMatchTheSeatsAfterTheLeaverMoveDown) {
    for (int i = 0; i < 3; ++i) AddDevice();
    Meet(4); // a room of four: the three wait for a fourth
    Run(0.5);
    ASSERT_EQ(Rooms(2).Nickname(), "Player3");
    mHub.Drop(Rooms(1));
    Run(1);
    EXPECT_EQ(Rooms(2).Nickname(), "Player2");
    EXPECT_EQ(Dev(2).Game().GetLocalID(), 1);
    EXPECT_EQ(Rooms(0).Nickname(), "Player1");
    EXPECT_EQ(Dev(0).Game().GetLocalID(), 0);
    EXPECT_TRUE(Dev(0).mPages.Has("FindPlayerAgain:1"));
    EXPECT_TRUE(Dev(1).mPages.Has("OnLostConnection"));
    // The master opened the room again and the seat it published is the new one.
    ASSERT_TRUE(Rooms(0).CurrentRoom());
    EXPECT_TRUE(Rooms(0).CurrentRoom()->mIsOpen);
    for (const auto& m : Rooms(0).GetMembers()) {
        if (m.mNickname == "Player2") {
            EXPECT_EQ(std::get<int>(m.mProps.at("PlayerID")), 1);
        }
    }
}

// A member who is not the master, or the master itself, leaves during the match: the seat goes
// out as "Disconnected" on every remaining device, relayed once by the master of the moment, and
// the others play on in step.
void LeaveDuringTheMatch(DepartureTest& t, int leaver) {
    t.StartThree();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string out = "OnDeclareBankruptcy," + std::to_string(leaver) + ",True";
    LeaveForGood(t.Dev(leaver));
    t.Run(5);
    const int a = leaver == 0 ? 1 : 0;
    const int b = leaver == 0 ? 2 : 1;
    for (int d : {a, b}) {
        EXPECT_EQ(t.Played(d, out), 1) << "device " << d;
        EXPECT_TRUE(t.MasterSent(d, out)) << "device " << d;
        EXPECT_TRUE(t.Dev(d).Game().GetPlayer(leaver).mIsBankrupt) << "device " << d;
        EXPECT_FALSE(t.Dev(d).mPages.Has("OnLostConnection")) << "device " << d;
    }
    if (leaver == 0) {
        EXPECT_TRUE(t.Rooms(1).IsMasterClient());
    }
    const std::size_t before = t.Dev(a).mCalls.size();
    t.Run(60);
    EXPECT_GT(t.Dev(a).mCalls.size(), before + 10) << "the others play on";
    EXPECT_EQ(t.Played(a, out), 1);
    const std::size_t n = std::min(t.Dev(a).mCalls.size(), t.Dev(b).mCalls.size());
    for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(t.Dev(a).mCalls[k], t.Dev(b).mCalls[k]) << k;
        ASSERT_EQ(t.Dev(a).mStates[k], t.Dev(b).mStates[k]) << k << ": " << FirstDifference(t.Dev(a).mStates[k], t.Dev(b).mStates[k]);
    }
}

TEST_F(DepartureTest, AMemberWhoIsNotTheMasterLeaves) { LeaveDuringTheMatch(*this, 2); }

TEST_F(DepartureTest, TheMasterLeaves) { LeaveDuringTheMatch(*this, 0); }

namespace {

// Devices in the background: their frames stand still while the others' go on.
class PauseTest : public RoomFixture {
protected:
    void StartThree() {
        for (int i = 0; i < 3; ++i) {
            AddDevice(9);
            Dev(i).Room().mPauseClock = [this] { return mTime; };
        }
        Meet(3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        Run(0.5);
    }
    // `seconds` of frames with device `away` in the background.
    void RunAway(int away, double seconds) {
        Dev(away).Room().OnApplicationPause(true);
        for (double t = 0; t < seconds; t += kDt) {
            mHub.Tick(kDt);
            for (auto& d : mDevices) {
                if (d->mIndex != away) d->mPlatform.mLoop.Tick(kDt);
            }
            mTime += kDt;
        }
        Dev(away).Room().OnApplicationPause(false);
    }
    double Countdown(int d) { return Dev(d).Game().mTimeController->mTimeCurrentRound; }
};

} // namespace

// Away for less than the turn: the same seat's countdown loses the time away, so it ends with the
// others'.
TEST_F(PauseTest, AShortPauseTakesTheTimeAwayOffTheSameTurnsCountdown) {
    StartThree();
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    RunAway(2, 8);
    EXPECT_NEAR(Countdown(2), Countdown(0), 0.1);
    EXPECT_TRUE(Dev(2).Logged("Went to background for 8"));
    EXPECT_TRUE(Rooms(0).IsMasterClient()) << "a member that is not the master hands nothing on";
}

// The master goes away for longer than the turn: the next member becomes master as it goes, times
// the idle turn out, and on return the turn has moved on, so nothing is taken off; the device
// plays what arrived meanwhile and is in step.
TEST_F(PauseTest, AMasterAwayLongerThanTheTurnHandsTheRoleOnAndComesBackInStep) {
    StartThree();
    // Seat 0 rolls four, to the wage levy (which asks nothing of it), and ends its turn.
    DealNextRoll(mHub, 1, 3);
    Dev(0).Room().SendAction(Calls::OnRollDice{1, 3, false});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1 && Dev(2).mCalls.size() == 1; }, 5));
    Run(3);
    Dev(0).Game().EndTurn(false);
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetActiveID() == 1 && Dev(1).Game().GetActiveID() == 1; }, 5));
    RunAway(0, 45);
    EXPECT_TRUE(Rooms(1).IsMasterClient());
    EXPECT_TRUE(Dev(0).Logged("Setting New Master Client"));
    Run(2);
    EXPECT_FALSE(Dev(0).Game().IsMasterClient());
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 2) << d;
        EXPECT_EQ(std::count(Dev(d).mCalls.begin(), Dev(d).mCalls.end(), "OnTimeOut,True,True,1"), 1) << d;
    }
    // The turn it came back to began on this device as it played the time-out just now: nothing
    // was taken off that countdown.
    EXPECT_GT(Countdown(0), 25);
    ExpectInStep();
}

// Departures at awkward moments, on the hub with the dice given: the master during an auction,
// a member that is the auction's high bidder, a member whose turn it is. Each time the seat goes
// out once, whatever was under way ends, and the two devices left play on in step.
TEST_F(DepartureTest, DeparturesMidAuctionAndMidTurn) {
    enum class When { MasterInAuction, HighBidder, HoldingTheTurn };
    for (When when : {When::MasterInAuction, When::HighBidder, When::HoldingTheTurn}) {
        SCOPED_TRACE("case " + std::to_string(static_cast<int>(when)));
        mDevices.clear();
        for (int i = 0; i < 3; ++i) AddDevice(3);
        Meet(3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 30));
        Run(0.5);
        const auto played = [&](int n) {
            return RunUntil([&] {
                for (auto& d : mDevices) {
                    if (d->mCalls.size() < static_cast<std::size_t>(n)) return false;
                }
                return true;
            }, 10);
        };
        int leaver = 0;
        if (when == When::HoldingTheTurn) {
            DealNextRoll(mHub, 1, 3);
            Dev(0).Room().SendAction(Calls::OnRollDice{1, 3, false});
            ASSERT_TRUE(played(1));
            Run(3);
            Dev(0).Game().EndTurn(false);
            ASSERT_TRUE(played(2));
            ASSERT_EQ(Dev(1).Game().GetActiveID(), 1);
            leaver = 1;
        } else {
            for (auto& d : mDevices) d->Game().GetPlayer(0).mPiece->SetTileID(1);
            Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
            ASSERT_TRUE(played(1));
            Dev(0).Room().SendAction(Calls::OnBid{10, 0});
            ASSERT_TRUE(played(2));
            Dev(1).Room().SendAction(Calls::OnBid{20, 1});
            ASSERT_TRUE(played(3));
            leaver = when == When::MasterInAuction ? 0 : 1;
        }
        LeaveForGood(Dev(leaver));
        mAutoplay = true;
        Run(60);
        mAutoplay = false;
        const std::string out = "OnDeclareBankruptcy," + std::to_string(leaver) + ",True";
        std::vector<int> left;
        for (int d = 0; d < 3; ++d) {
            if (d != leaver) left.push_back(d);
        }
        for (int d : left) {
            EXPECT_EQ(Played(d, out), 1) << "device " << d;
            EXPECT_TRUE(Dev(d).Game().GetPlayer(leaver).mIsBankrupt) << "device " << d;
            EXPECT_NE(Dev(d).Game().GetIngameMode(), Game::IngameMode::Auction) << "device " << d;
            // The square of the auction has no departed owner.
            EXPECT_NE(Dev(d).Game().CaptureState().mSquares[1].mOwner, leaver) << "device " << d;
        }
        const int a = left[0], b = left[1];
        EXPECT_GT(Dev(a).mCalls.size(), 8u);
        const std::size_t n = std::min(Dev(a).mCalls.size(), Dev(b).mCalls.size());
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(Dev(a).mCalls[k], Dev(b).mCalls[k]) << k;
            ASSERT_EQ(Dev(a).mStates[k], Dev(b).mStates[k]) << k << ": " << FirstDifference(Dev(a).mStates[k], Dev(b).mStates[k]);
        }
    }
}
