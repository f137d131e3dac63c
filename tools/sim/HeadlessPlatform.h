#pragma once
// The in-memory platform a headless match runs on: virtual time, the in-memory scene, the
// shipped resources, preferences that start past the first-start profile page, silent audio
// (nothing kept: no match reads its sounds back), and each purpose's random stream from the match
// seed.
#include "platform/Audio.h"
#include "platform/CredentialStore.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/sim/SimToolkit.h"
#include "scene/Application.h"

#include <cstdint>
#include <string>

namespace sim {

class SilentAudio : public platform::AudioOut {
public:
    void PlayEffect(const std::string&) override {}
    void SetMusicEnabled(bool) override {}
};

struct HeadlessPlatform {
    explicit HeadlessPlatform(const std::string& resourceDir = {})
        : mResources(resourceDir.empty() ? platform::FileResources::DefaultDirectory() : resourceDir) {
        mPrefs.SetString("ProfileSetup", "True");
    }

    PlatformServices Services(std::uint32_t seed) {
        PlatformServices services;
        services.mLoop = &mLoop;
        services.mToolkit = &mKit;
        services.mResources = &mResources;
        services.mPrefs = &mPrefs;
        services.mAudio = &mAudio;
        services.mCredentials = &mCredentials;
        services.mMakeRandom = [seed](RandomPurpose purpose) { return SeededSource(seed, purpose); };
        return services;
    }

    platform::FrameLoop mLoop;
    platform::sim::SimToolkit mKit;
    platform::FileResources mResources;
    platform::MemoryPrefs mPrefs;
    platform::MemoryCredentialStore mCredentials;
    SilentAudio mAudio;
};

} // namespace sim
