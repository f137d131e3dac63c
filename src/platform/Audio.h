#pragma once
// Audio output: one source per sound role plus the looping music. Implementations never block and
// play silently when the machine has no audio device.
#include <string>
#include <vector>

namespace platform {

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Plays the role's sound from its start ("ButtonTap", "RollDice", ... : the AudioManager
    // operation names without "Play"). Sounds already playing are not cut.
    virtual void PlayEffect(const std::string& role) = 0;
    // The music source plays by itself (looping) while it is enabled.
    virtual void SetMusicEnabled(bool enabled) = 0;
    virtual void PlayMusicFromStart() {}
};

// Records what was played, for tests and the simulator.
class RecordingAudio : public AudioOut {
public:
    void PlayEffect(const std::string& role) override { mPlayed.push_back(role); }
    void SetMusicEnabled(bool enabled) override { mMusicEnabled = enabled; }
    void PlayMusicFromStart() override { ++mMusicRestarts; }

    std::vector<std::string> mPlayed;
    bool mMusicEnabled = false;
    int mMusicRestarts = 0;
};

} // namespace platform
