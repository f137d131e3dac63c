// The stored choices of how matches are presented: the game speed and the pass screen.
#include "platform/Prefs.h"
#include "services/PlaySettings.h"

#include <gtest/gtest.h>

namespace {

// Fills an in-memory store with raw texts, builds the settings over it and checks what they read,
// then turns the path round and writes through the setters. Speed names match by exact case, so
// "instant" reads as Normal. The pass screen is on when nothing is stored, yet a text such as
// "yes" or "false" turns it off.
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
        // A null text leaves the key absent, which is a different case from a stored text.
        if (c.mSpeedText) prefs.SetString(PlaySettings::kSpeedKey, c.mSpeedText);
        if (c.mPassText) prefs.SetString(PlaySettings::kPassScreenKey, c.mPassText);
        const PlaySettings settings(prefs);
        EXPECT_EQ(settings.GetSpeed(), c.mSpeed) << (c.mSpeedText ? c.mSpeedText : "(absent)");
        EXPECT_EQ(settings.IsPassScreenOn(), c.mPassOn) << (c.mPassText ? c.mPassText : "(absent)");
    }
    platform::MemoryPrefs prefs;
    PlaySettings settings(prefs);
    // Ending on Normal, the default, shows that a stored Fast is really replaced.
    for (Speed s : {Speed::Instant, Speed::Fast, Speed::Normal}) {
        settings.SetSpeed(s);
        EXPECT_EQ(settings.GetSpeed(), s);
    }
    settings.SetPassScreen(false);
    EXPECT_EQ(prefs.GetString(PlaySettings::kPassScreenKey), "False");
    EXPECT_LT(PlaySettings::TimeScale(Speed::Normal), PlaySettings::TimeScale(Speed::Fast));
    EXPECT_LT(PlaySettings::TimeScale(Speed::Fast), PlaySettings::TimeScale(Speed::Instant));
}

} // namespace
