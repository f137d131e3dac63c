/*
 * Exercises four platform services through their public calls: stored preferences, built-in texts,
 * picture rendering and sound. The tests share nothing, as each builds its own service object and
 * the preferences file lives in a temporary directory. Missing input is checked beside the good:
 * unknown keys, names and sounds must give a fallback, an empty result or an entry in a list of
 * misses, not a failure.
 */
#include "platform/ArtProvider.h"
#include "platform/QtAudio.h"
#include "platform/QtPrefs.h"
#include "platform/QtResources.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::qt;

TEST(QtPrefs, StringsAndIntegersSurviveTheFile) {
    QTemporaryDir dir;
    // The directory is declared before both preference objects, so it is destroyed after them and
    // the file exists for as long as either may use it.
    const QString path = dir.filePath("prefs.ini");
    {
        // This object goes out of scope before the file is opened again, so the values read below
        // must come from disk and not from a live instance.
        QtPrefs prefs(path);
        EXPECT_FALSE(prefs.HasKey("BGMusic"));
        EXPECT_EQ(prefs.GetString("BGMusic", "fallback"), "fallback");
        prefs.SetString("BGMusic", "False");
        prefs.SetInt("GameSaved", 1);
        prefs.SetInt("Negative", -42);
        prefs.SetString("Odd/Key", "kept");
        prefs.Save();
    }
    QtPrefs again(path);
    EXPECT_EQ(again.GetString("BGMusic"), "False");
    EXPECT_EQ(again.GetInt("GameSaved"), 1);
    EXPECT_EQ(again.GetInt("Negative"), -42);
    EXPECT_EQ(again.GetString("Odd/Key"), "kept");
    EXPECT_EQ(again.GetInt("BGMusic", 7), 7) << "text that is no number reads as the fallback";
    // The deletion is read back from the same object without a Save, so this covers the values in
    // memory, not the file.
    again.DeleteKey("GameSaved");
    EXPECT_FALSE(again.HasKey("GameSaved"));
    EXPECT_EQ(again.GetInt("GameSaved", 3), 3);
}

TEST(QtResources, ReadsTheBuiltInTextsAndRefusesOddNames) {
    QtResources res;
    auto board = res.LoadText("Tollaro_OriginalBoard");
    // Stops here on failure, because the next line dereferences the optional.
    ASSERT_TRUE(board.has_value());
    EXPECT_NE(board->find("\"Tiles\""), std::string::npos);
    EXPECT_FALSE(res.LoadText("NoSuchResource").has_value());
    EXPECT_FALSE(res.LoadText("../CMakeLists").has_value());
    EXPECT_FALSE(res.LoadText("").has_value());
}

TEST(ArtProvider, RendersTintsAndCutsPictures) {
    ArtProvider art;
    QImage die = art.Render("dice/3", Qt::white, 1, QSize(64, 64));
    ASSERT_EQ(die.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(die.pixel(32, 32)), 255);

    // Pictures drawn white take the tint.
    QImage red = art.Render("ui/tab_inactive", QColor(255, 0, 0), 1, QSize(168, 75));
    QRgb p = red.pixel(84, 37);
    EXPECT_GT(qRed(p), 200);
    EXPECT_LT(qGreen(p), 20);
    EXPECT_LT(qBlue(p), 20);

    // A quarter fill keeps the quarter clockwise from twelve o'clock.
    QImage quarter = art.Render("ui/tab_inactive", Qt::white, 0.25, QSize(168, 75));
    // The centre is about (84, 37). The point (120, 20) lies right of it and above, inside the
    // first quarter; (40, 55) lies left and below, so it must be fully transparent.
    EXPECT_GT(qAlpha(quarter.pixel(120, 20)), 200);
    EXPECT_EQ(qAlpha(quarter.pixel(40, 55)), 0);

    // A missing picture is nothing, and remembered.
    QImage none = art.Render("no/such", Qt::white, 1, QSize(32, 32));
    EXPECT_EQ(none.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(none.pixel(0, 0)), 0);
    EXPECT_TRUE(art.MissingPictures().count("no/such"));
    EXPECT_EQ(art.Render("../../etc/x", Qt::white, 1, QSize(8, 8)).size(), QSize(1, 1));

    // Through the provider's id form: <rrggbb>/<fill>/<name>.
    QSize size;
    // The picture's name holds a slash itself, so just the first two slashes split the id and the
    // rest stays whole as the name.
    QImage viaId = art.requestImage("ff0000/1000/ui/tab_inactive", &size, QSize(168, 75));
    EXPECT_EQ(size, viaId.size());
    EXPECT_GT(qRed(viaId.pixel(84, 37)), 200);
}

TEST(QtAudio, ASilentOutputPlaysNothingAndNotesMissingSounds) {
    QtAudio audio(true);
    EXPECT_FALSE(audio.HasDevice());
    audio.PlayEffect("ButtonTap");
    audio.PlayEffect("NoSuchRole");
    audio.SetMusicEnabled(true);
    audio.PlayMusicFromStart();
    EXPECT_TRUE(audio.MusicEnabled());
    // The known role leaves no entry, and the unknown one is noted although there is no device to
    // play it on.
    EXPECT_EQ(audio.MissingRoles(), (std::set<std::string>{"NoSuchRole"}));
}

TEST(QtAudio, EverySoundRoleHasItsFile) {
    QtAudio audio(true);
    for (const char* role : {"ButtonTap", "CoinExchange", "PreviewCard", "DialogBox", "RollDice", "WonGame", "LostGame",
                             "PawnMovement", "TradeAccepted", "TradeDeclined", "BoughtSite", "BuildHouse",
                             "MortgageProperty", "Success", "GoToJail", "PoliceSiren", "ChatRecieved", "Music"}) {
        // Since misses are noted on a silent output too, playing each role is enough to find one
        // without a sound, with no audio hardware needed.
        audio.PlayEffect(role);
    }
    EXPECT_TRUE(audio.MissingRoles().empty());
}
