// kill -9 of a busy tollaro-server loses no login or data update it answered as done.
#include "Databases.h"
#include "Http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the server binary as a child process, kills it with SIGKILL while eight threads are
// writing, then starts it again on the same database. Each thread notes what it sent and what was
// answered in its own Worker, and after the restart those notes are compared with what the server
// returns. RealServer owns the child and learns its port from the first line of its output. The
// test runs once per database kind.
extern char** environ;

namespace {

using nlohmann::json;

// Owns one child process: the constructor returns once the first output line is read or the start
// has failed, and the destructor kills what is still running. A failed start leaves the port at 0,
// which callers must check.
class RealServer {
public:
    explicit RealServer(const std::string& db) {
        int out[2];
        if (pipe(out) != 0) return;
        // The rate limits are set far above what the test sends, because a worker stops at its
        // first answer other than 200.
        std::vector<std::string> args = {TOLLARO_SERVER_BINARY, "--port", "0", "--threads", "2", "--quiet", "1",
                                         "--backend", "on", "--db", db,
                                         "--backend-login-rate", "1e6", "--backend-login-burst", "1000000",
                                         "--backend-address-rate", "1e6", "--backend-address-burst", "1000000",
                                         "--backend-player-rate", "1e6", "--backend-player-burst", "1000000"};
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        // The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe, so the parent can read the line with the
        // port.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&mPid, TOLLARO_SERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own write end, or the read below would never see end of file if
        // the child died before printing a line.
        close(out[1]);
        // "tollaro-server listening on 127.0.0.1:PORT ..."
        std::string line;
        char ch;
        while (mPid && line.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1) line += ch;
        close(out[0]);
        auto colon = line.find("127.0.0.1:");
        // The searched text is 10 characters long, so the number starts 10 past its beginning.
        if (colon != std::string::npos) mPort = std::atoi(line.c_str() + colon + 10);
    }
    ~RealServer() { Kill(SIGKILL); }
    // Waits for the child to be gone, so a new server can be started on the database straight
    // after. Clearing mPid makes a second call, such as the destructor's, do nothing.
    void Kill(int sig) {
        if (mPid <= 0) return;
        kill(mPid, sig);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = 0;
    }
    int Port() const { return mPort; }

private:
    pid_t mPid = 0;
    int mPort = 0;
};

class DurabilityTest : public ::testing::TestWithParam<testdb::Kind> {};

TEST_P(DurabilityTest, AnsweredWritesSurviveKillMinusNine) {
    testdb::Fresh fresh = testdb::Make(GetParam());
    if (!fresh.mOk) GTEST_SKIP() << fresh.mSkipReason;
    constexpr int kWorkers = 8;
    struct Worker {
        std::string mPlayerId;       // answered login
        int mAnswered = -1;          // last data update answered 200
        int mSent = -1;              // last one sent
        std::string mFirstTicket;
    };
    // Sized before the threads start and never resized, so each thread can keep a reference to its
    // own slot without a lock. The slots are read again after the join.
    std::vector<Worker> workers(kWorkers);
    {
        RealServer server(fresh.mDb);
        // Has to come before the threads exist: a failed assertion returns from the test, and
        // destroying a running thread object ends the process.
        ASSERT_GT(server.Port(), 0) << "the server did not start";
        std::atomic<bool> stop{false};
        std::atomic<int> answeredAll{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < kWorkers; ++w) {
            threads.emplace_back([&, w] {
                testhttp::Client http(server.Port());
                Worker& me = workers[static_cast<std::size_t>(w)];
                auto login = http.Call("POST", "/v1/login", json{{"customId", "durable-" + std::to_string(w)}, {"create", true}}.dump());
                if (login.mStatus != 200) return;
                me.mPlayerId = login.Json()["playerId"];
                std::string ticket = login.Json()["ticket"];
                for (int k = 0; !stop; ++k) {
                    // Set before the request, while mAnswered is set after its 200. At the kill
                    // the two are equal or one apart.
                    me.mSent = k;
                    auto r = http.Call("PUT", "/v1/players/" + me.mPlayerId + "/data",
                                       json{{"data", {{"Seq", std::to_string(k)}}}, {"permission", "public"}}.dump(), ticket);
                    if (r.mStatus != 200) return;
                    me.mAnswered = k;
                    ++answeredAll;
                }
            });
        }
        // Kill it in the middle of the traffic, once a good number of writes were answered.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answeredAll < 400 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The kill comes before stop is set, so the workers are still sending when the server
        // dies. Their next request then fails and ends their loop.
        server.Kill(SIGKILL);
        stop = true;
        for (auto& t : threads) t.join();
        // Fails the test if the deadline passed first, as too few writes would prove little.
        EXPECT_GE(answeredAll.load(), 400);
    }
    RealServer again(fresh.mDb);
    ASSERT_GT(again.Port(), 0) << "the server did not start again on the same database";
    testhttp::Client http(again.Port());
    for (int w = 0; w < kWorkers; ++w) {
        const Worker& me = workers[static_cast<std::size_t>(w)];
        if (me.mPlayerId.empty()) continue;
        // Sent without the create flag, so a lost account isn't quietly made anew.
        auto login = http.Call("POST", "/v1/login", json{{"customId", "durable-" + std::to_string(w)}}.dump());
        ASSERT_EQ(login.mStatus, 200) << "answered login of worker " << w << " lost: " << login.mBody;
        EXPECT_EQ(login.Json()["playerId"], me.mPlayerId);
        auto data = http.Call("GET", "/v1/players/" + me.mPlayerId + "/data", "", login.Json()["ticket"]);
        ASSERT_EQ(data.mStatus, 200) << data.mBody;
        // With no answered write, a missing Seq is allowed and there is nothing to compare.
        if (me.mAnswered < 0) continue;
        ASSERT_TRUE(data.Json()["data"].contains("Seq")) << "worker " << w << " lost all its writes";
        int stored = std::stoi(data.Json()["data"]["Seq"]["value"].get<std::string>());
        // The last answered write, or the one that was on its way when the server died.
        EXPECT_GE(stored, me.mAnswered) << "worker " << w;
        // If write 41 was answered and 42 was sent, both 41 and 42 pass; 40 would be a lost write.
        EXPECT_LE(stored, me.mSent) << "worker " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, DurabilityTest, ::testing::Values(testdb::Kind::Sqlite, testdb::Kind::Postgres),
                         [](const ::testing::TestParamInfo<testdb::Kind>& info) { return std::string(testdb::Name(info.param)); });

} // namespace
