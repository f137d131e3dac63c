#pragma once
// What every controller of a match scene is built with: the platform and the run-long services.
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/ui/Toolkit.h"

#include <functional>
#include <memory>

class AudioManager;
class Debugger;

struct SceneContext {
    platform::FrameLoop& mLoop;
    platform::ui::Toolkit& mKit;
    const platform::Resources& mResources;
    platform::Prefs& mPrefs;
    AudioManager& mAudio;
    Debugger& mDebugger;
    std::function<std::unique_ptr<platform::Random>()> mMakeRandom;
};
