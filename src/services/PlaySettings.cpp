/*
 * Stores each presentation choice as text under its own key and turns it back into a value on
 * reading. Setters save at once and getters keep no cache, so a change shows at the next read.
 */
#include "services/PlaySettings.h"

PlaySettings::Speed PlaySettings::GetSpeed() const {
    const std::string s = mPrefs.GetString(kSpeedKey, "");
    if (s == Name(Speed::Fast)) return Speed::Fast;
    if (s == Name(Speed::Instant)) return Speed::Instant;
    return Speed::Normal;
}

void PlaySettings::SetSpeed(Speed speed) {
    mPrefs.SetString(kSpeedKey, Name(speed));
    mPrefs.Save();
}

bool PlaySettings::IsPassScreenOn() const {
    const std::string s = mPrefs.GetString(kPassScreenKey, "");
    // An empty value counts as on here, whereas the colour marks need an explicit "True".
    return s.empty() || s == "True";
}

void PlaySettings::SetPassScreen(bool on) {
    mPrefs.SetString(kPassScreenKey, on ? "True" : "False");
    mPrefs.Save();
}

PlaySettings::TextSize PlaySettings::GetTextSize() const {
    const std::string s = mPrefs.GetString(kTextSizeKey, "");
    if (s == Name(TextSize::Large)) return TextSize::Large;
    if (s == Name(TextSize::Largest)) return TextSize::Largest;
    return TextSize::Standard;
}

void PlaySettings::SetTextSize(TextSize size) {
    mPrefs.SetString(kTextSizeKey, Name(size));
    mPrefs.Save();
}

bool PlaySettings::IsColourMarksOn() const { return mPrefs.GetString(kColourMarksKey, "") == "True"; }

void PlaySettings::SetColourMarks(bool on) {
    mPrefs.SetString(kColourMarksKey, on ? "True" : "False");
    mPrefs.Save();
}

// At Fast, for example, a wait of 1.5 game seconds takes 0.5 real seconds.
double PlaySettings::TimeScale(Speed speed) {
    switch (speed) {
    case Speed::Fast: return 3.0;
    // Two seconds a frame at 60 Hz: longer than any single wait of a computer's turn.
    case Speed::Instant: return 120.0;
    case Speed::Normal: break;
    }
    return 1.0;
}

// These names are also the stored format: if "Fast" were renamed, a saved "Fast" would read back
// as Normal.
const char* PlaySettings::Name(Speed speed) {
    switch (speed) {
    case Speed::Fast: return "Fast";
    case Speed::Instant: return "Instant";
    case Speed::Normal: break;
    }
    return "Normal";
}

const char* PlaySettings::Name(TextSize size) {
    switch (size) {
    case TextSize::Large: return "Large";
    case TextSize::Largest: return "Largest";
    case TextSize::Standard: break;
    }
    // Reached for Standard and for a value outside the enumerators.
    return "Standard";
}
