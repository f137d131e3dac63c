// The first start and the next one against a real tollaro-server with its backend on loopback:
// the profile-create page, the profile page, the stored profile, and at the next start the login
// to our backend and the profile on the title page. Screenshots land beside the test binary.
#include "LocalServer.h"
#include "MatchFixture.h"

#include <QElapsedTimer>
#include <QTest>

#ifdef TOLLARO_SERVER_BINARY

namespace {

class ProfileOnServer : public MatchFixture {
protected:
    void SetUp() override {
        presetProfile = false;
        ASSERT_TRUE(mServer.Start({"--backend", "on", "--data-dir", dir.filePath("server-data")})) << mServer.Error();
    }
    void TearDown() override {
        MatchFixture::TearDown();
        mServer.Stop();
    }
    AppShell::Options ShellOptions() override {
        AppShell::Options options;
        options.adsEnabled = false;
        options.serverAddress = mServer.Address();
        return options;
    }
    void Shot(const char* name) { shell->Grab().save(QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/" + name); }
    void Restart() {
        game.reset();
        shell.reset();
        logLines.clear();
        StartApp({1, 2});
    }

    LocalServer mServer;
};

TEST_F(ProfileOnServer, FirstStartMakesTheProfileAndTheNextStartLogsInAndShowsIt) {
    StartApp({1, 2});
    ASSERT_TRUE(Shown("ProfileCreate"));
    EXPECT_FALSE(Shown("Title"));
    Shot("profile_create.png");

    ASSERT_TRUE(kit().Click("ProfileCreate/SetupButton"));
    Run(0.3);
    ASSERT_TRUE(Shown("Profile"));
    EXPECT_FALSE(Shown("Profile/BackButton")) << "a first profile cannot be left unmade";
    EXPECT_FALSE(Shown("Profile/Pictures/List/Entry7")) << "hidden in the picker";
    ASSERT_TRUE(kit().Click("Profile/Pictures/List/Entry12"));
    kit().SetText(kit().Find("Profile/NameField"), "  Robin  ");
    Run(0.3);
    EXPECT_EQ(kit().Picture(kit().Find("Profile/SelectedPicture")), "guests/12");
    Shot("profile_page.png");

    // This build has no social login: a notice says so and nothing else changes.
    ASSERT_TRUE(kit().Click("Profile/LoginButton"));
    Run(0.2);
    EXPECT_TRUE(Shown("SocialNotice"));
    Shot("profile_social_notice.png");
    ASSERT_TRUE(kit().Click("SocialNotice/CloseButton"));
    EXPECT_EQ(kit().Picture(kit().Find("Profile/SelectedPicture")), "guests/12");

    ASSERT_TRUE(kit().Click("Profile/DoneButton"));
    Run(0.2);
    ASSERT_TRUE(Shown("Title"));
    EXPECT_EQ(TextOf("Title/ProfileLabel"), "Robin");
    EXPECT_EQ(shell->Prefs().GetString("ProfileSetup"), "True");
    EXPECT_EQ(shell->Prefs().GetString("LocalPlayer_Mode"), "Guest");
    EXPECT_EQ(shell->Prefs().GetString("LocalPlayer_ID"), "12");
    EXPECT_EQ(shell->Prefs().GetString("LocalPlayer_Name"), "Robin");
    // The done step logs in as well.
    EXPECT_TRUE(RunUntil([&] { return Logged("GetLeaderboardAroundCurrentUserSuccess count : "); })) << "the backend chain did not finish";

    Restart();
    EXPECT_FALSE(Shown("ProfileCreate"));
    ASSERT_TRUE(Shown("Title"));
    EXPECT_EQ(TextOf("Title/ProfileLabel"), "Robin");
    EXPECT_EQ(kit().Picture(kit().Find("Title/ProfilePicture")), "guests/12");
    ASSERT_TRUE(RunUntil([&] { return Logged("GetLeaderboardAroundCurrentUserSuccess count : 1"); }))
        << "the start-up login to our backend did not reach the leaderboard";
    EXPECT_TRUE(Logged("Data pushed successfully"));
    EXPECT_TRUE(Logged("SubmitScoreSuccess"));
    EXPECT_FALSE(Logged("Backend login failed"));
    Run(0.3);
    Shot("profile_title.png");
}

} // namespace

#endif
