// NetRoomService over the Asio transport against an in-process tollaro-server.
#include "AsioFrameTransport.h"
#include "Recorder.h"
#include "Server.h"

#include "platform/net/NetRoomService.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace platform;
using nettest::Recorder;

namespace {

// Runs real NetRoomService clients over loopback TCP against a server in the same process, and
// covers matchmaking, property and call delivery, master hand-over, disconnects and offline mode.
// Each device pairs a service with the Recorder that listens to it, and the fixture owns the
// devices and the server. A test makes a request, then calls Pump, which services the devices
// until a condition on their state or their recorded events holds. Requests that build on an
// earlier one must wait for it this way first.
struct Device {
    Recorder mRecorder;
    std::unique_ptr<net::NetRoomService> mService;
};

class NetClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server::Config c;
        // Port 0 lets the system pick a free port, so runs side by side don't collide; NewDevice
        // asks the server for the real number.
        c.mPort = 0;
        c.mThreads = 2;
        c.mQuiet = true;
        mServer = std::make_unique<server::Server>(c);
        std::string error;
        ASSERT_TRUE(mServer->Start(error)) << error;
    }
    void TearDown() override {
        // Clients go first, while the server they talk to is still up.
        mDevices.clear();
        // After the shutdown test this is a second Stop on the same server.
        if (mServer) mServer->Stop();
    }
    // A negative port means the fixture's server; any other value is dialled as given. The
    // returned reference survives later calls, because the vector holds pointers and growing it
    // moves those, not the devices.
    Device& NewDevice(int port = -1) {
        auto d = std::make_unique<Device>();
        d->mService = std::make_unique<net::NetRoomService>(std::make_unique<netclient::AsioFrameTransport>(),
                                                            net::Endpoint{"127.0.0.1", port < 0 ? mServer->Port() : port, "/ws"});
        d->mService->SetListener(&d->mRecorder);
        mDevices.push_back(std::move(d));
        return *mDevices.back();
    }
    // Services every device, not just the one awaited, since one device's progress often depends
    // on another's. The condition is tested before the deadline, so there is at least one round of
    // service and one check, whatever the limit.
    bool Pump(const std::function<bool()>& done, double seconds = 15) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            for (auto& d : mDevices) d->mService->Service();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Connect, lobby, random join that fails, then a room of its own; or a random join that succeeds.
    void Matchmake(Device& d, int seats, const std::string& nickname) {
        RoomService& s = *d.mService;
        s.SetNickname(nickname);
        s.Connect("TollaroSkin_v1.0_RC");
        // A failed ASSERT in this helper leaves only Matchmake; the calling test carries on after
        // it.
        ASSERT_TRUE(Pump([&] { return d.mRecorder.Has("connected"); }));
        s.JoinLobby();
        ASSERT_TRUE(Pump([&] { return s.State() == ConnectionState::InLobby; }));
        s.JoinRandomRoom({{"playercount", seats}}, seats);
        // Waits for either outcome, so a search without a match moves on at once instead of using
        // up the time limit.
        ASSERT_TRUE(Pump([&] { return s.IsInRoom() || d.mRecorder.Has("randomFailed:NoMatch"); }));
        if (s.IsInRoom()) return;
        RoomOptions o;
        o.mMaxPlayers = seats;
        o.mCustomProps = {{"playercount", seats}};
        // Names the key that the next device's random join filters on.
        o.mLobbyProps = {"playercount"};
        s.CreateRoom("", o);
        ASSERT_TRUE(Pump([&] { return s.IsInRoom(); }));
    }
    std::unique_ptr<server::Server> mServer;
    std::vector<std::unique_ptr<Device>> mDevices;
};

TEST_F(NetClientTest, TwoDevicesMeetPublishAndPlayTheSameCalls) {
    Device& a = NewDevice();
    Device& b = NewDevice();
    // One after the other, on purpose: a finds nothing and creates the room as actor 1, then b's
    // search finds it and b becomes actor 2.
    Matchmake(a, 2, "Player1");
    Matchmake(b, 2, "Player2");
    EXPECT_TRUE(a.mRecorder.Has("created"));
    EXPECT_FALSE(b.mRecorder.Has("created"));
    // Matchmake waited only for b's own join; a hears of the newcomer separately.
    ASSERT_TRUE(Pump([&] { return a.mRecorder.Has("entered:2"); }));

    auto members = b.mService->GetMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].mNickname, "Player1");
    EXPECT_TRUE(members[0].mIsMaster);
    EXPECT_TRUE(members[1].mIsLocal);
    EXPECT_EQ(b.mService->LocalActorNumber(), 2);
    EXPECT_TRUE(a.mService->IsMasterClient());
    EXPECT_EQ(a.mService->CurrentRoom()->mCustomProps.at("playercount"), RoomValue(2));

    b.mService->SetLocalPlayerProperty("PlayerID", 1);
    // The setter gets the event for its own change too, so both logs are awaited.
    ASSERT_TRUE(Pump([&] { return a.mRecorder.Has("prop:2:PlayerID=1") && b.mRecorder.Has("prop:2:PlayerID=1"); }));

    a.mService->SendCall("OnRollDice", {4, 4, true}, CallTarget::All());
    b.mService->SendCall("SharePlayerInfo", {std::string("Ann"), std::string("Guest"), std::string("3"), 1}, CallTarget::Others());
    // All includes the sender and Others leaves it out: a gets its own OnRollDice plus b's
    // SharePlayerInfo, b gets OnRollDice alone.
    ASSERT_TRUE(Pump([&] { return a.mRecorder.mCalls.size() == 2 && b.mRecorder.mCalls.size() == 1; }));
    EXPECT_EQ(b.mRecorder.mCalls[0], "OnRollDice,4,4,True@1M");
    // Searched rather than indexed, as the two calls come from different senders and may reach a
    // in either order.
    EXPECT_NE(std::find(a.mRecorder.mCalls.begin(), a.mRecorder.mCalls.end(), "OnRollDice,4,4,True@1M"), a.mRecorder.mCalls.end());
    EXPECT_NE(std::find(a.mRecorder.mCalls.begin(), a.mRecorder.mCalls.end(), "SharePlayerInfo,Ann,Guest,3,1@2"), a.mRecorder.mCalls.end());
}

TEST_F(NetClientTest, DevicesJoiningAtOnceMeetInFullRooms) {
    RoomOptions o;
    o.mMaxPlayers = 3;
    o.mCustomProps = {{"playercount", 3}};
    o.mLobbyProps = {"playercount"};
    for (int i = 0; i < 9; ++i) {
        Device& d = NewDevice();
        d.mService->Connect("TollaroSkin_v1.0_RC");
    }
    ASSERT_TRUE(Pump([&] {
        for (auto& d : mDevices)
            if (!d->mRecorder.Has("connected")) return false;
        return true;
    }));
    // Nine requests go out with no servicing in between, so the server has to sort out joins that
    // overlap.
    for (auto& d : mDevices) d->mService->JoinOrCreateRoom(o);
    ASSERT_TRUE(Pump([&] {
        for (auto& d : mDevices)
            if (!d->mService->IsInRoom() || d->mService->GetMembers().size() != 3) return false;
        return true;
    })) << "every room full";
    int created = 0, masters = 0;
    for (auto& d : mDevices) {
        // Has counts as 0 or 1 here. Nine devices at three seats make three rooms, each with one
        // creator and one master.
        created += d->mRecorder.Has("created");
        masters += d->mService->IsMasterClient();
        EXPECT_EQ(d->mService->CurrentRoom()->mCustomProps.at("playercount"), RoomValue(3));
    }
    EXPECT_EQ(created, 3);
    EXPECT_EQ(masters, 3); // each creator is its room's master

    Device& late = NewDevice();
    late.mService->Connect("TollaroSkin_v1.0_RC");
    ASSERT_TRUE(Pump([&] { return late.mRecorder.Has("connected"); }));
    late.mService->JoinOrCreateRoom(o);
    ASSERT_TRUE(Pump([&] { return late.mService->IsInRoom(); }));
    EXPECT_TRUE(late.mRecorder.Has("created")); // every room of the kind was full
}

TEST_F(NetClientTest, DepartureMovesTheMasterAndHandOverWorks) {
    Device& a = NewDevice();
    Device& b = NewDevice();
    Device& c = NewDevice();
    for (auto* d : {&a, &b, &c}) Matchmake(*d, 3, "Player" + std::to_string(mDevices.size()));
    ASSERT_TRUE(Pump([&] { return a.mService->GetMembers().size() == 3; }));
    EXPECT_FALSE(b.mService->SetMasterClient(3)); // not the master
    // The devices matched in turn, so a, b and c are actors 1, 2 and 3.
    ASSERT_TRUE(a.mService->SetMasterClient(2));
    a.mService->Flush();
    ASSERT_TRUE(Pump([&] { return b.mService->IsMasterClient() && c.mRecorder.Has("master:2"); }));
    b.mService->Disconnect();
    ASSERT_TRUE(Pump([&] { return b.mRecorder.Has("disconnected:ClientRequest"); }));
    // With actor 2 gone, 1 and 3 remain, and the role goes on to 3 rather than back to 1, who held
    // it first.
    ASSERT_TRUE(Pump([&] { return c.mService->IsMasterClient() && a.mService->GetMembers().size() == 2; }));
    EXPECT_TRUE(a.mRecorder.Has("master:3"));
}

TEST_F(NetClientTest, ServerShutdownAndUnreachableServerAreReported) {
    Device& a = NewDevice();
    Matchmake(a, 2, "Player1");
    mServer->Stop();
    ASSERT_TRUE(Pump([&] { return a.mRecorder.Has("disconnected:ServerShutdown"); }));
    EXPECT_FALSE(a.mService->IsInRoom());

    boost::asio::io_context io;
    // Binds to a port the system picks, notes its number and closes it again, which leaves a port
    // where nothing listens and a connection fails.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    int freePort = probe.local_endpoint().port();
    probe.close();
    Device& b = NewDevice(freePort);
    b.mService->Connect("v");
    ASSERT_TRUE(Pump([&] { return b.mRecorder.Has("disconnected:ConnectFailed"); }));
}

TEST_F(NetClientTest, OfflineModeMakesALocalRoomAndCallsComeBackToTheSenderAlone) {
    Device& a = NewDevice();
    RoomService& s = *a.mService;
    s.SetOfflineMode(true);
    s.Connect("v");
    // Offline, the join follows Connect directly, with no wait for a connected event.
    s.JoinRandomRoom({{"playercount", 4}}, 4);
    ASSERT_TRUE(Pump([&] { return a.mRecorder.Has("joined"); }));
    EXPECT_TRUE(s.IsMasterClient());
    EXPECT_EQ(s.GetMembers().size(), 1u);
    s.SendCall("OnEndTurn", {false, false}, CallTarget::All());
    s.SendCall("SendShuffleLists", {std::vector<int>{1}, std::vector<int>{2}}, CallTarget::Others());
    ASSERT_TRUE(Pump([&] { return !a.mRecorder.mCalls.empty(); }));
    // The wait above ends at the first call. These extra rounds give the Others call a chance to
    // turn up, so the exact comparison shows that it reaches nobody.
    for (int i = 0; i < 5; ++i) s.Service();
    EXPECT_EQ(a.mRecorder.mCalls, std::vector<std::string>{"OnEndTurn,False,False@1M"});
}

} // namespace
