/*
 * Keeps accounts in two maps, one from custom identifier to player id and one from player id to
 * the player's data and statistics. Login creates the entries in both, and the setters change only
 * players that exist. Around and Read work out their results afresh from the stored values on each
 * call.
 */
#include "platform/sim/MemoryBackendStore.h"

#include <algorithm>
#include <cstdio>

namespace platform::sim {

std::optional<std::string> MemoryBackendStore::Login(const std::string& customId, bool create, bool& created) {
    created = false;
    auto it = mByCustomId.find(customId);
    if (it != mByCustomId.end()) return it->second;
    if (!create) return std::nullopt;
    char id[17];
    // Ids are the running number as 16 hex digits plus the closing zero: the first player gets
    // 0000000000000001, the tenth 000000000000000a. Players are never removed, so the count cannot
    // give the same id twice.
    std::snprintf(id, sizeof id, "%016zx", mPlayers.size() + 1);
    Player p;
    p.mId = id;
    p.mOrder = mPlayers.size();
    mPlayers.emplace(p.mId, p);
    mByCustomId.emplace(customId, p.mId);
    created = true;
    return std::string(id);
}

bool MemoryBackendStore::HasPlayer(const std::string& playerId) const { return mPlayers.count(playerId) > 0; }

void MemoryBackendStore::SetUserData(const std::string& playerId, const std::map<std::string, std::string>& data,
                                     UserDataPermission permission) {
    auto it = mPlayers.find(playerId);
    if (it == mPlayers.end()) return;
    // Keys not named in data stay as they are; named ones take the new permission along with the
    // new value.
    for (const auto& [key, value] : data) it->second.mData[key] = {value, permission};
}

void MemoryBackendStore::SetStatistic(const std::string& playerId, const std::string& statistic, int value) {
    auto it = mPlayers.find(playerId);
    if (it != mPlayers.end()) it->second.mStatistics[statistic] = value;
}

std::vector<LeaderboardEntry> MemoryBackendStore::Around(const std::string& statistic, const std::string& playerId, int max) const {
    std::vector<const Player*> ranked;
    for (const auto& [id, p] : mPlayers)
        if (p.mStatistics.count(statistic)) ranked.push_back(&p);
    std::sort(ranked.begin(), ranked.end(), [&](const Player* a, const Player* b) {
        int va = a->mStatistics.at(statistic), vb = b->mStatistics.at(statistic);
        // Higher values come first; equal ones go by creation order, which makes the row order
        // repeatable.
        return va != vb ? va > vb : a->mOrder < b->mOrder;
    });
    auto me = std::find_if(ranked.begin(), ranked.end(), [&](const Player* p) { return p->mId == playerId; });
    std::vector<LeaderboardEntry> out;
    // A player without this statistic has no place on the board and gets an empty list.
    if (me == ranked.end() || max < 1) return out;
    const int index = static_cast<int>(me - ranked.begin()), count = static_cast<int>(ranked.size());
    const int others = max - 1;
    // Half of the other rows go above, the rest below, and what one end lacks goes to the other.
    // With 10 ranked, index 8 and max 5: above 2, below 1, then above 3, giving rows 5 to 9.
    int above = std::min(index, others / 2);
    int below = std::min(count - index - 1, others - above);
    above = std::min(index, others - below);
    for (int i = index - above; i <= index + below; ++i) {
        const Player& p = *ranked[static_cast<std::size_t>(i)];
        LeaderboardEntry e;
        e.mPlayerId = p.mId;
        auto name = p.mData.find("Name");
        if (name != p.mData.end() && name->second.mPermission == UserDataPermission::Public) e.mDisplayName = name->second.mValue;
        e.mStatValue = p.mStatistics.at(statistic);
        // The position is the number of strictly greater values, counted from 0: 30, 20, 20, 10
        // give 0, 1, 1, 3.
        e.mPosition = static_cast<int>(std::count_if(ranked.begin(), ranked.end(), [&](const Player* q) {
            return q->mStatistics.at(statistic) > e.mStatValue;
        }));
        out.push_back(std::move(e));
    }
    return out;
}

std::map<std::string, UserDataRecord> MemoryBackendStore::Read(const std::string& reader, const std::string& playerId,
                                                               const std::vector<std::string>& keys) const {
    std::map<std::string, UserDataRecord> out;
    auto it = mPlayers.find(playerId);
    if (it == mPlayers.end()) return out;
    for (const auto& [key, record] : it->second.mData) {
        if (record.mPermission != UserDataPermission::Public && reader != playerId) continue;
        // An empty key list asks for everything the reader may see.
        if (!keys.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        out.emplace(key, record);
    }
    return out;
}

std::string MemoryBackendStore::AddPlayer(const std::string& customId, const std::map<std::string, std::string>& publicData,
                                          const std::string& statistic, int value) {
    bool created = false;
    // With create set, Login always returns an id, so it can be dereferenced. A known identifier
    // updates that player.
    std::string id = *Login(customId, true, created);
    SetUserData(id, publicData, UserDataPermission::Public);
    if (!statistic.empty()) SetStatistic(id, statistic, value);
    return id;
}

} // namespace platform::sim
