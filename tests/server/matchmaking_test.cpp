// Join-or-create under concurrency, next to the older two-step form, and many members leaving at
// once while the others keep playing.
#include "Harness.h"

#include <map>
#include <set>

using namespace harness;

namespace {

// Runs a live server and checks that join-or-create fills rooms exactly under concurrent requests,
// passes over rooms that cannot be joined, and that mass departures reach the remaining members in
// order. SetUp starts a four-thread server for each test; the two tests that need other limits
// stop it and start their own. JoinOrCreate builds the common request, putting playercount both in
// the room's properties and in the list of lobby properties. A typical test sends through several
// peers first and only then reads the answers, so the server meets the requests together.
class MatchmakingTest : public Harness {
protected:
    void SetUp() override {
        auto c = TestConfig();
        c.mThreads = 4;
        c.mMaxConnectionsPerAddress = 10000;
        StartServer(c);
    }
    static json JoinOrCreate(int seats, const json& playercount) {
        return {{"op", "joinOrCreateRoom"}, {"maxPlayers", seats}, {"props", {{"playercount", playercount}}}, {"lobbyProps", {"playercount"}}};
    }
};

TEST_F(MatchmakingTest, ConcurrentJoinersFillRoomsExactly) {
    struct Case { int seats; json playercount; };
    // The kinds with 4 and "4" have the same seat count and differ only in the JSON type of the
    // property. They must still end up in separate rooms.
    const Case cases[] = {{2, 2}, {4, 4}, {6, 6}, {3, "three"}, {4, "4"}};
    const int roomsEach = 4;
    // mCase points into the cases array, so two joiners are of one kind exactly when their
    // pointers are equal.
    struct Joiner { Peer* mPeer; const Case* mCase; };
    std::vector<Joiner> joiners;
    for (const Case& c : cases)
        for (int i = 0; i < c.seats * roomsEach; ++i) joiners.push_back({&Connected(), &c});
    // Every request on the wire before any answer is read, the kinds interleaved.
    for (std::size_t round = 0; round < joiners.size(); ++round) {
        // A stride of 7 visits each joiner once because 7 shares no factor with the 76 joiners (19
        // seats times 4 rooms). Rounds 0, 1 and 2 pick joiners 0, 7 and 14, which already crosses
        // from the two-seat kind to the four-seat kind. If the total became a multiple of 7, some
        // joiners would send nothing and others would send twice.
        Joiner& j = joiners[(round * 7) % joiners.size()];
        j.mPeer->Send(JoinOrCreate(j.mCase->seats, j.mCase->playercount));
    }
    std::map<std::string, std::vector<const Joiner*>> byRoom;
    int created = 0;
    for (const Joiner& j : joiners) {
        json joined = Expect(*j.mPeer, "joinedRoom");
        // An empty reply ends the test here, before its fields are read.
        ASSERT_FALSE(joined.empty());
        EXPECT_EQ(joined["room"]["props"]["playercount"], j.mCase->playercount);
        EXPECT_EQ(joined["room"]["maxPlayers"], j.mCase->seats);
        // The bool adds 0 or 1: the peer whose request opened the room gets createdRoom besides
        // joinedRoom, the others only joinedRoom.
        created += HasUnread(*j.mPeer, "createdRoom");
        byRoom[joined["room"]["name"]].push_back(&j);
    }
    // Five kinds with four rooms each make 20 rooms. Together with the size check below, this
    // rules out both half-filled rooms and extra ones.
    EXPECT_EQ(byRoom.size(), std::size(cases) * roomsEach);
    EXPECT_EQ(created, static_cast<int>(byRoom.size()));
    for (const auto& [name, members] : byRoom) {
        EXPECT_EQ(static_cast<int>(members.size()), members[0]->mCase->seats) << name;
        for (const Joiner* j : members) EXPECT_EQ(j->mCase, members[0]->mCase) << "kinds met in " << name;
    }
    for (const Joiner& j : joiners) EXPECT_FALSE(HasUnread(*j.mPeer, "joinOrCreateRoomFailed"));
}

TEST_F(MatchmakingTest, AFullClosedOrHiddenRoomIsNeverJoined) {
    Peer& a = Connected();
    a.Send(JoinOrCreate(2, 2));
    Expect(a, "createdRoom");
    const std::string first = Expect(a, "joinedRoom")["room"]["name"];
    Peer& b = Connected();
    b.Send(JoinOrCreate(2, 2));
    EXPECT_EQ(Expect(b, "joinedRoom")["room"]["name"], first);
    EXPECT_FALSE(HasUnread(b, "createdRoom"));
    // Full now: the next one opens a room of its own.
    Peer& c = Connected();
    c.Send(JoinOrCreate(2, 2));
    Expect(c, "createdRoom");
    const std::string second = Expect(c, "joinedRoom")["room"]["name"];
    EXPECT_NE(second, first);
    for (json flags : {json{{"isOpen", false}}, json{{"isVisible", false}}}) {
        // The loop variable is a copy, so the op can be added to it; the elements of the
        // initializer list are const.
        flags["op"] = "setRoom";
        c.Send(flags);
        Expect(c, "roomChanged");
        Peer& d = Connected();
        // Room second holds only c and has a free seat, so the flag under test is the one thing
        // that keeps d out.
        d.Send(JoinOrCreate(2, 2));
        Expect(d, "createdRoom");
        EXPECT_NE(Expect(d, "joinedRoom")["room"]["name"], second) << flags.dump();
        // d's room has a free seat too. If d stayed, the next round's joiner would be matched
        // there and would get no createdRoom.
        d.Send({{"op", "leaveRoom"}});
        Expect(d, "leftRoom");
        c.Send({{"op", "setRoom"}, {"isOpen", true}, {"isVisible", true}});
        Expect(c, "roomChanged");
    }
    // Refusals: bad seat counts, already in a room, and no room left to create.
    Peer& e = Connected();
    e.Send({{"op", "joinOrCreateRoom"}, {"maxPlayers", 9}});
    EXPECT_EQ(Expect(e, "joinOrCreateRoomFailed")["code"], "bad_request");
    // c still sits in its own room, open and visible again, so the refusal comes from its
    // membership.
    c.Send(JoinOrCreate(2, 2));
    EXPECT_EQ(Expect(c, "joinOrCreateRoomFailed")["code"], "already_in_room");
}

TEST_F(MatchmakingTest, TheTwoStepFormStillWorksAndMeetsTheNewOne) {
    Peer& a = Connected();
    // In the older form the client asks for a match first and creates a room itself after
    // no_match.
    a.Send({{"op", "joinRandom"}, {"expected", {{"playercount", 3}}}, {"maxPlayers", 3}});
    EXPECT_EQ(Expect(a, "joinRandomFailed")["code"], "no_match");
    Create(a, "", 3, {{"playercount", 3}}, {"playercount"});
    Peer& b = Connected();
    b.Send(JoinOrCreate(3, 3));
    json joined = Expect(b, "joinedRoom");
    // The member list includes the joiner: a and b make 2, which leaves the third seat for c's
    // joinRandom.
    EXPECT_EQ(joined["members"].size(), 2u);
    EXPECT_FALSE(HasUnread(b, "createdRoom"));
    Peer& c = Connected();
    c.Send({{"op", "joinRandom"}, {"expected", {{"playercount", 3}}}, {"maxPlayers", 3}});
    EXPECT_EQ(Expect(c, "joinedRoom")["room"]["name"], joined["room"]["name"]);
}

TEST_F(MatchmakingTest, TooManyRoomsCreatedStillJoinsAnOpenOne) {
    // SetUp has already started a server with the default room limit, so it is stopped before one
    // with the lower limit starts.
    mServer->Stop();
    auto cfg = TestConfig();
    cfg.mMaxRoomsPerConnection = 1;
    StartServer(cfg);
    Peer& a = Connected();
    a.Send(JoinOrCreate(4, 4));
    Expect(a, "createdRoom");
    Expect(a, "joinedRoom");
    a.Send({{"op", "leaveRoom"}});
    Expect(a, "leftRoom");
    // Leaving does not give the allowance back: the limit of 1 counts rooms created, not rooms
    // still held. a's old room is empty by now, so there is nothing to join either.
    a.Send(JoinOrCreate(4, 4));
    EXPECT_EQ(Expect(a, "joinOrCreateRoomFailed")["code"], "too_many_rooms");
    Peer& b = Connected();
    b.Send(JoinOrCreate(4, 4));
    Expect(b, "joinedRoom");
    // The same request succeeds once b's room has a free seat, because joining uses no creation
    // allowance.
    a.Send(JoinOrCreate(4, 4));
    EXPECT_EQ(Expect(a, "joinedRoom")["members"].size(), 2u);
}

// Hundreds of members close their sockets at the same moment, on one thread: the others still get
// every call in order, each departure once and the master's hand-over once.
TEST_F(MatchmakingTest, ManyLeavingAtOnceLoseNothingForTheOthers) {
    mServer->Stop();
    auto cfg = TestConfig();
    cfg.mThreads = 1;
    cfg.mMaxConnectionsPerAddress = 10000;
    StartServer(cfg);
    const int rooms = 100;
    const int calls = 40;
    std::vector<std::vector<Peer*>> members(rooms);
    for (int r = 0; r < rooms; ++r) members[static_cast<std::size_t>(r)] = Room(4, "leave-" + std::to_string(r));
    // In every room members 1 (the master) and 3 go; 2 and 4 stay, and 2 keeps calling.
    auto send = [&](int from, int to) {
        for (auto& room : members)
            for (int k = from; k < to; ++k) room[1]->Send({{"op", "call"}, {"name", "Tick"}, {"params", {k}}});
    };
    // Ticks 0 to 19 go out before the sockets close and 20 to 39 after, so the departures fall in
    // the middle of the stream.
    send(0, calls / 2);
    for (auto& room : members) {
        room[0]->Client().Close();
        room[2]->Client().Close();
    }
    send(calls / 2, calls);
    for (auto& room : members) {
        for (Peer* p : {room[1], room[3]}) {
            ASSERT_TRUE(Pump([&] {
                int left = 0, ticks = 0;
                for (const json& e : p->mEvents) {
                    left += e.value("ev", "") == "playerLeft";
                    ticks += e.value("ev", "") == "call";
                }
                // The counts are compared with ==, so a departure or call delivered twice before
                // the wait ends is not accepted as complete.
                return left == 2 && ticks == calls;
            })) << "a remaining member missed something";
        }
    }
    for (auto& room : members) {
        for (Peer* p : {room[1], room[3]}) {
            // The two departures may arrive in either order. A multiset ignores the order but
            // keeps a repeat that a set would hide.
            std::multiset<int> leavers;
            std::vector<int> masters;
            int next = 0;
            long seq = 0;
            for (const json& e : p->mEvents) {
                // Events without a seq are outside the room's order and are skipped.
                if (!e.contains("seq")) continue;
                EXPECT_GT(e["seq"].get<long>(), seq) << "out of order";
                seq = e["seq"].get<long>();
                std::string ev = e.value("ev", "");
                if (ev == "call") {
                    // Expecting 0, 1, 2 and so on catches a lost, repeated or swapped call, which
                    // rising seq values alone would not.
                    EXPECT_EQ(e["params"][0], next++);
                }
                if (ev == "playerLeft") leavers.insert(e["actor"].get<int>());
                if (ev == "masterChanged") masters.push_back(e["actor"].get<int>());
            }
            EXPECT_EQ(leavers, (std::multiset<int>{1, 3}));
            // One hand-over, to 2, is right in either order of departure: if 3 goes first the
            // master stays 1, and when 1 goes the next in join order is 2.
            EXPECT_EQ(masters, std::vector<int>{2});
        }
    }
}

} // namespace
