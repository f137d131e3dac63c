#pragma once
// The backend controller: at every start-up with a stored profile and after every profile edit it
// logs in, publishes the profile, submits a fresh "highscore" and reads the players around it on
// the leaderboard into six fake-player records, which the fake-online fallback shows. Each step
// starts when the one before succeeded; a failure is logged and ends the chain, and the game
// goes on with whatever the records hold.
#include "platform/Backend.h"
#include "platform/Http.h"
#include "platform/Random.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class Debugger;

class AccountClient {
public:
    // An online match's result as statistics of its own: "onlinePlace" (1 the winner) and
    // "onlineWins" (the wins so far), beside the "highscore" of every login.
    void SubmitResult(int place, int onlineWins);
    struct FakePlayerData {
        std::string mName;
        std::string mMode;
        std::string mID;
        std::string mPhoto; // a picture name
    };
    static constexpr int kFakePlayers = 6;

    // backend may be null (the program has none): every login then fails at its first step.
    // graphEndpoint: where social pictures are read ("" when social login is not configured).
    AccountClient(platform::Backend* backend, platform::Http& http, const Debugger& debugger,
                   std::unique_ptr<platform::Random> random, std::string titleId, std::string customId,
                   std::string graphEndpoint);
    ~AccountClient();
    AccountClient(const AccountClient&) = delete;
    AccountClient& operator=(const AccountClient&) = delete;

    void Login(const std::string& name, const std::string& mode, const std::string& id);

    const std::array<FakePlayerData, kFakePlayers>& FakePlayers() const { return mFakePlayersData; }
    const std::string& AccountId() const { return mAccountId; }

private:
    void ResetFakePlayers();
    void PushUserData(const std::string& name, const std::string& mode, const std::string& id);
    void SubmitStats(const std::string& statisticName, int statisticValue);
    void GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount);
    void FetchUserData(const std::string& accountId, int index);
    void FetchPicture(int index);
    void Log(const std::string& line) const;
    // Wraps an answer so that it does nothing once this object is gone or a later login began.
    template <class Fn>
    auto Guard(Fn fn);

    platform::Backend* mBackend;
    platform::Http& mHttp;
    const Debugger& mDebugger;
    std::unique_ptr<platform::Random> mRandom;
    std::string mTitleID;
    std::string mCustomId;
    std::string mGraphEndpoint;
    std::string mAccountId;
    std::array<FakePlayerData, kFakePlayers> mFakePlayersData;
    std::array<platform::HttpRequestId, kFakePlayers> mPictureRequests{};
    int mRun = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
