#pragma once
// The choices of how matches are presented: the game speed of single-player matches (normal,
// fast, instant), on the settings page and on the pause page, and on the settings page the
// pass-and-play hand-over screen, the text size and the colour marks. Each tap is stored at once.
// The scene's "Reading" element carries the text size (its value) and the marks (on) to every
// page, so the presentation follows the choice at once.
#include "platform/ui/Elements.h"
#include "services/PlaySettings.h"
#include "services/SceneContext.h"

#include <array>
#include <functional>

class PlaySettingsPage {
public:
    explicit PlaySettingsPage(SceneContext& ctx);

    void ChooseSpeed(PlaySettings::Speed speed);
    void TogglePassScreen();
    void ChooseTextSize(PlaySettings::TextSize size);
    void ToggleColourMarks();
    // Shows the stored choices.
    void Refresh() const;
    // The pause page offers the speed only where it applies (single player, not shown as online).
    void ShowPauseSpeed(bool shown) const { mPauseSpeed.SetActive(shown); }

    // A new speed was chosen (the running match takes it up at once).
    std::function<void()> mOnSpeedChanged;

    // Normal, fast, instant: on the settings page, then on the pause page.
    std::array<platform::ui::Toggle, 6> mSpeedButtons;
    platform::ui::Toggle mPassScreenToggle;
    // Standard, large, largest.
    std::array<platform::ui::Toggle, 3> mTextSizeButtons;
    platform::ui::Toggle mColourMarksToggle;
    platform::ui::Slider mReading;
    platform::ui::Object mPauseSpeed;

private:
    SceneContext& mCtx;
};
