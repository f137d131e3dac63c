#pragma once
// Plain values the backend's store reads and writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server::backend {

// The user data key whose public value is a player's display name on leaderboards.
inline constexpr const char* kDisplayNameKey = "Name";

struct Caller {
    std::int64_t mAccount = 0;
    std::string mPlayerId;
};

enum class TicketCheck { Valid, Unknown, Expired };

struct LoginOutcome {
    enum class Kind { LoggedIn, NoAccount, IdClash };
    Kind mKind = Kind::LoggedIn;
    std::string mPlayerId;
    bool mCreated = false;
};

struct UserDataChange {
    std::string mKey;
    std::optional<std::string> mValue; // none: remove the key
};

struct UserDataEntry {
    std::string mKey;
    std::string mValue;
    bool mPublic = false;
};

struct LeaderboardRow {
    std::string mPlayerId;
    std::string mDisplayName;
    std::int64_t mPosition = 0; // players with a higher value; equal values share a position
    std::int64_t mValue = 0;
};

} // namespace server::backend
