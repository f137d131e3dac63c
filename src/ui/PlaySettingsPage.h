#pragma once
// The settings page's choices of how matches are presented: the game speed of single-player
// matches (normal, fast, instant) and the pass-and-play hand-over screen. Each tap is stored at
// once.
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

    // A new speed was chosen (the running match takes it up at once).
    std::function<void()> mOnSpeedChanged;

    std::array<platform::ui::Toggle, 3> mSpeedButtons; // normal, fast, instant
    platform::ui::Toggle mPassScreenToggle;

private:
    SceneContext& mCtx;
};
