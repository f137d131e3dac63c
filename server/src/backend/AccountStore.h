#pragma once
// The backend's queries, the same text on every database. Each call runs inside the transaction
// its caller opened; none of them commits.
#include "Records.h"
#include "SqlConnection.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace server::backend {

class AccountStore {
public:
    explicit AccountStore(SqlConnection& db) : mDb(db) {}

    SqlConnection& Db() { return mDb; }

    // Finds the account of a custom identifier (by its hash), creating it when asked, and opens a
    // session for it under the ticket's hash.
    LoginOutcome Login(std::string_view customIdHash, bool create, std::string_view newPlayerId, std::string_view ticketHash,
                       std::int64_t now, std::int64_t expiresAt);
    TicketCheck CheckTicket(std::string_view ticketHash, std::int64_t now, Caller& caller);
    std::optional<std::int64_t> FindAccount(std::string_view playerId);

    // Applies the changes with one readability; false (and nothing changed) when the player would
    // hold more than maxKeys keys.
    bool UpdateUserData(std::int64_t account, const std::vector<UserDataChange>& changes, bool isPublic, int maxKeys,
                        std::int64_t now);
    std::vector<UserDataEntry> ReadUserData(std::int64_t account);

    void SubmitStatistic(std::int64_t account, std::string_view statistic, std::int64_t value, std::int64_t now);
    std::optional<std::int64_t> StatisticValue(std::int64_t account, std::string_view statistic);
    // Up to `max` entries in rank order with the player among them, as near the middle as the
    // ends of the board allow; empty when the player has no value.
    std::vector<LeaderboardRow> LeaderboardAround(std::string_view statistic, std::int64_t account, int max);
    // Players whose value is above `value`.
    std::int64_t CountAbove(std::string_view statistic, std::int64_t value);

    // Removes up to `limit` expired sessions (answering how many) and empty histogram rows.
    int PurgeExpired(std::int64_t now, int limit);

    // Histogram buckets of a value at each level (arithmetic shifts keep the order of negatives).
    static constexpr int kLevels = 3;
    static constexpr int kLevelBits = 10;
    static std::int64_t Bucket(std::int64_t value, int level) { return value >> (kLevelBits * level); }

private:
    void LockAccount(std::int64_t account);
    void AddToHistogram(std::string_view statistic, std::int64_t value, std::int64_t delta, std::optional<std::int64_t> other);

    SqlConnection& mDb;
};

} // namespace server::backend
