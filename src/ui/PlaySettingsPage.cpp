/*
 * Ties the play-setting buttons to the stored preferences. A tap plays the sound, writes the new
 * choice and calls Refresh, which reads the preferences back and sets every control from them, so
 * the page keeps no copy of its own. The speed row exists twice, and both rows follow the one
 * stored speed.
 */
#include "ui/PlaySettingsPage.h"

#include "services/AudioManager.h"

using platform::ui::Object;

// The click handlers hold this object's address, so it must not be moved or copied in place of the
// original while the buttons can still call it.
PlaySettingsPage::PlaySettingsPage(SceneContext& ctx) : mCtx(ctx) {
    const char* names[] = {"Normal", "Fast", "Instant"};
    const char* pages[] = {"Settings/Speed/", "Pause/Speed/"};
    for (std::size_t i = 0; i < mSpeedButtons.size(); ++i) {
        // The index covers both pages: i / 3 picks the page and i % 3 the speed. Index 4 is thus
        // "Pause/Speed/Fast". The casts below rely on the enum values running 0, 1, 2 in the order
        // of the names.
        mSpeedButtons[i] = Object::Find(ctx.mKit, std::string(pages[i / 3]) + names[i % 3]);
        const auto speed = static_cast<PlaySettings::Speed>(i % 3);
        platform::ui::Button(mSpeedButtons[i]).OnClick([this, speed] { ChooseSpeed(speed); });
    }
    mPauseSpeed = Object::Find(ctx.mKit, "Pause/Speed");
    mPassScreenToggle = Object::Find(ctx.mKit, "Settings/PassScreenToggle");
    platform::ui::Button(mPassScreenToggle).OnClick([this] { TogglePassScreen(); });
    const char* sizes[] = {"Standard", "Large", "Largest"};
    for (std::size_t i = 0; i < mTextSizeButtons.size(); ++i) {
        mTextSizeButtons[i] = Object::Find(ctx.mKit, std::string("Settings/TextSize/") + sizes[i]);
        const auto size = static_cast<PlaySettings::TextSize>(i);
        platform::ui::Button(mTextSizeButtons[i]).OnClick([this, size] { ChooseTextSize(size); });
    }
    mColourMarksToggle = Object::Find(ctx.mKit, "Settings/ColourMarksToggle");
    platform::ui::Button(mColourMarksToggle).OnClick([this] { ToggleColourMarks(); });
    mReading = Object::Find(ctx.mKit, "Reading");
    // The value is the text size's index, 0 to 2, so the range is set before Refresh writes the
    // first one.
    mReading.SetRange(0, 2);
    Refresh();
}

void PlaySettingsPage::ChooseTextSize(PlaySettings::TextSize size) {
    mCtx.mAudio.PlayButtonTap();
    PlaySettings(mCtx.mPrefs).SetTextSize(size);
    Refresh();
}

void PlaySettingsPage::ToggleColourMarks() {
    mCtx.mAudio.PlayButtonTap();
    PlaySettings settings(mCtx.mPrefs);
    settings.SetColourMarks(!settings.IsColourMarksOn());
    Refresh();
}

void PlaySettingsPage::ChooseSpeed(PlaySettings::Speed speed) {
    mCtx.mAudio.PlayButtonTap();
    PlaySettings(mCtx.mPrefs).SetSpeed(speed);
    Refresh();
    // Called after the speed is stored, so a listener that reads the settings gets the new one.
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
    for (std::size_t i = 0; i < mTextSizeButtons.size(); ++i) {
        mTextSizeButtons[i].SetIsOn(static_cast<PlaySettings::TextSize>(i) == settings.GetTextSize());
    }
    mColourMarksToggle.SetIsOn(settings.IsColourMarksOn());
    mReading.SetValue(static_cast<float>(settings.GetTextSize()));
    // The same element is used as a slider and as a toggle, so one handle carries both the text
    // size and the marks.
    platform::ui::Toggle(mReading).SetIsOn(settings.IsColourMarksOn());
}
