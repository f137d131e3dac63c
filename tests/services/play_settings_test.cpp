// The stored choices of how matches are presented: the game speed, the pass screen, the text size
// and the colour marks.
#include "platform/Prefs.h"
#include "services/PlaySettings.h"

#include <gtest/gtest.h>

namespace {

// Each row writes raw text into an empty store and builds the settings over it. Speed names must
// match exactly, case included, or the speed is Normal. The pass screen differs: absent or empty
// text leaves it on, while "yes" and "false" both turn it off.
TEST(PlaySettings, StoredTextsReadBackAndAnythingElseIsTheDefault) {
    using Speed = PlaySettings::Speed;
    struct Case {
        const char* mSpeedText; // nullptr: never stored
        Speed mSpeed;
        const char* mPassText;
        bool mPassOn;
    } cases[] = {
        {nullptr, Speed::Normal, nullptr, true},     {"Normal", Speed::Normal, "True", true},
        {"Fast", Speed::Fast, "False", false},        {"Instant", Speed::Instant, "", true},
        {"instant", Speed::Normal, "false", false},   {"2", Speed::Normal, "yes", false},
    };
    for (const Case& c : cases) {
        platform::MemoryPrefs prefs;
        // A null leaves the key unset, which keeps "never stored" apart from a stored empty text.
        if (c.mSpeedText) prefs.SetString(PlaySettings::kSpeedKey, c.mSpeedText);
        if (c.mPassText) prefs.SetString(PlaySettings::kPassScreenKey, c.mPassText);
        const PlaySettings settings(prefs);
        EXPECT_EQ(settings.GetSpeed(), c.mSpeed) << (c.mSpeedText ? c.mSpeedText : "(absent)");
        EXPECT_EQ(settings.IsPassScreenOn(), c.mPassOn) << (c.mPassText ? c.mPassText : "(absent)");
    }
    platform::MemoryPrefs prefs;
    PlaySettings settings(prefs);
    // Normal comes last so that it has to replace a stored Fast and cannot pass merely as the
    // default.
    for (Speed s : {Speed::Instant, Speed::Fast, Speed::Normal}) {
        settings.SetSpeed(s);
        EXPECT_EQ(settings.GetSpeed(), s);
    }
    settings.SetPassScreen(false);
    EXPECT_EQ(prefs.GetString(PlaySettings::kPassScreenKey), "False");
    // Only the order of the scales is fixed here, so their values can be tuned without touching
    // this test.
    EXPECT_LT(PlaySettings::TimeScale(Speed::Normal), PlaySettings::TimeScale(Speed::Fast));
    EXPECT_LT(PlaySettings::TimeScale(Speed::Fast), PlaySettings::TimeScale(Speed::Instant));
}

// The reading settings look as the game always did until chosen: standard text, no marks.
TEST(PlaySettings, TextSizeAndColourMarksAreStandardAndOffUntilChosen) {
    using Size = PlaySettings::TextSize;
    // The marks are off by default, so absent, empty and lower-case "true" all read as off, and
    // "True" turns them on. A size name in the wrong case falls back to Standard.
    struct Case {
        const char* mSizeText; // nullptr: never stored
        Size mSize;
        const char* mMarksText;
        bool mMarksOn;
    } cases[] = {
        {nullptr, Size::Standard, nullptr, false}, {"Large", Size::Large, "True", true}, {"Largest", Size::Largest, "False", false},
        {"largest", Size::Standard, "", false},    {"2", Size::Standard, "true", false},
    };
    for (const Case& c : cases) {
        platform::MemoryPrefs prefs;
        if (c.mSizeText) prefs.SetString(PlaySettings::kTextSizeKey, c.mSizeText);
        if (c.mMarksText) prefs.SetString(PlaySettings::kColourMarksKey, c.mMarksText);
        const PlaySettings settings(prefs);
        EXPECT_EQ(settings.GetTextSize(), c.mSize) << (c.mSizeText ? c.mSizeText : "(absent)");
        EXPECT_EQ(settings.IsColourMarksOn(), c.mMarksOn) << (c.mMarksText ? c.mMarksText : "(absent)");
    }
    platform::MemoryPrefs prefs;
    PlaySettings settings(prefs);
    // Standard comes last so that it must overwrite a stored Large.
    for (Size s : {Size::Largest, Size::Large, Size::Standard}) {
        settings.SetTextSize(s);
        // Reading through a new object over the same store shows that the choice was written there
        // and not just kept in the setter's object.
        EXPECT_EQ(PlaySettings(prefs).GetTextSize(), s);
    }
    settings.SetColourMarks(true);
    EXPECT_TRUE(PlaySettings(prefs).IsColourMarksOn());
}

} // namespace
