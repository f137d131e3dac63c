/*
 * Owns what lasts the whole run and swaps the match scene in and out beneath it. The constructor
 * replaces missing platform services with local ones, then builds the helpers that take references
 * to them. Start asks for the remote settings and builds the first scene; the version check needs
 * both, so whichever comes second triggers it. RebuildScene repeats the build later from the frame
 * loop, reusing the same services, so only state held by the scene is lost between matches.
 */
#include "scene/Application.h"

#include "platform/HttpRemoteSettings.h"
#include "platform/net/HttpSocialNetwork.h"
#include "platform/sim/FakeHttp.h"
#include "platform/sim/RecordingOsBridge.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "rules/TollaroConstants.h"
#include "scene/Scene.h"
#include "services/AdHelper.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "services/GameRedirectSystem.h"
#include "services/VersionHandler.h"
#include "online/ProfileHandler.h"
#include "ui/ScreenFlow.h"
#include "ui/UIManager.h"

#include <random>

namespace {
// The identifier is the account's only key, so it comes from the system's random source, never
// from the game's seeded one.
std::string MakeDeviceId(platform::Prefs& prefs) {
    std::string id = prefs.GetString("DeviceId", "");
    // A stored value is kept only if it is exactly 32 lower-case hexadecimal digits. A missing,
    // 31-character or upper-case one is replaced, which gives the installation a new identity.
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    id.clear();
    // Sixteen divides the generator's range evenly, so no digit is favoured; 32 digits of 4 bits
    // give 128 bits.
    for (int i = 0; i < 32; ++i) id += kHex[source() % 16];
    prefs.SetString("DeviceId", id);
    prefs.Save();
    return id;
}
} // namespace

// The loop, toolkit, preferences and audio output are dereferenced unchecked here, and the
// resources in BuildScene, so these must not be null. The debugger comes first because the profile
// takes a reference to it.
Application::Application(PlatformServices services) : mServices(std::move(services)) {
    mDebugger = std::make_unique<Debugger>(mServices.mLogSink);
    mAudio = std::make_unique<AudioManager>(*mServices.mAudio, *mServices.mPrefs);
    mProfile = std::make_unique<LocalPlayerProfile>(*mDebugger);
    mDeviceId = MakeDeviceId(*mServices.mPrefs);
    Quarn::Vexil::Tollaro::TollaroConstants::SetUp();
    mDebugger->SetUp();

    if (!mServices.mHttp) {
        auto offline = std::make_unique<platform::sim::FakeHttp>(mServices.mLoop);
        offline->SetReachable(false);
        // The raw pointer is taken before the move empties the local; the object itself stays
        // where it is.
        mServices.mHttp = offline.get();
        mOfflineHttp = std::move(offline);
    }
    if (!mServices.mOsBridge) {
        mNoOsBridge = std::make_unique<platform::sim::RecordingOsBridge>();
        mServices.mOsBridge = mNoOsBridge.get();
    }
    if (!mServices.mCredentials) {
        mRunCredentials = std::make_unique<platform::MemoryCredentialStore>();
        mServices.mCredentials = mRunCredentials.get();
    }
    if (!mServices.mAds) {
        mNoAds = std::make_unique<platform::NoAds>();
        mServices.mAds = mNoAds.get();
    }
    const ServiceSettings& settings = mServices.mServiceSettings;
    // Must follow the HTTP fallback, since the reader built here dereferences mHttp.
    if (!mServices.mRemoteSettings) {
        mOwnRemoteSettings = std::make_unique<platform::HttpRemoteSettings>(*mServices.mHttp, settings.SettingsUrl(),
                                                                            settings.mTimeoutSeconds, settings.mMaxDocumentBytes);
        mServices.mRemoteSettings = mOwnRemoteSettings.get();
    }
    // Unlike the services above, this one may stay null: without both an endpoint and an app id
    // there is no client to build.
    if (!mServices.mSocialNetwork && !settings.mSocialGraphEndpoint.empty() && !settings.mSocialAppId.empty()) {
        mOwnSocialNetwork = std::make_unique<platform::net::HttpSocialNetwork>(*mServices.mLoop, *mServices.mHttp,
                                                                               settings.mSocialGraphEndpoint, settings.mSocialAppId,
                                                                               settings.mTimeoutSeconds);
        mServices.mSocialNetwork = mOwnSocialNetwork.get();
    }
    mAdHelper = std::make_unique<AdHelper>(*mServices.mLoop, *mServices.mAds, *mDebugger, settings);
    mRedirect = std::make_unique<GameRedirectSystem>(*mServices.mLoop, *mServices.mToolkit, *mServices.mHttp, *mServices.mOsBridge,
                                                     *mDebugger, settings);
    mVersionHandler = std::make_unique<VersionHandler>(*mServices.mToolkit);
}

// Stops the loop's work under this owner first, because a pending rebuild captures this and would
// build a scene on a dying object. The scene then goes while the services it refers to still
// exist.
Application::~Application() {
    mServices.mLoop->StopAll(this);
    mScene.reset();
}

void Application::BuildScene() {
    SceneContext ctx{*mServices.mLoop, *mServices.mToolkit, *mServices.mResources, *mServices.mPrefs,
                     *mAudio,          *mDebugger,          mServices.mMakeRandom,  *mServices.mHttp,
                     *mServices.mOsBridge, *mServices.mRemoteSettings, *mAdHelper, *mRedirect,
                     mServices.mServiceSettings, mDeveloperSwitches, mServices.mRooms, mServices.mCredentials, mServices.mWallClock};
    mScene = std::make_unique<Scene>(std::move(ctx), *this);
    mAudio->SetUp(mServices.mToolkit);
    mScene->Flow().SetUp();
    mRedirect->SetUp();
    mVersionHandler->OnShown();
    mAdHelper->InitializeVideo();
    // Covers settings that answered before this scene existed, including during Fetch itself, and
    // gives each rebuilt scene its own check.
    if (mSettingsAnswered) RunVersionCheck();
}

void Application::RunVersionCheck() {
    if (mScene && !mScene->UI().IsLatestVersion()) mScene->Game().OnNotLatestBuild();
}

void Application::Start() {
    mAdHelper->SetUp();
    // The settings object may be the program's and outlive us.
    mServices.mRemoteSettings->Fetch([this, alive = std::weak_ptr<int>(mAlive)](bool ok, const std::string& error) {
        // The weak pointer expires with this object, so a late answer returns before touching any
        // member.
        if (alive.expired()) return;
        if (!ok) mDebugger->LogPlain("remote settings: " + error);
        // Set on failure too: the check then runs with whatever values are at hand.
        mSettingsAnswered = true;
        RunVersionCheck();
    });
    BuildScene();
}

void Application::RebuildScene() {
    mServices.mLoop->Invoke(this, "RebuildScene", 0, [this] {
        // The old scene is destroyed before the platform is told, so nothing in it still uses what
        // the platform lets go of. Until BuildScene assigns the new one mScene is null, which is
        // why the focus and pause handlers test it.
        mScene.reset();
        if (mServices.mSceneDiscarded) mServices.mSceneDiscarded();
        BuildScene();
    });
}

void Application::OnApplicationFocus() {
    if (mScene) mScene->Profile().OnApplicationFocus();
}

void Application::OnApplicationPause(bool paused) {
    if (mScene) mScene->Room().OnApplicationPause(paused);
}

void Application::Quit() {
    if (mServices.mQuit) mServices.mQuit();
}
