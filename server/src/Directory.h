#pragma once
// The rooms of every thread, for matchmaking and names. Rooms themselves live on their thread; the
// directory mirrors what joiners need (seats taken or reserved, open, visible, lobby properties)
// under one lock that only joins, leaves and room changes take, never a relayed call.
//
// Rooms are grouped by kind: game version, seat count and lobby properties. A kind keeps its
// joinable rooms fullest first, and the kinds with a joinable room are indexed by version, seat
// count (and "any") and each lobby property, so no request looks through the rooms one by one:
// the lock is held for the same short time with ten rooms or a hundred thousand.
#include "Values.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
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

enum class JoinOrCreate { Joined, Created, NoRoom };

class Directory {
public:
    Directory();
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // False when the name is taken for that game version. The creator's seat is counted.
    bool Create(DirectoryEntry entry);
    ReserveError ReserveByName(const std::string& version, const std::string& name, Reservation& out);
    // An open, visible, non-full room of that version whose lobby properties include `expected`;
    // maxMembers 0 matches any seat count. The fullest such room of the kind found first.
    ReserveError ReserveRandom(const std::string& version, int maxMembers, const Props& expected, Reservation& out);
    // A seat in the fullest open room of exactly the kind of `room` (version, seat count, lobby
    // properties), or, when there is none and `mayCreate`, `room` itself entered as a new room
    // with its creator counted (named here when its name is empty). Everyone asking for the same
    // kind at the same time is placed in the same room until it is full.
    JoinOrCreate ReserveOrCreate(DirectoryEntry& room, bool mayCreate, Reservation& out);
    // Where a room is, without taking a seat (a member's device coming back to the seat it holds).
    std::optional<Reservation> Locate(const std::string& version, const std::string& name) const;
    void Release(std::uint64_t roomId); // a reserved seat not taken, or a member gone
    void SetFlags(std::uint64_t roomId, bool open, bool visible);
    void Remove(std::uint64_t roomId);

    // Releases and removals made by a batch of departures, applied in order under one hold of
    // the lock.
    struct Change {
        enum class Kind { Release, Remove };
        Kind mKind = Kind::Release;
        std::uint64_t mRoomId = 0;
    };
    void Apply(const std::vector<Change>& changes);

    std::string UniqueName(const std::string& version);
    std::uint64_t RoomCount() const;
    // Kinds of room a random join has looked at, over the directory's life: the work under the lock.
    std::uint64_t KindsExamined() const;

    // The same keys for the directory several nodes share: a room's kind, the index keys its kind
    // is listed under while it has a joinable room, a room name's key; and for a random join, the
    // exact kind it names (empty when it names none) and the index keys whose kinds all match it.
    static std::string KindKeyOf(const std::string& version, int maxMembers, const Props& lobby);
    static std::vector<std::string> IndexKeysOf(const std::string& version, int maxMembers, const Props& lobby);
    static std::string NameKeyOf(const std::string& version, const std::string& name);
    static std::string ExactKindFor(const std::string& version, int maxMembers, const Props& expected);
    static std::vector<std::string> RequestKeysFor(const std::string& version, int maxMembers, const Props& expected);

    // How many kinds one random join looks at, at most, when its filter names several properties
    // and many kinds share each of them.
    static constexpr std::size_t kScanLimit = 64;

private:
    struct IndexList;
    // Rooms of one version, seat count and set of lobby properties.
    struct Kind {
        std::string mKey;
        std::string mVersion;
        int mMaxMembers = 0;
        Props mLobbyProps; // sorted by key
        std::set<std::pair<int, std::uint64_t>> mJoinable; // (-count, room): the fullest first, then the oldest
        int mRooms = 0;
        std::vector<std::pair<IndexList*, std::size_t>> mListed; // its places in the index while it has a joinable room
    };
    // The kinds with a joinable room for one index key; looked through from a turning cursor.
    struct IndexList {
        std::string mKey;
        std::vector<Kind*> mKinds;
        std::size_t mCursor = 0;
    };
    struct Slot {
        DirectoryEntry mEntry;
        Kind* mKind = nullptr;
        std::optional<std::pair<int, std::uint64_t>> mJoinableAs; // its key in mKind->mJoinable
    };

    static std::string NameKey(const std::string& version, const std::string& name) { return version + '\n' + name; }
    bool Joinable(const DirectoryEntry& e) const { return e.mOpen && e.mVisible && e.mCount < e.mMaxMembers; }
    bool CreateLocked(DirectoryEntry entry);
    void ReleaseLocked(std::uint64_t roomId);
    void RemoveLocked(std::uint64_t roomId);
    std::string UniqueNameLocked(const std::string& version);
    Kind& KindOf(const std::string& version, int maxMembers, Props lobby);
    void Reindex(Slot& slot, bool gone = false);
    void List(Kind& kind);
    void Unlist(Kind& kind);
    IndexList* FindList(const std::string& key);
    Reservation Take(Kind& kind);

    mutable std::mutex mMutex;
    std::unordered_map<std::uint64_t, Slot> mById;
    std::unordered_map<std::string, std::uint64_t> mByName;
    std::unordered_map<std::string, std::unique_ptr<Kind>> mKinds;
    std::unordered_map<std::string, std::unique_ptr<IndexList>> mIndex;
    std::uint64_t mExamined = 0;
    std::mt19937_64 mNames{std::random_device{}()};
};

} // namespace server
