/*
 * Keeps the rooms in maps by id and by version and name, and groups them into kinds whose joinable
 * rooms are ordered by count. Public calls that touch the maps take the one mutex, then use
 * helpers that expect it held. A change to a room's count or flags is written to its entry first
 * and then passed through Reindex, which brings the kind's joinable set and the index lists back
 * in step. Joins read those structures and take a seat by raising the count. The static key
 * functions touch no shared state and need no lock.
 */
#include "Directory.h"

#include <algorithm>

namespace server {

namespace {

Props Sorted(Props props) {
    // The sort has to be stable: equal keys stay in the order given, so the later value is the one
    // that overwrites. For example b=1, a=2, b=3 sorts to a=2, b=1, b=3 and ends as a=2, b=3.
    std::stable_sort(props.begin(), props.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A key given twice counts once, with its last value.
    Props out;
    for (auto& p : props) {
        if (!out.empty() && out.back().first == p.first) out.back().second = std::move(p.second);
        else out.push_back(std::move(p));
    }
    return out;
}

// Keys are JSON texts of their parts, so no version, key or value can make two keys meet.
std::string Prefix(const std::string& version, int maxMembers) {
    std::string key;
    WriteString(key, version);
    key += '|';
    WriteInt(key, maxMembers);
    return key;
}

// The properties must already have passed through Sorted, or the same set in another order would
// give a different key and so a second kind.
std::string KindKey(const std::string& version, int maxMembers, const Props& sortedLobby) {
    std::string key = Prefix(version, maxMembers);
    key += '|';
    WriteProps(key, sortedLobby);
    return key;
}

std::string IndexKey(const std::string& version, int maxMembers, const std::pair<std::string, Value>* prop) {
    std::string key = Prefix(version, maxMembers);
    if (prop) {
        key += '#';
        WriteString(key, prop->first);
        key += ':';
        WriteValue(key, prop->second);
    }
    return key;
}

// An empty `expected` is contained in everything, and extra properties in `have` do not matter.
bool Contains(const Props& have, const Props& expected) {
    for (const auto& [k, v] : expected) {
        const Value* found = FindProp(have, k);
        if (!found || !(*found == v)) return false;
    }
    return true;
}

} // namespace

Directory::Directory() = default;
Directory::~Directory() = default;

// Finds the kind or makes it, whatever order the properties come in. A new kind has no rooms
// counted and is on no list; the caller raises mRooms and Reindex lists it. Slots and index lists
// hold plain pointers to it, so it must stay in mKinds while either refers to it.
Directory::Kind& Directory::KindOf(const std::string& version, int maxMembers, Props lobby) {
    lobby = Sorted(std::move(lobby));
    std::string key = KindKey(version, maxMembers, lobby);
    auto it = mKinds.find(key);
    if (it != mKinds.end()) return *it->second;
    auto kind = std::make_unique<Kind>();
    kind->mKey = key;
    kind->mVersion = version;
    kind->mMaxMembers = maxMembers;
    kind->mLobbyProps = std::move(lobby);
    return *mKinds.emplace(std::move(key), std::move(kind)).first->second;
}

Directory::IndexList* Directory::FindList(const std::string& key) {
    auto it = mIndex.find(key);
    return it == mIndex.end() ? nullptr : it->second.get();
}

// Listed under its version and seat count, under its version and any seat count, and the same
// for each of its lobby properties.
void Directory::List(Kind& kind) {
    auto add = [&](std::string key) {
        auto& slot = mIndex[key];
        if (!slot) {
            slot = std::make_unique<IndexList>();
            slot->mKey = std::move(key);
        }
        // The size before the push is the position the kind is about to get; Unlist relies on it
        // to remove the kind without a search.
        kind.mListed.emplace_back(slot.get(), slot->mKinds.size());
        slot->mKinds.push_back(&kind);
    };
    // A seat count of 0 is the "any" entry, found by requests with maxMembers 0. A kind with two
    // properties goes on six lists, three for each seat count.
    for (int seats : {kind.mMaxMembers, 0}) {
        add(IndexKey(kind.mVersion, seats, nullptr));
        for (const auto& prop : kind.mLobbyProps) add(IndexKey(kind.mVersion, seats, &prop));
    }
}

void Directory::Unlist(Kind& kind) {
    for (auto [list, pos] : kind.mListed) {
        // The last kind fills the gap, so nothing else shifts. Removing A from [A, B, C] gives [C,
        // B], and C's recorded place for this list changes from 2 to 0. When the kind is itself
        // last, it is written over itself and popped.
        Kind* moved = list->mKinds.back();
        list->mKinds[pos] = moved;
        for (auto& place : moved->mListed)
            if (place.first == list) place.second = pos;
        list->mKinds.pop_back();
        if (list->mKinds.empty()) mIndex.erase(std::string(list->mKey)); // a copy: the list goes with its entry
        else if (list->mCursor >= list->mKinds.size()) list->mCursor = 0;
    }
    kind.mListed.clear();
}

// Puts the room where its state says: among its kind's joinable rooms at its count, or not.
void Directory::Reindex(Slot& slot, bool gone) {
    const DirectoryEntry& e = slot.mEntry;
    Kind& kind = *slot.mKind;
    bool joinable = !gone && Joinable(e);
    // The count is negated so that the set's ascending order starts with the fullest room: (-3, 7)
    // comes before (-1, 2). Equal counts go by the lower room id.
    std::pair<int, std::uint64_t> key(-e.mCount, e.mRoomId);
    // The entry already holds the new count, so the old position is known only from mJoinableAs.
    // Going from 2 to 3 members erases (-2, id) and then inserts (-3, id).
    if (slot.mJoinableAs && (!joinable || *slot.mJoinableAs != key)) {
        kind.mJoinable.erase(*slot.mJoinableAs);
        slot.mJoinableAs.reset();
    }
    if (joinable && !slot.mJoinableAs) {
        kind.mJoinable.insert(key);
        slot.mJoinableAs = key;
    }
    // Checked only after both steps above, so a kind whose single joinable room merely changes its
    // count is not unlisted and listed again.
    bool listed = !kind.mListed.empty();
    if (listed && kind.mJoinable.empty()) Unlist(kind);
    else if (!listed && !kind.mJoinable.empty()) List(kind);
}

// The kind must have a joinable room. Filling its last one unlists the kind, which can destroy
// index lists, so callers must not use an IndexList afterwards; the kind itself stays.
Reservation Directory::Take(Kind& kind) {
    Slot& slot = mById.at(kind.mJoinable.begin()->second);
    ++slot.mEntry.mCount;
    Reindex(slot);
    return {slot.mEntry.mRoomId, slot.mEntry.mShard};
}

bool Directory::Create(DirectoryEntry entry) {
    std::lock_guard lock(mMutex);
    return CreateLocked(std::move(entry));
}

// A taken name returns false before anything is changed. The room id must be new, since the slot
// is looked up by id and then filled.
bool Directory::CreateLocked(DirectoryEntry entry) {
    std::string key = NameKey(entry.mVersion, entry.mName);
    if (mByName.count(key)) return false;
    std::uint64_t id = entry.mRoomId;
    mByName.emplace(std::move(key), id);
    Slot& slot = mById[id];
    // Has to come before the entry is moved into the slot, as it reads the version and properties
    // from it.
    slot.mKind = &KindOf(entry.mVersion, entry.mMaxMembers, entry.mLobbyProps);
    ++slot.mKind->mRooms;
    slot.mEntry = std::move(entry);
    Reindex(slot);
    return true;
}

// Visibility is not checked, so a hidden room can still be joined by name. Closed is reported
// ahead of Full, and `out` is written only on success.
ReserveError Directory::ReserveByName(const std::string& version, const std::string& name, Reservation& out) {
    std::lock_guard lock(mMutex);
    auto n = mByName.find(NameKey(version, name));
    if (n == mByName.end()) return ReserveError::NotFound;
    Slot& slot = mById.at(n->second);
    DirectoryEntry& e = slot.mEntry;
    if (!e.mOpen) return ReserveError::Closed;
    if (e.mCount >= e.mMaxMembers) return ReserveError::Full;
    ++e.mCount;
    Reindex(slot);
    out = {e.mRoomId, e.mShard};
    return ReserveError::None;
}

std::optional<Reservation> Directory::Locate(const std::string& version, const std::string& name) const {
    std::lock_guard lock(mMutex);
    auto n = mByName.find(NameKey(version, name));
    if (n == mByName.end()) return std::nullopt;
    const DirectoryEntry& e = mById.at(n->second).mEntry;
    return Reservation{e.mRoomId, e.mShard};
}

ReserveError Directory::ReserveRandom(const std::string& version, int maxMembers, const Props& expected, Reservation& out) {
    // Keys are made before the lock is taken; under it there are only look-ups.
    Props wanted = Sorted(expected);
    // Left empty when any seat count will do or no property is named, as such a request names no
    // single kind. If the exact kind has no joinable room, the search below can still find kinds
    // with further properties.
    std::string exact = maxMembers != 0 && !wanted.empty() ? KindKey(version, maxMembers, wanted) : std::string();
    std::vector<std::string> listKeys;
    if (wanted.empty()) listKeys.push_back(IndexKey(version, maxMembers, nullptr));
    for (const auto& prop : wanted) listKeys.push_back(IndexKey(version, maxMembers, &prop));

    std::lock_guard lock(mMutex);
    // The usual request names the whole set of a kind: one look-up.
    if (!exact.empty()) {
        auto it = mKinds.find(exact);
        if (it != mKinds.end() && !it->second->mJoinable.empty()) {
            ++mExamined;
            out = Take(*it->second);
            return ReserveError::None;
        }
    }
    // Otherwise the shortest list of kinds that have one of the wanted properties (every kind on
    // it has that one and the seat count); with one property or none, its first kind matches.
    IndexList* list = nullptr;
    for (const std::string& key : listKeys) {
        IndexList* l = FindList(key);
        // Lists exist only while they hold a kind, so a missing one means no joinable kind has
        // that property. It also means the size used as a divisor below is never 0.
        if (!l) return ReserveError::NoMatch;
        if (!list || l->mKinds.size() < list->mKinds.size()) list = l;
    }
    const std::size_t n = list->mKinds.size();
    for (std::size_t i = 0; i < n && i < kScanLimit; ++i) {
        // Wraps round the list: with five kinds and the cursor at 3, the order is 3, 4, 0, 1, 2.
        std::size_t at = (list->mCursor + i) % n;
        Kind& kind = *list->mKinds[at];
        ++mExamined;
        if (!Contains(kind.mLobbyProps, wanted)) continue;
        list->mCursor = (at + 1) % n; // before Take, which may drop the list
        out = Take(kind);
        return ReserveError::None;
    }
    // The next request goes on where this one stopped: with 200 kinds the cursor moves from 0 to
    // 64. NoMatch therefore speaks only for the kinds looked at, while a list of 64 or fewer has
    // been seen whole and its cursor stays put.
    list->mCursor = (list->mCursor + std::min(n, kScanLimit)) % n;
    return ReserveError::NoMatch;
}

// Search and creation share one hold of the lock, so a second caller for the same kind finds the
// room the first one made. On creation the caller's `room` is updated with its name, count and
// flags. NoRoom is also the answer when the given name is taken.
JoinOrCreate Directory::ReserveOrCreate(DirectoryEntry& room, bool mayCreate, Reservation& out) {
    const std::string key = KindKey(room.mVersion, room.mMaxMembers, Sorted(room.mLobbyProps));
    std::lock_guard lock(mMutex);
    auto it = mKinds.find(key);
    if (it != mKinds.end() && !it->second->mJoinable.empty()) {
        out = Take(*it->second);
        return JoinOrCreate::Joined;
    }
    if (!mayCreate) return JoinOrCreate::NoRoom;
    if (room.mName.empty()) room.mName = UniqueNameLocked(room.mVersion);
    room.mCount = 1;
    room.mOpen = room.mVisible = true;
    if (!CreateLocked(room)) return JoinOrCreate::NoRoom;
    out = {room.mRoomId, room.mShard};
    return JoinOrCreate::Created;
}

void Directory::Release(std::uint64_t roomId) {
    std::lock_guard lock(mMutex);
    ReleaseLocked(roomId);
}

// An unknown id is ignored and the count stops at 0. An empty room stays in the directory until it
// is removed, and a full one that is open and visible becomes joinable again here.
void Directory::ReleaseLocked(std::uint64_t roomId) {
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    if (it->second.mEntry.mCount > 0) --it->second.mEntry.mCount;
    Reindex(it->second);
}

void Directory::SetFlags(std::uint64_t roomId, bool open, bool visible) {
    std::lock_guard lock(mMutex);
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    it->second.mEntry.mOpen = open;
    it->second.mEntry.mVisible = visible;
    Reindex(it->second);
}

void Directory::Remove(std::uint64_t roomId) {
    std::lock_guard lock(mMutex);
    RemoveLocked(roomId);
}

void Directory::RemoveLocked(std::uint64_t roomId) {
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    Slot& slot = it->second;
    // Must come first: it takes the room out of the joinable set and, if that was the last one,
    // the kind off its lists, so no list points to a kind erased below. The name key is likewise
    // read before the slot goes.
    Reindex(slot, true);
    Kind* kind = slot.mKind;
    mByName.erase(NameKey(slot.mEntry.mVersion, slot.mEntry.mName));
    mById.erase(it);
    // mRooms counts full, closed and hidden rooms too, so the kind goes only with its last room.
    // The key is copied because the original is destroyed with the kind.
    if (--kind->mRooms == 0) mKinds.erase(std::string(kind->mKey));
}

void Directory::Apply(const std::vector<Change>& changes) {
    if (changes.empty()) return;
    std::lock_guard lock(mMutex);
    for (const Change& c : changes) {
        if (c.mKind == Change::Kind::Release) ReleaseLocked(c.mRoomId);
        else RemoveLocked(c.mRoomId);
    }
}

// The name is not held for the caller: another room may take it once the lock is released, and
// Create then returns false.
std::string Directory::UniqueName(const std::string& version) {
    std::lock_guard lock(mMutex);
    return UniqueNameLocked(version);
}

std::string Directory::UniqueNameLocked(const std::string& version) {
    static const char* digits = "0123456789abcdef";
    for (;;) {
        std::uint64_t v = mNames();
        std::string name = "r-";
        // Lowest four bits first, always 16 digits: 0x1f gives "r-f1" followed by fourteen zeros.
        for (int i = 0; i < 16; ++i) name += digits[(v >> (i * 4)) & 15];
        if (!mByName.count(NameKey(version, name))) return name;
    }
}

std::uint64_t Directory::RoomCount() const {
    std::lock_guard lock(mMutex);
    return mById.size();
}

std::string Directory::KindKeyOf(const std::string& version, int maxMembers, const Props& lobby) {
    return KindKey(version, maxMembers, Sorted(lobby));
}

// Must give the same keys as List, or requests would look under keys no kind is listed by.
std::vector<std::string> Directory::IndexKeysOf(const std::string& version, int maxMembers, const Props& lobby) {
    const Props sorted = Sorted(lobby);
    std::vector<std::string> keys;
    for (int seats : {maxMembers, 0}) {
        keys.push_back(IndexKey(version, seats, nullptr));
        for (const auto& prop : sorted) keys.push_back(IndexKey(version, seats, &prop));
    }
    return keys;
}

// Not interchangeable with the keys of mByName, which NameKey joins with a newline.
std::string Directory::NameKeyOf(const std::string& version, const std::string& name) {
    std::string key;
    WriteString(key, version);
    key += '|';
    WriteString(key, name);
    return key;
}

std::string Directory::ExactKindFor(const std::string& version, int maxMembers, const Props& expected) {
    return maxMembers != 0 && !expected.empty() ? KindKey(version, maxMembers, Sorted(expected)) : std::string();
}

// One key per wanted property, or a single one without a property when there is no filter. Only
// kinds found under all the keys satisfy the whole filter.
std::vector<std::string> Directory::RequestKeysFor(const std::string& version, int maxMembers, const Props& expected) {
    const Props wanted = Sorted(expected);
    std::vector<std::string> keys;
    if (wanted.empty()) keys.push_back(IndexKey(version, maxMembers, nullptr));
    for (const auto& prop : wanted) keys.push_back(IndexKey(version, maxMembers, &prop));
    return keys;
}

// Counts an exact hit as one and each kind scanned as one; ReserveOrCreate adds nothing.
std::uint64_t Directory::KindsExamined() const {
    std::lock_guard lock(mMutex);
    return mExamined;
}

} // namespace server
