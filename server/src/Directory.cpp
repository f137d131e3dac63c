#include "Directory.h"

namespace server {

bool Directory::Create(DirectoryEntry entry) {
    std::lock_guard lock(mMutex);
    std::string key = NameKey(entry.mVersion, entry.mName);
    if (mByName.count(key)) return false;
    std::uint64_t id = entry.mRoomId;
    mByName.emplace(std::move(key), id);
    auto& e = mById.emplace(id, std::move(entry)).first->second;
    Offer(e);
    return true;
}

void Directory::Offer(DirectoryEntry& e) {
    if (!Joinable(e)) return;
    bool& listed = mListed[e.mRoomId];
    if (listed) return;
    listed = true;
    mJoinable[e.mVersion].push_back(e.mRoomId);
}

ReserveError Directory::ReserveByName(const std::string& version, const std::string& name, Reservation& out) {
    std::lock_guard lock(mMutex);
    auto n = mByName.find(NameKey(version, name));
    if (n == mByName.end()) return ReserveError::NotFound;
    DirectoryEntry& e = mById.at(n->second);
    if (!e.mOpen) return ReserveError::Closed;
    if (e.mCount >= e.mMaxMembers) return ReserveError::Full;
    ++e.mCount;
    out = {e.mRoomId, e.mShard};
    return ReserveError::None;
}

ReserveError Directory::ReserveRandom(const std::string& version, int maxMembers, const Props& expected, Reservation& out) {
    std::lock_guard lock(mMutex);
    auto list = mJoinable.find(version);
    if (list == mJoinable.end()) return ReserveError::NoMatch;
    auto& ids = list->second;
    for (std::size_t i = 0; i < ids.size();) {
        auto it = mById.find(ids[i]);
        if (it == mById.end() || !Joinable(it->second)) {
            mListed[ids[i]] = false;
            ids[i] = ids.back();
            ids.pop_back();
            continue;
        }
        DirectoryEntry& e = it->second;
        bool match = maxMembers == 0 || e.mMaxMembers == maxMembers;
        for (const auto& [k, v] : expected) {
            if (!match) break;
            const Value* have = FindProp(e.mLobbyProps, k);
            match = have && *have == v;
        }
        if (match) {
            ++e.mCount;
            out = {e.mRoomId, e.mShard};
            return ReserveError::None;
        }
        ++i;
    }
    return ReserveError::NoMatch;
}

void Directory::Release(std::uint64_t roomId) {
    std::lock_guard lock(mMutex);
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    if (it->second.mCount > 0) --it->second.mCount;
    Offer(it->second);
}

void Directory::SetFlags(std::uint64_t roomId, bool open, bool visible) {
    std::lock_guard lock(mMutex);
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    it->second.mOpen = open;
    it->second.mVisible = visible;
    Offer(it->second);
}

void Directory::Remove(std::uint64_t roomId) {
    std::lock_guard lock(mMutex);
    auto it = mById.find(roomId);
    if (it == mById.end()) return;
    mByName.erase(NameKey(it->second.mVersion, it->second.mName));
    if (auto listed = mListed.find(roomId); listed != mListed.end()) {
        if (listed->second) {
            auto& ids = mJoinable[it->second.mVersion];
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] == roomId) {
                    ids[i] = ids.back();
                    ids.pop_back();
                    break;
                }
            }
            if (ids.empty()) mJoinable.erase(it->second.mVersion);
        }
        mListed.erase(listed);
    }
    mById.erase(it);
}

std::string Directory::UniqueName(const std::string& version) {
    std::lock_guard lock(mMutex);
    static const char* digits = "0123456789abcdef";
    for (;;) {
        std::uint64_t v = mNames();
        std::string name = "r-";
        for (int i = 0; i < 16; ++i) name += digits[(v >> (i * 4)) & 15];
        if (!mByName.count(NameKey(version, name))) return name;
    }
}

std::uint64_t Directory::RoomCount() const {
    std::lock_guard lock(mMutex);
    return mById.size();
}

} // namespace server
