#pragma once
// What every controller of a match scene is built with: the platform and the run-long services.
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/ui/Toolkit.h"

#include <cstdint>
#include <functional>
#include <memory>

class AdHelper;
class AudioManager;
class Debugger;
class GameRedirectSystem;
struct DeveloperSwitches;
struct ServiceSettings;
namespace platform {
class Http;
class OsBridge;
class RemoteSettings;
class RoomService;
class CredentialStore;
} // namespace platform

// What a random source of a match is for. Each purpose draws from its own stream of the match
// seed, so the dice, the shuffles and the computer's choices never follow one another's numbers.
enum class RandomPurpose : std::uint32_t {
    Dice = 1,
    DeckShuffles = 2,
    ComputerDecisions = 3,
    ComputerBids = 4,
    Autoplayer = 5, // the simulator's stand-in for a person
    Profile = 6,    // the profile page's picks (a guest picture after a social logout); no match reads it
    RoomCode = 7,   // a private room's code
};

// A source for one purpose of a match played from `seed`.
inline std::unique_ptr<platform::Random> SeededSource(std::uint32_t seed, RandomPurpose purpose) {
    return std::make_unique<platform::MtRandom>(platform::StreamSeed(seed, static_cast<std::uint32_t>(purpose)));
}

struct SceneContext {
    platform::FrameLoop& mLoop;
    platform::ui::Toolkit& mKit;
    const platform::Resources& mResources;
    platform::Prefs& mPrefs;
    AudioManager& mAudio;
    Debugger& mDebugger;
    std::function<std::unique_ptr<platform::Random>(RandomPurpose)> mMakeRandom;
    // Run-long: the network, the operating system, the makers' remote controls, the adverts.
    platform::Http& mHttp;
    platform::OsBridge& mOs;
    platform::RemoteSettings& mRemoteSettings;
    AdHelper& mAdHelper;
    GameRedirectSystem& mRedirect;
    const ServiceSettings& mServiceSettings;
    DeveloperSwitches& mDeveloper;
    // The realtime room service of online play; null when this run offers none.
    platform::RoomService* mRooms = nullptr;
    // Secrets kept between runs; null in a bare context (tests), where nothing is kept.
    platform::CredentialStore* mCredentials = nullptr;
    // The wall clock in seconds (null: the system's); tests and the simulator put virtual time here.
    std::function<double()> mWallClock;
};
