#include "AccountStore.h"

#include <algorithm>
#include <map>
#include <set>

namespace server::backend {

namespace {


// Rows of the four window queries: account, player id, value, public display name (or NULL).
constexpr const char* kSameAhead =
    "SELECT s.account, a.player_id, s.value, d.value FROM statistics s JOIN accounts a ON a.id = s.account "
    "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "
    "WHERE s.statistic = ? AND s.value = ? AND s.account < ? ORDER BY s.account DESC LIMIT ?";
constexpr const char* kHigher =
    "SELECT s.account, a.player_id, s.value, d.value FROM statistics s JOIN accounts a ON a.id = s.account "
    "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "
    "WHERE s.statistic = ? AND s.value > ? ORDER BY s.value ASC, s.account DESC LIMIT ?";
constexpr const char* kSameBehind =
    "SELECT s.account, a.player_id, s.value, d.value FROM statistics s JOIN accounts a ON a.id = s.account "
    "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "
    "WHERE s.statistic = ? AND s.value = ? AND s.account > ? ORDER BY s.account ASC LIMIT ?";
constexpr const char* kLower =
    "SELECT s.account, a.player_id, s.value, d.value FROM statistics s JOIN accounts a ON a.id = s.account "
    "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "
    "WHERE s.statistic = ? AND s.value < ? ORDER BY s.value DESC, s.account ASC LIMIT ?";

LeaderboardRow EntryOf(const SqlRow& r) {
    LeaderboardRow e;
    e.mPlayerId = r.Text(1);
    e.mValue = r.Int(2);
    if (!r.IsNull(3)) e.mDisplayName = r.Text(3);
    return e;
}

} // namespace

LoginOutcome AccountStore::Login(std::string_view customIdHash, bool create, std::string_view newPlayerId,
                                 std::string_view ticketHash, std::int64_t now, std::int64_t expiresAt) {
    LoginOutcome out;
    std::optional<std::int64_t> account;
    auto find = [&] {
        mDb.Run("SELECT id, player_id FROM accounts WHERE custom_id_hash = ?", {customIdHash}, [&](const SqlRow& r) {
            account = r.Int(0);
            out.mPlayerId = r.Text(1);
        });
    };
    find();
    if (!account) {
        if (!create) {
            out.mKind = LoginOutcome::Kind::NoAccount;
            return out;
        }
        mDb.Run("INSERT INTO accounts (player_id, custom_id_hash, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
                {newPlayerId, customIdHash, now}, [&](const SqlRow& r) { account = r.Int(0); });
        if (account) {
            out.mPlayerId = std::string(newPlayerId);
            out.mCreated = true;
        } else {
            // Another server created it a moment ago, or the new player id is taken.
            find();
            if (!account) {
                out.mKind = LoginOutcome::Kind::IdClash;
                return out;
            }
        }
    }
    mDb.Run("INSERT INTO sessions (ticket_hash, account, expires_at) VALUES (?, ?, ?)", {ticketHash, *account, expiresAt});
    return out;
}

TicketCheck AccountStore::CheckTicket(std::string_view ticketHash, std::int64_t now, Caller& caller) {
    TicketCheck check = TicketCheck::Unknown;
    mDb.Run("SELECT s.account, a.player_id, s.expires_at FROM sessions s JOIN accounts a ON a.id = s.account WHERE s.ticket_hash = ?",
            {ticketHash}, [&](const SqlRow& r) {
                caller.mAccount = r.Int(0);
                caller.mPlayerId = r.Text(1);
                check = r.Int(2) > now ? TicketCheck::Valid : TicketCheck::Expired;
            });
    return check;
}

std::optional<std::int64_t> AccountStore::FindAccount(std::string_view playerId) {
    std::optional<std::int64_t> account;
    mDb.Run("SELECT id FROM accounts WHERE player_id = ?", {playerId}, [&](const SqlRow& r) { account = r.Int(0); });
    return account;
}

bool AccountStore::UpdateUserData(std::int64_t account, const std::vector<UserDataChange>& changes, bool isPublic, int maxKeys,
                                  std::int64_t now) {
    std::set<std::string> keys;
    mDb.Run("SELECT key FROM user_data WHERE account = ?", {account}, [&](const SqlRow& r) { keys.insert(r.Text(0)); });
    for (const UserDataChange& c : changes) {
        if (c.mValue) keys.insert(c.mKey);
        else keys.erase(c.mKey);
    }
    if (keys.size() > static_cast<std::size_t>(maxKeys)) return false;
    for (const UserDataChange& c : changes) {
        if (c.mValue) {
            mDb.Run("INSERT INTO user_data (account, key, value, is_public, updated_at) VALUES (?, ?, ?, ?, ?) "
                    "ON CONFLICT (account, key) DO UPDATE SET value = excluded.value, is_public = excluded.is_public, "
                    "updated_at = excluded.updated_at",
                    {account, c.mKey, *c.mValue, static_cast<std::int64_t>(isPublic ? 1 : 0), now});
        } else {
            mDb.Run("DELETE FROM user_data WHERE account = ? AND key = ?", {account, c.mKey});
        }
    }
    return true;
}

std::vector<UserDataEntry> AccountStore::ReadUserData(std::int64_t account) {
    std::vector<UserDataEntry> out;
    mDb.Run("SELECT key, value, is_public FROM user_data WHERE account = ? ORDER BY key", {account}, [&](const SqlRow& r) {
        out.push_back({r.Text(0), r.Text(1), r.Int(2) != 0});
    });
    return out;
}

std::optional<std::int64_t> AccountStore::StatisticValue(std::int64_t account, std::string_view statistic) {
    std::optional<std::int64_t> value;
    mDb.Run("SELECT value FROM statistics WHERE account = ? AND statistic = ?", {account, statistic},
            [&](const SqlRow& r) { value = r.Int(0); });
    return value;
}

void AccountStore::AddToHistogram(std::string_view statistic, std::int64_t value, std::int64_t delta,
                                  std::optional<std::int64_t> other) {
    for (int level = 0; level < kLevels; ++level) {
        std::int64_t bucket = Bucket(value, level);
        // A move within one bucket leaves that bucket's count as it was.
        if (other && Bucket(*other, level) == bucket) continue;
        mDb.Run("INSERT INTO statistic_histogram (statistic, level, bucket, players) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (statistic, level, bucket) DO UPDATE SET players = statistic_histogram.players + excluded.players",
                {statistic, static_cast<std::int64_t>(level), bucket, delta});
    }
}

void AccountStore::SubmitStatistic(std::int64_t account, std::string_view statistic, std::int64_t value, std::int64_t now) {
    std::optional<std::int64_t> old = StatisticValue(account, statistic);
    if (old && *old == value) return;
    mDb.Run("INSERT INTO statistics (account, statistic, value, updated_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account, statistic) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
            {account, statistic, value, now});
    if (old) AddToHistogram(statistic, *old, -1, value);
    AddToHistogram(statistic, value, 1, old);
}

std::int64_t AccountStore::CountAbove(std::string_view statistic, std::int64_t value) {
    const std::int64_t span = std::int64_t{1} << kLevelBits;
    std::int64_t b1 = Bucket(value, 1), b2 = Bucket(value, 2);
    std::int64_t count = 0;
    mDb.Run("SELECT "
            "(SELECT COALESCE(SUM(players), 0) FROM statistic_histogram WHERE statistic = ? AND level = 2 AND bucket > ?) + "
            "(SELECT COALESCE(SUM(players), 0) FROM statistic_histogram WHERE statistic = ? AND level = 1 AND bucket > ? AND bucket <= ?) + "
            "(SELECT COALESCE(SUM(players), 0) FROM statistic_histogram WHERE statistic = ? AND level = 0 AND bucket > ? AND bucket <= ?)",
            {statistic, b2, statistic, b1, (b2 + 1) * span - 1, statistic, value, (b1 + 1) * span - 1},
            [&](const SqlRow& r) { count = r.Int(0); });
    return count;
}

std::vector<LeaderboardRow> AccountStore::LeaderboardAround(std::string_view statistic, std::int64_t account, int max) {
    std::vector<LeaderboardRow> out;
    std::optional<std::int64_t> mine = StatisticValue(account, statistic);
    if (!mine || max < 1) return out;
    const std::int64_t v = *mine;
    const int others = max - 1;
    auto collect = [&](const char* same, const char* beyond) {
        std::vector<LeaderboardRow> rows;
        if (others == 0) return rows;
        mDb.Run(same, {statistic, v, account, static_cast<std::int64_t>(others)}, [&](const SqlRow& r) { rows.push_back(EntryOf(r)); });
        if (static_cast<int>(rows.size()) < others)
            mDb.Run(beyond, {statistic, v, static_cast<std::int64_t>(others - static_cast<int>(rows.size()))},
                    [&](const SqlRow& r) { rows.push_back(EntryOf(r)); });
        return rows;
    };
    std::vector<LeaderboardRow> ahead = collect(kSameAhead, kHigher);   // nearest first
    std::vector<LeaderboardRow> behind = collect(kSameBehind, kLower);  // nearest first

    int wantAhead = others / 2;
    int a = std::min<int>(static_cast<int>(ahead.size()), wantAhead);
    int b = std::min<int>(static_cast<int>(behind.size()), others - a);
    a = std::min<int>(static_cast<int>(ahead.size()), others - b);

    LeaderboardRow me;
    me.mValue = v;
    mDb.Run("SELECT a.player_id, d.value FROM accounts a LEFT JOIN user_data d ON d.account = a.id AND d.key = 'Name' "
            "AND d.is_public = 1 WHERE a.id = ?",
            {account}, [&](const SqlRow& r) {
                me.mPlayerId = r.Text(0);
                if (!r.IsNull(1)) me.mDisplayName = r.Text(1);
            });
    for (int i = a - 1; i >= 0; --i) out.push_back(std::move(ahead[static_cast<std::size_t>(i)]));
    out.push_back(std::move(me));
    for (int i = 0; i < b; ++i) out.push_back(std::move(behind[static_cast<std::size_t>(i)]));

    std::map<std::int64_t, std::int64_t> positions;
    for (LeaderboardRow& e : out) {
        auto it = positions.find(e.mValue);
        if (it == positions.end()) it = positions.emplace(e.mValue, CountAbove(statistic, e.mValue)).first;
        e.mPosition = it->second;
    }
    return out;
}

int AccountStore::PurgeExpiredSessions(std::int64_t now, int limit) {
    return static_cast<int>(mDb.Run(
        "DELETE FROM sessions WHERE ticket_hash IN (SELECT ticket_hash FROM sessions WHERE expires_at <= ? LIMIT ?)",
        {now, static_cast<std::int64_t>(limit)}));
}

} // namespace server::backend
