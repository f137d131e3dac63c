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
#include <functional>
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
    // Seat 0 rolls four, to the wage levy (which asks nothing of it), and ends its turn.
    void FirstSeatRollsFourAndEnds() {
        DealNextRoll(mHub, 1, 3);
        Dev(0).Room().SendAction(Calls::OnRollDice{1, 3, false});
        ASSERT_TRUE(RunUntil([&] { return Dev(0).mCalls.size() == 1 && Dev(1).mCalls.size() == 1 && Dev(2).mCalls.size() == 1; }, 5));
        Run(3);
        Dev(0).Game().EndTurn(false);
        ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetActiveID() == 1 && Dev(1).Game().GetActiveID() == 1 && Dev(2).Game().GetActiveID() == 1; }, 5));
    }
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
    ASSERT_NO_FATAL_FAILURE(FirstSeatRollsFourAndEnds());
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

// Away through the whole of its own turn: the master times the idle turn out once, and the device
// comes back to the next seat's turn, its countdown untouched (that turn began while it was
// away), its seat still in the match and in step.
TEST_F(PauseTest, AwayLongerThanItsOwnTurnTheTurnIsTimedOutOnceAndTheSeatStays) {
    StartThree();
    ASSERT_NO_FATAL_FAILURE(FirstSeatRollsFourAndEnds());
    RunAway(1, 45);
    Run(2);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Dev(d).Game().GetActiveID(), 2) << d;
        EXPECT_EQ(std::count(Dev(d).mCalls.begin(), Dev(d).mCalls.end(), "OnTimeOut,True,True,1"), 1) << d;
        EXPECT_FALSE(Dev(d).Game().GetPlayer(1).mIsBankrupt) << d;
        EXPECT_EQ(Dev(d).Game().GetPlayer(1).AfkCount(), 1) << d;
    }
    EXPECT_TRUE(Rooms(0).IsMasterClient()) << "a member that is not the master hands nothing on";
    EXPECT_GT(Countdown(1), 25) << "the turn it came back to began as it played the time-out";
    ExpectInStep();
}

// The connection breaks while the device is in the background, and it comes back well within
// the relay's grace: it goes back to its seat (it is not put out as if its room were gone) and
// plays on in step.
TEST_F(PauseTest, AConnectionThatBrokeWhileAwayGoesBackToTheSeat) {
    StartThree();
    Dev(2).Room().OnApplicationPause(true);
    Run(0.1);
    mHub.Drop(Rooms(2));
    for (double t = 0; t < 10; t += kDt) {
        mHub.Tick(kDt);
        for (int d = 0; d < 2; ++d) Dev(d).mPlatform.mLoop.Tick(kDt);
        mTime += kDt;
    }
    Dev(2).Room().OnApplicationPause(false);
    ASSERT_TRUE(RunUntil([&] { return Rooms(2).IsInRoom(); }, 30)) << "back in the room";
    mAutoplay = true;
    Run(30);
    mAutoplay = false;
    EXPECT_EQ(Dev(2).Room().Rejoins(), 1);
    EXPECT_FALSE(Dev(2).mPages.Has("OnLostConnection"));
    for (int d = 0; d < 3; ++d) EXPECT_FALSE(Dev(d).Game().GetPlayer(2).mIsBankrupt) << d;
    ExpectInStep();
}

// Departures at awkward moments, on the hub with the dice given: the master during an auction,
// during a card draw, with a time-out due (and with one just sent), during a computer seat's turn
// and while a computer seat's offer to it is open; a member that is the auction's high bidder,
// one whose turn it is, one an offer is open to or from. Each time the seat goes out once,
// whatever was under way ends once (no time-out twice or never, no offer left open), and the
// devices left play on in step.
TEST_F(DepartureTest, DeparturesAtAwkwardMoments) {
    enum class When {
        MasterInAuction,
        HighBidder,
        HoldingTheTurn,
        MasterInCardDraw,
        MasterWithTimeOutDue,
        MasterWithTimeOutSent,
        MasterInComputerTurn,
        MasterOfferedByComputer,
        OfferedToByTheMaster,
        OfferingToTheMaster,
    };
    const std::pair<When, const char*> cases[] = {
        {When::MasterInAuction, "the master during an auction"},
        {When::HighBidder, "the auction's high bidder"},
        {When::HoldingTheTurn, "a member holding the turn"},
        {When::MasterInCardDraw, "the master during its card draw"},
        {When::MasterWithTimeOutDue, "the master with another seat's time-out due"},
        {When::MasterWithTimeOutSent, "the master with the time-out just sent"},
        {When::MasterInComputerTurn, "the master during a computer seat's turn"},
        {When::MasterOfferedByComputer, "the master with a computer seat's offer open to it"},
        {When::OfferedToByTheMaster, "a member with the master's offer open to it"},
        {When::OfferingToTheMaster, "a member with its own offer to the master open"},
    };
    for (const auto& [when, name] : cases) {
        SCOPED_TRACE(name);
        mDevices.clear();
        mAutoplay = false;
        // Three people, and for the computer cases a fourth seat the master plays.
        const bool computer = when == When::MasterInComputerTurn || when == When::MasterOfferedByComputer;
        for (int i = 0; i < 3; ++i) AddDevice(3);
        Meet(computer ? 4 : 3);
        ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
        Run(0.5);
        const auto played = [&](int n) {
            return RunUntil([&] {
                for (auto& d : mDevices) {
                    if (d->mCalls.size() < static_cast<std::size_t>(n)) return false;
                }
                return true;
            }, 10);
        };
        const auto onAll = [&](const std::function<bool(GameManager&)>& holds) {
            return RunUntil([&] {
                for (auto& d : mDevices) {
                    if (!holds(d->Game())) return false;
                }
                return true;
            }, 60);
        };
        const auto rollToTheWageLevyAndEnd = [&] {
            DealNextRoll(mHub, 1, 3);
            Dev(0).Room().SendAction(Calls::OnRollDice{1, 3, false});
            ASSERT_TRUE(played(1));
            Run(3);
            Dev(0).Game().EndTurn(false);
            ASSERT_TRUE(played(2));
            ASSERT_EQ(Dev(1).Game().GetActiveID(), 1);
        };
        int leaver = 0;
        switch (when) {
        case When::HoldingTheTurn:
            rollToTheWageLevyAndEnd();
            leaver = 1;
            break;
        case When::MasterInAuction:
        case When::HighBidder:
            for (auto& d : mDevices) d->Game().GetPlayer(0).mPiece->SetTileID(1);
            Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
            ASSERT_TRUE(played(1));
            Dev(0).Room().SendAction(Calls::OnBid{10, 0});
            ASSERT_TRUE(played(2));
            Dev(1).Room().SendAction(Calls::OnBid{20, 1});
            ASSERT_TRUE(played(3));
            leaver = when == When::MasterInAuction ? 0 : 1;
            break;
        case When::MasterInCardDraw:
            // Three and five: the Fortune square.
            DealNextRoll(mHub, 3, 5);
            Dev(0).Room().SendAction(Calls::OnRollDice{3, 5, false});
            ASSERT_TRUE(onAll([](GameManager& g) { return g.mIsDrawingCard; }));
            break;
        case When::MasterWithTimeOutDue:
        case When::MasterWithTimeOutSent:
            // Seat 1's device sits idle through its turn.
            rollToTheWageLevyAndEnd();
            if (when == When::MasterWithTimeOutDue) {
                ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().mTimeController->mTimeCurrentRound < 0.2; }, 40));
            } else {
                ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().mHandleTimeOutFlag; }, 40));
            }
            ASSERT_EQ(Dev(1).Game().GetActiveID(), 1);
            break;
        case When::MasterInComputerTurn:
        case When::MasterOfferedByComputer:
            mAutoplay = true;
            ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetActiveID() == 3; }, 120));
            mAutoplay = false;
            ASSERT_TRUE(Dev(0).Game().GetPlayer(3).IsAI());
            if (when == When::MasterOfferedByComputer) {
                // The master speaks for the computer seat: ten for nothing, to the master's own seat.
                Dev(0).Room().SendAction(Calls::OnLoadTrade{3, {}, 10, 0, {}, 0});
                ASSERT_TRUE(onAll([](GameManager& g) { return g.OpenOffer().has_value(); }));
            }
            break;
        case When::OfferedToByTheMaster:
            Dev(0).Room().SendAction(Calls::OnLoadTrade{0, {}, 10, 2, {}, 0});
            ASSERT_TRUE(onAll([](GameManager& g) { return g.OpenOffer().has_value(); }));
            leaver = 2;
            break;
        case When::OfferingToTheMaster:
            rollToTheWageLevyAndEnd();
            Dev(1).Room().SendAction(Calls::OnLoadTrade{1, {}, 10, 0, {}, 0});
            ASSERT_TRUE(onAll([](GameManager& g) { return g.OpenOffer().has_value(); }));
            leaver = 1;
            break;
        }
        const std::size_t callsBefore = Dev(leaver == 0 ? 1 : 0).mCalls.size();
        LeaveForGood(Dev(leaver));
        std::vector<int> left;
        for (int d = 0; d < 3; ++d) {
            if (d != leaver) left.push_back(d);
        }
        const std::string out = "OnDeclareBankruptcy," + std::to_string(leaver) + ",True";
        if (when == When::MasterWithTimeOutDue || when == When::MasterWithTimeOutSent) {
            // The idle turn ends by one time-out, whoever sends it, before anyone acts again.
            ASSERT_TRUE(RunUntil([&] { return Dev(1).Game().GetActiveID() != 1 && Dev(2).Game().GetActiveID() != 1; }, 10));
            Run(1);
            for (int d : left) {
                const auto& calls = Dev(d).mCalls;
                EXPECT_EQ(std::count(calls.begin() + static_cast<long>(callsBefore), calls.end(), "OnTimeOut,True,True,1"), 1) << "device " << d;
            }
        }
        if (when == When::MasterOfferedByComputer || when == When::OfferedToByTheMaster || when == When::OfferingToTheMaster) {
            ASSERT_TRUE(RunUntil([&] { return Played(left[0], out) == 1; }, 10));
            Run(0.5);
            for (int d : left) {
                EXPECT_FALSE(Dev(d).Game().OpenOffer().has_value()) << "an offer to a seat that left is closed, on device " << d;
                EXPECT_EQ(Dev(d).Game().TradeWaitReason(), "") << "device " << d;
            }
        }
        mAutoplay = true;
        const auto onTheOthers = [&](const std::function<bool(GameManager&)>& holds) {
            return RunUntil([&] { return holds(Dev(left[0]).Game()) && holds(Dev(left[1]).Game()); }, 20);
        };
        if (when == When::MasterInAuction || when == When::HighBidder) {
            // It closes in the match's state too: nobody is barred from building or trading after it.
            EXPECT_TRUE(RunUntil([&] {
                return !Dev(left[0]).Game().CaptureState().mAuction.mOpen && !Dev(left[1]).Game().CaptureState().mAuction.mOpen;
            }, 40)) << "the auction ends";
            // The square of the auction has no departed owner.
            for (int d : left) EXPECT_NE(Dev(d).Game().CaptureState().mSquares[1].mOwner, leaver) << "device " << d;
        }
        if (when == When::MasterInCardDraw) {
            EXPECT_TRUE(onTheOthers([](GameManager& g) { return !g.mIsDrawingCard && g.GetActiveID() != 0; })) << "the draw ends";
        }
        if (when == When::MasterInComputerTurn || when == When::MasterOfferedByComputer) {
            // A computer seat's turn the old master's policy had not acted in yet is played by the
            // new master's; one under way (an offer open) is not picked up halfway: the new
            // master's countdown ends it.
            const bool begun = when == When::MasterOfferedByComputer;
            EXPECT_TRUE(RunUntil([&] { return Dev(left[0]).Game().GetActiveID() != 3 && Dev(left[1]).Game().GetActiveID() != 3; },
                                 begun ? 35 : 15))
                << "the computer seat's turn ends";
            for (int d : left) {
                const auto& calls = Dev(d).mCalls;
                EXPECT_EQ(std::count_if(calls.begin() + static_cast<long>(callsBefore), calls.end(),
                                        [](const std::string& c) { return c.rfind("OnTimeOut,", 0) == 0 && c.back() == '3'; }),
                          begun ? 1 : 0)
                    << "device " << d;
            }
            EXPECT_EQ(Dev(1).Logged("Taking over the computer seat 3's turn"), !begun);
        }
        Run(60);
        mAutoplay = false;
        for (int d : left) {
            EXPECT_EQ(Played(d, out), 1) << "device " << d;
            EXPECT_TRUE(MasterSent(d, out)) << "device " << d;
            EXPECT_TRUE(Dev(d).Game().GetPlayer(leaver).mIsBankrupt) << "device " << d;
        }
        if (computer) {
            // The computer seat moved to the new master with the role.
            EXPECT_TRUE(Rooms(1).IsMasterClient());
            EXPECT_TRUE(Dev(1).Game().GetPlayer(3).IsAI());
            EXPECT_FALSE(Dev(2).Game().GetPlayer(3).IsAI());
        }
        const int a = left[0], b = left[1];
        EXPECT_GT(Dev(a).mCalls.size(), callsBefore + 8) << "the others play on";
        const std::size_t n = std::min(Dev(a).mCalls.size(), Dev(b).mCalls.size());
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(Dev(a).mCalls[k], Dev(b).mCalls[k]) << k;
            ASSERT_EQ(Dev(a).mStates[k], Dev(b).mStates[k]) << k << ": " << FirstDifference(Dev(a).mStates[k], Dev(b).mStates[k]);
        }
    }
}
