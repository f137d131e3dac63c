// Several nodes sharing one room directory in a Redis this suite starts on a loopback port:
// matchmaking and private codes across nodes, a join storm spread over three nodes, and nodes
// that die or restart. Skipped, saying so, only where redis-server is not installed.
#include "Harness.h"
#include "TempRedis.h"

#include <map>
#include <set>
#include <thread>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs several server nodes against one shared Redis and checks that rooms, room names and tickets
// work across them. Most nodes live in the test process, while one that must die without warning
// runs as a child process and is killed. A test connects a peer to a chosen node, sends a join,
// and follows redirects until the peer is seated or refused. The Redis is started once for the
// suite and flushed before each test, so a test begins with an empty directory.
extern char** environ;

using namespace harness;

namespace {

// Shared by the tests of the suite and null outside it: SetUpTestSuite creates it and
// TearDownTestSuite deletes it.
tempredis::TempRedis* gRedis = nullptr;

const std::string kVersion = "TollaroSkin_v1.0_RC";

// The property is taken as JSON so that a kind of room can be marked by a number or a string; the
// thousand-join test uses 4 and "three" to check that different values never share a room.
json JoinOrCreate(int seats, const json& playercount) {
    return {{"op", "joinOrCreateRoom"}, {"maxPlayers", seats}, {"props", {{"playercount", playercount}}}, {"lobbyProps", {"playercount"}}};
}

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// A node as its own process, for killing it.
struct Child {
    // Zero means there is no process to kill or reap.
    pid_t mPid = 0;
    int mPort = 0;
    // Returns true only after the child's first line of output contains "listening", so a caller
    // can connect straight away. The read blocks until that line or the end of the output, and a
    // child that exits without printing gives false.
    bool Start(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's writing end, which is how the parent gets
        // to see the "listening" line.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv = {const_cast<char*>(TOLLARO_SERVER_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // posix_spawn finds the end of the arguments by this null pointer. The entries before it
        // borrow the strings in `args`, which outlive the call.
        argv.push_back(nullptr);
        int rc = posix_spawn(&mPid, TOLLARO_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own copy of the writing end, or fgets would never see the end
        // of the output if the child died before printing.
        close(out[1]);
        if (rc != 0) return false;
        FILE* f = fdopen(out[0], "r");
        char line[256] = {0};
        bool listening = fgets(line, sizeof line, f) != nullptr && std::string(line).find("listening") != std::string::npos;
        fclose(f);
        return listening;
    }
    // SIGKILL gives the node no chance to tidy its entries in Redis, which is the state these
    // tests need. waitpid then holds the test until the process is really gone, and the reset pid
    // makes a second call, such as the destructor's, do nothing.
    void Kill() {
        if (mPid <= 0) return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = 0;
    }
    ~Child() { Kill(); }
};

class ClusterTest : public Harness {
protected:
    static void SetUpTestSuite() { gRedis = new tempredis::TempRedis(); }
    static void TearDownTestSuite() {
        delete gRedis;
        gRedis = nullptr;
    }
    // A missing redis-server skips the test, but one that is installed and does not come up fails
    // it, so a broken setup is not mistaken for an absent one. Both macros return at once, so the
    // flush runs only against a working Redis.
    void SetUp() override {
        if (!gRedis->Ok()) {
            if (tempredis::RedisServerBinary().empty()) GTEST_SKIP() << "no Redis to share a directory in: " << gRedis->Error();
            FAIL() << gRedis->Error();
        }
        gRedis->Command({"FLUSHALL"});
    }
    // Peers go first and the io_context is polled once more, so handlers left over from their
    // connections run before the nodes are stopped. It replaces the base version because these
    // tests keep their servers in mNodes, not in mServer.
    void TearDown() override {
        mPeers.clear();
        mIo.restart();
        mIo.poll();
        for (auto& n : mNodes) n->Stop();
        mNodes.clear();
    }

    server::Config NodeConfig(const std::string& id, int port, const std::string& directory) {
        server::Config c = TestConfig();
        c.mPort = port;
        c.mMaxConnectionsPerAddress = 10000;
        c.mDirectory = directory;
        c.mNodeId = id;
        c.mAdvertise = "ws://127.0.0.1:" + std::to_string(port);
        c.mDirectoryTtlMs = 900;
        return c;
    }
    // The node's index.
    int AddNode(const std::string& id) {
        // A free port can be taken by another process between being picked and being bound, so a
        // failed start is tried again with a new port. Node and port are stored together, which
        // keeps one index valid for both mNodes and mPorts.
        for (int attempt = 0; attempt < 5; ++attempt) {
            int port = tempredis::FreePort();
            auto node = std::make_unique<server::Server>(NodeConfig(id, port, gRedis->Address()));
            std::string error;
            if (node->Start(error)) {
                mNodes.push_back(std::move(node));
                mPorts.push_back(port);
                return static_cast<int>(mNodes.size()) - 1;
            }
        }
        ADD_FAILURE() << "node " << id << " did not start";
        return -1;
    }
    // Connected always dials mPort, so choosing a node means setting mPort first. It stays set to
    // that node until the next call.
    Peer& On(int port, const std::string& nickname = "") {
        mPort = port;
        return Connected(kVersion, nickname);
    }

    // The first unread event of these names, marked read (empty when none came).
    json Next(Peer& p, const std::vector<std::string>& names) {
        // Names are tried in the order given, so when two of the events are already waiting, the
        // one listed earlier is returned even if it arrived later.
        json found;
        Pump([&] {
            for (const auto& n : names)
                if (HasUnread(p, n)) {
                    found = Expect(p, n);
                    return true;
                }
            return p.mClosed;
        });
        return found;
    }
    // The answer to a join: "joinedRoom" on this node, or on the node a redirect names (`p` then
    // points to the new connection); a failure event otherwise.
    json Seated(Peer*& p, int* hops = nullptr) {
        // A join sent to node b for a room on node a takes two rounds: the first reads the
        // redirect, the second reads "joinedRoom" on a. The limit of four turns nodes that keep
        // passing a client around into a failure, not an endless loop.
        for (int hop = 0; hop < 4; ++hop) {
            json e = Next(*p, {"joinedRoom", "redirect", "joinOrCreateRoomFailed", "joinRoomFailed", "joinRandomFailed"});
            if (e.value("ev", "") != "redirect") return e;
            // The counter is added to and never reset, so a caller can total the redirects of many
            // joins in one variable.
            if (hops) ++*hops;
            EXPECT_EQ(e["ticket"].get<std::string>().size(), 32u);
            // The new connection gives no nickname of its own, so whatever identity shows up in
            // the room must have come with the ticket. The old peer stays open, owned by mPeers.
            Peer& there = On(PortOf(e["url"]));
            there.Send({{"op", "joinRoom"}, {"name", e["room"]}, {"ticket", e["ticket"]}});
            p = &there;
        }
        ADD_FAILURE() << "redirected round and round";
        return json::object();
    }
    std::vector<std::string> RoomKeysOf(const std::string& node) { return gRedis->Command({"KEYS", "tl:room:" + node + "/*"}); }

    std::vector<std::unique_ptr<server::Server>> mNodes;
    std::vector<int> mPorts;
};

TEST_F(ClusterTest, PressingPlayOnDifferentNodesMeetsInOneRoom) {
    const int a = AddNode("a"), b = AddNode("b"), c = AddNode("c");
    for (int seats : {2, 4}) {
        std::vector<Peer*> members;
        std::string room;
        for (int i = 0; i < seats; ++i) {
            // Seats 0 and 3 connect to a, seat 1 to b and seat 2 to c. The first seat creates the
            // room on a, so seats 1 and 2 need one redirect each and seat 3 needs none.
            Peer* p = &On(mPorts[static_cast<std::size_t>((i % 3 == 0 ? a : i % 3 == 1 ? b : c))], "P" + std::to_string(i));
            p->Send({{"op", "setProp"}, {"key", "PlayerID"}, {"value", i}});
            // Waiting for the echo makes sure the property is set before the join that has to
            // carry it along.
            Expect(*p, "propChanged");
            p->Send(JoinOrCreate(seats, seats));
            int hops = 0;
            json joined = Seated(p, &hops);
            ASSERT_EQ(joined.value("ev", ""), "joinedRoom") << joined.dump();
            if (i == 0) room = joined["room"]["name"];
            EXPECT_EQ(joined["room"]["name"], room) << "seat " << i << " of " << seats;
            EXPECT_EQ(hops, i % 3 == 0 ? 0 : 1) << "the room lives on the first node";
            // Who the client was on its first node came along with it.
            ASSERT_EQ(joined["members"].size(), static_cast<std::size_t>(i + 1));
            EXPECT_EQ(joined["members"].back()["nickname"], "P" + std::to_string(i));
            EXPECT_EQ(joined["members"].back()["props"]["PlayerID"], i);
            for (Peer* m : members) EXPECT_EQ(Expect(*m, "playerEntered")["member"]["nickname"], "P" + std::to_string(i));
            members.push_back(p);
        }
        // They play: a call from the last reaches every member.
        members.back()->Send({{"op", "call"}, {"name", "OnRollDice"}, {"params", {3, 4}}});
        // The last to join has member number `seats`, 4 in a room of four. The loop includes the
        // sender, who gets its own call back as well.
        for (Peer* m : members) EXPECT_EQ(Expect(*m, "call")["from"], seats);
    }
}

TEST_F(ClusterTest, APrivateCodeMadeOnOneNodeIsJoinedFromAnother) {
    const int a = AddNode("a"), b = AddNode("b"), c = AddNode("c");
    Peer& host = On(mPorts[a], "Host");
    host.Send({{"op", "createRoom"}, {"name", "9173"}, {"maxPlayers", 2}, {"isVisible", false}});
    Expect(host, "joinedRoom");
    // Names are one per game version across the nodes.
    Peer& other = On(mPorts[c]);
    other.Send({{"op", "createRoom"}, {"name", "9173"}, {"maxPlayers", 2}});
    EXPECT_EQ(Expect(other, "createRoomFailed")["code"], "name_taken");

    Peer* guest = &On(mPorts[b], "Guest");
    guest->Send({{"op", "joinRoom"}, {"name", "9173"}});
    json joined = Seated(guest);
    ASSERT_EQ(joined.value("ev", ""), "joinedRoom") << joined.dump();
    EXPECT_EQ(joined["members"].size(), 2u);
    EXPECT_EQ(Expect(host, "playerEntered")["member"]["nickname"], "Guest");

    Peer& late = On(mPorts[c]);
    late.Send({{"op", "joinRoom"}, {"name", "9173"}});
    // The room lives on a and already holds its two members, so c answers with the refusal and no
    // redirect is expected.
    EXPECT_EQ(Expect(late, "joinRoomFailed")["code"], "room_full");
    late.Send({{"op", "joinRoom"}, {"name", "0000"}});
    EXPECT_EQ(Expect(late, "joinRoomFailed")["code"], "not_found");
    // A ticket is good once, for its own room: a made-up or used one is an ordinary join.
    late.Send({{"op", "joinRoom"}, {"name", "9173"}, {"ticket", "00000000000000000000000000000000"}});
    EXPECT_EQ(Expect(late, "joinRoomFailed")["code"], "room_full");

    // Once both have left, the code is free again, on any node.
    for (Peer* p : {&host, guest}) {
        // After Seated, `guest` points to the connection on the host's node, so this leaves the
        // room from the connection that really sits in it.
        p->Send({{"op", "leaveRoom"}});
        Expect(*p, "leftRoom");
    }
    EXPECT_TRUE(Pump([&] { return gRedis->Command({"KEYS", "tl:room:*"}).empty(); })) << "the empty room stayed listed";
    other.Send({{"op", "createRoom"}, {"name", "9173"}, {"maxPlayers", 2}});
    Expect(other, "joinedRoom");
}

TEST_F(ClusterTest, AThousandJoinsOverThreeNodesLeaveOnePartlyFilledRoomPerKind) {
    for (const char* id : {"a", "b", "c"}) AddNode(id);
    struct Kind { int seats; json playercount; };
    const Kind kinds[] = {{4, 4}, {3, "three"}};
    struct Joiner { Peer* mPeer; const Kind* mKind; };
    std::vector<Joiner> joiners;
    for (int i = 0; i < 1000; ++i) joiners.push_back({&On(mPorts[static_cast<std::size_t>(i % 3)]), &kinds[i % 2]});
    // Every request is on the wire before any answer is read, the kinds and nodes interleaved.
    for (std::size_t round = 0; round < joiners.size(); ++round) {
        // 7 and 1000 have no common factor, so the steps 0, 7, 14 and so on, wrapping from 994 to
        // 1, visit each joiner exactly once.
        Joiner& j = joiners[(round * 7) % joiners.size()];
        j.mPeer->Send(JoinOrCreate(j.mKind->seats, j.mKind->playercount));
    }
    std::map<std::string, std::vector<const Joiner*>> byRoom;
    int redirected = 0;
    for (Joiner& j : joiners) {
        Peer* p = j.mPeer;
        json joined = Seated(p, &redirected);
        ASSERT_EQ(joined.value("ev", ""), "joinedRoom") << joined.dump();
        EXPECT_EQ(joined["room"]["props"]["playercount"], j.mKind->playercount);
        byRoom[joined["room"]["name"]].push_back(&j);
    }
    // Without at least one redirect the joins would not have crossed nodes, and the counts below
    // would prove little.
    EXPECT_GT(redirected, 0);
    std::map<const Kind*, int> partly;
    for (const auto& [name, members] : byRoom) {
        const Kind* kind = members[0]->mKind;
        for (const Joiner* j : members) EXPECT_EQ(j->mKind, kind) << "kinds met in " << name;
        EXPECT_LE(static_cast<int>(members.size()), kind->seats) << name;
        if (static_cast<int>(members.size()) < kind->seats) ++partly[kind];
    }
    for (const auto& [kind, n] : partly) EXPECT_LE(n, 1) << "rooms of " << kind->seats << " partly filled";
    // 500 joiners each: 125 full rooms of 4; 166 full rooms of 3 and one of 2.
    EXPECT_EQ(byRoom.size(), 125u + 167u);
}

TEST_F(ClusterTest, AKilledNodesRoomsLeaveTheDirectoryAndNoClientIsSentThere) {
    const int a = AddNode("a");
    const int port = tempredis::FreePort();
    Child node;
    ASSERT_TRUE(node.Start({"--port", std::to_string(port), "--threads", "2", "--quiet", "1", "--directory", gRedis->Address(),
                            "--node-id", "c", "--advertise", "ws://127.0.0.1:" + std::to_string(port), "--directory-ttl-ms", "900"}));
    Peer& there = On(port);
    there.Send(JoinOrCreate(4, 4));
    Expect(there, "createdRoom");
    there.Send({{"op", "leaveRoom"}});
    Expect(there, "leftRoom");
    there.Send({{"op", "createRoom"}, {"name", "4242"}, {"maxPlayers", 4}});
    Expect(there, "joinedRoom");
    Peer& seated = On(port);
    // This is the same request that `after` sends once the node is dead, so a stale entry for this
    // kind of room would show up there as a redirect.
    seated.Send(JoinOrCreate(4, 4));
    Expect(seated, "joinedRoom");
    // While the node lives, the others send clients to it.
    Peer& before = On(mPorts[a]);
    before.Send({{"op", "joinRoom"}, {"name", "4242"}});
    EXPECT_EQ(Expect(before, "redirect")["url"], "ws://127.0.0.1:" + std::to_string(port));
    // Makes sure there is something to clean up, or the check for an empty listing at the end
    // would pass for nothing.
    ASSERT_FALSE(RoomKeysOf("c").empty());

    node.Kill();
    // Its key runs out after the TTL; from then on no answer names it, and the next heartbeat of
    // a node that lives deletes what it left.
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump([&] { return gRedis->Command({"EXISTS", "tl:node:c"}) == std::vector<std::string>{"0"}; }));
    Peer& after = On(mPorts[a]);
    after.Send({{"op", "joinRoom"}, {"name", "4242"}});
    EXPECT_EQ(Expect(after, "joinRoomFailed")["code"], "not_found");
    after.Send(JoinOrCreate(4, 4));
    EXPECT_FALSE(Next(after, {"createdRoom", "redirect"}).value("ev", "") == "redirect") << "sent to a node that is gone";
    Expect(after, "joinedRoom");
    EXPECT_TRUE(Pump([&] { return RoomKeysOf("c").empty(); }, 10)) << "the gone node's rooms stayed";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
    std::cout << "[ cluster ] a killed node's rooms left the directory " << ms << " ms after the kill (TTL 900 ms)\n";
}

TEST_F(ClusterTest, ANodeRestartedUnderItsIdDoesNotBringBackItsOldRooms) {
    const int a = AddNode("a");
    const int port = tempredis::FreePort();
    const std::vector<std::string> args = {"--port", std::to_string(port), "--threads", "2", "--quiet", "1", "--directory",
                                           gRedis->Address(), "--node-id", "c", "--advertise", "ws://127.0.0.1:" + std::to_string(port),
                                           "--directory-ttl-ms", "60000"};
    {
        Child node;
        ASSERT_TRUE(node.Start(args));
        Peer& there = On(port);
        there.Send(JoinOrCreate(4, 4));
        Expect(there, "createdRoom");
        node.Kill();
        // The TTL here is 60 seconds, so the dead node's rooms are still listed, and their absence
        // after the restart cannot be put down to expiry.
        ASSERT_FALSE(RoomKeysOf("c").empty());
    }
    // Back at once, long before its old key would have run out.
    Child again;
    ASSERT_TRUE(again.Start(args));
    // Checked without waiting: Start returns once the node reports that it is listening, so the
    // old rooms must be gone by then.
    EXPECT_TRUE(RoomKeysOf("c").empty());
    Peer& p = On(mPorts[a]);
    p.Send(JoinOrCreate(4, 4));
    EXPECT_EQ(Next(p, {"createdRoom", "redirect"}).value("ev", ""), "createdRoom");
}

TEST_F(ClusterTest, WithoutTheDirectoryJoinsAreRefusedClearlyAndRoomsGoOn) {
    // Uses a Redis of its own, because the test takes it away and the shared one must survive for
    // the other tests.
    auto own = std::make_unique<tempredis::TempRedis>();
    ASSERT_TRUE(own->Ok()) << own->Error();
    const int port = tempredis::FreePort();
    auto node = std::make_unique<server::Server>(NodeConfig("solo", port, own->Address()));
    std::string error;
    ASSERT_TRUE(node->Start(error)) << error;
    mNodes.push_back(std::move(node));
    Peer& host = On(port);
    host.Send({{"op", "createRoom"}, {"name", "x"}, {"maxPlayers", 2}});
    Expect(host, "joinedRoom");
    own.reset(); // the directory goes away
    Peer& p = On(port);
    p.Send(JoinOrCreate(2, 2));
    EXPECT_EQ(Expect(p, "joinOrCreateRoomFailed")["code"], "unavailable");
    // The room already made relays on.
    host.Send({{"op", "call"}, {"name", "Ping"}});
    // The host is alone in the room, so the call coming back to it shows that relaying works
    // without the directory.
    Expect(host, "call");

    // A node cannot start without its directory.
    server::Server lost(NodeConfig("lost", tempredis::FreePort(), "redis://127.0.0.1:" + std::to_string(tempredis::FreePort())));
    EXPECT_FALSE(lost.Start(error));
    EXPECT_NE(error.find("cannot reach the directory"), std::string::npos) << error;
}

} // namespace
