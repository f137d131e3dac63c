#pragma once
// The composition root. Application lives for the whole run (audio, debug channels, profile);
// the match Scene is created by it and discarded whole, then rebuilt, when a match is left.
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/ui/Toolkit.h"

#include <functional>
#include <memory>
#include <string_view>

class AudioManager;
class Debugger;
class Scene;

// What a program hands the game: the platform it runs on.
struct PlatformServices {
    platform::FrameLoop* mLoop = nullptr;
    platform::ui::Toolkit* mToolkit = nullptr;
    const platform::Resources* mResources = nullptr;
    platform::Prefs* mPrefs = nullptr;
    platform::AudioOut* mAudio = nullptr;
    // A fresh random source for each match (clock-seeded in the app, seeded or scripted in tests).
    std::function<std::unique_ptr<platform::Random>()> mMakeRandom;
    // Ends the program (the quit dialog's yes); nothing when the program has no such notion.
    std::function<void()> mQuit;
    // Where diagnostic lines go; dropped when empty.
    std::function<void(std::string_view)> mLogSink;
    // Told when a match's scene has been discarded: the platform may let go of what it kept for
    // drawing it (the next match builds its own).
    std::function<void()> mSceneDiscarded;
};

class Application {
public:
    explicit Application(PlatformServices services);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Builds the first scene and shows the title page.
    void Start();
    // Discards the match scene whole and builds a fresh one; runs on the next frame so that the
    // caller (a button of the old scene) has returned first.
    void RebuildScene();
    void Quit();

    Scene& GetScene() { return *mScene; }
    AudioManager& GetAudio() { return *mAudio; }
    Debugger& GetDebugger() { return *mDebugger; }
    const PlatformServices& Services() const { return mServices; }

private:
    void BuildScene();

    PlatformServices mServices;
    std::unique_ptr<Debugger> mDebugger;
    std::unique_ptr<AudioManager> mAudio;
    std::unique_ptr<Scene> mScene;
};
