/*
 * Plays a player backend on the frame loop, with a store that several devices may share. Each
 * request goes through Later, which counts it and settles at call time whether it fails; the
 * answer or the error then runs as a call delayed by 0 s. A successful login fills mPlayerId, and
 * the other operations need it, so they have to be called after the login has been answered.
 */
#include "platform/sim/MemoryBackend.h"

namespace platform::sim {

MemoryBackend::MemoryBackend(FrameLoop& loop, std::shared_ptr<MemoryBackendStore> store)
    : Behaviour(loop), mStore(store ? std::move(store) : std::make_shared<MemoryBackendStore>()) {}

// Replaces an earlier failure of the same operation. Calls already handed to the loop keep the
// outcome they were given.
void MemoryBackend::SetFailure(BackendOperation operation, std::optional<BackendError> error) {
    if (error) mFailures[operation] = *error;
    else mFailures.erase(operation);
}

void MemoryBackend::Later(BackendOperation operation, bool needsLogin, std::function<void()> answer, OnError onError) {
    ++mCalls;
    std::optional<BackendError> failure;
    // A scripted failure comes before the login check, so a test sees its own error even when
    // nobody is logged in.
    if (auto it = mFailures.find(operation); it != mFailures.end()) failure = it->second;
    else if (needsLogin && mPlayerId.empty()) failure = BackendError{0, "not_logged_in", "log in first"};
    if (failure) {
        // Errors are delayed like answers, so a caller never gets its callback from inside its own
        // call.
        Invoke("BackendAnswer", 0, [onError = std::move(onError), e = *failure] {
            if (onError) onError(e);
        });
        return;
    }
    Invoke("BackendAnswer", 0, std::move(answer));
}

void MemoryBackend::LoginWithCustomId(const std::string& customId, bool createAccount,
                                      std::function<void(const BackendLogin&)> onSuccess, OnError onError) {
    Later(BackendOperation::Login, false, [this, customId, createAccount, onSuccess, onError] {
        bool created = false;
        auto id = mStore->Login(customId, createAccount, created);
        if (!id) {
            // A refused login leaves mPlayerId as it was, so an earlier login stays in force.
            if (onError) onError({404, "no_account", "no account has this custom identifier"});
            return;
        }
        mPlayerId = *id;
        if (onSuccess) onSuccess({*id, created});
    }, onError);
}

void MemoryBackend::UpdateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                                   std::function<void()> onSuccess, OnError onError) {
    Later(BackendOperation::UpdateUserData, true, [this, data, permission, onSuccess] {
        // mPlayerId is read when the answer runs, not when the call was made.
        mStore->SetUserData(mPlayerId, data, permission);
        if (onSuccess) onSuccess();
    }, onError);
}

void MemoryBackend::UpdatePlayerStatistic(const std::string& statistic, int value, std::function<void()> onSuccess,
                                          OnError onError) {
    Later(BackendOperation::UpdateStatistic, true, [this, statistic, value, onSuccess] {
        mStore->SetStatistic(mPlayerId, statistic, value);
        if (onSuccess) onSuccess();
    }, onError);
}

void MemoryBackend::GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                               std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                               OnError onError) {
    Later(BackendOperation::Leaderboard, true, [this, statistic, maxResults, onSuccess] {
        if (onSuccess) onSuccess(mStore->Around(statistic, mPlayerId, maxResults));
    }, onError);
}

void MemoryBackend::GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                                std::function<void(const std::map<std::string, UserDataRecord>&)> onSuccess, OnError onError) {
    Later(BackendOperation::GetUserData, true, [this, playerId, keys, onSuccess, onError] {
        // An unknown player is an error, while a known one with nothing readable gives an empty
        // map.
        if (!mStore->HasPlayer(playerId)) {
            if (onError) onError({404, "unknown_player", "no such player"});
            return;
        }
        if (onSuccess) onSuccess(mStore->Read(mPlayerId, playerId, keys));
    }, onError);
}

} // namespace platform::sim
