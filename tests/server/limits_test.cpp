// Limits, bad input, keep-alive, slow consumers and shutdown.
#include "Harness.h"

#include <fstream>
#include <iterator>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawn below receives it so that the child
// inherits this process's environment.
extern char** environ;

using namespace harness;

namespace {

// Fixture whose server runs with limits small enough to exceed with a few short messages. Tests
// that need other settings stop that server and start one from a fresh TestConfig, so none of the
// limits below carry over to them.
class LimitsTest : public Harness {
protected:
    void SetUp() override {
        auto c = TestConfig();
        c.mMaxFrameBytes = 1024;
        c.mRatePerSecond = 5;
        c.mRateBurst = 30;
        c.mMaxParams = 4;
        c.mMaxStringLength = 32;
        c.mMaxNameLength = 24;
        c.mMaxRoomsPerConnection = 2;
        StartServer(c);
    }
    // Proves that a rejection left the connection usable. The ping carries t = 5, and pongs
    // without a t are skipped because the rate-limit case leaves replies to its plain pings
    // unread. An empty result also ends the loop, so a missing pong fails the comparison instead
    // of looping forever.
    void ExpectStillServed(Peer& p) {
        p.Send({{"op", "ping"}, {"t", 5}});
        json pong;
        do pong = Expect(p, "pong");
        while (pong.is_object() && !pong.empty() && !pong.contains("t"));
        EXPECT_EQ(pong["t"], 5);
        EXPECT_FALSE(p.mClosed);
    }
};

TEST_F(LimitsTest, EachRejectionIsAnsweredCountedAndClosesNothing) {
    // One rejection to provoke. mCode is used twice: as the code in the reply and as the reason
    // label of the metric. mEvent differs because a refused createRoom answers with its own event
    // instead of the general error.
    struct Case {
        const char* mWhat;
        std::function<void(Harness&, Peer&)> mProvoke;
        const char* mEvent;
        const char* mCode;
    };
    // Puts the peer in a room first, since a call outside one is answered with not_in_room. The
    // reply is not awaited; the call that follows relies on the connection's message order.
    auto inRoom = [](Harness&, Peer& p) {
        p.Send({{"op", "createRoom"}, {"maxPlayers", 2}});
    };
    const Case cases[] = {
        {"malformed JSON", [](Harness&, Peer& p) { p.SendText("{\"op\": \"call\", "); }, "error", "bad_json"},
        {"not an object", [](Harness&, Peer& p) { p.SendText("[1,2,3]"); }, "error", "bad_json"},
        {"no op", [](Harness&, Peer& p) { p.Send({{"name", "x"}}); }, "error", "bad_request"},
        {"unknown op", [](Harness&, Peer& p) { p.Send({{"op", "teleport"}}); }, "error", "unknown_op"},
        {"frame size", [](Harness&, Peer& p) { p.Send({{"op", "ping"}, {"pad", std::string(2000, 'x')}}); }, "error", "frame_too_large"},
        {"fragmented frame size",
         [](Harness&, Peer& p) {
             // A text frame without the final flag, then a continuation that ends the message.
             // Each part is under the 1024-byte limit but together they make 1600, so the limit
             // has to hold for the assembled message.
             p.Client().SendFrame(1, std::string(800, ' '), false);
             p.Client().SendFrame(0, std::string(800, ' '), true);
         },
         "error", "frame_too_large"},
        {"binary frame", [](Harness&, Peer& p) { p.Client().SendFrame(2, "\x01\x02"); }, "error", "binary_unsupported"},
        {"parameters per call",
         [&](Harness& h, Peer& p) {
             inRoom(h, p);
             // Five parameters against a limit of four; the string and name cases below likewise
             // go one past their limits, 33 against 32 and 25 against 24.
             p.Send({{"op", "call"}, {"name", "X"}, {"params", {1, 2, 3, 4, 5}}});
         },
         "error", "too_many_params"},
        {"string length",
         [&](Harness& h, Peer& p) {
             inRoom(h, p);
             p.Send({{"op", "call"}, {"name", "X"}, {"params", {std::string(33, 'a')}}});
         },
         "error", "value_too_long"},
        {"non-int parameter",
         [&](Harness& h, Peer& p) {
             inRoom(h, p);
             p.Send({{"op", "call"}, {"name", "X"}, {"params", {1.5}}});
         },
         "error", "bad_request"},
        {"call name length",
         [&](Harness& h, Peer& p) {
             inRoom(h, p);
             p.Send({{"op", "call"}, {"name", std::string(25, 'n')}});
         },
         "error", "name_too_long"},
        {"room name length", [](Harness&, Peer& p) { p.Send({{"op", "createRoom"}, {"name", std::string(25, 'r')}, {"maxPlayers", 2}}); },
         "createRoomFailed", "name_too_long"},
        {"members per room", [](Harness&, Peer& p) { p.Send({{"op", "createRoom"}, {"maxPlayers", 7}}); }, "createRoomFailed", "bad_request"},
        {"rooms per connection",
         [](Harness&, Peer& p) {
             // Each room is left before the next is created, so the third creation fails only if
             // the limit of 2 counts rooms created over the connection's life, not rooms held at
             // once.
             for (int i = 0; i < 3; ++i) {
                 p.Send({{"op", "createRoom"}, {"maxPlayers", 2}});
                 p.Send({{"op", "leaveRoom"}});
             }
         },
         "createRoomFailed", "too_many_rooms"},
        {"call outside a room", [](Harness&, Peer& p) { p.Send({{"op", "call"}, {"name", "X"}}); }, "error", "not_in_room"},
        {"messages per second",
         [](Harness&, Peer& p) {
             // Sent at once, 40 pings overrun the burst of 30, and a refill of 5 per second is too
             // slow to cover the rest.
             for (int i = 0; i < 40; ++i) p.Send({{"op", "ping"}});
         },
         "error", "rate_limited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Several cases share a code, bad_request for instance, and the counter keeps growing, so
        // the check is for a rise over this reading and not for a fixed value.
        double before = Metric(std::string("tollaro_rejected_total{reason=\"") + c.mCode + "\"}");
        Peer& p = Connected();
        c.mProvoke(*this, p);
        EXPECT_EQ(Expect(p, c.mEvent)["code"], std::string(c.mCode));
        // At 5 per second, 1.2 seconds restores about 6 messages, enough for the ping that
        // follows.
        if (std::string(c.mCode) == "rate_limited") PumpFor(1.2); // let the bucket refill a little
        ExpectStillServed(p);
        EXPECT_TRUE(Pump([&] { return Metric(std::string("tollaro_rejected_total{reason=\"") + c.mCode + "\"}") > before; }));
    }
}

TEST_F(LimitsTest, AFloodingConnectionDoesNotStallAnotherRoom) {
    Peer& flooder = Connected();
    Create(flooder, "noisy", 2);
    Peer& a = Connected();
    Create(a, "quiet", 2);
    Peer& b = Connected();
    JoinByName(b, "quiet");
    for (int i = 0; i < 20000; ++i) flooder.Client().SendFrame(1, R"({"op":"call","name":"Spam","params":[1]})");
    // Twenty calls, plus connecting and creating the room, stay within the burst of 30, so the
    // quiet sender is not rate-limited itself. Reading 0 to 19 at the other member shows that
    // nothing was lost or reordered.
    for (int i = 0; i < 20; ++i) a.Send({{"op", "call"}, {"name", "OnBid"}, {"params", {i, 1}}});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Expect(b, "call")["params"][0], i);
    // The flooder is answered with rate-limit errors; on a busy machine it may instead be dropped
    // for not reading them, which is just as good for everyone else.
    EXPECT_TRUE(Pump([&] { return flooder.FindUnread("error") >= 0 || flooder.mClosed; }));
    if (flooder.FindUnread("error") >= 0) {
        EXPECT_EQ(Expect(flooder, "error")["code"], "rate_limited");
    }
    EXPECT_GT(Metric("tollaro_rejected_total{reason=\"rate_limited\"}"), 0);
}

TEST_F(LimitsTest, AFrameThatBreaksTheProtocolClosesTheConnection) {
    Peer& p = Connected();
    // WebSocket requires frames from a client to be masked, so this otherwise valid ping is a
    // protocol error.
    p.Client().SendFrame(1, R"({"op":"ping"})", true, /*masked*/ false);
    EXPECT_EQ(Expect(p, "error")["code"], "bad_frame");
    EXPECT_TRUE(Pump([&] { return p.mClosed; }));
    Peer& q = Connected();
    // The explicit length keeps the zero bytes; without it the string would end at the first of
    // them, after two bytes.
    q.Client().SendRaw(std::string("\xF1\x80\0\0\0\0", 6)); // reserved bits set
    EXPECT_TRUE(Pump([&] { return q.mClosed; }));
}

TEST_F(LimitsTest, ConnectionsPerAddress) {
    mServer->Stop();
    auto c = TestConfig();
    c.mMaxConnectionsPerAddress = 2;
    StartServer(c);
    Peer& a = Connected();
    Connected();
    // This peer sends nothing: the refusal has to come on connecting, before any connect message.
    Peer& third = NewPeer();
    EXPECT_EQ(Expect(third, "error")["code"], "too_many_connections");
    EXPECT_TRUE(Pump([&] { return third.mClosed; }));
    a.Client().Close();
    // The slot is free again once the server has seen the close. Reading the metrics is itself a
    // connection from this address, so a new member may have to wait for that one to go too.
    EXPECT_TRUE(Pump([&] { return Metric("tollaro_connections") == 1; }));
    bool connected = false;
    // A refused peer is closed, so each attempt needs a new one.
    for (int attempt = 0; attempt < 50 && !connected; ++attempt) {
        Peer& p = NewPeer();
        p.Send({{"op", "connect"}, {"protocol", 1}, {"gameVersion", "TollaroSkin_v1.0_RC"}});
        Pump([&] { return p.FindUnread("connected") >= 0 || p.mClosed; });
        connected = p.FindUnread("connected") >= 0;
        if (!connected) PumpFor(0.02);
    }
    EXPECT_TRUE(connected) << "the freed slot was never given to a new member";
}

TEST_F(LimitsTest, AMemberThatStopsAnsweringPingsIsRemoved) {
    mServer->Stop();
    auto c = TestConfig();
    // Short enough for a quick test, long enough that a busy machine does not time out the member
    // that does answer.
    c.mPingIntervalMs = 200;
    c.mPingTimeoutMs = 1500;
    StartServer(c);
    auto peers = Room(2, "keepalive");
    Peer& a = *peers[0];
    Peer& b = *peers[1];
    b.Client().PauseReading(true); // reads nothing, so answers no ping
    json left = Expect(a, "playerLeft");
    EXPECT_EQ(left["actor"], 2);
    EXPECT_EQ(left["cause"], "timeout");
    EXPECT_FALSE(a.mClosed); // the member that answers pings stays
}

TEST_F(LimitsTest, AConsumerThatFallsBehindIsDropped) {
    mServer->Stop();
    auto c = TestConfig();
    // Calls of 8 KiB fill this queue after about eight, while the frame, string and rate limits
    // are raised so that none of them rejects the flood first.
    c.mSendQueueBytes = 64 * 1024;
    c.mMaxFrameBytes = 64 * 1024;
    c.mMaxStringLength = 16 * 1024;
    c.mRatePerSecond = 100000;
    c.mRateBurst = 100000;
    StartServer(c);
    auto peers = Room(2, "slow");
    Peer& a = *peers[0];
    Peer& b = *peers[1];
    b.Client().PauseReading(true);
    std::string big(8 * 1024, 'z');
    bool left = false;
    // The operating system's socket buffers absorb data before the server's queue starts to grow,
    // so the volume needed is not known in advance. The loop stops at the departure or after 200
    // rounds of 50 calls, roughly 78 MiB.
    for (int round = 0; round < 200 && !left; ++round) {
        // Targeting the others keeps the sender from having its own flood sent back to it.
        for (int i = 0; i < 50; ++i) a.Send({{"op", "call"}, {"name", "Flood"}, {"params", {big}}, {"target", "others"}});
        // Waiting for the sender's queue to drain keeps at most one batch, about 400 KiB, pending
        // on the client side.
        Pump([&] { return a.Client().QueuedBytes() == 0 || HasUnread(a, "playerLeft"); });
        left = HasUnread(a, "playerLeft");
    }
    json gone = Expect(a, "playerLeft");
    EXPECT_EQ(gone["cause"], "slow_consumer");
    EXPECT_GT(Metric("tollaro_departures_total{cause=\"slow_consumer\"}"), 0);
}

TEST_F(LimitsTest, ShutdownTellsEveryMemberAndClosesTheSockets) {
    auto peers = Room(2, "bye");
    Peer& a = *peers[0];
    Peer& b = *peers[1];
    // Stop runs on its own thread so that this one can go on pumping the clients that must receive
    // the notice and the close. The checks before the join are EXPECT, not ASSERT: returning early
    // would destroy a joinable thread and terminate the program.
    std::thread stopper([&] { mServer->Stop(); });
    for (Peer* p : {&a, &b}) {
        EXPECT_EQ(Expect(*p, "disconnected")["cause"], "server_shutdown");
        EXPECT_TRUE(Pump([&] { return p->mClosed; }));
    }
    stopper.join();
}

// The binary: port 0 read back from its first line, only the relay's libraries mapped, SIGTERM, exit status 0.
TEST(ServerBinary, StopsGracefullyOnSigterm) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, which is how its first line
    // reaches this test.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {TOLLARO_SERVER_BINARY, "--port", "0", "--threads", "2", "--quiet", "1", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TOLLARO_SERVER_BINARY, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, fgets sees end of file if the child exits
    // without printing; otherwise it would block forever.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {0};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    std::string text = line;
    // Takes the last colon before " threads", and stoi stops at the first character that is not a
    // digit: ":4321, 2 threads" would give 4321.
    auto colon = text.rfind(':', text.find(" threads"));
    int port = std::stoi(text.substr(colon + 1));
    ASSERT_GT(port, 0) << text;

    boost::asio::io_context io;
    Peer p(io, port);
    // This test has no fixture, so it drives its own io_context, for at most 15 seconds per wait.
    // restart is needed because a context that ran out of work stays stopped and later runs would
    // return at once.
    auto pump = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            io.restart();
            io.run_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return p.mOpen; }));
    p.Send({{"op", "connect"}, {"protocol", 1}, {"gameVersion", "v"}});
    ASSERT_TRUE(pump([&] { return p.FindUnread("connected") >= 0; }));
    // The relay alone loads none of the backend's libraries (its module is loaded for --backend).
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    // Read after the connect was answered, so libraries loaded during startup are already mapped.
    // The extra parentheses stop the line from being parsed as a function declaration.
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    for (const char* library : {"tollaro-server-backend", "libsqlite3", "libpq", "libcrypto"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    kill(pid, SIGTERM);
    EXPECT_TRUE(pump([&] { return p.FindUnread("disconnected") >= 0 && p.mClosed; }));
    int status = 0;
    waitpid(pid, &status, 0);
    // Closed only after the child has exited, so that anything it prints while shutting down still
    // has a reader.
    fclose(f);
    // Separates a handled SIGTERM, which ends in a normal exit, from a process killed by the
    // signal; the exit status below has meaning only in the first case.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
