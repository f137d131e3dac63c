#pragma once
// How matches are presented, as the player sets it on the settings page: how quickly computer
// seats play in single-player matches, and whether pass-and-play puts up a screen to hand the
// device on. Read from the preferences each time, so every scene sees the latest choice.
#include "platform/Prefs.h"

#include <cstdint>
#include <string>

class PlaySettings {
public:
    enum class Speed : std::int32_t { Normal = 0, Fast = 1, Instant = 2 };

    explicit PlaySettings(platform::Prefs& prefs) : mPrefs(prefs) {}

    // Absent or unreadable: normal.
    Speed GetSpeed() const;
    void SetSpeed(Speed speed);
    // On when its key is "True" or absent, as the audio switches are.
    bool IsPassScreenOn() const;
    void SetPassScreen(bool on);

    // How many times faster than normal the game clock runs while a computer seat plays. At
    // instant every wait and animation of such a turn is over within the frame it falls in.
    static double TimeScale(Speed speed);
    static const char* Name(Speed speed);

    static constexpr const char* kSpeedKey = "GameSpeed";
    static constexpr const char* kPassScreenKey = "PassScreen";

private:
    platform::Prefs& mPrefs;
};
