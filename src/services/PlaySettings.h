#pragma once
// How matches are presented, as the player sets it on the settings page: how quickly computer
// seats play in single-player matches, whether pass-and-play puts up a screen to hand the
// device on, how large the board's texts are and whether colours are told apart by marks too. Read from the preferences each time, so every scene sees the latest choice.
#include "platform/Prefs.h"

#include <cstdint>
#include <string>

class PlaySettings {
public:
    enum class Speed : std::int32_t { Normal = 0, Fast = 1, Instant = 2 };
    enum class TextSize : std::int32_t { Standard = 0, Large = 1, Largest = 2 };

    explicit PlaySettings(platform::Prefs& prefs) : mPrefs(prefs) {}

    // Absent or unreadable: normal.
    Speed GetSpeed() const;
    void SetSpeed(Speed speed);
    // On when its key is "True" or absent, as the audio switches are.
    bool IsPassScreenOn() const;
    void SetPassScreen(bool on);
    // Absent or unreadable: standard.
    TextSize GetTextSize() const;
    void SetTextSize(TextSize size);
    // Colour groups and owners marked by a letter and a symbol as well as colour. Off unless its
    // key is "True".
    bool IsColourMarksOn() const;
    void SetColourMarks(bool on);

    // How many times faster than normal the game clock runs while a computer seat plays. At
    // instant every wait and animation of such a turn is over within the frame it falls in.
    static double TimeScale(Speed speed);
    static const char* Name(Speed speed);
    static const char* Name(TextSize size);

    static constexpr const char* kSpeedKey = "GameSpeed";
    static constexpr const char* kPassScreenKey = "PassScreen";
    static constexpr const char* kTextSizeKey = "TextSize";
    static constexpr const char* kColourMarksKey = "ColourMarks";

private:
    platform::Prefs& mPrefs;
};
