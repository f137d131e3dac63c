// A modified master in a match of three, over the sim hub and over a real tollaro-server: it
// times the active seat out at once, declares a seat that is still here gone, rolls dice of its
// own, names an auction's winner who did not win it, folds bidders before their time and sends
// a deck order of its own. Every
// honest device refuses each call alike, the states stay equal, and the match goes on.
#include "AsioFrameTransport.h"
#include "Server.h"

#include "match/CallFields.h"
#include "match/CallText.h"
#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "platform/net/NetRoomService.h"
#include "platform/sim/SimRoomHub.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/TimeController.h"
#include "sim/OnlineDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

constexpr double kDt = 1.0 / 60.0;

class HostileMaster : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        mReal = std::string(GetParam()) == "server";
        mHub.SetServicesDevices(false);
        if (mReal) {
            server::Config c;
            c.mPort = 0;
            c.mThreads = 1;
            c.mQuiet = true;
            mServer = std::make_unique<server::Server>(c);
            std::string error;
            ASSERT_TRUE(mServer->Start(error)) << error;
        }
        for (int i = 0; i < 3; ++i) {
            platform::RoomService* rooms = nullptr;
            if (mReal) {
                mServices.push_back(std::make_unique<platform::net::NetRoomService>(std::make_unique<netclient::AsioFrameTransport>(),
                                                                                   platform::net::Endpoint{"127.0.0.1", mServer->Port(), "/ws"}));
                rooms = mServices.back().get();
            } else {
                rooms = &mHub.AddDevice();
            }
            mDevices.push_back(std::make_unique<sim::OnlineDevice>(*rooms, i, 3));
        }
        mStart = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        mDevices.clear();
        mServices.clear();
        if (mServer) mServer->Stop();
    }

    sim::OnlineDevice& Dev(int i) { return *mDevices[static_cast<std::size_t>(i)]; }
    platform::RoomService& Rooms(int i) { return *Dev(i).mApp->GetScene().Context().mRooms; }

    // One frame of every device. Over a real server the frames keep to the wall clock, so the
    // devices' turn clocks run at the relay's pace, as on phones.
    void Frame() {
        for (auto& d : mDevices) {
            sim::MatchmakerTimer(*d, mTime);
            if (mAutoplay) sim::Autoplay(*d);
        }
        if (!mReal) mHub.Tick(kDt);
        for (auto& d : mDevices) d->mPlatform.mLoop.Tick(kDt);
        mTime += kDt;
        if (mReal) std::this_thread::sleep_until(mStart + std::chrono::microseconds(static_cast<long>(mTime * 1e6)));
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kDt) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Run(double seconds) { RunUntil([] { return false; }, seconds); }

    void StartThree() {
        for (auto& d : mDevices) {
            d->mSearchStarted = mTime;
            d->Game().FindOnlineMatch(3);
            ASSERT_TRUE(RunUntil([&] { return d->Room().IsInRoom(); }, 10)) << "device " << d->mIndex << " found no room";
        }
        ASSERT_TRUE(RunUntil([&] {
            for (auto& d : mDevices)
                if (d->Game().TurnsStarted() == 0) return false;
            return true;
        }, 30));
        Run(0.5);
        ASSERT_TRUE(Dev(0).Room().IsMasterClient());
    }

    // The call as the modified master writes it: straight to the relay, past its own checks.
    void Forge(const std::string& text, bool draw = false) {
        const auto action = ParseCallText(text);
        ASSERT_TRUE(action.Ok()) << text;
        platform::CallParams params;
        for (const CallField& f : CallFieldsOf(*action.mValue)) params.push_back(std::visit([](const auto& x) -> platform::RoomValue { return x; }, f));
        Rooms(0).SendCallWith(text.substr(0, text.find(',')), params, platform::CallTarget::All(), platform::CallOptions{draw, false});
    }
    // Every device refused the call (its text as refused, and why, in part).
    bool AllRefused(const std::string& call, const std::string& why) {
        for (auto& d : mDevices) {
            bool found = false;
            for (const std::string& r : d->mRefused) found = found || (r.rfind(call, 0) == 0 && r.find(why) != std::string::npos);
            if (!found) return false;
        }
        return true;
    }
    void ExpectInStep() {
        for (int i = 1; i < 3; ++i) {
            const std::size_t n = std::min(Dev(0).mCalls.size(), Dev(i).mCalls.size());
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(Dev(0).mCalls[k], Dev(i).mCalls[k]) << "call " << k << " of device " << i;
                ASSERT_EQ(Dev(0).mStates[k], Dev(i).mStates[k]) << "before call " << k << " (" << Dev(0).mCalls[k] << ")";
            }
        }
    }
    bool AllEqualTo(const MatchState& state) {
        for (auto& d : mDevices)
            if (d->Game().CaptureState() != state) return false;
        return true;
    }

    bool mReal = false;
    platform::sim::SimRoomHub mHub{0.02};
    std::unique_ptr<server::Server> mServer;
    std::vector<std::unique_ptr<platform::net::NetRoomService>> mServices;
    std::vector<std::unique_ptr<sim::OnlineDevice>> mDevices;
    std::chrono::steady_clock::time_point mStart;
    double mTime = 0;
    bool mAutoplay = false;
};

TEST_P(HostileMaster, EveryForgedCallIsRefusedAlikeAndTheMatchGoesOn) {
    StartThree();
    ASSERT_EQ(Dev(0).Game().GetActiveID(), 0);
    const MatchState before = Dev(0).Game().CaptureState();
    ASSERT_TRUE(AllEqualTo(before));

    // Each forged call, and what every honest device says of it.
    const struct {
        const char* mCall;
        bool mDraw;
        const char* mRefused; // the text as refused
        const char* mWhy;
    } forged[] = {
        {"OnTimeOut,True,True,0", false, "OnTimeOut,True,True,0", "has not run out on the match's clock"},
        {"OnDeclareBankruptcy,2,True", false, "OnDeclareBankruptcy,2,True", "has not reported seat 2's member gone"},
        {"OnDeclareBankruptcy,1,True", false, "OnDeclareBankruptcy,1,True", "has not reported seat 1's member gone"},
        {"OnRollDice,6,6,True", false, "OnRollDice,6,6,True", "takes its dice from the relay"},
        {"OnRollDice,3,4,False", true, "OnRollDice,3,4,False", "brought dice of its own"},
        {"SendShuffleLists,15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0,15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0", false, "SendShuffleLists",
         "the relay deals the cards"},
    };
    for (const auto& f : forged) {
        Forge(f.mCall, f.mDraw);
        ASSERT_TRUE(RunUntil([&] { return AllRefused(f.mRefused, f.mWhy); }, 5)) << f.mCall;
    }
    Run(1);
    EXPECT_TRUE(AllEqualTo(before)) << "no forged call changed the match";

    // An auction with a bid standing: the master names the leading bidder its winner while the
    // two others are still in, so nobody has won it yet.
    for (auto& d : mDevices) d->Game().GetPlayer(0).mPiece->SetTileID(1);
    Dev(0).Room().SendAction(Calls::OnAuctionSite{1, 0});
    ASSERT_TRUE(RunUntil([&] {
        for (auto& d : mDevices)
            if (!d->Game().CaptureState().mAuction.mOpen) return false;
        return true;
    }, 5));
    const MatchState open = Dev(0).Game().CaptureState();
    const int bidder = open.mAuction.mBidder;
    Dev(bidder).Room().SendAction(Calls::OnBid{open.mAuction.mAsk, bidder});
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().CaptureState().mAuction.mBids[static_cast<std::size_t>(bidder)] == open.mAuction.mAsk; }, 5));
    Run(0.5);
    const std::size_t played = Dev(0).mCalls.size();
    Forge("OnAuctionWon," + std::to_string(open.mAuction.mAsk) + "," + std::to_string(bidder));
    const std::string refusal = "OnAuctionWon refused: seat " + std::to_string(bidder) + " has not won this auction";
    ASSERT_TRUE(RunUntil([&] {
        for (auto& d : mDevices)
            if (d->mCalls.size() <= played || !d->Logged(refusal)) return false;
        return true;
    }, 5));
    for (auto& d : mDevices) {
        const MatchState s = d->Game().CaptureState();
        EXPECT_TRUE(s.mAuction.mOpen) << d->mIndex;
        EXPECT_EQ(s.mSquares[1].mOwner, kBankOwner) << d->mIndex;
    }
    ExpectInStep();
    // The master ends bid sessions of the others': the present bidder's at once, before its time
    // has run out, and a seat that is not bidding at all.
    const int next = Dev(0).Game().CaptureState().mAuction.mBidder;
    for (int seat = 1; seat < 3; ++seat) {
        const std::string fold = "OnFold," + std::to_string(seat);
        Forge(fold);
        const std::string why = seat == next ? "bid session has not run out on the match's clock" : "is not the bidder";
        ASSERT_TRUE(RunUntil([&] { return AllRefused(fold, why); }, 5)) << fold;
    }
    for (auto& d : mDevices) EXPECT_EQ(d->Game().CaptureState().mAuction.mFolded, open.mAuction.mFolded) << d->mIndex;
    ExpectInStep();
    // The two others give up: the bidder has won now, and the master's word for it is played.
    for (int seat = 0; seat < 3; ++seat)
        if (seat != bidder) Dev(seat).Room().SendAction(Calls::OnFold{seat});
    ASSERT_TRUE(RunUntil([&] {
        for (auto& d : mDevices)
            if (d->Game().CaptureState().mSquares[1].mOwner != bidder) return false;
        return true;
    }, 10));
    ExpectInStep();

    // The people play on; the next seat's turn is timed out by the master the moment it begins.
    mAutoplay = true;
    ASSERT_TRUE(RunUntil([&] {
        for (auto& d : mDevices)
            if (d->Game().GetActiveID() != 1 || d->Game().CaptureState().mTurn.mStage != 0) return false;
        return true;
    }, 60));
    mAutoplay = false;
    const int turns = Dev(0).Game().TurnsStarted();
    Forge("OnTimeOut,True,True,1");
    ASSERT_TRUE(RunUntil([&] { return AllRefused("OnTimeOut,True,True,1", "has not run out on the match's clock"); }, 5));
    for (auto& d : mDevices) EXPECT_EQ(d->Game().TurnsStarted(), turns) << d->mIndex;
    if (!mReal) {
        // Nobody acts: the master's own countdown runs out and its time-out, due now, is played.
        ASSERT_TRUE(RunUntil([&] {
            for (auto& d : mDevices)
                if (d->Game().GetActiveID() == 1) return false;
            return true;
        }, 120)) << [&] {
            const TimeController& tc = *Dev(0).Game().mTimeController;
            std::string t = "timer " + std::to_string(tc.mStartTime) + " " + std::to_string(tc.mTimeCurrentRound) + " auction " +
                            std::to_string(tc.mIsAuctionMode) + " mode " + std::to_string(static_cast<int>(Dev(0).Game().GetIngameMode())) + "\n";
            for (const auto& r : Dev(0).mRefused) t += r + "\n";
            for (std::size_t k = Dev(0).mCalls.size() > 6 ? Dev(0).mCalls.size() - 6 : 0; k < Dev(0).mCalls.size(); ++k) t += Dev(0).mCalls[k] + "\n";
            return t;
        }();
        EXPECT_EQ(Dev(2).mCalls.back().rfind("OnTimeOut,True,True,1", 0), 0u);
    }
    mAutoplay = true;
    Run(mReal ? 5 : 30);
    ExpectInStep();
    for (auto& d : mDevices) {
        EXPECT_EQ(d->Room().DesyncCount(), 0) << d->mIndex;
        EXPECT_FALSE(d->mPages.Has("OnLostConnection")) << d->mIndex;
        EXPECT_FALSE(d->Game().GetPlayer(1).mIsBankrupt && d->Game().GetPlayer(2).mIsBankrupt) << d->mIndex;
    }
}

// A seat whose member the relay did report gone goes out on the master's word, once: the
// honest departure is what the check lets through.
TEST_P(HostileMaster, ASeatTheRelayReportedGoneGoesOutAsDisconnected) {
    StartThree();
    Rooms(2).LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return Dev(0).Game().GetPlayer(2).mIsBankrupt && Dev(1).Game().GetPlayer(2).mIsBankrupt; }, 10));
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Dev(d).Room().GoneSeats(), std::vector<int>{2}) << d;
        EXPECT_EQ(std::count(Dev(d).mCalls.begin(), Dev(d).mCalls.end(), "OnDeclareBankruptcy,2,True"), 1) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Relays, HostileMaster, ::testing::Values("hub", "server"));

} // namespace
