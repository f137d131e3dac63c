// BackendHttp, the game's client, against a real tollaro-server on loopback: the chain the game
// runs at start-up.
#include "AsioHttpTransport.h"
#include "Databases.h"

#include "Config.h"
#include "Server.h"
#include "platform/FrameLoop.h"
#include "platform/net/BackendHttp.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace platform;

// Starts a server in the test process on a fresh SQLite database and drives several clients
// against it over HTTP. Replies arrive through callbacks, which run while the pump lambda polls
// the transport and ticks the frame loop, so each phase starts a request and then pumps until its
// condition holds. One player is stored first, then a second walks login, data, statistic,
// leaderboard and the neighbour's data. Last, the server is stopped and a new client must report
// the failure.
TEST(BackendClient, TheGamesChainAgainstTheServer) {
    // Declared before the server, so it is destroyed after it.
    testdb::Fresh fresh = testdb::Make(testdb::Kind::Sqlite);
    ASSERT_TRUE(fresh.mOk) << fresh.mSkipReason;
    server::Config c;
    // Port 0 lets the system choose a free port; the real one is read from server.Port() once
    // Start has succeeded.
    c.mPort = 0;
    c.mThreads = 1;
    c.mQuiet = true;
    c.mBackend.mRole = server::backend::Role::WithRooms;
    c.mBackend.mDb = fresh.mDb;
    server::Server server(c);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    FrameLoop loop;
    netclient::AsioHttpTransport transport;
    // Gives up after 20 seconds so a lost reply can't hang the test. The condition is asked once
    // more at the end, so a reply handled in the last pass still counts.
    auto pump = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            transport.Poll();
            loop.Tick(1.0 / 60);
        }
        return done();
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    // Another player first, as the leaderboard's neighbour.
    net::BackendHttp them(loop, transport, base);
    bool ready = false;
    them.LoginWithCustomId("their-device", true, [&](const BackendLogin&) {
        them.UpdateUserData({{"Name", ""}, {"Mode", "Guest"}, {"ID", "17"}}, UserDataPermission::Public, [&] {
            them.UpdatePlayerStatistic("highscore", 900, [&] { ready = true; }, nullptr);
        }, nullptr);
    }, nullptr);
    ASSERT_TRUE(pump([&] { return ready; }));

    net::BackendHttp me(loop, transport, base);
    me.SetTitleId("T1");
    std::vector<std::string> steps;
    std::map<std::string, UserDataRecord> fetched;
    BackendError failure;
    auto onError = [&](const BackendError& e) { failure = e; };
    // Each request is sent from the success callback of the one before, so the order in steps is
    // the order of the answers. An error anywhere breaks the chain and lands in failure.
    me.LoginWithCustomId("my-device", true, [&](const BackendLogin&) {
        steps.push_back("login");
        me.UpdateUserData({{"Name", "Ann"}, {"Mode", "Guest"}, {"ID", "3"}}, UserDataPermission::Public, [&] {
            steps.push_back("data");
            me.UpdatePlayerStatistic("highscore", 123, [&] {
                steps.push_back("stat");
                me.GetLeaderboardAroundPlayer("highscore", 6, [&](const std::vector<LeaderboardEntry>& board) {
                    steps.push_back("board " + std::to_string(board.size()));
                    for (const LeaderboardEntry& e : board)
                        if (e.mPlayerId != me.PlayerId())
                            me.GetUserData(e.mPlayerId, {"Name", "Mode", "ID"}, [&](const std::map<std::string, UserDataRecord>& d) {
                                fetched = d;
                                steps.push_back("fetched");
                            }, onError);
                }, onError);
            }, onError);
        }, onError);
    }, onError);
    // Also ends on an error, which would otherwise use up the whole 20 seconds; the comparison
    // below then shows how far the chain got.
    ASSERT_TRUE(pump([&] { return steps.size() == 5 || !failure.mCode.empty(); })) << failure.mMessage;
    EXPECT_EQ(steps, (std::vector<std::string>{"login", "data", "stat", "board 2", "fetched"})) << failure.mMessage;
    // 17 is the neighbour's ID; the player's own is 3, so a mixed-up player id would show here.
    EXPECT_EQ(fetched["ID"].mValue, "17");
    EXPECT_EQ(fetched["Name"].mValue, "");

    // With the server gone, the chain's first step fails and says so.
    server.Stop();
    net::BackendHttp late(loop, transport, base, 2);
    failure = {};
    late.LoginWithCustomId("my-device", true, nullptr, onError);
    ASSERT_TRUE(pump([&] { return !failure.mCode.empty(); }));
    EXPECT_EQ(failure.mCode, "unreachable");
}

} // namespace
