/*
 * Plays short effects by role and one looping music track, and stays silent without an output
 * device. PlayEffect gets the role's player from Effect, which first asks HasSound whether the
 * file exists; both keep their answers, so a role's file is looked for once. The music player is
 * made by EnsureMusic when music is first to sound. The device is looked up in the constructor and
 * not again.
 */
#include "QtAudio.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace platform::qt {

namespace {
constexpr float kEffectVolume = 0.8f;
constexpr float kMusicVolume = 0.35f;

// Letters, digits and underscores only, so a role such as "../x" never becomes part of a file path
// that is looked up.
bool SafeRole(const std::string& role) {
    return !role.empty() && std::all_of(role.begin(), role.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}
} // namespace

QtAudio::QtAudio(bool silent, QString prefix) : mPrefix(std::move(prefix)) {
    if (silent) return;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    mHasDevice = !device.isNull();
    if (mHasDevice) mDevice = std::make_unique<QAudioDevice>(device);
}

// Defined here because the header only forward-declares QAudioDevice, and unique_ptr needs the
// complete type to delete it.
QtAudio::~QtAudio() = default;

QString QtAudio::EffectUrl(const std::string& role) const {
    return mPrefix + "/" + QString::fromStdString(role) + ".wav";
}

bool QtAudio::HasSound(const std::string& role) {
    auto known = mHasSound.find(role);
    if (known != mHasSound.end()) return known->second;
    QString url = EffectUrl(role);
    // QFile takes a resource path, not a URL: "qrc:/sound/Tap.wav" becomes ":/sound/Tap.wav".
    QString file = url.startsWith("qrc:") ? url.mid(3) : QUrl(url).toLocalFile();
    bool found = SafeRole(role) && QFile::exists(file);
    if (!found) mMissing.insert(role);
    mHasSound.emplace(role, found);
    return found;
}

// Call only when mHasDevice is set, since mDevice is null otherwise. A null result is kept too.
QSoundEffect* QtAudio::Effect(const std::string& role) {
    auto found = mEffects.find(role);
    if (found != mEffects.end()) return found->second;
    QSoundEffect* effect = nullptr;
    if (HasSound(role)) {
        effect = new QSoundEffect(*mDevice, this);
        effect->setSource(QUrl(EffectUrl(role)));
        effect->setVolume(kEffectVolume);
    }
    mEffects[role] = effect;
    return effect;
}

void QtAudio::PlayEffect(const std::string& role) {
    if (!mHasDevice) {
        HasSound(role); // nothing to play, but a missing sound is still noted
        return;
    }
    if (QSoundEffect* effect = Effect(role)) {
        // Each role has its own source: replaying one restarts it and leaves the others playing.
        effect->play();
    }
}

void QtAudio::EnsureMusic() {
    if (mMusic || !mHasDevice) return;
    mMusic = new QSoundEffect(*mDevice, this);
    mMusic->setSource(QUrl(mPrefix + "/Music.wav"));
    mMusic->setLoopCount(QSoundEffect::Infinite);
    mMusic->setVolume(kMusicVolume);
}

void QtAudio::SetMusicEnabled(bool enabled) {
    // Kept even without a device, so MusicEnabled still reports the setting.
    mMusicEnabled = enabled;
    if (!mHasDevice) return;
    if (enabled) {
        EnsureMusic();
        if (!mMusic->isPlaying()) mMusic->play();
    } else if (mMusic) {
        mMusic->stop();
    }
}

void QtAudio::PlayMusicFromStart() {
    if (!mHasDevice || !mMusicEnabled) return;
    EnsureMusic();
    mMusic->stop();
    mMusic->play();
}

} // namespace platform::qt
