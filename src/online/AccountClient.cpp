/*
 * Chains asynchronous backend calls through their success callbacks: Login publishes the profile,
 * that answer submits a statistic, the next one reads the leaderboard, and entries of other
 * accounts go on to FetchUserData and FetchPicture. In these last steps one index names the same
 * slot in mFakePlayersData and mPictureRequests. The callbacks are wrapped by Guard, which ties
 * them to the login run they were made in. Login has to come first, since the later steps use
 * mBackend unchecked and rely on the account id it stored. SubmitResult stands outside the chain
 * and checks mBackend itself.
 */
#include "online/AccountClient.h"
#include "services/LoginMode.h"

#include "platform/net/BackendHttp.h"
#include "services/Debugger.h"
#include "rules/GuestPictures.h"

#include <utility>

AccountClient::AccountClient(platform::Backend* backend, platform::Http& http, const Debugger& debugger,
                               std::unique_ptr<platform::Random> random, std::string titleId, std::string customId,
                               std::string graphEndpoint)
    : mBackend(backend),
      mHttp(http),
      mDebugger(debugger),
      mRandom(std::move(random)),
      mTitleID(std::move(titleId)),
      mCustomId(std::move(customId)),
      mGraphEndpoint(std::move(graphEndpoint)) {
    ResetFakePlayers();
}

// An id of 0 marks a slot without an open request. Backend calls leave no handle to cancel here;
// Guard silences their answers once mAlive is gone.
AccountClient::~AccountClient() {
    for (platform::HttpRequestId id : mPictureRequests) {
        if (id) mHttp.Cancel(id);
    }
}

// The return type is deduced, so this definition has to stay above the first use of Guard in the
// file.
template <class Fn>
auto AccountClient::Guard(Fn fn) {
    // mRun is copied when the callback is made, so a later Login makes the two numbers differ. The
    // weak pointer doesn't keep anything alive; it only tells whether the object still exists.
    return [this, alive = std::weak_ptr<int>(mAlive), run = mRun, fn = std::move(fn)](auto&&... args) {
        // The lifetime test must come first, because mRun is read through this, which dangles once
        // the object is destroyed.
        if (alive.expired() || run != mRun) return;
        fn(std::forward<decltype(args)>(args)...);
    };
}

void AccountClient::Log(const std::string& line) const { mDebugger.LogPlain(line); }

// Puts a guest record in every slot, so slots the chain never reaches still have something to
// show. The same random number becomes the ID text and picks the photo. The constructor can call
// this too, as the request ids start at 0 and nothing is cancelled then.
void AccountClient::ResetFakePlayers() {
    for (int i = 0; i < kFakePlayers; ++i) {
        if (mPictureRequests[static_cast<std::size_t>(i)]) mHttp.Cancel(mPictureRequests[static_cast<std::size_t>(i)]);
        mPictureRequests[static_cast<std::size_t>(i)] = 0;
        const int picture = mRandom->Range(0, GuestPictures::kCount);
        mFakePlayersData[static_cast<std::size_t>(i)] = {"Guest", "Guest", std::to_string(picture), GuestPictures::Picture(picture)};
    }
}

void AccountClient::Login(const std::string& name, const std::string& mode, const std::string& id) {
    // Raised before the reset, so answers of an earlier login are already stale while its picture
    // requests are being cancelled.
    ++mRun;
    Log("Backend login: Name - " + name + "; Mode - " + mode + "; ID - " + id);
    ResetFakePlayers();
    // The one null test for the whole chain: the private steps below are reached through this
    // login's callbacks.
    if (!mBackend) {
        Log("Backend login failed: no backend service is configured");
        return;
    }
    mBackend->SetTitleId(mTitleID);
    mBackend->LoginWithCustomId(
        mCustomId, true, Guard([this, name, mode, id](const platform::BackendLogin& login) {
            // Stored before the chain goes on, because the leaderboard step compares entries with
            // it to leave out the player's own.
            mAccountId = login.mPlayerId;
            PushUserData(name, mode, id);
        }),
        Guard([this](const platform::BackendError& e) { Log("Backend login failed: " + e.mMessage); }));
}

// The three keys are the ones FetchUserData asks for about other accounts, so a key renamed here
// must be renamed there too.
void AccountClient::PushUserData(const std::string& name, const std::string& mode, const std::string& id) {
    mBackend->UpdateUserData(
        {{"Name", name}, {"Mode", mode}, {"ID", id}}, platform::UserDataPermission::Public, Guard([this] {
            Log("Data pushed successfully");
            // A fresh number at every login, so the players around us differ from run to run.
            SubmitStats("highscore", mRandom->Range(1, 1000));
        }),
        Guard([this](const platform::BackendError& e) { Log("Got error setting user data " + e.mCode); }));
}

void AccountClient::SubmitStats(const std::string& statisticName, int statisticValue) {
    Log("SubmitStats : " + std::to_string(statisticValue));
    mBackend->UpdatePlayerStatistic(
        statisticName, statisticValue, Guard([this, statisticName] {
            Log("SubmitScoreSuccess");
            // Reads the leaderboard of the statistic just stored. The limit equals the number of
            // slots, and the player's own entry may take up one of them.
            GetLeaderboardAroundCurrentUser(statisticName, kFakePlayers);
        }),
        Guard([this](const platform::BackendError& e) { Log("SubmitStatsError: " + e.mMessage); }));
}

// The two statistics are sent as separate calls, so one can be stored while the other fails. A
// later Login drops the log lines of both but doesn't recall the calls.
void AccountClient::SubmitResult(int place, int onlineWins) {
    if (!mBackend) return;
    for (const auto& [name, value] : {std::pair<const char*, int>{"onlinePlace", place}, {"onlineWins", onlineWins}}) {
        mBackend->UpdatePlayerStatistic(
            name, value, Guard([this, name = std::string(name)] { Log("Result statistic stored: " + name); }),
            Guard([this](const platform::BackendError& e) { Log("Result statistic not stored: " + e.mMessage); }));
    }
}

void AccountClient::GetLeaderboardAroundCurrentUser(const std::string& leaderboardName, int maxResultsCount) {
    Log("GetLeaderboardAroundCurrentUser");
    mBackend->GetLeaderboardAroundPlayer(
        leaderboardName, maxResultsCount, Guard([this](const std::vector<platform::LeaderboardEntry>& entries) {
            Log("GetLeaderboardAroundCurrentUserSuccess count : " + std::to_string(entries.size()));
            // An entry's position is also its slot. With six entries and the own account at index
            // 2, slots 0, 1, 3, 4 and 5 are fetched and slot 2 keeps its guest record.
            for (std::size_t i = 0; i < entries.size() && i < static_cast<std::size_t>(kFakePlayers); ++i) {
                if (entries[i].mPlayerId != mAccountId) FetchUserData(entries[i].mPlayerId, static_cast<int>(i));
            }
            if (!entries.empty()) Log("Result: " + entries.front().mPlayerId);
        }),
        Guard([this](const platform::BackendError& e) { Log("GetLeaderboardAroundCurrentUserSuccessFailed " + e.mMessage); }));
}

void AccountClient::FetchUserData(const std::string& accountId, int index) {
    mBackend->GetUserData(
        accountId, {"Name", "Mode", "ID"},
        Guard([this, index](const std::map<std::string, platform::UserDataRecord>& data) {
            if (data.empty()) {
                Log("No user data available");
                return;
            }
            // All keys are checked before the record is touched, so an incomplete answer leaves
            // the guest record whole and the at() calls below can't throw.
            for (const char* key : {"Name", "Mode", "ID"}) {
                if (!data.count(key)) {
                    Log(std::string("Exception caught: the user data has no \"") + key + "\"");
                    return;
                }
            }
            FakePlayerData& record = mFakePlayersData[static_cast<std::size_t>(index)];
            record.mName = data.at("Name").mValue.empty() ? "Guest" : data.at("Name").mValue;
            record.mMode = data.at("Mode").mValue;
            record.mID = data.at("ID").mValue;
            // Has to follow the assignments above, as FetchPicture takes the mode and the ID from
            // the record.
            FetchPicture(index);
            Log("Player Data fetched: Name - " + record.mName + "; LoginMode - " + record.mMode + "; ID - " + record.mID);
        }),
        Guard([this](const platform::BackendError& e) {
            Log("Got error retrieving user data:");
            Log(e.mMessage);
        }));
}

void AccountClient::FetchPicture(int index) {
    FakePlayerData& record = mFakePlayersData[static_cast<std::size_t>(index)];
    if (!LoginMode::IsSocial(record.mMode)) {
        record.mPhoto = GuestPictures::PictureOf(record.mID);
        return;
    }
    // Set before the request, so the record has a picture while the download runs and keeps it if
    // the download fails.
    record.mPhoto = GuestPictures::DefaultAvatar();
    if (mGraphEndpoint.empty()) {
        Log("www : social login is not configured");
        Log("Failed loading image");
        return;
    }
    platform::HttpRequest request;
    // The ID comes from another account's data and becomes one part of the URL path, so it is
    // escaped.
    request.mUrl = mGraphEndpoint + "/" + platform::net::BackendHttp::Escape(record.mID) + "/picture?width=300&height=300";
    request.mMaxBytes = 2 * 1024 * 1024;
    const auto slot = static_cast<std::size_t>(index);
    mPictureRequests[slot] = mHttp.GetPicture(request, Guard([this, slot](const platform::HttpPicture& picture) {
        // The request is finished; clearing its id keeps a later reset or the destructor from
        // cancelling it.
        mPictureRequests[slot] = 0;
        if (!picture.mOk) {
            Log("www : " + picture.mError);
            Log("Failed loading image");
            return;
        }
        mFakePlayersData[slot].mPhoto = picture.mPicture;
        Log("Fetched social picture");
    }));
}
