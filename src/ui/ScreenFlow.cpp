#include "ui/ScreenFlow.h"

#include "rules/GameManager.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "ui/SelectPlayerController.h"

using platform::ui::Button;
using platform::ui::Object;
using Quarn::Vexil::Tollaro::Game;

ScreenFlow::ScreenFlow(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, SelectPlayerController& select)
    : mCtx(ctx), mGame(game), mSelect(select) {
    auto& kit = ctx.mKit;
    mTitle = Object::Find(kit, "Title");
    mSelectPage = Object::Find(kit, "SelectPlayer");
    mSettings = Object::Find(kit, "Settings");
    mPause = Object::Find(kit, "Pause");
    mQuitDialog = Object::Find(kit, "QuitDialog");
    mBoardPage = Object::Find(kit, "BoardPage");
    mWonPage = Object::Find(kit, "WonPage");
    mLostPage = Object::Find(kit, "LostPage");
    mTitleMessage = Object::Find(kit, "Title/MessageLabel");

    auto bind = [&kit](const char* path, std::function<void()> fn) { Button(Object::Find(kit, path)).OnClick(std::move(fn)); };
    bind("Title/SinglePlayerButton", [this] { OnSinglePlayer(); });
    bind("Title/PassAndPlayButton", [this] { OnLocalMultiplayer(); });
    bind("Title/SettingsButton", [this] { OnSettings(); });
    bind("Title/QuitButton", [this] { OnQuit(); });
    bind("SelectPlayer/PlayButton", [this] { OnPlay(); });
    bind("SelectPlayer/BackButton", [this] { OnBack(); });
    bind("Settings/BackButton", [this] { OnBack(); });
    bind("Settings/MusicToggle", [this] { mCtx.mAudio.OnToggleMusic(); });
    bind("Settings/SoundToggle", [this] { mCtx.mAudio.OnToggleSFX(); });
    bind("Pause/MusicToggle", [this] { mCtx.mAudio.OnToggleMusic(); });
    bind("Pause/SoundToggle", [this] { mCtx.mAudio.OnToggleSFX(); });
    bind("Pause/ResumeButton", [this] { OnResume(); });
    bind("Pause/LeaveButton", [this] { OnLeaveMatch(); });
    bind("QuitDialog/YesButton", [this] {
        if (mQuitApplication) mQuitApplication();
    });
    bind("QuitDialog/NoButton", [this] { OnBack(); });
    bind("BoardPage/Options/Menu", [this] { OnPause(); });
    bind("WonPage/ContinueButton", [this] { OnLeaveMatch(); });
    bind("LostPage/ContinueButton", [this] { OnLeaveMatch(); });
    mSelect.mOnStartFailed = [this](const std::string& error) {
        mLastError = error;
        mTitleMessage.SetText("The game could not start: " + error);
        Show(ScreenID::Title);
    };
}

void ScreenFlow::Show(ScreenID id) {
    mCtx.mDebugger.Log("Screen " + std::to_string(static_cast<int>(id)), Debugger::UI);
    mCurrent = id;
    const bool inMatch = id == ScreenID::Game || id == ScreenID::Pause || id == ScreenID::PostGame;
    mTitle.SetActive(id == ScreenID::Title || id == ScreenID::Exit);
    mSelectPage.SetActive(id == ScreenID::VersusPlayer);
    mSettings.SetActive(id == ScreenID::Settings);
    mQuitDialog.SetActive(id == ScreenID::Exit);
    mBoardPage.SetActive(inMatch);
    mPause.SetActive(id == ScreenID::Pause);
    if (!inMatch) {
        mWonPage.SetActive(false);
        mLostPage.SetActive(false);
    }
}

void ScreenFlow::ShowTitle() { Show(ScreenID::Title); }

void ScreenFlow::OnSinglePlayer() {
    mCtx.mAudio.PlayButtonTap();
    mGame.SetGameMode(Game::GameMode::Singleplayer);
    Show(ScreenID::VersusPlayer);
}

void ScreenFlow::OnLocalMultiplayer() {
    mCtx.mAudio.PlayButtonTap();
    mGame.SetGameMode(Game::GameMode::LocalMultiplayer);
    Show(ScreenID::VersusPlayer);
}

void ScreenFlow::OnPlay() {
    mTitleMessage.SetText("");
    Show(ScreenID::Game);
    mSelect.OnPlay();
}

void ScreenFlow::OnSettings() {
    mCtx.mAudio.PlayButtonTap();
    mBeforeSettings = mCurrent;
    Show(ScreenID::Settings);
}

void ScreenFlow::OnPause() {
    if (mCurrent != ScreenID::Game) return;
    mCtx.mAudio.PlayButtonTap();
    Show(ScreenID::Pause);
}

void ScreenFlow::OnResume() {
    mCtx.mAudio.PlayButtonTap();
    Show(ScreenID::Game);
}

void ScreenFlow::OnLeaveMatch() {
    mCtx.mAudio.PlayButtonTap();
    if (mRebuildScene) mRebuildScene();
}

void ScreenFlow::OnQuit() {
    mCtx.mAudio.PlayButtonTap();
    Show(ScreenID::Exit);
}

void ScreenFlow::OnBack() {
    switch (mCurrent) {
    case ScreenID::Title: OnQuit(); break;
    case ScreenID::Exit: mCtx.mAudio.PlayButtonTap(); Show(ScreenID::Title); break;
    case ScreenID::VersusPlayer: mCtx.mAudio.PlayButtonTap(); Show(ScreenID::Title); break;
    case ScreenID::Settings: mCtx.mAudio.PlayButtonTap(); Show(mBeforeSettings); break;
    case ScreenID::Game: OnPause(); break;
    case ScreenID::Pause: OnResume(); break;
    case ScreenID::PostGame: OnLeaveMatch(); break;
    default: Show(ScreenID::Title); break;
    }
}
