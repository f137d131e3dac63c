/*
 * Keeps the music and effects switches in memory, in the preferences and on two pages at once. The
 * constructor loads both flags, so sound obeys them before SetUp binds any widgets. Each toggle
 * flips its flag, saves it as text and redraws both pages from the flags.
 */
#include "services/AudioManager.h"

namespace {

// On when the key says "True" or holds nothing; any other stored text means off.
bool ReadFlag(const platform::Prefs& prefs, const char* key) {
    // For example, "True" and an absent key give on, while "true" or "1" gives off.
    std::string v = prefs.GetString(key, "");
    return v.empty() || v == "True";
}

} // namespace

SettingsHandler::SettingsHandler(platform::ui::Toolkit& kit)
    : mSettingsMusic(platform::ui::Object::Find(kit, "Settings/MusicStatus")),
      mSettingsSound(platform::ui::Object::Find(kit, "Settings/SoundStatus")),
      mPauseMusic(platform::ui::Object::Find(kit, "Pause/MusicStatus")),
      mPauseSound(platform::ui::Object::Find(kit, "Pause/SoundStatus")),
      mSettingsMusicToggle(platform::ui::Object::Find(kit, "Settings/MusicToggle")),
      mSettingsSoundToggle(platform::ui::Object::Find(kit, "Settings/SoundToggle")),
      mPauseMusicToggle(platform::ui::Object::Find(kit, "Pause/MusicToggle")),
      mPauseSoundToggle(platform::ui::Object::Find(kit, "Pause/SoundToggle")) {}

// One flag drives the widgets of both pages, so settings and pause cannot show different states.
void SettingsHandler::SetAudioStatus(bool music, bool sound) const {
    const char* musicPic = music ? "ui/music_on" : "ui/music_off";
    const char* soundPic = sound ? "ui/sound_on" : "ui/sound_off";
    mSettingsMusic.SetPicture(musicPic);
    mPauseMusic.SetPicture(musicPic);
    mSettingsSound.SetPicture(soundPic);
    mPauseSound.SetPicture(soundPic);
    mSettingsMusicToggle.SetIsOn(music);
    mPauseMusicToggle.SetIsOn(music);
    mSettingsSoundToggle.SetIsOn(sound);
    mPauseSoundToggle.SetIsOn(sound);
}

AudioManager::AudioManager(platform::AudioOut& out, platform::Prefs& prefs) : mOut(out), mPrefs(prefs) {
    mMusic = ReadFlag(mPrefs, "BGMusic");
    mSfx = ReadFlag(mPrefs, "SfxMusic");
    mOut.SetMusicEnabled(mMusic);
}

void AudioManager::SetUp(platform::ui::Toolkit* kit) {
    // Replacing the handler drops the bindings to the previous scene's widgets; a null kit leaves
    // a default handler.
    mSettings = kit ? SettingsHandler(*kit) : SettingsHandler();
    RefreshDisplay();
}

void AudioManager::Play(const char* role) {
    // The stored switch and the temporary silence must both allow the effect; music ignores the
    // silence.
    if (mSfx && !mSilenced) mOut.PlayEffect(role);
}

void AudioManager::OnToggleMusic() {
    mMusic = !mMusic;
    mOut.SetMusicEnabled(mMusic);
    mPrefs.SetString("BGMusic", mMusic ? "True" : "False");
    mPrefs.Save();
    RefreshDisplay();
}

void AudioManager::OnToggleSFX() {
    // No call to the output is needed, since Play tests the flag for each effect.
    mSfx = !mSfx;
    mPrefs.SetString("SfxMusic", mSfx ? "True" : "False");
    mPrefs.Save();
    RefreshDisplay();
}

void AudioManager::RefreshDisplay() const { mSettings.SetAudioStatus(mMusic, mSfx); }
