// The store suite: the same cases on SQLite and on PostgreSQL.
#include "StoreFixture.h"

#include <algorithm>
#include <limits>
#include <map>
#include <random>

using namespace server::backend;

namespace {

TEST_P(StoreTest, SchemaIsVersionedAndMigratedOnce) {
    EXPECT_EQ(SchemaVersion(*mDb), SchemaSteps().back().mVersion);
    std::string error;
    // Again on the migrated database: nothing to do.
    EXPECT_TRUE(Migrate(*mDb, SchemaSteps(), error)) << error;
    // A later step applies alone, on top of what is there.
    std::vector<SchemaStep> later = SchemaSteps();
    later.push_back({later.back().mVersion + 1, "CREATE TABLE later_step (x INTEGER NOT NULL)"});
    InTx([](AccountStore& s) { s.Login("h1", true, "00000000000000a1", "t1", 0, 100); });
    ASSERT_TRUE(Migrate(*mDb, later, error)) << error;
    EXPECT_EQ(SchemaVersion(*mDb), later.back().mVersion);
    EXPECT_EQ(InTx([](AccountStore& s) { return s.FindAccount("00000000000000a1").has_value(); }), true);
    // This server's own steps on a database from a newer server: refused, with a message.
    EXPECT_FALSE(Migrate(*mDb, SchemaSteps(), error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_P(StoreTest, LoginFindsOrCreatesAndTicketsExpire) {
    auto none = InTx([](AccountStore& s) { return s.Login("hash-a", false, "00000000000000aa", "ticket-0", 1000, 2000); });
    EXPECT_EQ(none.mKind, LoginOutcome::Kind::NoAccount);

    auto first = InTx([](AccountStore& s) { return s.Login("hash-a", true, "00000000000000aa", "ticket-1", 1000, 2000); });
    EXPECT_EQ(first.mKind, LoginOutcome::Kind::LoggedIn);
    EXPECT_TRUE(first.mCreated);
    EXPECT_EQ(first.mPlayerId, "00000000000000aa");
    auto again = InTx([](AccountStore& s) { return s.Login("hash-a", true, "00000000000000bb", "ticket-2", 1500, 2500); });
    EXPECT_FALSE(again.mCreated);
    EXPECT_EQ(again.mPlayerId, "00000000000000aa");
    // A new account whose random player id is taken: no second account under that id.
    auto clash = InTx([](AccountStore& s) { return s.Login("hash-b", true, "00000000000000aa", "ticket-3", 1500, 2500); });
    EXPECT_EQ(clash.mKind, LoginOutcome::Kind::IdClash);

    struct Case { const char* ticket; std::int64_t now; TicketCheck want; };
    const Case cases[] = {
        {"ticket-1", 1999, TicketCheck::Valid},   {"ticket-1", 2000, TicketCheck::Expired},
        {"ticket-2", 2000, TicketCheck::Valid},   {"ticket-0", 1000, TicketCheck::Unknown},
        {"ticket-3", 1000, TicketCheck::Unknown}, {"nothing", 1000, TicketCheck::Unknown},
    };
    for (const Case& c : cases) {
        Caller caller;
        EXPECT_EQ(InTx([&](AccountStore& s) { return s.CheckTicket(c.ticket, c.now, caller); }), c.want) << c.ticket << " @" << c.now;
        if (c.want == TicketCheck::Valid) {
            EXPECT_EQ(caller.mPlayerId, "00000000000000aa");
        }
    }
    EXPECT_EQ(InTx([](AccountStore& s) { return s.PurgeExpired(2100, 100); }), 1);
    Caller caller;
    EXPECT_EQ(InTx([&](AccountStore& s) { return s.CheckTicket("ticket-1", 1000, caller); }), TicketCheck::Unknown);
}

TEST_P(StoreTest, UserDataKeepsReadabilityAndItsKeyLimit) {
    auto login = InTx([](AccountStore& s) { return s.Login("h", true, "0000000000000001", "t", 0, 10); });
    std::int64_t account = *InTx([&](AccountStore& s) { return s.FindAccount(login.mPlayerId); });
    ASSERT_TRUE(InTx([&](AccountStore& s) {
        return s.UpdateUserData(account, {{"Name", "Ann"}, {"Mode", "Guest"}, {"ID", "3"}}, true, 4, 1);
    }));
    ASSERT_TRUE(InTx([&](AccountStore& s) { return s.UpdateUserData(account, {{"Secret", "x"}, {"ID", "4"}}, false, 4, 2); }));
    // Five keys would be one too many: refused, and nothing of it is kept.
    EXPECT_FALSE(InTx([&](AccountStore& s) { return s.UpdateUserData(account, {{"Mode", "Other"}, {"Extra", "y"}}, true, 4, 3); }));
    // Removing one makes room in the same update.
    EXPECT_TRUE(InTx([&](AccountStore& s) {
        return s.UpdateUserData(account, {{"Secret", std::nullopt}, {"Extra", "z"}}, true, 4, 4);
    }));
    auto data = InTx([&](AccountStore& s) { return s.ReadUserData(account); });
    std::map<std::string, std::pair<std::string, bool>> got;
    for (auto& e : data) got[e.mKey] = {e.mValue, e.mPublic};
    std::map<std::string, std::pair<std::string, bool>> want = {
        {"Extra", {"z", true}}, {"ID", {"4", false}}, {"Mode", {"Guest", true}}, {"Name", {"Ann", true}}};
    EXPECT_EQ(got, want);
}

// Ranks from the histogram agree with counting every row, whatever the values and moves.
TEST_P(StoreTest, RanksMatchACountOfEveryPlayer) {
    std::mt19937 rng(7);
    const std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Values near bucket edges at every level, the ends of the range, and dense ties.
    std::vector<std::int64_t> pool = {lo, lo + 1, -(1 << 20) - 1, -(1 << 20), -1025, -1024, -1, 0, 1, 999, 1023, 1024,
                                      1025, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 5 << 20, hi - 1, hi};
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::map<std::int64_t, std::int64_t> current; // account -> value
    mDb->Begin(true);
    AccountStore s(*mDb);
    std::vector<std::int64_t> accounts;
    std::map<std::int64_t, std::string> idOf;
    for (int i = 0; i < 120; ++i) {
        char id[17];
        std::snprintf(id, sizeof id, "%016x", i + 1);
        s.Login("hash" + std::to_string(i), true, id, "tk" + std::to_string(i), 0, 10);
        accounts.push_back(*s.FindAccount(id));
        idOf[accounts.back()] = id;
    }
    for (int round = 0; round < 400; ++round) {
        std::int64_t account = accounts[static_cast<std::size_t>(rng()) % accounts.size()];
        std::int64_t value = rng() % 3 == 0 ? static_cast<std::int64_t>(static_cast<std::int32_t>(rng())) : pool[pick(rng)];
        s.SubmitStatistic(account, "highscore", value, round);
        current[account] = value;
    }
    mDb->Commit();
    mDb->Begin(false);
    std::vector<std::int64_t> probes = pool;
    for (auto& [a, v] : current) probes.push_back(v);
    for (std::int64_t v : probes) {
        std::int64_t want = std::count_if(current.begin(), current.end(), [&](auto& kv) { return kv.second > v; });
        ASSERT_EQ(s.CountAbove("highscore", v), want) << "above " << v;
    }
    EXPECT_EQ(s.CountAbove("other", 0), 0);
    // Boards around players: a run of the full ranking (value down, older account first) with
    // the player in it, each position the count of players above.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranking(current.begin(), current.end()); // account, value
    std::sort(ranking.begin(), ranking.end(), [](auto& x, auto& y) { return x.second != y.second ? x.second > y.second : x.first < y.first; });
    for (int k = 0; k < 25; ++k) {
        std::size_t at = static_cast<std::size_t>(rng()) % ranking.size();
        int max = 1 + static_cast<int>(rng() % 9);
        auto rows = s.LeaderboardAround("highscore", ranking[at].first, max);
        ASSERT_EQ(rows.size(), std::min<std::size_t>(static_cast<std::size_t>(max), ranking.size()));
        auto top = std::find_if(ranking.begin(), ranking.end(), [&](auto& x) { return idOf[x.first] == rows[0].mPlayerId; });
        ASSERT_NE(top, ranking.end());
        const std::size_t first = static_cast<std::size_t>(top - ranking.begin());
        ASSERT_LE(first + rows.size(), ranking.size());
        bool seen = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& [acc, value] = ranking[first + r];
            EXPECT_EQ(rows[r].mPlayerId, idOf[acc]) << "row " << r << " around " << at;
            EXPECT_EQ(rows[r].mValue, value);
            EXPECT_EQ(rows[r].mPosition, std::count_if(current.begin(), current.end(), [&](auto& kv) { return kv.second > value; }));
            seen = seen || acc == ranking[at].first;
        }
        EXPECT_TRUE(seen) << "the player is on its own board";
    }
    mDb->Commit();
}

TEST_P(StoreTest, LeaderboardWindowSitsAroundThePlayer) {
    // Ten players: values 90, 80, ..., 0, with players 4 and 5 tied at 50.
    std::vector<std::int64_t> values = {90, 80, 70, 60, 50, 50, 30, 20, 10, 0};
    std::vector<std::int64_t> accounts;
    InTx([&](AccountStore& s) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            char id[17];
            std::snprintf(id, sizeof id, "%016zx", i + 1);
            s.Login("h" + std::to_string(i), true, id, "t" + std::to_string(i), 0, 10);
            std::int64_t account = *s.FindAccount(id);
            accounts.push_back(account);
            s.SubmitStatistic(account, "highscore", values[i], 0);
            // Only some names are public: the others show no name.
            s.UpdateUserData(account, {{"Name", "P" + std::to_string(i)}}, i % 3 != 2, 16, 0);
        }
    });
    struct Case { std::size_t player; int max; std::vector<std::size_t> rows; };
    const Case cases[] = {
        {0, 6, {0, 1, 2, 3, 4, 5}},   // at the top: the rest below
        {9, 6, {4, 5, 6, 7, 8, 9}},   // at the bottom: the rest above
        {6, 6, {4, 5, 6, 7, 8, 9}},   // two above, three below
        {3, 6, {1, 2, 3, 4, 5, 6}},
        {5, 1, {5}},
        {4, 3, {3, 4, 5}},            // ties keep account order
        {2, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        auto rows = InTx([&](AccountStore& s) { return s.LeaderboardAround("highscore", accounts[c.player], c.max); });
        ASSERT_EQ(rows.size(), c.rows.size()) << "around " << c.player;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::size_t i = c.rows[k];
            char id[17];
            std::snprintf(id, sizeof id, "%016zx", i + 1);
            EXPECT_EQ(rows[k].mPlayerId, id) << "around " << c.player << " row " << k;
            EXPECT_EQ(rows[k].mValue, values[i]);
            EXPECT_EQ(rows[k].mDisplayName, i % 3 != 2 ? "P" + std::to_string(i) : "");
            // Equal values share a position: the number of players above.
            EXPECT_EQ(rows[k].mPosition, i == 5 ? 4 : static_cast<std::int64_t>(i));
        }
    }
    // A player with no value yet has no window.
    InTx([&](AccountStore& s) { s.Login("lonely", true, "00000000000000ff", "tl", 0, 10); });
    auto lonely = InTx([&](AccountStore& s) { return s.LeaderboardAround("highscore", *s.FindAccount("00000000000000ff"), 6); });
    EXPECT_TRUE(lonely.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(testdb::Kind::Sqlite, testdb::Kind::Postgres), KindName);

} // namespace
