// The in-process hub: the same client code as against the server, in virtual time.
#include "Recorder.h"

#include "platform/sim/SimRoomHub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace platform;
using nettest::Recorder;

namespace {

// Runs NetRoomService devices against an in-process hub, where the tests move virtual time on with
// RunFor and Tick instead of sleeping. Add makes a device with a Recorder listening to it,
// Connected also brings it online, and Create puts it in a room of its own. A request shows no
// result until time has been run, so tests settle after each step and then read the service's
// state and the recorded events. Delays and drops are set on the hub, per device where needed.
class SimHubTest : public ::testing::Test {
protected:
    struct Dev {
        // Not owned: AddDevice hands out a reference and this keeps its address.
        net::NetRoomService* mService;
        Recorder mRecorder;
    };
    // Devices sit behind pointers, so references and addresses taken from here stay good as more
    // are added.
    Dev& Add() {
        mDevs.push_back(std::make_unique<Dev>());
        Dev& d = *mDevs.back();
        d.mService = &mHub.AddDevice();
        d.mService->SetListener(&d.mRecorder);
        return d;
    }
    // Two virtual seconds cover a request and its answer at the slowest link used with it, 0.4 s
    // each way. Slower links need a longer run.
    void Settle() { mHub.RunFor(2.0); }
    bool RunUntilConnected(Dev& d, double seconds = 20) {
        // Small steps stop the clock soon after the connection is made, rather than running the
        // whole limit.
        for (double t = 0; t < seconds && d.mService->State() != ConnectionState::Connected; t += 0.1) mHub.RunFor(0.1);
        return d.mService->State() == ConnectionState::Connected;
    }
    Dev& Connected(const std::string& version = "TollaroSkin_v1.0_RC") {
        Dev& d = Add();
        d.mService->Connect(version);
        Settle();
        EXPECT_TRUE(d.mRecorder.Has("connected"));
        return d;
    }
    void Create(Dev& d, const std::string& name, int seats, RoomProps props = {}, std::vector<std::string> lobby = {}) {
        RoomOptions o;
        o.mMaxPlayers = seats;
        o.mCustomProps = std::move(props);
        o.mLobbyProps = std::move(lobby);
        d.mService->CreateRoom(name, o);
        Settle();
        ASSERT_TRUE(d.mService->IsInRoom());
    }
    sim::SimRoomHub mHub{0.05};
    std::vector<std::unique_ptr<Dev>> mDevs;
};

TEST_F(SimHubTest, MatchmakingByPropertyAndSeatCount) {
    Dev& a = Connected();
    Create(a, "", 4, {{"playercount", 4}}, {"playercount"});
    Dev& priv = Connected();
    // Has four seats but no properties, so the 4/4 search below must pass it over and find the
    // first room.
    Create(priv, "1234", 4);
    struct Case { int wanted; int seats; bool joins; };
    // 3/3 differs in property and seats, 4/3 matches the property but not the seat count, 4/4 fits
    // both. Each case uses a new device, so no log carries over.
    for (const Case& c : {Case{3, 3, false}, Case{4, 3, false}, Case{4, 4, true}}) {
        Dev& d = Connected();
        d.mService->JoinRandomRoom({{"playercount", c.wanted}}, c.seats);
        Settle();
        EXPECT_EQ(d.mService->IsInRoom(), c.joins) << c.wanted << "/" << c.seats;
        if (c.joins) EXPECT_NE(d.mService->CurrentRoom()->mName, "1234");
        else EXPECT_TRUE(d.mRecorder.Has("randomFailed:NoMatch"));
    }
}

TEST_F(SimHubTest, JoinOrCreateFillsOneRoomPerKind) {
    RoomOptions four;
    four.mMaxPlayers = 4;
    four.mCustomProps = {{"playercount", 4}};
    four.mLobbyProps = {"playercount"};
    RoomOptions two = four;
    two.mMaxPlayers = 2;
    two.mCustomProps = {{"playercount", 2}};
    std::vector<Dev*> devs;
    for (int i = 0; i < 12; ++i) devs.push_back(&Connected());
    // i = 0, 3, 6 and 9 ask for two seats and fill two rooms; the other eight fill two rooms of
    // four.
    for (int i = 0; i < 12; ++i) devs[static_cast<std::size_t>(i)]->mService->JoinOrCreateRoom(i % 3 == 0 ? two : four);
    Settle();
    std::map<std::string, int> sizes;
    int created = 0;
    for (Dev* d : devs) {
        ASSERT_TRUE(d->mService->IsInRoom());
        // Keyed by room name, so members of one room write the same entry and the map's size is
        // the number of rooms.
        sizes[d->mService->CurrentRoom()->mName] = d->mService->CurrentRoom()->mMemberCount;
        created += d->mRecorder.Has("created");
    }
    EXPECT_EQ(sizes.size(), 4u); // two rooms of each kind, all full
    EXPECT_EQ(created, 4);
    for (const auto& [name, size] : sizes) EXPECT_TRUE(size == 2 || size == 4) << name;
}

TEST_F(SimHubTest, PrivateRoomsByName) {
    Dev& a = Connected();
    Create(a, "9173", 2);
    struct Case { const char* name; const char* version; const char* outcome; };
    // The order matters: the third case takes the last seat, which is why the fourth, with the
    // same name and version, finds the room full. The second shows that a room can't be found from
    // another version.
    const Case cases[] = {{"1111", "TollaroSkin_v1.0_RC", "joinFailed:NotFound"},
                          {"9173", "other", "joinFailed:NotFound"},
                          {"9173", "TollaroSkin_v1.0_RC", "joined"},
                          {"9173", "TollaroSkin_v1.0_RC", "joinFailed:RoomFull"}};
    for (const Case& c : cases) {
        Dev& d = Connected(c.version);
        d.mService->JoinRoom(c.name);
        Settle();
        EXPECT_TRUE(d.mRecorder.Has(c.outcome)) << c.name << " " << c.version;
    }
    Dev& dup = Connected();
    RoomOptions o;
    o.mMaxPlayers = 2;
    // Same version as the existing room, so the name clashes, even though that room is full.
    dup.mService->CreateRoom("9173", o);
    Settle();
    EXPECT_TRUE(dup.mRecorder.Has("createFailed:NameTaken"));
}

TEST_F(SimHubTest, EveryDeviceSeesOneOrderWhateverItsDelay) {
    Dev& a = Connected();
    Create(a, "order", 3);
    Dev& b = Connected();
    Dev& c = Connected();
    for (Dev* d : {&b, &c}) d->mService->JoinRoom("order");
    Settle();
    // Unequal delays mix up the order in which the three senders' calls reach the hub; the devices
    // must still agree on one order.
    mHub.SetDeviceDelay(*a.mService, 0.01);
    mHub.SetDeviceDelay(*b.mService, 0.12);
    mHub.SetDeviceDelay(*c.mService, 0.4);
    for (int k = 0; k < 20; ++k) {
        for (Dev* d : {&a, &b, &c}) d->mService->SendCall("OnBid", {k, d->mService->LocalActorNumber()}, CallTarget::All());
        // Rounds are 1/60 s apart, far less than the two longer delays, so calls of several rounds
        // are under way together. Twenty rounds of three senders make the 60 calls checked below.
        mHub.Tick(1.0 / 60);
    }
    Settle();
    ASSERT_EQ(a.mRecorder.mCalls.size(), 60u);
    EXPECT_EQ(b.mRecorder.mCalls, a.mRecorder.mCalls);
    EXPECT_EQ(c.mRecorder.mCalls, a.mRecorder.mCalls);
    // Per sender, the order sent.
    std::map<std::string, int> next;
    for (const auto& call : a.mRecorder.mCalls) {
        // For "OnBid,0,2@2" this is "@2", and for the master "@1M". The single character after the
        // @ is the actor number, which is enough for actors 1 to 3.
        std::string sender = call.substr(call.find('@'));
        EXPECT_EQ(call.substr(0, call.find('@')), "OnBid," + std::to_string(next[sender]++) + "," + sender.substr(1, 1));
    }
}

TEST_F(SimHubTest, NothingArrivesBeforeTheDelay) {
    mHub.SetDelay(0.5);
    Dev& a = Add();
    a.mService->Connect("v");
    mHub.RunFor(0.9); // there and back is a second
    EXPECT_FALSE(a.mRecorder.Has("connected"));
    // Now at 1.1 s, just past the round trip of 1.0 s.
    mHub.RunFor(0.2);
    EXPECT_TRUE(a.mRecorder.Has("connected"));
}

TEST_F(SimHubTest, ADroppedDeviceLeavesAndTheMasterMoves) {
    Dev& a = Connected();
    Create(a, "drop", 3);
    // Set once already in the room; the others, who join later, must still see this name when the
    // device leaves.
    a.mService->SetNickname("Player1");
    Dev& b = Connected();
    Dev& c = Connected();
    for (Dev* d : {&b, &c}) d->mService->JoinRoom("drop");
    Settle();
    // The dropped device is told at once, without running time; the others learn of it only after
    // Settle.
    mHub.Drop(*a.mService);
    EXPECT_TRUE(a.mRecorder.Has("disconnected:ConnectionLost"));
    Settle();
    for (Dev* d : {&b, &c}) {
        EXPECT_TRUE(d->mRecorder.Has("left:Player1"));
        EXPECT_TRUE(d->mRecorder.Has("master:2"));
        EXPECT_EQ(d->mService->GetMembers().size(), 2u);
    }
    EXPECT_TRUE(b.mService->IsMasterClient());
    // Hand-over by the master only.
    EXPECT_FALSE(c.mService->SetMasterClient(3));
    EXPECT_TRUE(b.mService->SetMasterClient(3));
    Settle();
    EXPECT_TRUE(c.mService->IsMasterClient());
    EXPECT_EQ(b.mService->MasterActorNumber(), 3);
}

// A device that reconnects before the hub has heard its old link close: until it rejoins, the
// new connection is outside the room, so a call made meanwhile reaches it once, in the rejoin's
// catch-up, and not also live on the new link (the device played it twice and parted ways).
TEST_F(SimHubTest, ACallMadeWhileTheOldLinkIsClosingArrivesOnceAfterTheRejoin) {
    Dev& a = Connected();
    Create(a, "relink", 2);
    Dev& b = Connected();
    b.mService->JoinRoom("relink");
    Settle();
    a.mService->SendCallWith("Begin", {}, CallTarget::All(), CallOptions{false, true});
    Settle();
    ASSERT_EQ(b.mRecorder.mCalls.size(), 1u);
    // Taken while b still has its seat, and kept across the drop for Rejoin to use.
    const auto ticket = b.mService->Ticket();
    ASSERT_TRUE(ticket);

    mHub.SetDeviceDelay(*b.mService, 3); // its old link's close takes a while to reach the room
    mHub.Drop(*b.mService);
    b.mService->Connect("TollaroSkin_v1.0_RC");
    // Far less than b's delay of 3 s, so the room hasn't heard of the drop when the next call is
    // made.
    mHub.RunFor(0.5);
    a.mService->SendCall("Live", {1}, CallTarget::All());
    // At 3 s each way connecting takes about 6 s, more than Settle would run.
    ASSERT_TRUE(RunUntilConnected(b));
    b.mService->Rejoin(*ticket);
    mHub.RunFor(15);
    ASSERT_TRUE(b.mRecorder.Has("rejoined"));
    // The others see the seat suspended and then taken up again.
    EXPECT_TRUE(a.mRecorder.Has("suspended:2"));
    EXPECT_TRUE(a.mRecorder.Has("resumed:2"));
    // A reference, so the count near the end of the test also sees calls that arrive later.
    const auto& calls = b.mRecorder.mCalls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Live,1@1M"), 1);
    // Begin and Live, one each: the call from before the drop isn't delivered again, and the last
    // one is marked as replayed, so it came with the catch-up and not live.
    ASSERT_EQ(b.mRecorder.mRelayed.size(), 2u);
    EXPECT_TRUE(b.mRecorder.mRelayed.back().mReplayed);

    // The seat is the new link's: the old one's close changed nothing, and calls flow both ways.
    mHub.SetDeviceDelay(*b.mService, 0.05);
    b.mService->SendCall("Back", {2}, CallTarget::All());
    a.mService->SendCall("Again", {3}, CallTarget::All());
    Settle();
    const auto& seen = a.mRecorder.mCalls;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Back,2@2"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Again,3@1M"), 1);
    EXPECT_EQ(a.mService->GetMembers().size(), 2u);
}

TEST_F(SimHubTest, PropertiesAndNicknamesReachEveryDevice) {
    Dev& a = Connected();
    Create(a, "props", 2);
    Dev& b = Connected();
    b.mService->JoinRoom("props");
    Settle();
    // Both changes are made after joining, so a has to learn of them as updates to a member it
    // already knows.
    b.mService->SetNickname("Player2");
    b.mService->SetLocalPlayerProperty("PlayerID", 1);
    Settle();
    EXPECT_TRUE(a.mRecorder.Has("prop:2:PlayerID=1"));
    auto members = a.mService->GetMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].mNickname, "Player2");
    EXPECT_EQ(std::get<int>(members[1].mProps.at("PlayerID")), 1);
}

TEST_F(SimHubTest, OfflineDeviceNeedsNoHub) {
    Dev& a = Add();
    a.mService->SetOfflineMode(true);
    a.mService->Connect("v");
    a.mService->JoinRandomRoom({}, 4);
    a.mService->SendCall("StartMatch", {}, CallTarget::All());
    // Join and call were made back to back with no time run between them; a single tick delivers
    // both.
    mHub.Tick(1.0 / 60);
    EXPECT_TRUE(a.mRecorder.Has("joined"));
    EXPECT_EQ(a.mRecorder.mCalls, std::vector<std::string>{"StartMatch@1M"});
    // The joined room exists on the device alone; the hub never held one.
    EXPECT_EQ(mHub.RoomCount(), 0u);
}

} // namespace
