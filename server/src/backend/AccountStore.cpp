#include "AccountStore.h"

#include <algorithm>
#include <map>
#include <set>

namespace server::backend {

namespace {


// The rows around a player in one statement, in four parts: equal values ranked above (older
// accounts), higher values, equal values below, lower values; each part nearest first, by an
// index range scan from the player's own row. Columns: part, account, player id, value, public
// display name (or NULL).
#define TOLLARO_WINDOW_PART(part, where, order)                                                                       \
    "SELECT * FROM (SELECT " part " AS part, s.account AS account, a.player_id AS player_id, s.value AS score, "      \
    "d.value AS name FROM statistics s JOIN accounts a ON a.id = s.account "                                          \
    "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "                          \
    "WHERE s.statistic = ? AND " where " ORDER BY " order " LIMIT ?) AS w" part
// The placeholders follow the order of the parts: parts 0 and 2 take statistic, value, account and
// limit, parts 1 and 3 take statistic, value and limit, 14 in all. A change to a part must be
// matched in the argument list in LeaderboardAround. Each part sits in its own subquery so that
// its ORDER BY and LIMIT apply to it alone.
constexpr const char* kWindow =
    TOLLARO_WINDOW_PART("0", "s.value = ? AND s.account < ?", "s.account DESC") " UNION ALL "
    TOLLARO_WINDOW_PART("1", "s.value > ?", "s.value ASC, s.account DESC") " UNION ALL "
    TOLLARO_WINDOW_PART("2", "s.value = ? AND s.account > ?", "s.account ASC") " UNION ALL "
    TOLLARO_WINDOW_PART("3", "s.value < ?", "s.value DESC, s.account ASC");
#undef TOLLARO_WINDOW_PART

} // namespace

LoginOutcome AccountStore::Login(std::string_view customIdHash, bool create, std::string_view newPlayerId,
                                 std::string_view ticketHash, std::int64_t now, std::int64_t expiresAt) {
    LoginOutcome out;
    std::optional<std::int64_t> account;
    // Runs up to twice, before and after the insert; with no matching row it leaves both account
    // and player id as they were.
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
        // A conflict on a unique column returns no row instead of failing the statement, so an
        // empty account afterwards means that nothing was inserted.
        mDb.Run("INSERT INTO accounts (player_id, custom_id_hash, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
                {newPlayerId, customIdHash, now}, [&](const SqlRow& r) { account = r.Int(0); });
        if (account) {
            out.mPlayerId = std::string(newPlayerId);
            out.mCreated = true;
        } else {
            // Another server created it a moment ago, or the new player id is taken.
            find();
            // Still no account under this identifier, so the conflict was over the player id. No
            // session is opened, and a retry needs a different newPlayerId.
            if (!account) {
                out.mKind = LoginOutcome::Kind::IdClash;
                return out;
            }
        }
    }
    // Reached for found and new accounts alike. Sessions the account already has stay in place, so
    // several tickets can be valid at once.
    mDb.Run("INSERT INTO sessions (ticket_hash, account, expires_at) VALUES (?, ?, ?)", {ticketHash, *account, expiresAt});
    return out;
}

// An unknown ticket leaves caller untouched, while an expired one still fills it in, so act on
// caller only when the answer is Valid. Once PurgeExpired has removed a session, its ticket is
// reported as Unknown rather than Expired.
TicketCheck AccountStore::CheckTicket(std::string_view ticketHash, std::int64_t now, Caller& caller) {
    TicketCheck check = TicketCheck::Unknown;
    mDb.Run("SELECT s.account, a.player_id, s.expires_at FROM sessions s JOIN accounts a ON a.id = s.account WHERE s.ticket_hash = ?",
            {ticketHash}, [&](const SqlRow& r) {
                caller.mAccount = r.Int(0);
                caller.mPlayerId = r.Text(1);
                // A session is already expired at the exact second or tick of expires_at, which
                // matches the "<=" in PurgeExpired.
                check = r.Int(2) > now ? TicketCheck::Valid : TicketCheck::Expired;
            });
    return check;
}

std::optional<std::int64_t> AccountStore::FindAccount(std::string_view playerId) {
    std::optional<std::int64_t> account;
    mDb.Run("SELECT id FROM accounts WHERE player_id = ?", {playerId}, [&](const SqlRow& r) { account = r.Int(0); });
    return account;
}

// Several servers may write for one player at once. Its account row is locked first, so what the
// transaction reads next (the keys it counts, the value it replaces) is what it changes, whoever
// committed last. SQLite's write transaction holds the whole database already.
void AccountStore::LockAccount(std::int64_t account) {
    if (mDb.Dialect() == "postgresql") mDb.Run("SELECT id FROM accounts WHERE id = ? FOR UPDATE", {account});
}

bool AccountStore::UpdateUserData(std::int64_t account, const std::vector<UserDataChange>& changes, bool isPublic, int maxKeys,
                                  std::int64_t now) {
    LockAccount(account);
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

// Private entries are returned too, each with its flag; a caller answering another player has to
// filter them.
std::vector<UserDataEntry> AccountStore::ReadUserData(std::int64_t account) {
    std::vector<UserDataEntry> out;
    mDb.Run("SELECT key, value, is_public FROM user_data WHERE account = ? ORDER BY key", {account}, [&](const SqlRow& r) {
        out.push_back({r.Text(0), r.Text(1), r.Int(2) != 0});
    });
    return out;
}

// Empty when the player has never submitted this statistic, which is distinct from a stored 0.
std::optional<std::int64_t> AccountStore::StatisticValue(std::int64_t account, std::string_view statistic) {
    std::optional<std::int64_t> value;
    mDb.Run("SELECT value FROM statistics WHERE account = ? AND statistic = ?", {account, statistic},
            [&](const SqlRow& r) { value = r.Int(0); });
    return value;
}

// Adds delta to the value's bucket at each level. When a player moves, other is the value at the
// far end of the move, and levels where both share a bucket are skipped, as -1 and +1 would cancel
// out. Going from 1500 to 1600 changes level 0 only: both values are in bucket 1 at level 1 and
// bucket 0 at level 2.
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
    // Without the lock, two servers submitting for one player could both read the same old value
    // and each move the histogram from it: one player counted twice, or not at all.
    LockAccount(account);
    std::optional<std::int64_t> old = StatisticValue(account, statistic);
    if (old && *old == value) return;
    mDb.Run("INSERT INTO statistics (account, statistic, value, updated_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account, statistic) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
            {account, statistic, value, now});
    if (old) AddToHistogram(statistic, *old, -1, value);
    AddToHistogram(statistic, value, 1, old);
}

// Sums coarse buckets far above the value and finer ones close to it, so few rows are read. For
// 1500 (b1 = 1, b2 = 0) it adds level 2 buckets from 1 up (values from 1048576), level 1 buckets 2
// to 1023 (2048 to 1048575) and level 0 buckets 1501 to 2047. The ranges meet without overlapping,
// so nobody is counted twice. Players equal to the value are left out.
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
    if (max < 1) return out;
    std::optional<LeaderboardRow> me;
    mDb.Run("SELECT s.value, a.player_id, d.value FROM statistics s JOIN accounts a ON a.id = s.account "
            "LEFT JOIN user_data d ON d.account = s.account AND d.key = 'Name' AND d.is_public = 1 "
            "WHERE s.account = ? AND s.statistic = ?",
            {account, statistic}, [&](const SqlRow& r) {
                me.emplace();
                me->mValue = r.Int(0);
                me->mPlayerId = r.Text(1);
                if (!r.IsNull(2)) me->mDisplayName = r.Text(2);
            });
    if (!me) return out;
    const std::int64_t v = me->mValue;
    const int others = max - 1;

    struct Near {
        std::int64_t mAccount;
        LeaderboardRow mRow;
    };
    std::vector<Near> ahead, behind;
    if (others > 0) {
        // Each part may supply the whole board, since a player at the very top or bottom has
        // neighbours on one side only.
        const std::int64_t limit = others;
        mDb.Run(kWindow, {statistic, v, account, limit, statistic, v, limit, statistic, v, account, limit, statistic, v, limit},
                [&](const SqlRow& r) {
                    Near n{r.Int(1), {}};
                    n.mRow.mPlayerId = r.Text(2);
                    n.mRow.mValue = r.Int(3);
                    if (!r.IsNull(4)) n.mRow.mDisplayName = r.Text(4);
                    (r.Int(0) < 2 ? ahead : behind).push_back(std::move(n));
                });
        // Nearest first: rank order backwards above the player, forwards below.
        std::sort(ahead.begin(), ahead.end(), [](const Near& a, const Near& b) {
            return a.mRow.mValue != b.mRow.mValue ? a.mRow.mValue < b.mRow.mValue : a.mAccount > b.mAccount;
        });
        std::sort(behind.begin(), behind.end(), [](const Near& a, const Near& b) {
            return a.mRow.mValue != b.mRow.mValue ? a.mRow.mValue > b.mRow.mValue : a.mAccount < b.mAccount;
        });
    }
    // Half the places go to players ahead, the rest to those behind, and then places left over
    // behind go back to those ahead. With max 5, 10 ahead and 1 behind: a = 2, b = 1, then a = 3,
    // which fills all five rows. With 1 ahead and 10 behind: a = 1 and b = 3.
    int a = std::min<int>(static_cast<int>(ahead.size()), others / 2);
    int b = std::min<int>(static_cast<int>(behind.size()), others - a);
    a = std::min<int>(static_cast<int>(ahead.size()), others - b);
    for (int i = a - 1; i >= 0; --i) out.push_back(std::move(ahead[static_cast<std::size_t>(i)].mRow));
    out.push_back(std::move(*me));
    for (int i = 0; i < b; ++i) out.push_back(std::move(behind[static_cast<std::size_t>(i)].mRow));

    // Positions: the players above the top row, plus those between each row and the top, counted
    // per value. Everyone ranked between the first and last row is on the board, so the values
    // in that range are few.
    const std::int64_t hi = out.front().mValue, lo = out.back().mValue;
    const std::int64_t aboveTop = CountAbove(statistic, hi);
    std::map<std::int64_t, std::int64_t> perValue;
    // Level 0 buckets are the values themselves. The value lo is left out because no row on the
    // board ranks below it.
    if (lo < hi)
        mDb.Run("SELECT bucket, players FROM statistic_histogram WHERE statistic = ? AND level = 0 AND bucket > ? AND bucket <= ?",
                {statistic, lo, hi}, [&](const SqlRow& r) { perValue[r.Int(0)] += r.Int(1); });
    for (LeaderboardRow& e : out) {
        std::int64_t position = aboveTop;
        // Positions start at 0 and equal values share one. For a board of 50, 40, 40, 30 with
        // nobody above it, the rows get 0, 1, 1 and 3.
        for (auto it = perValue.upper_bound(e.mValue); it != perValue.end(); ++it) position += it->second;
        e.mPosition = position;
    }
    return out;
}

// The result counts removed sessions only, not histogram rows. Limiting the batch keeps one call
// short; a result equal to limit suggests that more may be waiting.
int AccountStore::PurgeExpired(std::int64_t now, int limit) {
    // Histogram rows of values nobody holds any more, so a board's value range holds only its own.
    mDb.Run("DELETE FROM statistic_histogram WHERE players = 0", {});
    return static_cast<int>(mDb.Run(
        "DELETE FROM sessions WHERE ticket_hash IN (SELECT ticket_hash FROM sessions WHERE expires_at <= ? LIMIT ?)",
        {now, static_cast<std::int64_t>(limit)}));
}

} // namespace server::backend
