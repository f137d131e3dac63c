/*
 * Connects the speed buttons and the hand-over toggle to the stored settings. A tap writes the new
 * choice first and then calls Refresh, which sets the buttons from what is stored, so the settings
 * page and the pause page agree.
 */
#include "ui/PlaySettingsPage.h"

#include "services/AudioManager.h"

using platform::ui::Object;

PlaySettingsPage::PlaySettingsPage(SceneContext& ctx) : mCtx(ctx) {
    const char* names[] = {"Normal", "Fast", "Instant"};
    const char* pages[] = {"Settings/Speed/", "Pause/Speed/"};
    for (std::size_t i = 0; i < mSpeedButtons.size(); ++i) {
        // The index gives page and speed: 4 is page 4 / 3 = 1 and name 4 % 3 = 1, the pause page's
        // "Fast". The names must keep the order of the Speed values.
        mSpeedButtons[i] = Object::Find(ctx.mKit, std::string(pages[i / 3]) + names[i % 3]);
        const auto speed = static_cast<PlaySettings::Speed>(i % 3);
        platform::ui::Button(mSpeedButtons[i]).OnClick([this, speed] { ChooseSpeed(speed); });
    }
    mPauseSpeed = Object::Find(ctx.mKit, "Pause/Speed");
    mPassScreenToggle = Object::Find(ctx.mKit, "Settings/PassScreenToggle");
    platform::ui::Button(mPassScreenToggle).OnClick([this] { TogglePassScreen(); });
    Refresh();
}

void PlaySettingsPage::ChooseSpeed(PlaySettings::Speed speed) {
    mCtx.mAudio.PlayButtonTap();
    PlaySettings(mCtx.mPrefs).SetSpeed(speed);
    Refresh();
    // Called after storing, so a listener that reads the settings finds the new speed.
    if (mOnSpeedChanged) mOnSpeedChanged();
}

void PlaySettingsPage::TogglePassScreen() {
    mCtx.mAudio.PlayButtonTap();
    PlaySettings settings(mCtx.mPrefs);
    settings.SetPassScreen(!settings.IsPassScreenOn());
    Refresh();
}

void PlaySettingsPage::Refresh() const {
    const PlaySettings settings(mCtx.mPrefs);
    for (std::size_t i = 0; i < mSpeedButtons.size(); ++i) {
        mSpeedButtons[i].SetIsOn(static_cast<PlaySettings::Speed>(i % 3) == settings.GetSpeed());
    }
    mPassScreenToggle.SetIsOn(settings.IsPassScreenOn());
}
