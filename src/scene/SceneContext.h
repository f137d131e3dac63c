#pragma once
// What every controller of a match scene is built with: the platform and the run-long services.
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/ui/Toolkit.h"

#include <functional>
#include <memory>

class AdHelper;
class AudioManager;
class Debugger;
class GameRedirectSystem;
struct ServiceSettings;
namespace platform {
class Http;
class OsBridge;
class RemoteSettings;
} // namespace platform

struct SceneContext {
    platform::FrameLoop& mLoop;
    platform::ui::Toolkit& mKit;
    const platform::Resources& mResources;
    platform::Prefs& mPrefs;
    AudioManager& mAudio;
    Debugger& mDebugger;
    std::function<std::unique_ptr<platform::Random>()> mMakeRandom;
    // Run-long: the network, the operating system, the makers' remote controls, the adverts.
    platform::Http& mHttp;
    platform::OsBridge& mOs;
    platform::RemoteSettings& mRemoteSettings;
    AdHelper& mAdHelper;
    GameRedirectSystem& mRedirect;
    const ServiceSettings& mServiceSettings;
};
