#include "scene/Application.h"

#include "rules/TollaroConstants.h"
#include "scene/Scene.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "ui/ScreenFlow.h"

Application::Application(PlatformServices services) : mServices(std::move(services)) {
    mDebugger = std::make_unique<Debugger>(mServices.mLogSink);
    mAudio = std::make_unique<AudioManager>(*mServices.mAudio, *mServices.mPrefs);
    Quarn::Vexil::Tollaro::TollaroConstants::SetUp();
    mDebugger->SetUp();
}

Application::~Application() {
    mServices.mLoop->StopAll(this);
    mScene.reset();
}

void Application::BuildScene() {
    SceneContext ctx{*mServices.mLoop, *mServices.mToolkit, *mServices.mResources, *mServices.mPrefs,
                     *mAudio,          *mDebugger,          mServices.mMakeRandom};
    mScene = std::make_unique<Scene>(std::move(ctx), *this);
    mAudio->SetUp(mServices.mToolkit);
    mScene->Flow().SetUp();
}

void Application::Start() { BuildScene(); }

void Application::RebuildScene() {
    mServices.mLoop->Invoke(this, "RebuildScene", 0, [this] {
        mScene.reset();
        if (mServices.mSceneDiscarded) mServices.mSceneDiscarded();
        BuildScene();
    });
}

void Application::Quit() {
    if (mServices.mQuit) mServices.mQuit();
}
