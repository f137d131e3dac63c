#pragma once
// Sound through Qt Multimedia: one QSoundEffect per role (:/sound/<Role>.wav), made on first use,
// and a looping music effect. Without an audio output device nothing is created and every call
// returns at once, so a silent machine plays silently and never waits.
#include "platform/Audio.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>

class QSoundEffect;
class QAudioDevice;

namespace platform::qt {

class QtAudio : public QObject, public AudioOut {
    Q_OBJECT
public:
    // silent: never touch an audio device (tests, headless runs).
    explicit QtAudio(bool silent, QString prefix = QStringLiteral("qrc:/sound"));
    ~QtAudio() override;

    void PlayEffect(const std::string& role) override;
    void SetMusicEnabled(bool enabled) override;
    void PlayMusicFromStart() override;

    bool HasDevice() const { return mHasDevice; }
    bool MusicEnabled() const { return mMusicEnabled; }
    // Roles asked for that have no sound file.
    const std::set<std::string>& MissingRoles() const { return mMissing; }

private:
    QString EffectUrl(const std::string& role) const;
    // Whether the role has a sound file, checked once per role; a missing one goes to mMissing.
    bool HasSound(const std::string& role);
    QSoundEffect* Effect(const std::string& role);
    void EnsureMusic();

    QString mPrefix;
    bool mHasDevice = false;
    bool mMusicEnabled = false;
    std::unique_ptr<QAudioDevice> mDevice;
    std::map<std::string, QSoundEffect*> mEffects; // children of this object
    QSoundEffect* mMusic = nullptr;
    std::map<std::string, bool> mHasSound;
    std::set<std::string> mMissing;
};

} // namespace platform::qt
