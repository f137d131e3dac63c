#pragma once
// Which page is showing and the buttons that move between pages: title, seat count, settings,
// the match, pause, leaving, the quit dialog and the end pages.
#include "platform/ui/Elements.h"
#include "scene/SceneContext.h"
#include "ui/UI.h"

#include <functional>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}
class SelectPlayerController;

class ScreenFlow {
public:
    using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

    ScreenFlow(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, SelectPlayerController& select);

    void ShowTitle();
    void OnSinglePlayer();
    void OnLocalMultiplayer();
    void OnPlay();
    void OnSettings();
    void OnPause();
    void OnResume();
    void OnLeaveMatch();
    void OnQuit();
    // The device's back key.
    void OnBack();

    ScreenID CurrentScreen() const { return mCurrent; }
    const std::string& LastError() const { return mLastError; }

    // Set by the application: discard this scene and build a fresh one; quit the program.
    std::function<void()> mRebuildScene;
    std::function<void()> mQuitApplication;

private:
    void Show(ScreenID id);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    SelectPlayerController& mSelect;
    ScreenID mCurrent = ScreenID::Title;
    ScreenID mBeforeSettings = ScreenID::Title;
    std::string mLastError;
    platform::ui::Object mTitle, mSelectPage, mSettings, mPause, mQuitDialog, mBoardPage, mWonPage, mLostPage;
    platform::ui::Label mTitleMessage;
};
