// One order per room, the sender's own copy, targets, identity stamping, and joins that move a
// connection to its room's thread with requests still in flight.
#include "Harness.h"

#include <map>

using namespace harness;

namespace {

// Checks how a room relays calls: one sequence shared by the members, the choice of receivers, the
// sender fields set by the server, and requests sent straight after a join. SetUp starts a
// four-thread server with high rate limits, so bursts from a single peer get through. Tests send
// through several peers, wait with Pump or Expect, then compare what each peer received. Calls
// filters a peer's recorded events without taking them, so it can be polled during a wait and read
// again afterwards.
class RelayTest : public Harness {
protected:
    void SetUp() override {
        auto c = TestConfig();
        c.mThreads = 4;
        c.mRatePerSecond = 10000;
        c.mRateBurst = 10000;
        StartServer(c);
    }
    static std::vector<json> Calls(Peer& p) {
        std::vector<json> out;
        for (auto& e : p.mEvents)
            if (e.value("ev", "") == "call") out.push_back(e);
        return out;
    }
};

TEST_F(RelayTest, EveryMemberSeesOneOrderIncludingItsOwnCopies) {
    auto peers = Room(4, "order");
    const int perSender = 60;
    for (int k = 0; k < perSender; ++k)
        for (std::size_t s = 0; s < peers.size(); ++s)
            peers[s]->Send({{"op", "call"}, {"name", "OnRollDice"}, {"params", {static_cast<int>(s), k, true}}, {"target", "all"}});
    // Target "all" includes the sender, so each of the 4 peers must receive all 4 times 60, that
    // is 240 calls.
    const std::size_t total = perSender * peers.size();
    ASSERT_TRUE(Pump([&] {
        for (Peer* p : peers)
            if (Calls(*p).size() < total) return false;
        return true;
    }));
    // Peer 0's list serves as the reference. Whole messages are compared, seq included, so the
    // members must agree on content as well as on order.
    auto reference = Calls(*peers[0]);
    for (Peer* p : peers) {
        auto calls = Calls(*p);
        ASSERT_EQ(calls.size(), total);
        std::map<int, int> next; // per sender, calls arrive in the order sent
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i], reference[i]) << "position " << i;
            int sender = calls[i]["params"][0];
            // next starts at 0 for a new sender, so this requires k to run 0, 1, 2 and on for each
            // sender, however the senders interleave.
            EXPECT_EQ(calls[i]["params"][1], next[sender]++);
            // Actor numbers start at 1 in join order while peers is indexed from 0, so sender
            // index 2 is actor 3. Index 0 is the master.
            EXPECT_EQ(calls[i]["from"], sender + 1);
            EXPECT_EQ(calls[i]["fromMaster"], sender == 0);
            if (i) {
                EXPECT_GT(calls[i]["seq"].get<long>(), calls[i - 1]["seq"].get<long>());
            }
        }
    }
}

TEST_F(RelayTest, TargetsAllOthersAndOneMember) {
    auto peers = Room(3, "targets");
    struct Case { json target; std::vector<bool> receives; };
    // A numeric target is an actor number, not an index: 3 reaches only peers[2], and 1 is the
    // sender addressing itself.
    const Case cases[] = {
        {"all", {true, true, true}},
        {"others", {false, true, true}},
        {3, {false, false, true}},
        {1, {true, false, false}},
    };
    // The number changes with each case, so a probe that arrives late, after its own marker, is
    // exposed by its old number when the next case reads it.
    int marker = 0;
    for (const Case& c : cases) {
        ++marker;
        peers[0]->Send({{"op", "call"}, {"name", "Probe"}, {"params", {marker}}, {"target", c.target}});
        // A marker to everyone afterwards: once it arrives, the probe has or has not.
        peers[0]->Send({{"op", "call"}, {"name", "Marker"}, {"params", {marker}}, {"target", "all"}});
        for (std::size_t i = 0; i < peers.size(); ++i) {
            json m = Expect(*peers[i], "call");
            // A receiver sees the probe and then the marker, the others see the marker alone. The
            // first call therefore tells which it is, and a second one is read only after a probe.
            bool gotProbe = m["name"] == "Probe";
            if (gotProbe) {
                EXPECT_EQ(m["params"][0], marker);
                m = Expect(*peers[i], "call");
            }
            EXPECT_EQ(m["name"], "Marker");
            EXPECT_EQ(gotProbe, c.receives[i]) << "target " << c.target.dump() << " member " << i + 1;
        }
    }
    // The room has members 1 to 3, so 9 names nobody, and the sender gets the error.
    peers[0]->Send({{"op", "call"}, {"name", "Probe"}, {"target", 9}});
    EXPECT_EQ(Expect(*peers[0], "error")["code"], "no_such_member");
}

TEST_F(RelayTest, TheServerStampsTheSender) {
    auto peers = Room(2, "stamp");
    // Member 2, not the master, claims to be member 1 and the master.
    peers[1]->Send({{"op", "call"}, {"name", "OnTimeOut"}, {"params", {true, true, 0}}, {"from", 1}, {"fromMaster", true}, {"seq", 1}});
    for (Peer* p : peers) {
        json c = Expect(*p, "call");
        EXPECT_EQ(c["from"], 2);
        EXPECT_EQ(c["fromMaster"], false);
        EXPECT_EQ(c["params"], json({true, true, 0}));
    }
}

TEST_F(RelayTest, ParameterKindsSurviveTheRelay) {
    auto peers = Room(2, "kinds");
    // Covers the largest 32-bit int, a negative number, quotes, a backslash, a newline, a
    // non-ASCII character, a nested list, an empty list and an empty string. The comparison is on
    // JSON values, so types have to survive as well.
    json params = {-7, 2147483647, false, "Ann \"the\" \\ banker\n\u00e9", json::array({3, 1, 2}), json::array(), ""};
    peers[0]->Send({{"op", "call"}, {"name", "SendShuffleLists"}, {"params", params}, {"target", "others"}});
    EXPECT_EQ(Expect(*peers[1], "call")["params"], params);
}

TEST_F(RelayTest, RequestsSentRightAfterAJoinAreKeptInOrder) {
    Peer& host = Connected();
    Create(host, "pipeline", 6);
    // Each joiner sends its join, a property and a call at once, before any answer: the joiner
    // may live on another thread than the room, and nothing may be lost or reordered on the move.
    std::vector<Peer*> joiners;
    // Five joiners and the host fill the six seats exactly, so none of the joins is refused for
    // lack of room.
    for (int i = 0; i < 5; ++i) {
        Peer& p = Connected();
        p.Send({{"op", "joinRoom"}, {"name", "pipeline"}});
        p.Send({{"op", "setProp"}, {"key", "PlayerID"}, {"value", i + 1}});
        p.Send({{"op", "call"}, {"name", "SharePlayerInfo"}, {"params", {"n", "Guest", "3", i + 1}}, {"target", "others"}});
        joiners.push_back(&p);
    }
    for (Peer* p : joiners) {
        json joined = Expect(*p, "joinedRoom");
        json prop = Expect(*p, "propChanged");
        EXPECT_EQ(prop["actor"], joined["actor"]);
        // The join reply carries a seq from the room's sequence, so the property change sent right
        // behind it must have a higher one.
        EXPECT_GT(prop["seq"].get<long>(), joined["seq"].get<long>());
    }
    // The joins race, so actor numbers need not follow i. Each joiner sends the same i + 1 as its
    // property and in its call, and the map ties the two together by actor.
    std::map<int, int> playerIdByActor;
    ASSERT_TRUE(Pump([&] { return Calls(host).size() == 5; }));
    for (auto& e : host.mEvents)
        if (e.value("ev", "") == "propChanged") playerIdByActor[e["actor"]] = e["value"];
    // An actor whose property change was lost would read as 0 from the map, which matches no
    // joiner because the values run from 1 to 5.
    for (auto& call : Calls(host)) EXPECT_EQ(call["params"][3], playerIdByActor[call["from"]]);
}

TEST_F(RelayTest, ConcurrentRandomJoinsNeverOverfillARoom) {
    std::vector<Peer*> peers;
    for (int i = 0; i < 12; ++i) peers.push_back(&Connected());
    Create(*peers[0], "", 4, {{"playercount", 4}}, {"playercount"});
    for (std::size_t i = 1; i < peers.size(); ++i)
        peers[i]->Send({{"op", "joinRandom"}, {"expected", {{"playercount", 4}}}, {"maxPlayers", 4}});
    int joined = 0, failed = 0;
    for (std::size_t i = 1; i < peers.size(); ++i) {
        // Which peers win is not fixed, so the wait accepts either answer. HasUnread leaves the
        // event in place for the Expect below.
        ASSERT_TRUE(Pump([&] { return HasUnread(*peers[i], "joinedRoom") || HasUnread(*peers[i], "joinRandomFailed"); }));
        if (HasUnread(*peers[i], "joinedRoom")) {
            ++joined;
            EXPECT_LE(Expect(*peers[i], "joinedRoom")["members"].size(), 4u);
        } else {
            ++failed;
        }
    }
    // The creator holds one of 4 seats, so 3 of the 11 requests can succeed and the other 8 must
    // fail. joinRandom opens no room of its own.
    EXPECT_EQ(joined, 3);
    EXPECT_EQ(failed, 8);
}

} // namespace
