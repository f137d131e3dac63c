#pragma once
// The accounts behind MemoryBackend: one store can serve several in-process devices, and tests
// can seed it with other players. Same rules as tollaro-server's backend: accounts by custom
// identifier, public and private user data, statistics, ranks where equal values share a
// position, windows around a player as near the middle as the ends allow.
#include "platform/Backend.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

class MemoryBackendStore {
public:
    // The player id of the custom identifier's account, made when asked; none otherwise.
    std::optional<std::string> Login(const std::string& customId, bool create, bool& created);
    bool HasPlayer(const std::string& playerId) const;
    void SetUserData(const std::string& playerId, const std::map<std::string, std::string>& data, UserDataPermission permission);
    void SetStatistic(const std::string& playerId, const std::string& statistic, int value);
    std::vector<LeaderboardEntry> Around(const std::string& statistic, const std::string& playerId, int max) const;
    // What `reader` may see of the player's data: everything of its own, the public part of others'.
    std::map<std::string, UserDataRecord> Read(const std::string& reader, const std::string& playerId,
                                               const std::vector<std::string>& keys) const;

    // A player of the test's own making, with public data and a statistic.
    std::string AddPlayer(const std::string& customId, const std::map<std::string, std::string>& publicData,
                          const std::string& statistic, int value);

private:
    struct Player {
        std::string mId;
        std::size_t mOrder = 0; // creation order: ties on the board keep it
        std::map<std::string, UserDataRecord> mData;
        std::map<std::string, int> mStatistics;
    };
    std::map<std::string, std::string> mByCustomId; // custom id -> player id
    std::map<std::string, Player> mPlayers;
};

} // namespace platform::sim
