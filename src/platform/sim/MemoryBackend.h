#pragma once
// Backend in memory: one device's view of a MemoryBackendStore. Answers arrive as delayed calls
// of 0 s on the frame loop (the next frame). Tests can make operations fail.
#include "platform/Backend.h"
#include "platform/FrameLoop.h"
#include "platform/sim/MemoryBackendStore.h"

#include <map>
#include <memory>
#include <optional>

namespace platform::sim {

enum class BackendOperation { Login, UpdateUserData, UpdateStatistic, Leaderboard, GetUserData };

class MemoryBackend : public Backend, private Behaviour {
public:
    // A store of its own unless one is shared between devices.
    explicit MemoryBackend(FrameLoop& loop, std::shared_ptr<MemoryBackendStore> store = nullptr);

    void SetTitleId(const std::string& titleId) override { mTitleId = titleId; }
    void LoginWithCustomId(const std::string& customId, bool createAccount,
                           std::function<void(const BackendLogin&)> onSuccess, OnError onError) override;
    void UpdateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                        std::function<void()> onSuccess, OnError onError) override;
    void UpdatePlayerStatistic(const std::string& statistic, int value, std::function<void()> onSuccess,
                               OnError onError) override;
    void GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                    std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                    OnError onError) override;
    void GetUserData(const std::string& playerId, const std::vector<std::string>& keys,
                     std::function<void(const std::map<std::string, UserDataRecord>&)> onSuccess, OnError onError) override;
    bool IsLoggedIn() const override { return !mPlayerId.empty(); }
    std::string PlayerId() const override { return mPlayerId; }

    // Every later call of the operation fails with this error (none: works again).
    void SetFailure(BackendOperation operation, std::optional<BackendError> error);
    const std::string& TitleId() const { return mTitleId; }
    MemoryBackendStore& Store() { return *mStore; }
    int Calls() const { return mCalls; } // operations called so far

private:
    // Runs `answer` on the next frame unless the operation is set to fail or needs a login.
    void Later(BackendOperation operation, bool needsLogin, std::function<void()> answer, OnError onError);

    std::shared_ptr<MemoryBackendStore> mStore;
    std::string mTitleId;
    std::string mPlayerId;
    std::map<BackendOperation, BackendError> mFailures;
    int mCalls = 0;
};

} // namespace platform::sim
