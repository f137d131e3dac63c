// Debug channels and the audio switches.
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A message's colour selects its channel. SetUp writes one line for each channel that is on, in a
// fixed order, which makes the list a check of the default switches.
TEST(Debugger, ChannelsFilterByColour) {
    std::vector<std::string> lines;
    Debugger debugger([&](std::string_view l) { lines.emplace_back(l); });
    debugger.SetUp();
    EXPECT_EQ(lines, (std::vector<std::string>{"Room", "Queue", "GameEvent", "AuctionEvent", "Features",
                                               "SpecialCard", "AI"}))
        << "the UI channel is off by default";
    lines.clear();
    debugger.Log("ui line", Debugger::UI);
    EXPECT_TRUE(lines.empty());
    // The switch is static and so shared by all Debugger objects. It is put back to false below so
    // that later tests in the same process still find the channel off.
    Debugger::mEnableUI = true;
    debugger.Log("ui line", Debugger::UI);
    debugger.Log("card", Debugger::SpecialCard);
    Debugger::mEnableUI = false;
    // A colour that belongs to no channel is dropped, not written by default.
    debugger.Log("not a channel", {0.1f, 0.2f, 0.3f, 1});
    debugger.Log("nearly UI", {1.0f, 0.92f, 0.015686275f, 1});
    EXPECT_EQ(lines, (std::vector<std::string>{"ui line", "card"}));
}

TEST(AudioManager, SwitchesStartOnAndAreStoredOnlyWhenUsed) {
    platform::MemoryPrefs prefs;
    platform::RecordingAudio out;
    AudioManager audio(out, prefs);
    EXPECT_TRUE(audio.IsMusicOn());
    EXPECT_TRUE(audio.IsSoundOn());
    EXPECT_TRUE(out.mMusicEnabled);
    // Reading the defaults must not store them; a key appears only once its switch is toggled.
    EXPECT_FALSE(prefs.HasKey("BGMusic"));
    EXPECT_FALSE(prefs.HasKey("SfxMusic"));

    // The first toggle turns the default on to off and stores "False" under the effects key alone.
    audio.OnToggleSFX();
    audio.PlayButtonTap();
    audio.PlayDialogBox();
    EXPECT_TRUE(out.mPlayed.empty()) << "sound effects off silences taps and notices";
    EXPECT_TRUE(out.mMusicEnabled) << "but keeps the music";
    EXPECT_EQ(prefs.GetString("SfxMusic"), "False");
    audio.OnToggleMusic();
    EXPECT_FALSE(out.mMusicEnabled);
    EXPECT_EQ(prefs.GetString("BGMusic"), "False");
}

// Both keys get the same text, so one expected value serves both switches. An empty text counts as
// on, as an absent key does, while "yes" counts as off.
TEST(AudioManager, StoredTextsOtherThanTrueMeanOff) {
    struct Case {
        const char* mStored;
        bool mOn;
    } cases[] = {{"True", true}, {"", true}, {"False", false}, {"yes", false}};
    for (const auto& c : cases) {
        platform::MemoryPrefs prefs;
        prefs.SetString("BGMusic", c.mStored);
        prefs.SetString("SfxMusic", c.mStored);
        platform::RecordingAudio out;
        AudioManager audio(out, prefs);
        EXPECT_EQ(audio.IsMusicOn(), c.mOn) << c.mStored;
        EXPECT_EQ(audio.IsSoundOn(), c.mOn) << c.mStored;
        // The dice sound probes the effects switch: one recorded sound when on, none when off.
        audio.PlayRollDice();
        EXPECT_EQ(out.mPlayed.size(), c.mOn ? 1u : 0u) << c.mStored;
    }
}

} // namespace
