#pragma once
// The backend service for player accounts: log in with a custom identifier, the player's user
// data, a statistic, the leaderboard around the player, and other players' public data.
//
// Every operation answers through exactly one of its two callbacks, always later on the frame
// loop's thread, never from inside the call. Operations other than the login need a login first
// and otherwise fail with the code "not_logged_in".
//
// Implementations: platform::sim::MemoryBackend (in memory, for tests and offline play) and
// platform::net::BackendHttp (tollaro-server's backend API over an HttpTransport).
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct BackendError {
    int mHttpStatus = 0;  // 0: there was no answer
    std::string mCode;    // the service's code ("invalid_ticket"), or "timeout", "unreachable", "bad_answer"
    std::string mMessage; // readable on its own, for the log
};

enum class UserDataPermission { Public, Private };

struct BackendLogin {
    std::string mPlayerId;
    bool mNewlyCreated = false;
};

struct UserDataRecord {
    std::string mValue;
    UserDataPermission mPermission = UserDataPermission::Public;
};

struct LeaderboardEntry {
    std::string mPlayerId;
    std::string mDisplayName; // the player's public "Name"; empty when there is none
    int mPosition = 0;        // players above; equal values share a position
    int mStatValue = 0;
};

class Backend {
public:
    using OnError = std::function<void(const BackendError&)>;

    virtual ~Backend() = default;

    virtual void SetTitleId(const std::string& titleId) = 0;
    virtual void LoginWithCustomId(const std::string& customId, bool createAccount,
                                   std::function<void(const BackendLogin&)> onSuccess, OnError onError) = 0;
    virtual void UpdateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                                std::function<void()> onSuccess, OnError onError) = 0;
    virtual void UpdatePlayerStatistic(const std::string& statistic, int value, std::function<void()> onSuccess,
                                       OnError onError) = 0;
    virtual void GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                            std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                            OnError onError) = 0;
    // Another player's public data (all of one's own); only the keys asked for, all when none are.
    virtual void GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                             std::function<void(const std::map<std::string, UserDataRecord>&)> onSuccess,
                             OnError onError) = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual std::string PlayerId() const = 0; // empty before a login
};

} // namespace platform
