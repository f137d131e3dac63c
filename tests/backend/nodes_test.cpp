// Two servers on one PostgreSQL database, as the nodes of a cluster run: one player's statistic
// submitted through both at once leaves the leaderboard's histogram exactly what the statistics
// say.
#include "Databases.h"
#include "Http.h"

#include "Config.h"
#include "Server.h"
#include "backend/AccountStore.h"
#include "backend/PostgresConnection.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using nlohmann::json;
using testhttp::Client;
using testhttp::Reply;

namespace {

// Starts both servers in this process on one fresh database, drives them over HTTP from two
// threads, then reads the tables directly to judge the result. SetUp fills mNodes, the test takes
// each node's port from there, and TearDown stops them. Both threads must be joined before the
// tables are read, or the values would still be moving while they are compared.
class TwoNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFresh = testdb::Make(testdb::Kind::Postgres);
        // After a skip the test body does not run, so mNodes[0] and mNodes[1] are not reached;
        // TearDown still runs and loops over nothing.
        if (!mFresh.mOk) GTEST_SKIP() << mFresh.mSkipReason;
        for (int i = 0; i < 2; ++i) {
            server::Config c;
            c.mPort = 0;
            c.mThreads = 2;
            c.mQuiet = true;
            c.mBackend.mRole = server::backend::Role::WithRooms;
            c.mBackend.mDb = mFresh.mDb;
            // The 300 submissions come from one player and one address, and a throttled one would
            // count as a failure, so the limits sit far above that.
            c.mBackend.mLoginRate = c.mBackend.mAddressRate = c.mBackend.mPlayerRate = 1e6;
            c.mBackend.mLoginBurst = c.mBackend.mAddressBurst = c.mBackend.mPlayerBurst = 1 << 20;
            mNodes.push_back(std::make_unique<server::Server>(c));
            std::string error;
            ASSERT_TRUE(mNodes.back()->Start(error)) << error;
        }
    }
    void TearDown() override {
        for (auto& n : mNodes) n->Stop();
    }
    struct Player {
        std::string mId, mTicket;
    };
    Player Login(Client& http, const std::string& customId) {
        Reply r = http.Call("POST", "/v1/login", json{{"titleId", "T1"}, {"customId", customId}, {"create", true}}.dump());
        EXPECT_EQ(r.mStatus, 200) << r.mBody;
        return {r.Json().value("playerId", ""), r.Json().value("ticket", "")};
    }
    static Reply Submit(Client& http, const Player& p, std::int64_t value) {
        return http.Call("PUT", "/v1/players/" + p.mId + "/statistics/highscore", json{{"value", value}}.dump(), p.mTicket);
    }

    // Declared before mNodes and so destroyed after it: the servers go before the database's
    // handle does.
    testdb::Fresh mFresh;
    std::vector<std::unique_ptr<server::Server>> mNodes;
};

TEST_F(TwoNodesTest, OnePlayersStatisticFromTwoServersAtOnceKeepsTheBoardExact) {
    Client one(mNodes[0]->Port()), two(mNodes[1]->Port());
    const Player me = Login(one, "device-me");
    std::vector<Player> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(Login(two, "device-" + std::to_string(i)));
        ASSERT_EQ(Submit(two, others.back(), 1500 + 1000 * i).mStatus, 200);
    }
    // Each server moves the player between values of its own, across histogram buckets of every
    // level, as fast as it answers.
    auto hammer = [&](int port, std::int64_t base, int* failures) {
        Client http(port);
        // With base 1000 the values start 1000, 2098852, 2400. The other base is one higher, so
        // the two threads never submit the same value. The last step, i = 149, adds 2800 +
        // 2097152, so the player ends on 2100952 or 2100953, whichever was written last.
        for (int i = 0; i < 150; ++i)
            if (Submit(http, me, base + (i % 5) * 700 + (i % 2) * (1 << 21)).mStatus != 200) ++*failures;
    };
    int failed1 = 0, failed2 = 0;
    std::thread a(hammer, mNodes[0]->Port(), 1000, &failed1), b(hammer, mNodes[1]->Port(), 1001, &failed2);
    a.join();
    b.join();
    EXPECT_EQ(failed1 + failed2, 0);

    // The histogram, level by level, is what the statistics make of it.
    server::backend::PostgresConnection db(mFresh.mPath);
    db.Begin(false);
    std::map<std::tuple<std::int64_t, std::int64_t>, std::int64_t> kept, made;
    std::int64_t mine = 0;
    // Rows with a count of 0 are left out because made only gets a bucket once somebody is in it;
    // such a row would break the comparison.
    db.Run("SELECT level, bucket, players FROM statistic_histogram WHERE statistic = 'highscore' AND players <> 0", {},
           [&](const server::backend::SqlRow& r) { kept[{r.Int(0), r.Int(1)}] = r.Int(2); });
    db.Run("SELECT s.value, a.player_id FROM statistics s JOIN accounts a ON a.id = s.account WHERE s.statistic = 'highscore'", {},
           [&](const server::backend::SqlRow& r) {
               for (int level = 0; level < server::backend::AccountStore::kLevels; ++level)
                   ++made[{level, server::backend::AccountStore::Bucket(r.Int(0), level)}];
               if (r.Text(1) == me.mId) mine = r.Int(0);
           });
    db.Commit();
    EXPECT_EQ(kept, made);

    // And the board puts the player where its last value belongs.
    int above = 0;
    for (int i = 0; i < 3; ++i) above += 1500 + 1000 * i > mine;
    // With max=1 the one entry is the player's own. Ending on 2100952 or more it beats 1500, 2500
    // and 3500, so its position is 0.
    Reply board = one.Call("GET", "/v1/leaderboards/highscore/around/" + me.mId + "?max=1", "", me.mTicket);
    ASSERT_EQ(board.mStatus, 200) << board.mBody;
    EXPECT_EQ(board.Json()["entries"][0]["position"], above);
    EXPECT_EQ(board.Json()["entries"][0]["value"], mine);
}

} // namespace
