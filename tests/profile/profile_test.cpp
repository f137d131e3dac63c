// The local profile on the in-memory platform: the first-start and profile pages, the stored
// keys, the backend chain against a backend in memory, and the social path with a scripted
// social network.
#include "MatchFixture.h"
#include "services/LoginMode.h"

#include "online/AccountClient.h"
#include "platform/sim/FakeHttp.h"
#include "platform/sim/MemoryBackend.h"
#include "services/LocalPlayerProfile.h"
#include "online/ProfileHandler.h"
#include "ui/ScreenFlow.h"

#include <algorithm>
#include <set>

namespace {

using platform::BackendError;
using platform::sim::BackendOperation;

// A social network that answers as scripted, on the next frame.
class ScriptedSocial : public platform::SocialNetwork {
public:
    explicit ScriptedSocial(platform::FrameLoop& loop) : mLoop(loop) {}
    ~ScriptedSocial() override { mLoop.StopAll(this); }
    bool IsInitialized() const override { return mInitialized; }
    void Init(std::function<void(bool)> onInit, std::function<void(bool)> onHide) override {
        mCalls.push_back("Init");
        mLoop.Invoke(this, "init", 0, [this, onInit, onHide] {
            onHide(false);
            mInitialized = mInitWorks;
            onHide(true);
            onInit(mInitialized);
        });
    }
    void ActivateApp() override { mCalls.push_back("ActivateApp"); }
    void LogIn(const std::vector<std::string>& permissions, std::function<void(bool)> done) override {
        std::string call = "LogIn";
        for (const auto& p : permissions) call += " " + p;
        mCalls.push_back(call);
        mLoop.Invoke(this, "login", 0, [done] { done(true); });
    }
    void GraphGet(const std::string& query, std::function<void(const platform::GraphAnswer&)> done) override {
        mCalls.push_back("Graph " + query);
        mLoop.Invoke(this, "graph", 0, [this, done] { done(mAnswer); });
    }
    void LogOut() override { mCalls.push_back("LogOut"); }

    platform::FrameLoop& mLoop;
    bool mInitialized = false;
    bool mInitWorks = true;
    platform::GraphAnswer mAnswer;
    std::vector<std::string> mCalls;
};

class Profile : public MatchFixture {
protected:
    Profile() : mHttp(&mLoop, 0.1), mBackend(std::make_unique<platform::sim::MemoryBackend>(mLoop)), mSocial(mLoop) {
        mPrefs.SetString("ProfileSetup", "");
        mConfigure = [this](PlatformServices& s) {
            s.mHttp = &mHttp;
            s.mBackend = mBackend.get();
            if (mWithSocial) s.mSocialNetwork = &mSocial;
            s.mServiceSettings.mSocialGraphEndpoint = "https://graph.test";
            s.mServiceSettings.mSocialAppId = mAppId;
            s.mLogSink = [this](std::string_view line) { mLog.emplace_back(line); };
        };
    }
    ~Profile() override { mApp.reset(); }

    bool Logged(const std::string& line) const {
        return std::any_of(mLog.begin(), mLog.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
    }
    // Another account of the store, seen by the leaderboard below us.
    void AddPlayer(const std::string& customId, std::map<std::string, std::string> data) {
        bool created = false;
        const std::string id = *mBackend->Store().Login(customId, true, created);
        mBackend->Store().SetUserData(id, data, platform::UserDataPermission::Public);
        mBackend->Store().SetStatistic(id, "highscore", 0);
    }
    bool Shown(const char* path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    void MakeProfile(const std::string& typed, const char* entry = "Profile/Pictures/List/Entry3") {
        ASSERT_TRUE(mKit.Click("ProfileCreate/SetupButton"));
        ASSERT_TRUE(mKit.Click(entry));
        mKit.SetText(mKit.Find("Profile/NameField"), typed);
        ASSERT_TRUE(mKit.Click("Profile/DoneButton"));
    }
    AccountClient& Account() { return mApp->GetScene().Account(); }

    platform::sim::FakeHttp mHttp;
    std::unique_ptr<platform::sim::MemoryBackend> mBackend;
    ScriptedSocial mSocial;
    bool mWithSocial = false;
    std::string mAppId;
    std::vector<std::string> mLog;
};

TEST_F(Profile, AFirstStartMakesAProfileThatIsStoredTrimmedAndShownAfterARestart) {
    struct Case {
        const char* mTyped;
        const char* mStored;
    } cases[] = {{"  Ana Lee  ", "Ana Lee"}, {"   ", "Guest"}, {"", "Guest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTyped);
        mApp.reset();
        mBackend = std::make_unique<platform::sim::MemoryBackend>(mLoop);
        mPrefs.SetString("ProfileSetup", "");
        StartApp();
        ASSERT_TRUE(Shown("ProfileCreate"));
        EXPECT_FALSE(Shown("Title"));
        EXPECT_EQ(mApp->GetScene().Flow().CurrentScreen(), ScreenFlow::ScreenID::ProfileCreate);
        EXPECT_EQ(mBackend->Calls(), 0) << "nothing happens before the profile is made";
        // The back key leaves neither first-start page.
        mApp->GetScene().Flow().BackButtonHandler();
        EXPECT_TRUE(Shown("ProfileCreate"));
        ASSERT_TRUE(mKit.Click("ProfileCreate/SetupButton"));
        EXPECT_FALSE(Shown("Profile/BackButton"));
        mApp->GetScene().Flow().BackButtonHandler();
        EXPECT_TRUE(Shown("Profile"));
        EXPECT_EQ(mApp->GetScene().Flow().CurrentScreen(), ScreenFlow::ScreenID::ProfileEdit);
        // Ten pictures offered; 5..9 and 15..19 hidden.
        for (int i = 0; i < 20; ++i) {
            const bool hidden = (i >= 5 && i <= 9) || i >= 15;
            EXPECT_EQ(Shown(("Profile/Pictures/List/Entry" + std::to_string(i)).c_str()), !hidden) << i;
        }
        ASSERT_TRUE(mKit.Click("Profile/Pictures/List/Entry13"));
        mKit.SetText(mKit.Find("Profile/NameField"), c.mTyped);
        ASSERT_TRUE(mKit.Click("Profile/DoneButton"));
        EXPECT_TRUE(Shown("Title"));
        EXPECT_EQ(mPrefs.GetString("ProfileSetup"), "True");
        EXPECT_EQ(mPrefs.GetString("LocalPlayer_Mode"), "Guest");
        EXPECT_EQ(mPrefs.GetString("LocalPlayer_ID"), "13");
        EXPECT_EQ(mPrefs.GetString("LocalPlayer_Name"), c.mStored);
        EXPECT_EQ(mKit.Text(mKit.Find("Title/ProfileLabel")), c.mStored);
        EXPECT_EQ(Game().mPlayerProfile.mPicture, "guests/13");
        EXPECT_TRUE(mApp->Profile().IsProfileLoaded());
        Tick(1);
        // The name reached the backend trimmed as well.
        const auto data = mBackend->Store().Around("highscore", mBackend->PlayerId(), 1);
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].mDisplayName, c.mStored);
    }
    // The next start goes straight to the title page with the stored profile.
    mApp.reset();
    StartApp();
    EXPECT_TRUE(Shown("Title"));
    EXPECT_EQ(mKit.Text(mKit.Find("Title/ProfileLabel")), "Guest");
    EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), "guests/13");
}

TEST_F(Profile, EditingLoadsTheProfileAndAnIdThatIsNoPictureShowsTheDefaultAvatar) {
    mPrefs.SetString("ProfileSetup", "True");
    mPrefs.SetString("LocalPlayer_Mode", "Guest");
    mPrefs.SetString("LocalPlayer_ID", "42");
    mPrefs.SetString("LocalPlayer_Name", "Kai");
    StartApp();
    EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), "guests/default");
    ASSERT_TRUE(mKit.Click("Title/EditProfileButton"));
    EXPECT_TRUE(Shown("Profile/BackButton"));
    EXPECT_EQ(mKit.Text(mKit.Find("Profile/NameField")), "Kai");
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "guests/default");
    ASSERT_TRUE(mKit.Click("Profile/BackButton"));
    EXPECT_TRUE(Shown("Title"));
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_ID"), "42") << "backing out changes nothing";

    // The profile outlives the match scene: after a rebuild the title takes it from the run.
    ASSERT_TRUE(mKit.Click("Title/EditProfileButton"));
    ASSERT_TRUE(mKit.Click("Profile/Pictures/List/Entry4"));
    ASSERT_TRUE(mKit.Click("Profile/DoneButton"));
    mPrefs.SetString("LocalPlayer_ID", "0");
    mApp->RebuildScene();
    Tick(0.1);
    EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), "guests/4");
    EXPECT_EQ(mKit.ChildCount(mKit.Find("Profile/Pictures/List")), 20) << "the old scene's entries are gone";
    ASSERT_TRUE(mKit.Click("Title/EditProfileButton"));
    ASSERT_TRUE(mKit.Click("Profile/Pictures/List/Entry1"));
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "guests/1");
}

TEST_F(Profile, TheBackendChainFillsTheFakePlayersAroundThePlayer) {
    AddPlayer("dev-a", {{"Name", "Ari"}, {"Mode", "Guest"}, {"ID", "16"}});
    AddPlayer("dev-b", {{"Name", ""}, {"Mode", "Guest"}, {"ID", "2"}});
    AddPlayer("dev-c", {{"Name", "Bo"}, {"Mode", "Guest"}, {"ID", "not-a-picture"}});
    AddPlayer("dev-d", {{"Name", "Cy"}, {"Mode", "Social"}, {"ID", "fb/7"}});
    mHttp.ReplyError("https://graph.test/fb%2F7/picture?width=300&height=300", "HTTP 404", 404);
    mPrefs.SetString("ProfileSetup", "True");
    mPrefs.SetString("LocalPlayer_Mode", "Guest");
    mPrefs.SetString("LocalPlayer_ID", "3");
    mPrefs.SetString("LocalPlayer_Name", "Dee");
    StartApp();
    const auto before = Account().FakePlayers()[5];
    Tick(2);
    const std::vector<std::string> steps = {"Backend login: Name - Dee; Mode - Guest; ID - 3", "Data pushed successfully",
                                            "SubmitStats : ", "SubmitScoreSuccess", "GetLeaderboardAroundCurrentUser",
                                            "GetLeaderboardAroundCurrentUserSuccess count : 5", "Result: " + mBackend->PlayerId()};
    auto at = mLog.begin();
    for (const auto& step : steps) {
        at = std::find_if(at, mLog.end(), [&](const std::string& l) { return l.find(step) != std::string::npos; });
        EXPECT_NE(at, mLog.end()) << "missing, or out of order: " << step;
    }
    EXPECT_EQ(mBackend->TitleId(), "TL01");
    const auto& records = Account().FakePlayers();
    std::set<std::string> seen;
    for (int i = 1; i <= 4; ++i) {
        const auto& r = records[static_cast<std::size_t>(i)];
        seen.insert(r.mName + "|" + r.mMode + "|" + r.mID + "|" + r.mPhoto);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Ari|Guest|16|guests/16", "Guest|Guest|2|guests/2",
                                           "Bo|Guest|not-a-picture|guests/default", "Cy|Social|fb/7|guests/default"}));
    EXPECT_TRUE(Logged("Failed loading image"));
    EXPECT_TRUE(Logged("Player Data fetched: Name - Ari; LoginMode - Guest; ID - 16"));
    EXPECT_EQ(records[5].mName, "Guest");
    EXPECT_EQ(records[5].mID, before.mID) << "the sixth record keeps its random guest";
}

TEST_F(Profile, AFailingStepLogsAndEndsTheChainAndTheGameGoesOn) {
    struct Case {
        BackendOperation mOperation;
        const char* mLogged;
        const char* mNotReached;
    } cases[] = {
        {BackendOperation::Login, "Backend login failed: no answer", "Data pushed successfully"},
        {BackendOperation::UpdateUserData, "Got error setting user data unreachable", "SubmitStats : "},
        {BackendOperation::UpdateStatistic, "SubmitStatsError: no answer", "SubmitScoreSuccess"},
        {BackendOperation::Leaderboard, "GetLeaderboardAroundCurrentUserSuccessFailed no answer", "Result: "},
    };
    mPrefs.SetString("ProfileSetup", "True");
    mPrefs.SetString("LocalPlayer_Mode", "Guest");
    mPrefs.SetString("LocalPlayer_ID", "1");
    mPrefs.SetString("LocalPlayer_Name", "Eli");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLogged);
        mApp.reset();
        mLog.clear();
        mBackend = std::make_unique<platform::sim::MemoryBackend>(mLoop);
        mBackend->SetFailure(c.mOperation, BackendError{0, "unreachable", "no answer"});
        StartApp();
        Tick(2);
        EXPECT_TRUE(Logged(c.mLogged));
        EXPECT_FALSE(Logged(c.mNotReached));
        for (const auto& r : Account().FakePlayers()) EXPECT_EQ(r.mName, "Guest");
        EXPECT_TRUE(Shown("Title"));
    }
    // No backend at all: the same.
    mApp.reset();
    mBackend.reset();
    StartApp();
    Tick(1);
    EXPECT_TRUE(Logged("Backend login failed: no backend service is configured"));
    StartSingleplayer(2);
}

TEST_F(Profile, WithoutASocialNetworkTheLoginButtonSaysSoAndChangesNothing) {
    StartApp();
    ASSERT_TRUE(mKit.Click("ProfileCreate/SetupButton"));
    ASSERT_TRUE(mKit.Click("Profile/Pictures/List/Entry2"));
    ASSERT_TRUE(mKit.Click("Profile/LoginButton"));
    EXPECT_TRUE(Shown("SocialNotice"));
    EXPECT_TRUE(mKit.CanClick(mKit.Find("Profile/DoneButton")));
    mApp->GetScene().Flow().BackButtonHandler();
    EXPECT_FALSE(Shown("SocialNotice"));
    EXPECT_TRUE(Shown("Profile"));
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "guests/2");
    // And without a network, the no-internet notice instead.
    mHttp.SetReachable(false);
    ASSERT_TRUE(mKit.Click("Profile/LoginButton"));
    EXPECT_TRUE(Shown("NoInternetNotice"));
    EXPECT_FALSE(Shown("SocialNotice"));
}

TEST_F(Profile, TheSocialPathTakesTheFirstWordFallsBackToTheDefaultAvatarAndLogsOutToAnyGuestPicture) {
    mWithSocial = true;
    mSocial.mAnswer = {true, false,
                       R"({"id":"90210","name":"Maria Luisa Ortega","picture":{"data":{"url":"https://pics.test/m.png"}}})", ""};
    mHttp.ReplyError("https://pics.test/m.png", "timed out after 10 s");
    StartApp();
    ASSERT_TRUE(mKit.Click("ProfileCreate/SetupButton"));
    ASSERT_TRUE(mKit.Click("Profile/LoginButton"));
    EXPECT_FALSE(mKit.CanClick(mKit.Find("Profile/DoneButton"))) << "off while the social login runs";
    Tick(1);
    EXPECT_EQ(mSocial.mCalls, (std::vector<std::string>{"Init", "ActivateApp", "LogIn public_profile email",
                                                        "Graph /me?fields=name,picture.width(200).height(200)"}));
    EXPECT_EQ(mLoop.TimeScale(), 1.0) << "the game runs again once the social client is gone";
    EXPECT_TRUE(Logged("Social login successful"));
    EXPECT_TRUE(Logged("Failed loading image"));
    EXPECT_EQ(mKit.Text(mKit.Find("Profile/NameField")), "Maria");
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "guests/default");
    EXPECT_TRUE(Shown("Profile/LogoutButton"));
    EXPECT_TRUE(Shown("Profile/SocialMarker"));
    EXPECT_FALSE(Shown("Profile/LoginButton"));
    ASSERT_TRUE(mKit.Click("Profile/DoneButton"));
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_Mode"), "Social");
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_ID"), "90210");
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_Name"), "Maria");

    // Logging out picks any guest picture, one the picker hides included.
    ASSERT_TRUE(mKit.Click("Title/EditProfileButton"));
    EXPECT_TRUE(Shown("Profile/LogoutButton"));
    mDice->Push(17);
    ASSERT_TRUE(mKit.Click("Profile/LogoutButton"));
    EXPECT_EQ(mSocial.mCalls.back(), "LogOut");
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "guests/17");
    EXPECT_FALSE(Shown("Profile/Pictures/List/Entry17"));
    EXPECT_TRUE(Shown("Profile/LoginButton"));
    ASSERT_TRUE(mKit.Click("Profile/DoneButton"));
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_Mode"), "Guest");
    EXPECT_EQ(mPrefs.GetString("LocalPlayer_ID"), "17");
}

TEST_F(Profile, TheSocialNetworkOverHttpIsUsedWhenItsSettingsAreGiven) {
    mAppId = "tollaro app";
    mHttp.ReplyText("https://graph.test/me?fields=name,picture.width(200).height(200)&app_id=tollaro%20app",
                    R"({"id":"55","name":"Jo  Anne Smith","picture":{"data":{"url":"https://pics.test/jo.png"}}})");
    mHttp.ReplyPicture("https://pics.test/jo.png", "remote/9", 200, 200);
    StartApp();
    ASSERT_TRUE(mKit.Click("ProfileCreate/SetupButton"));
    ASSERT_TRUE(mKit.Click("Profile/LoginButton"));
    EXPECT_FALSE(Shown("SocialNotice"));
    Tick(2);
    EXPECT_EQ(mKit.Text(mKit.Find("Profile/NameField")), "Jo");
    EXPECT_EQ(mKit.Picture(mKit.Find("Profile/SelectedPicture")), "remote/9");
    EXPECT_TRUE(mKit.CanClick(mKit.Find("Profile/DoneButton")));
    // A graph error gives no callback: the page stays as it was, and the done button comes back
    // with the next change of focus.
    mHttp.ReplyError("https://graph.test/me?fields=name,picture.width(200).height(200)&app_id=tollaro%20app", "HTTP 500", 500);
    ASSERT_TRUE(mKit.Click("Profile/LogoutButton"));
    ASSERT_TRUE(mKit.Click("Profile/LoginButton"));
    Tick(2);
    EXPECT_TRUE(Shown("Profile/LoginButton"));
    EXPECT_FALSE(mApp->GetScene().Profile().IsSocialLogin());
    EXPECT_FALSE(mKit.CanClick(mKit.Find("Profile/DoneButton")));
    mApp->OnApplicationFocus();
    EXPECT_TRUE(mKit.CanClick(mKit.Find("Profile/DoneButton")));
}

TEST_F(Profile, AStoredSocialProfileReadsItsPictureAgainAtStartUp) {
    mPrefs.SetString("ProfileSetup", "True");
    mPrefs.SetString("LocalPlayer_Mode", std::string(LoginMode::kEarlierSocial)); // read as the social login
    mPrefs.SetString("LocalPlayer_Name", "Maria");
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works);
        mApp.reset();
        const std::string id = works ? "90210" : "1 2";
        mPrefs.SetString("LocalPlayer_ID", id);
        const std::string url = "https://graph.test/" + std::string(works ? "90210" : "1%202") + "/picture?width=500&height=500";
        if (works) {
            mHttp.ReplyPicture(url, "remote/3", 500, 500);
        } else {
            mHttp.ReplyError(url, "HTTP 404", 404);
        }
        StartApp();
        EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), "guests/default");
        EXPECT_FALSE(mKit.CanClick(mKit.Find("Title/EditProfileButton")));
        Tick(1);
        EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), works ? "remote/3" : "guests/default");
        EXPECT_EQ(Game().mPlayerProfile.mPicture, works ? "remote/3" : "guests/default");
        EXPECT_EQ(Logged("Failed loading image: " + id), !works);
        EXPECT_TRUE(mKit.CanClick(mKit.Find("Title/EditProfileButton")));
        EXPECT_EQ(mPrefs.GetString("LocalPlayer_Mode"), "Social") << "the earlier value is written in today's form";
    }
}

} // namespace

namespace {

// An online result goes to the backend as statistics of its own, beside the login's highscore.
TEST_F(Profile, AnOnlineResultIsStoredAsStatistics) {
    mPrefs.SetString("ProfileSetup", "True");
    mPrefs.SetString("LocalPlayer_Mode", "Guest");
    mPrefs.SetString("LocalPlayer_ID", "42");
    mPrefs.SetString("LocalPlayer_Name", "Kai");
    StartApp();
    Tick(1);
    ASSERT_TRUE(mBackend->IsLoggedIn());
    Account().SubmitResult(2, 5);
    Tick(1);
    for (const auto& [name, value] : {std::pair<const char*, int>{"onlinePlace", 2}, {"onlineWins", 5}}) {
        const auto board = mBackend->Store().Around(name, mBackend->PlayerId(), 1);
        ASSERT_EQ(board.size(), 1u) << name;
        EXPECT_EQ(board[0].mStatValue, value) << name;
    }
    EXPECT_EQ(mBackend->Store().Around("highscore", mBackend->PlayerId(), 1).size(), 1u);
}

} // namespace
