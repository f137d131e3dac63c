#pragma once
// The composition root. Application lives for the whole run (audio, debug channels, profile);
// the match Scene is created by it and discarded whole, then rebuilt, when a match is left.
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/CredentialStore.h"
#include "platform/FrameLoop.h"
#include "platform/Http.h"
#include "platform/OsBridge.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/RemoteSettings.h"
#include "platform/RoomService.h"
#include "platform/Resources.h"
#include "platform/SocialNetwork.h"
#include "platform/ui/Toolkit.h"
#include "services/DeveloperSwitches.h"
#include "services/LocalPlayerProfile.h"
#include "services/ServiceSettings.h"
#include "services/SceneContext.h"

#include <functional>
#include <memory>
#include <string_view>

class AdHelper;
class AudioManager;
class Debugger;
class GameRedirectSystem;
class Scene;
class VersionHandler;

// What a program hands the game: the platform it runs on.
struct PlatformServices {
    platform::FrameLoop* mLoop = nullptr;
    platform::ui::Toolkit* mToolkit = nullptr;
    const platform::Resources* mResources = nullptr;
    platform::Prefs* mPrefs = nullptr;
    platform::AudioOut* mAudio = nullptr;
    // A fresh random source for each match (clock-seeded in the app, seeded or scripted in tests).
    std::function<std::unique_ptr<platform::Random>(RandomPurpose)> mMakeRandom;
    // Ends the program (the quit dialog's yes); nothing when the program has no such notion.
    std::function<void()> mQuit;
    // Where diagnostic lines go; dropped when empty.
    std::function<void(std::string_view)> mLogSink;
    // The network, the operating system and the adverts; any may be null, and the game then
    // runs without it (nothing reachable, nothing handed to the system, no adverts).
    platform::Http* mHttp = nullptr;
    platform::OsBridge* mOsBridge = nullptr;
    platform::Ads* mAds = nullptr;
    // Null: read over mHttp from mServiceSettings.SettingsUrl().
    platform::RemoteSettings* mRemoteSettings = nullptr;
    ServiceSettings mServiceSettings;
    // Told when a match's scene has been discarded: the platform may let go of what it kept for
    // drawing it (the next match builds its own).
    std::function<void()> mSceneDiscarded;
    // Our backend for the player's account; null: none, and every login fails and is logged.
    platform::Backend* mBackend = nullptr;
    // The social network's client; null: this build offers no social login.
    platform::SocialNetwork* mSocialNetwork = nullptr;
    // The realtime room service of online play; null: online play is not offered.
    platform::RoomService* mRooms = nullptr;
    // Where secrets outlive the run (the way back into an online match); null: kept in memory
    // for the run only.
    platform::CredentialStore* mCredentials = nullptr;
    // Seconds of the wall clock, which what is kept between runs is dated by; null: the system's.
    std::function<double()> mWallClock;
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
    // The program gained or lost the person's focus.
    void OnApplicationFocus();
    // The program went to the background (true) or came back to the foreground (false).
    void OnApplicationPause(bool paused);

    Scene& GetScene() { return *mScene; }
    AudioManager& GetAudio() { return *mAudio; }
    Debugger& GetDebugger() { return *mDebugger; }
    AdHelper& GetAdHelper() { return *mAdHelper; }
    GameRedirectSystem& GetRedirect() { return *mRedirect; }
    const PlatformServices& Services() const { return mServices; }
    LocalPlayerProfile& Profile() { return *mProfile; }
    DeveloperSwitches& Developer() { return mDeveloperSwitches; }
    // This installation's identifier on our backend: made once, at random, and kept in the
    // preferences.
    const std::string& DeviceId() const { return mDeviceId; }

private:
    void BuildScene();
    // The start-up version check, on the current scene, once the remote settings have answered.
    void RunVersionCheck();

    PlatformServices mServices;
    std::unique_ptr<Debugger> mDebugger;
    std::unique_ptr<AudioManager> mAudio;
    std::unique_ptr<LocalPlayerProfile> mProfile;
    std::string mDeviceId;
    // Stand-ins for what the program did not hand over.
    std::unique_ptr<platform::Http> mOfflineHttp;
    std::unique_ptr<platform::OsBridge> mNoOsBridge;
    std::unique_ptr<platform::Ads> mNoAds;
    std::unique_ptr<platform::CredentialStore> mRunCredentials;
    std::unique_ptr<platform::RemoteSettings> mOwnRemoteSettings;
    std::unique_ptr<platform::SocialNetwork> mOwnSocialNetwork;
    std::unique_ptr<AdHelper> mAdHelper;
    std::unique_ptr<GameRedirectSystem> mRedirect;
    std::unique_ptr<VersionHandler> mVersionHandler;
    bool mSettingsAnswered = false;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    DeveloperSwitches mDeveloperSwitches;
    std::unique_ptr<Scene> mScene;
};
