#pragma once
// Owns the music and every sound effect, and the two switches the player sets on the settings
// and pause pages. Lives for the whole run (it survives the scene rebuild after a match).
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/ui/Elements.h"

#include <string>

class SettingsHandler {
public:
    SettingsHandler() = default;
    explicit SettingsHandler(platform::ui::Toolkit& kit);
    void SetAudioStatus(bool music, bool sound) const;

private:
    // Status pictures: music and sound on the title's settings page and on the pause page.
    platform::ui::Image mSettingsMusic, mSettingsSound, mPauseMusic, mPauseSound;
    platform::ui::Toggle mSettingsMusicToggle, mSettingsSoundToggle, mPauseMusicToggle, mPauseSoundToggle;
};

class AudioManager {
public:
    AudioManager(platform::AudioOut& out, platform::Prefs& prefs);

    // Reads the switches and binds the settings display (called once per scene build, so the
    // switches on a rebuilt scene still show and change the stored flags).
    void SetUp(platform::ui::Toolkit* kit);

    void PlayButtonTap() { Play("ButtonTap"); }
    void PlayCoinExchange() { Play("CoinExchange"); }
    void PlayPreviewCard() { Play("PreviewCard"); }
    void PlayDialogBox() { Play("DialogBox"); }
    void PlayRollDice() { Play("RollDice"); }
    void PlayWonGame() { Play("WonGame"); }
    void PlayLostGame() { Play("LostGame"); }
    void PlayPawnMovement() { Play("PawnMovement"); }
    void PlayTradeAccepted() { Play("TradeAccepted"); }
    void PlayTradeDeclined() { Play("TradeDeclined"); }
    void PlayBoughtSite() { Play("BoughtSite"); }
    void PlayBuildHouse() { Play("BuildHouse"); }
    void PlayMortgageProperty() { Play("MortgageProperty"); }
    void PlaySuccess() { Play("Success"); }
    void PlayGoToJail() { Play("GoToJail"); }
    void PlayPoliceSiren() { Play("PoliceSiren"); }
    void PlayChatRecieved() { Play("ChatRecieved"); }
    void PlayBG() { mOut.PlayMusicFromStart(); }

    void OnToggleMusic();
    void OnToggleSFX();

    bool IsMusicOn() const { return mMusic; }
    bool IsSoundOn() const { return mSfx; }
    // No effects while set, whatever the switch says (calls played only to catch up are not heard).
    void SetSilenced(bool silenced) { mSilenced = silenced; }
    bool IsSilenced() const { return mSilenced; }

private:
    void Play(const char* role);
    void RefreshDisplay() const;

    platform::AudioOut& mOut;
    platform::Prefs& mPrefs;
    SettingsHandler mSettings;
    bool mMusic = true;
    bool mSfx = true;
    bool mSilenced = false;
};
