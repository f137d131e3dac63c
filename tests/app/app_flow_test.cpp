// The real scene and the game together, pressed as a person would, in virtual time.
#include "MatchFixture.h"

#include "platform/Random.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests here start on the title page and walk to the board themselves, because StartMatch
// would call StartApp a second time and build a second shell and game over the first.
class AppFlowTest : public MatchFixture {
protected:
    // Seat 1 rolls 1 + 3 and lands on the income tax square.
    void SetUp() override { StartApp({1, 3, 2, 4, 3, 5}); }
};

// Walks pass and play from the title to the first roll. The dice come from the script given in
// SetUp, so the square, the faces and the money change can be checked against known values.
TEST_F(AppFlowTest, TitleToSeatCountToMatchToRoll) {
    EXPECT_TRUE(Shown("Title"));
    // Start-up makes only the pages it fills; the seat count's and the board's wait to be shown.
    EXPECT_TRUE(kit().MadePages().empty());
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    EXPECT_FALSE(Shown("Title"));
    EXPECT_TRUE(Shown("SelectPlayer"));
    // Set to 3 here so that the tabs can be told from a fixed count later: seats are numbered from
    // 0, so Seat2 must show and Seat3 must not.
    kit().SetValue(kit().Find("SelectPlayer/Slider"), 3);
    EXPECT_EQ(TextOf("SelectPlayer/CountLabel"), "3");

    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7); // the opening: squares pop in, then the countdown
    ASSERT_TRUE(Shown("BoardPage"));
    // The list is compared in order, so it also pins when each page was made: the seat count's
    // page before the board's, and no other page by this point.
    EXPECT_EQ(kit().MadePages(), (std::vector<std::string>{"SelectPlayer", "BoardPage"}));
    EXPECT_FALSE(Shown("BoardPage/Opening"));
    EXPECT_TRUE(Shown("BoardPage/SeatTabs/Seat2"));
    EXPECT_FALSE(Shown("BoardPage/SeatTabs/Seat3"));
    // A side holds the squares between two corners: with corners at 0 and 10, squares 1 to 9 make
    // nine children.
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Board/Side0")), 9);

    // The element is looked up once, while the piece is still under square 0. The roll moves it to
    // another parent, so this path would no longer find it, but the handle kept here still does.
    auto piece = kit().Find("BoardPage/Board/0/Contents/Player1");
    ASSERT_NE(piece, platform::ui::kNoElement) << "pieces start on the start square";
    const auto start = kit().WorldPosition(piece);
    const std::string moneyBefore = TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel");

    ASSERT_TRUE(kit().Click("BoardPage/RollGroup/RollButton"));
    Run(5);
    EXPECT_EQ(kit().Picture(kit().Find("BoardPage/Dice/Face1")), "dice/1");
    EXPECT_EQ(kit().Picture(kit().Find("BoardPage/Dice/Face2")), "dice/3");
    // 1 + 3 = 4, so the same piece must now hang under the fourth square of the first side.
    // Comparing parents proves it is the piece itself that moved.
    EXPECT_EQ(kit().Parent(piece), kit().Find("BoardPage/Board/Side0/4/Contents")) << "four hops to the tax square";
    const auto end = kit().WorldPosition(piece);
    EXPECT_GT(std::abs(end.x - start.x), 200) << "the piece moved along the bottom row";
    // Only a change is asked for here, not the amount of the tax.
    EXPECT_NE(TextOf("BoardPage/SeatTabs/Seat0/MoneyLabel"), moneyBefore);

    QImage shot = shell->Grab();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/app_board.png");

    // The streamed message is evaluated only when the check fails, so begin() is never
    // dereferenced on an empty set.
    EXPECT_TRUE(kit().MissingPaths().empty()) << *kit().MissingPaths().begin();
    EXPECT_TRUE(shell->Art().MissingPictures().empty()) << *shell->Art().MissingPictures().begin();
}

// Plays one match up to the board, leaves it, then starts another on the same shell and game, so
// anything the first match left behind in the scene would show in the second.
TEST_F(AppFlowTest, LeavingAMatchRebuildsTheSceneAndTheTitleWorks) {
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    Run(0.1);
    EXPECT_TRUE(Shown("Pause"));
    ASSERT_TRUE(kit().Click("Pause/LeaveButton"));
    // No frame runs between these two clicks, so the confirm button has to be clickable as soon as
    // the leave button has been pressed.
    ASSERT_TRUE(kit().Click("LeaveConfirm/ConfirmButton"));
    Run(0.5);
    EXPECT_TRUE(Shown("Title"));
    EXPECT_FALSE(Shown("BoardPage"));
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Board/Side0")), 0) << "the old match's squares are gone";
    // The scene outlives the match: what a match renamed (the corners become 0, 10, 20, 30) the
    // next one must still find by its scene name.
    EXPECT_NE(kit().Find("BoardPage/Board/Corner0"), platform::ui::kNoElement) << "the corner squares kept the previous match's names";
    // A second match builds its board afresh.
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    EXPECT_EQ(kit().ChildCount(kit().Find("BoardPage/Board/Side2")), 9);
    EXPECT_TRUE(kit().MissingPaths().empty()) << *kit().MissingPaths().begin();
}

// Music is on at the start, so one click turns it off. The stored setting, the status picture, the
// toggle and the audio itself are checked separately, as each could fall out of step with the
// others.
TEST_F(AppFlowTest, TheMusicSwitchIsRememberedAndShown) {
    ASSERT_TRUE(kit().Click("Title/SettingsButton"));
    Run(0.1);
    ASSERT_TRUE(Shown("Settings"));
    ASSERT_TRUE(kit().Click("Settings/MusicToggle"));
    Run(0.1);
    EXPECT_EQ(shell->Prefs().GetString("BGMusic"), "False");
    EXPECT_EQ(kit().Picture(kit().Find("Settings/MusicStatus")), "ui/music_off");
    EXPECT_FALSE(kit().IsOn(kit().Find("Settings/MusicToggle")));
    EXPECT_FALSE(shell->Audio().MusicEnabled());
}

TEST_F(AppFlowTest, HelpPagesForwardAndBackFromSettingsAndFromPause) {
    // Gives the index of the help window on show, or -1 when none is. It goes through all seven
    // instead of stopping at the first, so two windows shown together fail the test.
    auto page = [&] {
        int shown = -1;
        for (int i = 0; i < 7; ++i) {
            if (Shown("Help/Window" + std::to_string(i))) {
                EXPECT_EQ(shown, -1) << "one page at a time";
                shown = i;
            }
        }
        return shown;
    };
    ASSERT_TRUE(kit().Click("Title/SettingsButton"));
    ASSERT_TRUE(kit().Click("Settings/HelpButton"));
    Run(0.1);
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(Usable("Help/PreviousButton")) << "nothing before the first page";
    ASSERT_TRUE(kit().Click("Help/NextButton"));
    // Read without running a frame: the page has to turn within the click itself.
    EXPECT_EQ(page(), 1);
    ASSERT_TRUE(kit().Click("Help/NextButton"));
    Run(0.1);
    EXPECT_EQ(page(), 2);
    for (int next = 3; next < 7; ++next) {
        ASSERT_TRUE(kit().Click("Help/NextButton"));
        EXPECT_EQ(page(), next);
    }
    Run(0.1);
    // The label counts from 1 while the windows count from 0, so window 6 reads as page 7 of 7.
    EXPECT_EQ(TextOf("Help/PageLabel"), "7 / 7");
    EXPECT_FALSE(Usable("Help/NextButton")) << "nothing after the last page";
    Snapshot("app_help_last_page");
    ASSERT_TRUE(kit().Click("Help/PreviousButton"));
    EXPECT_EQ(page(), 5);
    ASSERT_TRUE(kit().Click("Help/CloseButton"));
    EXPECT_TRUE(Shown("Settings"));
    EXPECT_EQ(page(), -1);

    ASSERT_TRUE(kit().Click("Settings/BackButton"));
    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    Run(7);
    ASSERT_TRUE(kit().Click("BoardPage/Options/Menu"));
    ASSERT_TRUE(kit().Click("Pause/HelpButton"));
    // Opened from the pause page, help starts at window 1, not at window 0 as it does from the
    // settings. Window 0 can still be reached with the previous button, as the steps below show.
    EXPECT_EQ(page(), 1);
    ASSERT_TRUE(kit().Click("Help/NextButton"));
    EXPECT_EQ(page(), 2);
    ASSERT_TRUE(kit().Click("Help/PreviousButton"));
    ASSERT_TRUE(kit().Click("Help/PreviousButton"));
    Run(0.1);
    EXPECT_EQ(page(), 0);
    Snapshot("app_help_from_pause");
    // Going back through the flow, without the close button, must return to the page help was
    // opened from: the pause page here, the settings above.
    game->GetScene().Flow().OnBack();
    EXPECT_TRUE(Shown("Pause"));
    EXPECT_FALSE(Shown("Help"));
}

TEST_F(AppFlowTest, ADimmedButtonIgnoresTaps) {
    // ONLINE answers a tap (the version gate, or word that online play is coming), so it serves
    // here dimmed by hand: a finger on a dimmed button changes nothing.
    QQuickItem* online = kit().Item(kit().Find("Title/OnlineButton"));
    ASSERT_NE(online, nullptr);
    kit().SetInteractable(kit().Find("Title/OnlineButton"), false);
    EXPECT_FALSE(kit().Interactable(kit().Find("Title/OnlineButton")));
    // The toolkit's own click reports the refusal. The mouse click below goes through the window
    // instead, so the path a real finger takes is tested as well.
    EXPECT_FALSE(kit().Click("Title/OnlineButton"));
    const QPoint centre = online->mapToScene(QPointF(online->width() / 2, online->height() / 2)).toPoint();
    QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, centre);
    Run(0.3);
    EXPECT_TRUE(Shown("Title"));
    // The visible page and the flow's idea of the current screen are checked apart, since a tap
    // could change one without the other.
    EXPECT_EQ(game->GetScene().Flow().CurrentScreen(), Quarn::Vexil::Tollaro::UI::ScreenID::Title);
    for (const char* page : {"NewOrContinue", "SelectPlayer", "Settings", "BoardPage", "QuitDialog"}) EXPECT_FALSE(Shown(page)) << page;
    // The same finger on a live button does go through.
    QQuickItem* pass = kit().Item(kit().Find("Title/PassAndPlayButton"));
    QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, pass->mapToScene(QPointF(pass->width() / 2, pass->height() / 2)).toPoint());
    Run(0.3);
    EXPECT_TRUE(Shown("SelectPlayer"));
}

TEST_F(AppFlowTest, TheBackKeyOpensAndClosesTheQuitDialog) {
    // StartApp installs no back handler, so the test connects the key to the flow itself.
    shell->SetBackHandler([this] { game->GetScene().Flow().OnBack(); });
    QTest::keyClick(&shell->View(), Qt::Key_Escape);
    Run(0.1);
    EXPECT_TRUE(Shown("QuitDialog"));
    // The second press must close the dialog and stay on the title page, not open the dialog
    // again.
    QTest::keyClick(&shell->View(), Qt::Key_Escape);
    Run(0.1);
    EXPECT_FALSE(Shown("QuitDialog"));
    EXPECT_TRUE(Shown("Title"));
}

} // namespace

namespace {

class FirstStartTest : public MatchFixture {
protected:
    void SetUp() override {
        // Must come before StartApp, which reads the flag and otherwise marks the profile as set
        // up, skipping the page these tests need.
        presetProfile = false;
        StartApp({1, 2});
    }
    // A finger on the name field, select all, and the keys of `name`.
    void TypeName(const QString& name) {
        QQuickItem* field = kit().Item(kit().Find("Profile/NameField"));
        // A failed ASSERT leaves only this helper, not the calling test, which then fails on its
        // own check of the field's text.
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(&shell->View(), Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
        // The field already holds a name when the page is opened again; without selecting it all,
        // the new keys would be added to the old name.
        QTest::keyClick(&shell->View(), Qt::Key_A, Qt::ControlModifier);
        // Keys are sent as single Latin-1 characters, so names used here have to stay within that
        // set.
        for (QChar c : name) QTest::keyClick(&shell->View(), c.toLatin1());
        Run(0.2);
    }
};

TEST_F(FirstStartTest, TheProfileNameCanBeChangedAgainAfterItIsFirstSet) {
    ASSERT_TRUE(kit().Click("ProfileCreate/SetupButton"));
    Run(0.3);
    // The first name is set through the first-start page, the next two through the edit button on
    // the title, so a field that accepts only one change is caught on the second pass.
    for (const QString& name : {QStringLiteral("Robin"), QStringLiteral("Sam"), QStringLiteral("Alex")}) {
        ASSERT_TRUE(Shown("Profile"));
        TypeName(name);
        EXPECT_EQ(TextOf("Profile/NameField"), name.toStdString());
        ASSERT_TRUE(kit().Click("Profile/DoneButton"));
        Run(0.3);
        ASSERT_TRUE(Shown("Title"));
        EXPECT_EQ(TextOf("Title/ProfileLabel"), name.toStdString());
        EXPECT_EQ(shell->Prefs().GetString("LocalPlayer_Name"), name.toStdString());
        ASSERT_TRUE(kit().Click("Title/EditProfileButton"));
        Run(0.3);
        EXPECT_EQ(TextOf("Profile/NameField"), name.toStdString()) << "the page opens with the name as it is";
    }
}

} // namespace
