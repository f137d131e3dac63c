#pragma once
// The choices of how matches are presented: the game speed of single-player matches (normal,
// fast, instant), on the settings page and on the pause page, and the pass-and-play hand-over
// screen on the settings page. Each tap is stored at once.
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
    // Shows the stored choices.
    void Refresh() const;
    // The pause page offers the speed only where it applies (single player, not shown as online).
    void ShowPauseSpeed(bool shown) const { mPauseSpeed.SetActive(shown); }

    // A new speed was chosen (the running match takes it up at once).
    std::function<void()> mOnSpeedChanged;

    // Normal, fast, instant: on the settings page, then on the pause page.
    std::array<platform::ui::Toggle, 6> mSpeedButtons;
    platform::ui::Toggle mPassScreenToggle;
    platform::ui::Object mPauseSpeed;

private:
    SceneContext& mCtx;
};
