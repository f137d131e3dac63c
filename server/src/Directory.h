#pragma once
// The rooms of every thread, for matchmaking and names. Rooms themselves live on their thread; the
// directory mirrors what joiners need (seats taken or reserved, open, visible, lobby properties)
// under one lock that only joins, leaves and room changes take, never a relayed call.
#include "Values.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct DirectoryEntry {
    std::uint64_t mRoomId = 0;
    int mShard = 0;
    std::string mVersion;
    std::string mName;
    int mMaxMembers = 0;
    int mCount = 0; // members plus seats reserved by joins on their way to the room's thread
    bool mOpen = true;
    bool mVisible = true;
    Props mLobbyProps; // the custom properties random joins filter on
};

struct Reservation {
    std::uint64_t mRoomId = 0;
    int mShard = 0;
};

enum class ReserveError { None, NotFound, Full, Closed, NoMatch };

class Directory {
public:
    // False when the name is taken for that game version. The creator's seat is counted.
    bool Create(DirectoryEntry entry);
    ReserveError ReserveByName(const std::string& version, const std::string& name, Reservation& out);
    // Any open, visible, non-full room of that version whose lobby properties include `expected`;
    // maxMembers 0 matches any seat count.
    ReserveError ReserveRandom(const std::string& version, int maxMembers, const Props& expected, Reservation& out);
    void Release(std::uint64_t roomId); // a reserved seat not taken, or a member gone
    void SetFlags(std::uint64_t roomId, bool open, bool visible);
    void Remove(std::uint64_t roomId);
    std::string UniqueName(const std::string& version);
    std::uint64_t RoomCount() const;

private:
    static std::string NameKey(const std::string& version, const std::string& name) { return version + '\n' + name; }
    bool Joinable(const DirectoryEntry& e) const { return e.mOpen && e.mVisible && e.mCount < e.mMaxMembers; }
    void Offer(DirectoryEntry& e); // puts a joinable room back into the random-join list

    mutable std::mutex mMutex;
    std::unordered_map<std::uint64_t, DirectoryEntry> mById;
    std::unordered_map<std::string, std::uint64_t> mByName;
    // Candidates for random joins by version; entries are re-checked when taken, stale ones dropped.
    std::unordered_map<std::string, std::vector<std::uint64_t>> mJoinable;
    std::unordered_map<std::uint64_t, bool> mListed;
    std::mt19937_64 mNames{std::random_device{}()};
};

} // namespace server
