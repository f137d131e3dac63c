// Moving between pages, the back key, and the profile on the title page.
#include "MatchFixture.h"
#include "services/LoginMode.h"

#include "ui/ScreenFlow.h"

using namespace Quarn::Vexil::Tollaro;
using ScreenID = UI::ScreenID;

namespace {

// Walks the app's local pages by button clicks and the back key and compares the current screen
// with the pages on show. Saved state is written to mPrefs or read from it directly, so the tests
// also fix which keys and values the pages depend on. Leaving a match replaces the scene, which is
// why F() looks the flow up on each call and must not be cached across a Tick.
class Flow : public MatchFixture {
protected:
    ScreenFlow& F() { return mApp->GetScene().Flow(); }
    bool Shown(const char* page) { return mKit.IsActive(mKit.Find(page)); }
};

TEST_F(Flow, BackKeyWalksThePagesBack) {
    StartApp();
    // The steps form one path, each starting where the last one ended. Help returns to Settings
    // and Settings to the title, where one more back press opens the quit dialog and the next
    // closes it again.
    struct Step {
        const char* mPress; // a button, or nullptr for the back key
        ScreenID mScreen;
        const char* mShown;
    } steps[] = {
        {"Title/PassAndPlayButton", ScreenID::VersusPlayer, "SelectPlayer"},
        {nullptr, ScreenID::Title, "Title"},
        {"Title/SettingsButton", ScreenID::Settings, "Settings"},
        {"Settings/HelpButton", ScreenID::Help, "Help/Window0"},
        {nullptr, ScreenID::Settings, "Settings"},
        {nullptr, ScreenID::Title, "Title"},
        {nullptr, ScreenID::Exit, "QuitDialog"},
        {nullptr, ScreenID::Title, "Title"},
        {"Title/SinglePlayerButton", ScreenID::VersusPlayer, "SelectPlayer"},
        {"SelectPlayer/PlayButton", ScreenID::Game, "BoardPage"},
    };
    for (const auto& s : steps) {
        if (s.mPress) {
            ASSERT_TRUE(mKit.Click(s.mPress)) << s.mPress;
        } else {
            F().BackButtonHandler();
        }
        EXPECT_EQ(F().CurrentScreen(), s.mScreen) << (s.mPress ? s.mPress : "back");
        EXPECT_TRUE(Shown(s.mShown)) << s.mShown;
    }
    EXPECT_FALSE(Shown("Title"));
    EXPECT_FALSE(Shown("BoardPage/Options/Chat")) << "no chat without a room";
    // On the board the back key toggles the pause page and does not leave the match.
    F().BackButtonHandler();
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Pause);
    EXPECT_TRUE(Shown("Pause"));
    F().BackButtonHandler();
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Game);
    EXPECT_FALSE(Shown("Pause"));
}

TEST_F(Flow, SinglePlayerOffersContinueOnlyWithASave) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/SinglePlayerButton"));
    EXPECT_EQ(F().CurrentScreen(), ScreenID::VersusPlayer) << "no save: straight to the seat count";
    // The default of -1 tells a key that was never written from a stored 0; here the click itself
    // has to have stored the 0.
    EXPECT_EQ(mPrefs.GetInt("GameSaved", -1), 0);
    F().BackButtonHandler();
    // Set while the app is running, so the flag must be read when the button is pressed and not
    // just at the start.
    mPrefs.SetInt("GameSaved", 1);
    ASSERT_TRUE(mKit.Click("Title/SinglePlayerButton"));
    EXPECT_EQ(F().CurrentScreen(), ScreenID::NewOrContinue);
    ASSERT_TRUE(mKit.Click("NewOrContinue/NewGameButton"));
    EXPECT_EQ(F().CurrentScreen(), ScreenID::VersusPlayer);
    EXPECT_EQ(mPrefs.GetInt("GameSaved", -1), 0) << "a new game drops the save";
}

// The flag is absent at first, becomes 1 on the first leave and 0 on the second. It is stored as
// soon as leaving is confirmed, before the tick that brings the new scene.
TEST_F(Flow, LeavingAlternatesTheAdvertFlagAndRebuildsTheScene) {
    StartPassAndPlay(2);
    EXPECT_FALSE(mPrefs.HasKey("AdFlag"));
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
    ASSERT_TRUE(mKit.Click("LeaveConfirm/ConfirmButton"));
    EXPECT_EQ(mPrefs.GetInt("AdFlag", -1), 1);
    Tick(0.1);
    EXPECT_EQ(F().CurrentScreen(), ScreenID::Title);
    EXPECT_TRUE(Shown("Title"));
    EXPECT_FALSE(Shown("BoardPage"));
    EXPECT_EQ(mScenesDiscarded, 1) << "the platform hears of the scene it may stop drawing";
    // The second match runs in the rebuilt scene, so the flag has to be carried by the preferences
    // and not by the scene.
    StartPassAndPlay(2);
    ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(mKit.Click("Pause/LeaveButton"));
    ASSERT_TRUE(mKit.Click("LeaveConfirm/ConfirmButton"));
    EXPECT_EQ(mPrefs.GetInt("AdFlag", -1), 0);
}

// Name and picture fall back separately: ID 99 keeps the name Robin but gets the default avatar,
// while an empty name becomes "Guest". A social ID is not taken for a guest avatar number, so 123
// shows the default here.
TEST_F(Flow, TheTitleShowsTheStoredProfileOrAGuest) {
    struct Case {
        const char* mMode;
        const char* mId;
        const char* mName;
        const char* mLabel;
        const char* mPicture;
    } cases[] = {
        {"", "", "", "Guest", "guests/default"},
        {"Guest", "7", "Robin", "Robin", "guests/7"},
        {"Guest", "99", "Robin", "Robin", "guests/default"},
        {"Guest", "x", "", "Guest", "guests/default"},
        {"Social", "123", "Kim", "Kim", "guests/default"},
        {LoginMode::kEarlierSocial.data(), "123", "Kim", "Kim", "guests/default"}, // an earlier build's value
    };
    for (const auto& c : cases) {
        // The old app is gone before the preferences change, and the new one starts after all
        // three are written, so each case is read by a fresh start.
        mApp.reset();
        mPrefs.SetString("LocalPlayer_Mode", c.mMode);
        mPrefs.SetString("LocalPlayer_ID", c.mId);
        mPrefs.SetString("LocalPlayer_Name", c.mName);
        StartApp();
        EXPECT_EQ(mKit.Text(mKit.Find("Title/ProfileLabel")), c.mLabel) << c.mMode << c.mId;
        EXPECT_EQ(mKit.Picture(mKit.Find("Title/ProfilePicture")), c.mPicture) << c.mMode << c.mId;
        // The fallback name goes into the profile itself and not just into the label.
        EXPECT_EQ(Game().mPlayerProfile.mName, c.mLabel);
    }
}

} // namespace
