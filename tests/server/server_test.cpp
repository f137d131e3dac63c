// Rooms, matchmaking, members, properties and the master client, over real sockets.
#include "Harness.h"

using namespace harness;

namespace {

// Exercises the server's basic room protocol over real connections: the HTTP pages on the same
// port, connecting, random and named joins, member numbers, properties, master hand-over and the
// removal of empty rooms. Each test gets its own server from SetUp, so room names and actor
// numbers start afresh. Tests act through one peer at a time and wait for the answer before the
// next step, which makes the member numbers and the error codes predictable. Create and JoinByName
// cover the common setup, and raw Send calls cover the requests whose refusal is being checked.
class RoomsTest : public Harness {
protected:
    void SetUp() override { StartServer(); }
};

TEST_F(RoomsTest, HealthAndMetricsShareThePort) {
    std::string health = HttpGet("/healthz");
    EXPECT_NE(health.find("200 OK"), std::string::npos);
    // The blank line ends the HTTP headers, so this pins the start of the body to "ok" and a
    // newline.
    EXPECT_NE(health.find("\r\n\r\nok\n"), std::string::npos);
    std::string metrics = HttpGet("/metrics");
    // The trailing space in the plain names matches a sample line without labels, so a longer
    // metric name with the same beginning does not satisfy the check.
    for (const char* name : {"tollaro_connections ", "tollaro_rooms ", "tollaro_messages_in_total ", "tollaro_messages_out_total ",
                             "tollaro_relay_latency_seconds_bucket{le=\"0.001\"}", "tollaro_rejected_total{reason=\"rate_limited\"}"})
        EXPECT_NE(metrics.find(name), std::string::npos) << name;
    EXPECT_NE(HttpGet("/nothing").find("404"), std::string::npos);
    // A plain GET on the WebSocket path gets 426, the HTTP status that asks the client to upgrade.
    EXPECT_NE(HttpGet("/ws").find("426"), std::string::npos);
}

TEST_F(RoomsTest, RequestsBeforeConnectAreRefused) {
    Peer& p = NewPeer();
    p.Send({{"op", "createRoom"}, {"maxPlayers", 2}});
    EXPECT_EQ(Expect(p, "error")["code"], "not_connected");
    // The first refusal leaves the connection open, so connect can still be sent on it. The
    // protocol mismatch is final: the error arrives and the server then closes.
    p.Send({{"op", "connect"}, {"protocol", 99}, {"gameVersion", "v"}});
    EXPECT_EQ(Expect(p, "error")["code"], "unsupported_protocol");
    EXPECT_TRUE(Pump([&] { return p.mClosed; }));
}

TEST_F(RoomsTest, RandomJoinMatchesPropertyAndSeatCount) {
    Peer& a = Connected();
    Create(a, "", 4, {{"playercount", 4}}, {"playercount"});
    Peer& b = Connected();
    b.Send({{"op", "createRoom"}, {"name", "1234"}, {"maxPlayers", 4}}); // private: no lobby properties
    Expect(b, "joinedRoom");

    struct Case { json expected; int max; bool joins; };
    // The successful case comes last because it takes a seat. The refused ones leave the room with
    // its creator alone, so the join at the end sees exactly 2 members.
    const Case cases[] = {
        {{{"playercount", 3}}, 3, false},
        {{{"playercount", 4}}, 3, false}, // property matches, seat count does not
        {{{"playercount", "4"}}, 4, false}, // a string is not the int
        {{{"playercount", 4}}, 4, true},
    };
    for (const Case& c : cases) {
        Peer& p = Connected();
        p.Send({{"op", "joinRandom"}, {"expected", c.expected}, {"maxPlayers", c.max}});
        if (c.joins) {
            json joined = Expect(p, "joinedRoom");
            EXPECT_EQ(joined["room"]["props"]["playercount"], 4);
            EXPECT_EQ(joined["members"].size(), 2u);
        } else {
            EXPECT_EQ(Expect(p, "joinRandomFailed")["code"], "no_match") << c.expected.dump();
        }
    }
}

TEST_F(RoomsTest, ClosedOrInvisibleRoomsAreNotMatched) {
    Peer& a = Connected();
    Create(a, "", 2, {{"playercount", 2}}, {"playercount"});
    // Both flags are turned off together here, so this shows that the pair hides the room, not
    // which flag does it.
    a.Send({{"op", "setRoom"}, {"isOpen", false}, {"isVisible", false}});
    json changed = Expect(a, "roomChanged");
    EXPECT_EQ(changed["isOpen"], false);
    Peer& b = Connected();
    b.Send({{"op", "joinRandom"}, {"expected", {{"playercount", 2}}}, {"maxPlayers", 2}});
    EXPECT_EQ(Expect(b, "joinRandomFailed")["code"], "no_match");
    a.Send({{"op", "setRoom"}, {"isOpen", true}, {"isVisible", true}});
    Expect(a, "roomChanged");
    // The same peer asks again: a failed random join leaves the connection outside any room and
    // free to retry.
    b.Send({{"op", "joinRandom"}, {"expected", {{"playercount", 2}}}, {"maxPlayers", 2}});
    Expect(b, "joinedRoom");
}

TEST_F(RoomsTest, PrivateRoomsByName) {
    Peer& a = Connected();
    a.Send({{"op", "createRoom"}, {"name", "9173"}, {"maxPlayers", 2}});
    Expect(a, "createdRoom");
    Expect(a, "joinedRoom");

    Peer& dup = Connected();
    dup.Send({{"op", "createRoom"}, {"name", "9173"}, {"maxPlayers", 2}});
    EXPECT_EQ(Expect(dup, "createRoomFailed")["code"], "name_taken");

    Peer& other = Connected("another version");
    // The name exists, but only under the first game version. The answer is the same not_found as
    // for a name nobody has used.
    other.Send({{"op", "joinRoom"}, {"name", "9173"}});
    EXPECT_EQ(Expect(other, "joinRoomFailed")["code"], "not_found"); // versions never meet

    Peer& b = Connected();
    b.Send({{"op", "joinRoom"}, {"name", "1111"}});
    EXPECT_EQ(Expect(b, "joinRoomFailed")["code"], "not_found");
    JoinByName(b, "9173");

    Peer& c = Connected();
    // a and b hold both seats, so this fails on the seat count while the room is still open.
    c.Send({{"op", "joinRoom"}, {"name", "9173"}});
    EXPECT_EQ(Expect(c, "joinRoomFailed")["code"], "room_full");

    a.Send({{"op", "setRoom"}, {"isOpen", false}});
    Expect(a, "roomChanged");
    // b leaves so that a seat is free. The refusal that follows can then only come from the closed
    // flag, not from a full room.
    b.Send({{"op", "leaveRoom"}});
    Expect(b, "leftRoom");
    c.Send({{"op", "joinRoom"}, {"name", "9173"}});
    EXPECT_EQ(Expect(c, "joinRoomFailed")["code"], "room_closed");
}

TEST_F(RoomsTest, MembersAreNumberedInJoinOrderWithNicknames) {
    Peer& a = Connected("v", "Player1");
    json created = Create(a, "room", 4);
    // The creator is actor 1 and master at once, with no request for either.
    EXPECT_EQ(created["actor"], 1);
    EXPECT_EQ(created["master"], 1);
    Peer& b = Connected("v", "Player2");
    json joined = JoinByName(b, "room");
    EXPECT_EQ(joined["actor"], 2);
    // The size is asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(joined["members"].size(), 2u);
    EXPECT_EQ(joined["members"][0]["nickname"], "Player1");
    EXPECT_EQ(joined["members"][1]["nickname"], "Player2");
    json entered = Expect(a, "playerEntered");
    EXPECT_EQ(entered["member"]["actor"], 2);
    EXPECT_EQ(entered["member"]["nickname"], "Player2");

    b.Send({{"op", "setNickname"}, {"nickname", "Player3"}});
    // The change goes to the member who made it as well as to the others, under its actor number.
    for (Peer* p : {&a, &b}) {
        json n = Expect(*p, "nicknameChanged");
        EXPECT_EQ(n["actor"], 2);
        EXPECT_EQ(n["nickname"], "Player3");
    }
    // Numbers are not reused: a leaver's number stays retired.
    b.Send({{"op", "leaveRoom"}});
    Expect(b, "leftRoom");
    EXPECT_EQ(Expect(a, "playerLeft")["cause"], "left");
    // The room never emptied because a stayed, so its numbering goes on: b comes back as 3
    // although 2 is free.
    EXPECT_EQ(JoinByName(b, "room")["actor"], 3);
}

TEST_F(RoomsTest, PropertiesArePublishedToEveryMember) {
    Peer& a = Connected();
    Create(a, "props", 3);
    Peer& b = Connected();
    JoinByName(b, "props");
    b.Send({{"op", "setProp"}, {"key", "PlayerID"}, {"value", 1}});
    b.Send({{"op", "setProp"}, {"key", "Name"}, {"value", "Ann"}});
    // b set both properties before anything was read, so each member, b included, must see
    // PlayerID first and Name second.
    for (Peer* p : {&a, &b}) {
        json first = Expect(*p, "propChanged");
        EXPECT_EQ(first["actor"], 2);
        EXPECT_EQ(first["key"], "PlayerID");
        EXPECT_EQ(first["value"], 1);
        EXPECT_EQ(Expect(*p, "propChanged")["value"], "Ann");
    }
    // A later joiner sees them in the member list.
    Peer& c = Connected();
    json joined = JoinByName(c, "props");
    // The list is in join order, so index 1 is b, actor 2.
    EXPECT_EQ(joined["members"][1]["props"]["PlayerID"], 1);
    EXPECT_EQ(joined["members"][1]["props"]["Name"], "Ann");
}

TEST_F(RoomsTest, MasterPassesToTheNextInJoinOrder) {
    Peer& a = Connected();
    Create(a, "m", 4);
    Peer& b = Connected();
    JoinByName(b, "m");
    Peer& c = Connected();
    JoinByName(c, "m");

    // Only the master hands over.
    b.Send({{"op", "setMaster"}, {"actor", 2}});
    EXPECT_EQ(Expect(b, "error")["code"], "not_master");
    a.Send({{"op", "setMaster"}, {"actor", 3}});
    for (Peer* p : {&a, &b, &c}) EXPECT_EQ(Expect(*p, "masterChanged")["actor"], 3);

    // The master (3, last in join order) goes: the next, wrapping round, is 1.
    c.Client().Close();
    EXPECT_EQ(Expect(a, "playerLeft")["actor"], 3);
    for (Peer* p : {&a, &b}) EXPECT_EQ(Expect(*p, "masterChanged")["actor"], 1);
    a.Send({{"op", "leaveRoom"}});
    // After actor 1 the next in join order is 2, now the only member left.
    for (Peer* p : {&b}) EXPECT_EQ(Expect(*p, "masterChanged")["actor"], 2);
}

TEST_F(RoomsTest, EmptyRoomsAreRemoved) {
    Peer& a = Connected();
    Create(a, "gone", 2);
    a.Send({{"op", "leaveRoom"}});
    Expect(a, "leftRoom");
    // The room count is polled until it reaches 0, so the test does not depend on the removal
    // being visible the moment leftRoom arrives.
    EXPECT_TRUE(Pump([&] { return Metric("tollaro_rooms") == 0; }));
    Peer& b = Connected();
    b.Send({{"op", "joinRoom"}, {"name", "gone"}});
    EXPECT_EQ(Expect(b, "joinRoomFailed")["code"], "not_found");
}

} // namespace
