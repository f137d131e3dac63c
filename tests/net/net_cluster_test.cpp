// NetRoomService against two tollaro-server nodes sharing a directory in a Redis the test starts:
// a join answered with a redirect is followed to the node that holds the room, and the game sees
// one connection and one join throughout.
#include "AsioFrameTransport.h"
#include "Recorder.h"
#include "Server.h"
#include "TempRedis.h"

#include "platform/net/NetRoomService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace platform;
using nettest::Recorder;

namespace {

// Starts two server nodes that share a directory in a temporary Redis, and checks that devices
// connected to different nodes end up in one room. Connected attaches a device to a chosen node
// and waits until it is online; Pump services all devices until a condition holds. Both tests have
// the room in place through the first node before a device on the second asks for it, so that
// request has to cross nodes.
struct Device {
    Recorder mRecorder;
    std::unique_ptr<net::NetRoomService> mService;
};

class NetClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRedis = std::make_unique<tempredis::TempRedis>();
        if (!mRedis->Ok()) {
            // A machine without a Redis binary skips the test; a binary that is there but doesn't
            // start is a failure.
            if (tempredis::RedisServerBinary().empty()) GTEST_SKIP() << "no Redis to share a directory in: " << mRedis->Error();
            FAIL() << mRedis->Error();
        }
        for (const char* id : {"a", "b"}) {
            server::Config c;
            // The port has to be known before the server starts, because the advertised address
            // below contains it; port 0 would not do here.
            c.mPort = tempredis::FreePort();
            c.mThreads = 2;
            c.mQuiet = true;
            c.mDirectory = mRedis->Address();
            c.mNodeId = id;
            c.mAdvertise = "ws://127.0.0.1:" + std::to_string(c.mPort);
            mNodes.push_back(std::make_unique<server::Server>(c));
            std::string error;
            ASSERT_TRUE(mNodes.back()->Start(error)) << error;
        }
    }
    void TearDown() override {
        mDevices.clear();
        // Runs after a skipped or failed SetUp as well, when there may be fewer than two nodes or
        // none.
        for (auto& n : mNodes) n->Stop();
    }
    // The node is an index into mNodes: 0 is "a", 1 is "b".
    Device& Connected(int node, const std::string& nickname) {
        auto d = std::make_unique<Device>();
        d->mService = std::make_unique<net::NetRoomService>(std::make_unique<netclient::AsioFrameTransport>(),
                                                            net::Endpoint{"127.0.0.1", mNodes[static_cast<std::size_t>(node)]->Port(), "/ws"});
        d->mService->SetListener(&d->mRecorder);
        mDevices.push_back(std::move(d));
        Device& dev = *mDevices.back();
        dev.mService->SetNickname(nickname);
        dev.mService->Connect("TollaroSkin_v1.0_RC");
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(Pump([&] { return dev.mRecorder.Has("connected"); }));
        return dev;
    }
    bool Pump(const std::function<bool()>& done, double seconds = 15) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            for (auto& d : mDevices) d->mService->Service();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Has tells only that an event occurred; a count also catches one reported twice.
    static int Count(const Recorder& r, const std::string& line) { return static_cast<int>(std::count(r.mLog.begin(), r.mLog.end(), line)); }

    // Declared first and so destroyed last, after the nodes that use it.
    std::unique_ptr<tempredis::TempRedis> mRedis;
    std::vector<std::unique_ptr<server::Server>> mNodes;
    std::vector<std::unique_ptr<Device>> mDevices;
};

TEST_F(NetClusterTest, PlayOnTwoNodesMeetsInOneRoomAndPlays) {
    RoomOptions o;
    o.mMaxPlayers = 2;
    o.mCustomProps = {{"playercount", 2}};
    o.mLobbyProps = {"playercount"};
    Device& ann = Connected(0, "Ann");
    ann.mService->JoinOrCreateRoom(o);
    // The room must exist before Bo asks, or Bo could create a second one.
    ASSERT_TRUE(Pump([&] { return ann.mService->IsInRoom(); }));
    Device& bo = Connected(1, "Bo");
    // Set while Bo is connected to node 1 and in no room. Ann's view of it further down shows that
    // it survives the move to her node.
    bo.mService->SetLocalPlayerProperty("PlayerID", 1);
    bo.mService->JoinOrCreateRoom(o);
    // Bo being in the room doesn't mean Ann has heard of it, so both sides are awaited.
    ASSERT_TRUE(Pump([&] { return bo.mService->IsInRoom() && ann.mService->GetMembers().size() == 2; }));
    EXPECT_EQ(bo.mService->CurrentRoom()->mName, ann.mService->CurrentRoom()->mName);
    EXPECT_EQ(Count(bo.mRecorder, "connected"), 1) << "the move to the other node is not a second connection";
    EXPECT_EQ(Count(bo.mRecorder, "joined"), 1);
    EXPECT_FALSE(bo.mRecorder.Has("created"));
    const auto members = ann.mService->GetMembers();
    EXPECT_EQ(members[1].mNickname, "Bo");
    EXPECT_EQ(members[1].mProps.at("PlayerID"), RoomValue(1));

    bo.mService->SendCall("OnRollDice", {3, 4}, CallTarget::All());
    // All includes the sender, so Bo waits for his own call as well.
    EXPECT_TRUE(Pump([&] { return !ann.mRecorder.mCalls.empty() && !bo.mRecorder.mCalls.empty(); }));
}

TEST_F(NetClusterTest, APrivateRoomOnOneNodeIsJoinedByNameFromTheOther) {
    RoomOptions o;
    o.mMaxPlayers = 2;
    o.mIsVisible = false;
    Device& host = Connected(0, "Host");
    host.mService->CreateRoom("5151", o);
    ASSERT_TRUE(Pump([&] { return host.mService->IsInRoom(); }));
    Device& guest = Connected(1, "Guest");
    guest.mService->JoinRoom("5151");
    ASSERT_TRUE(Pump([&] { return guest.mService->IsInRoom(); }));
    // The guest's member list is complete as soon as it is in the room; no further servicing is
    // needed.
    EXPECT_EQ(guest.mService->GetMembers().size(), 2u);
    // Full now: a third device hears the failure of the request it made.
    Device& late = Connected(1, "Late");
    late.mService->JoinRoom("5151");
    EXPECT_TRUE(Pump([&] { return late.mRecorder.Has("joinFailed:RoomFull"); }));
}

} // namespace
