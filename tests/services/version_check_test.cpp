// The version check against the remote settings: its outcomes, the update notice at start-up and
// the online modes it refuses; the remote settings document; the version label.
#include "ServicesFixture.h"

#include "platform/HttpRemoteSettings.h"
#include "rules/TollaroConstants.h"
#include "ui/UIManager.h"

using Quarn::Vexil::Tollaro::TollaroConstants;
using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

namespace {

// Starts the app with chosen remote settings and follows the version check from the fetched value
// to the notice and the online entry. The check compares the remote text with the local version
// for equality; a value that is absent or could not be fetched counts as the latest. The same
// answer decides the notice at start-up and whether the online button is let through. Values come
// from a fake settings store, or over the fake network where the reader itself is under test.
class VersionCheck : public ServicesFixture {
protected:
    // The skin is static state shared by all tests, so it is put back for the next one. The app
    // goes first, so that it does not run on with a skin changed under it.
    ~VersionCheck() override {
        mApp.reset();
        TollaroConstants::UseSkin(TollaroConstants::Skins::Tollaro);
    }
    // The value goes in before the start, as the app fetches the settings then; a null key leaves
    // the server without one.
    void StartWithRemote(const char* key, const char* value) {
        if (key) mRemote.SetServerValue(key, value);
        StartApp();
        Tick(0.5);
    }
    bool Latest() { return mApp->GetScene().UI().IsLatestVersion(); }
};

TEST_F(VersionCheck, OutcomesByRemoteValue) {
    // The skin fixes both the key and the local version: Tollaro reads GameVersion_ReSkin1 against
    // 1.0, Dravik reads GameVersion against 1.3. A value under the other skin's key is not seen,
    // so 9.9 under GameVersion leaves Tollaro at "Remote: None" and thus the latest.
    struct Row {
        TollaroConstants::Skins mSkin;
        const char* mKey; // nullptr: nothing set remotely
        const char* mValue;
        bool mLatest;
        const char* mLogged;
    } rows[] = {
        {TollaroConstants::Skins::Tollaro, "GameVersion_ReSkin1", "1.0", true, "Latest build"},
        {TollaroConstants::Skins::Tollaro, "GameVersion_ReSkin1", "1.1", false, "Not latest"},
        {TollaroConstants::Skins::Tollaro, "GameVersion_ReSkin1", "0.9", false, "Not latest"},
        {TollaroConstants::Skins::Tollaro, nullptr, "", true, "Local: 1.0; Remote: None"},
        {TollaroConstants::Skins::Tollaro, "GameVersion", "9.9", true, "Local: 1.0; Remote: None"},
        {TollaroConstants::Skins::Dravik, "GameVersion", "1.3", true, "Latest build"},
        // Any other value counts as newer, an older number too.
        {TollaroConstants::Skins::Dravik, "GameVersion", "1.2", false, "Not latest"},
        {TollaroConstants::Skins::Dravik, "GameVersion", "1.4", false, "Local: 1.3; Remote: 1.4"},
        {TollaroConstants::Skins::Dravik, "GameVersion_ReSkin1", "1.0", true, "Remote: None"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mKey ? r.mKey : "(none)") + " = " + r.mValue);
        mApp.reset();
        mRemote.ClearServerValues();
        mLog.clear();
        TollaroConstants::UseSkin(r.mSkin);
        StartWithRemote(r.mKey, r.mValue);
        EXPECT_EQ(Latest(), r.mLatest);
        EXPECT_TRUE(Logged(r.mLogged));
        EXPECT_EQ(Shown("UpdateNotice"), !r.mLatest) << "the start-up check";
        // The online entry refuses while the versions differ.
        ASSERT_TRUE(mKit.Click(r.mLatest ? "Title/OnlineButton" : "UpdateNotice/CloseButton"));
        // An outdated build has just had its start-up notice closed, so the notice expected below
        // is a new one raised by the online button.
        if (!r.mLatest) {
            ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
        }
        EXPECT_EQ(Flow().CurrentScreen(), r.mLatest ? ScreenID::VersusPlayer : ScreenID::UpdateGame);
        EXPECT_EQ(Shown("UpdateNotice"), !r.mLatest);
        EXPECT_EQ(Game().IsOnlineMultiplayer(), r.mLatest) << "the online mode is entered only by the latest build";
    }
}

TEST_F(VersionCheck, UpdateNoticeOpensOverWhateverShowsAndBackReturnsThere) {
    mRemote.SetServerValue("GameVersion_ReSkin1", "2.0");
    mRemote.SetDelay(3); // the settings come late
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    EXPECT_FALSE(Shown("UpdateNotice"));
    Tick(3.5);
    EXPECT_TRUE(Shown("UpdateNotice"));
    EXPECT_TRUE(Shown("SelectPlayer")) << "over the page, which stays";
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::UpdateGame);
    ASSERT_TRUE(mKit.Click("UpdateNotice/UpdateButton"));
    EXPECT_EQ(mOs.mOpened, std::vector<std::string>{"https://store.tollaro.example/store/apps/details?id=dravik.tollaro.city&hl=en"});
    // The update button opened the store but left the notice up, so this press closes the notice
    // and the next one leaves the page.
    Back();
    EXPECT_FALSE(Shown("UpdateNotice"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::VersusPlayer);
    Back();
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);

    // Every scene starts with the check, so leaving a match brings the notice back over the title.
    PlayAndLeave();
    EXPECT_TRUE(Shown("UpdateNotice"));
    EXPECT_EQ(mRemote.Fetches(), 1) << "the settings are fetched once per run";
}

TEST_F(VersionCheck, LocalModesNeverConsultIt) {
    StartWithRemote("GameVersion_ReSkin1", "2.0");
    ASSERT_TRUE(mKit.Click("UpdateNotice/CloseButton"));
    // The start-up check has already logged its line, so the count taken here is the base; rfind
    // from position 0 matches only lines that begin with the text.
    const int checks = static_cast<int>(std::count_if(mLog.begin(), mLog.end(), [](auto& l) { return l.rfind("Local: ", 0) == 0; }));
    StartPassAndPlay(2);
    EXPECT_FALSE(Shown("UpdateNotice"));
    EXPECT_EQ(std::count_if(mLog.begin(), mLog.end(), [](auto& l) { return l.rfind("Local: ", 0) == 0; }), checks);
}

TEST_F(VersionCheck, NoNetworkRefusesOnlineWithTheNoInternetNotice) {
    mHttp.SetReachable(false);
    // The remote version equals the local one, so the refusal can only come from the missing
    // network.
    StartWithRemote("GameVersion_ReSkin1", "1.0");
    ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
    EXPECT_TRUE(Shown("NoInternetNotice"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::NoInternet);
    ASSERT_TRUE(mKit.Click("NoInternetNotice/CloseButton"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
    // The notice is opened again to close it with the back key this time, which must not reach the
    // title and open the quit dialog.
    ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
    Back();
    EXPECT_FALSE(Shown("NoInternetNotice"));
    EXPECT_FALSE(Shown("QuitDialog"));
}

TEST_F(VersionCheck, FailedSettingsFetchIsLoggedAndPasses) {
    // This value would raise the notice if it arrived, so the missing notice shows that a failed
    // fetch leaves no value behind.
    mRemote.SetServerValue("GameVersion_ReSkin1", "2.0");
    mRemote.FailFetches("HTTP 502");
    StartApp();
    Tick(0.5);
    EXPECT_TRUE(Logged("remote settings: HTTP 502"));
    EXPECT_FALSE(Shown("UpdateNotice"));
    EXPECT_TRUE(Latest());
}

TEST_F(VersionCheck, SettingsReadOverHttpFromTheServer) {
    struct Case {
        const char* mName;
        std::function<void(platform::sim::FakeHttp&, const std::string& url)> mScript;
        bool mNotice;
        const char* mLogged;
    } cases[] = {
        {"newer", [](auto& h, auto& u) { h.ReplyText(u, R"({"GameVersion_ReSkin1": "1.1"})"); }, true, "Not latest"},
        {"same", [](auto& h, auto& u) { h.ReplyText(u, R"({"GameVersion_ReSkin1": "1.0"})"); }, false, "Latest build"},
        {"wrong type", [](auto& h, auto& u) { h.ReplyText(u, R"({"GameVersion_ReSkin1": 1.1})"); }, false,
         "remote settings: settings document refused: the value of \"GameVersion_ReSkin1\" is not a string"},
        {"huge", [](auto& h, auto& u) { h.ReplyText(u, "{\"k\": \"" + std::string(70000, 'v') + "\"}"); }, false,
         "remote settings: larger than 65536 bytes"},
        {"never answers", [](auto& h, auto& u) { h.ReplyNever(u); }, false, ""},
    };
    // The capture copies the fixture's function before the assignment replaces it; calling
    // mConfigure by name inside would call this lambda again without end.
    mConfigure = [base = mConfigure](PlatformServices& s) {
        base(s);
        s.mRemoteSettings = nullptr; // read over the fake network
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mApp.reset();
        mLog.clear();
        c.mScript(mHttp, mServiceSettings.SettingsUrl());
        StartApp();
        Tick(12);
        EXPECT_EQ(Shown("UpdateNotice"), c.mNotice);
        EXPECT_TRUE(Logged(c.mLogged));
        if (c.mNotice) {
            ASSERT_TRUE(mKit.Click("UpdateNotice/CloseButton"));
        }
        ASSERT_TRUE(mKit.Click("Title/OnlineButton"));
        EXPECT_EQ(Shown("UpdateNotice"), c.mNotice) << "the online entry follows the same values";
    }
}

TEST_F(VersionCheck, LabelShowsTheVersion) {
    StartApp();
    EXPECT_EQ(mKit.Text(mKit.Find("Settings/VersionLabel")), "Version 1.0");
}

TEST(HttpRemoteSettings, ReadsStringsAndRefusesOtherDocumentsWhole) {
    platform::sim::FakeHttp http;
    const std::string url = "http://127.0.0.1:1/v1/settings";
    platform::HttpRemoteSettings settings(http, url, 5, 1024);
    // The steps share one reader, so their order matters: 1.0 from the first step must survive the
    // four refusals and give way to 1.1 only at the end. The trailing comma in the first body is
    // accepted.
    struct Step {
        std::string mBody;
        int mStatus;
        bool mOk;
        const char* mError;
        const char* mVersion; // what the key reads afterwards
    } steps[] = {
        {R"({"GameVersion_ReSkin1": "1.0", "GameVersion": "1.3",})", 200, true, "", "1.0"},
        {R"({"GameVersion_ReSkin1": 1.1})", 200, false, "the value of \"GameVersion_ReSkin1\" is not a string", "1.0"},
        {R"(["1.1"])", 200, false, "not a JSON object", "1.0"},
        {"{\"GameVersion_ReSkin1\": \"" + std::string(2000, '9') + "\"}", 200, false, "larger than 1024 bytes", "1.0"},
        {"down", 503, false, "HTTP 503", "1.0"},
        {R"({"GameVersion_ReSkin1": "1.1"})", 200, true, "", "1.1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mBody.substr(0, 60));
        http.ReplyText(url, s.mBody, s.mStatus);
        int answers = 0;
        // Starts as the opposite of the expected result, so a callback that never runs fails the
        // check.
        bool ok = !s.mOk;
        std::string error;
        settings.Fetch([&](bool o, const std::string& e) { ++answers, ok = o, error = e; });
        settings.Fetch([&](bool, const std::string&) { ++answers; });
        EXPECT_EQ(answers, 0) << "never from inside the call";
        // Both callbacks wait until here, where the fake delivers its one answer to them.
        http.Flush();
        EXPECT_EQ(answers, 2) << "a second fetch joins the first";
        EXPECT_EQ(ok, s.mOk);
        EXPECT_NE(error.find(s.mError), std::string::npos) << error;
        EXPECT_TRUE(settings.HasValues());
        EXPECT_EQ(settings.GetString("GameVersion_ReSkin1", "None"), s.mVersion) << "a refused document keeps the last values";
    }
    // Six steps with two fetches each make twelve calls but six requests.
    EXPECT_EQ(http.RequestsFor(url), 6);
    EXPECT_EQ(settings.GetString("Missing", "None"), "None");
}

} // namespace
