#pragma once
// Which full-screen page is showing, and every move between pages: the title with the local
// profile, the mode starts, the seat count, settings and help, the quit dialog, the match with its
// pause page, leaving a match (the scene rebuild) and the device's back key.
#include "platform/Http.h"
#include "platform/ui/Elements.h"
#include "rules/ConfirmDialog.h"
#include "services/SceneContext.h"
#include "ui/UI.h"

#include <array>
#include <functional>
#include <string>

namespace Quarn::Vexil::Tollaro {
class GameManager;
class UIManager;
}
class SelectPlayerController;
class LocalPlayerProfile;

class ScreenFlow {
public:
    using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

    ScreenFlow(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, SelectPlayerController& select);
    ~ScreenFlow() {
        if (mSocialPictureRequest) mCtx.mHttp.Cancel(mSocialPictureRequest);
    }
    ScreenFlow(const ScreenFlow&) = delete;
    ScreenFlow& operator=(const ScreenFlow&) = delete;

    // The seat tabs' controller, for the version check; set by the scene.
    Quarn::Vexil::Tollaro::UIManager* mUI = nullptr;

    // Start-up: every page reset, the title page with the stored profile (and the backend login),
    // or the profile-create page when no profile is stored yet.
    void SetUp();
    // The run-long profile; set before SetUp.
    void SetLocalProfile(LocalPlayerProfile* local) { mLocalProfile = local; }
    // Set by the scene: the profile page's picker set-up and its load (name, picture, id, mode),
    // and the login to our backend (name, mode, id).
    std::function<void()> mSetUpProfilePage;
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> mLoadProfilePage;
    std::function<void(const std::string&, const std::string&, const std::string&)> mBackendLogin;
    // Profile pages: the first-run page's button, the title page's edit button, the done step.
    void OnSetupProfile();
    void OnEditProfile();
    void OnProfileSetupComplete(const std::string& mode, const std::string& id, const std::string& name,
                                const std::string& photo);
    // The notice that this build offers no social login.
    void OnSocialUnavailable();
    void HideSocialUnavailable();

    // Title page.
    void StartSingleplayer();
    void OnNewGame();
    void StartLocalMultiplayer();
    void OnSettingsMenu();
    void OpenHelpWindow();
    void CloseHelpWindow();
    void OpenHelp2Window();
    void CloseHelp2Window();
    // The help pages page forward and back, whichever page they were opened from.
    void OnHelpNext();
    void OnHelpPrevious();
    int HelpPage() const { return mHelpPage; }
    void OnQuitGame();
    void OnHideQuitDialog();
    // Online modes; the room client comes in behind IsOnlineRefused.
    void StartOnlineMultiplayer();
    void StartPrivateOnlineMultiplayer();
    // The gate of both online modes: without a network the no-internet notice opens, when a newer
    // build exists the update notice; true then, and the mode must not be entered.
    bool IsOnlineRefused();
    // Notices over whatever page shows; closing one returns to that page.
    void OnNoInternet();
    void OpenLatestBuildMessage();
    void HideLatestBuildMessage();
    void HideNoInternet();
    // The update notice's button: the game's store page.
    void UpdateGame();
    // Seat-count page.
    void OnOpenSelectPlayer();
    void OnPlay();
    // The match.
    void OnPause();
    void OnResume();
    void OnLeaveGame();
    // The pause page's leave button: leaving ends the match, so it is confirmed first.
    void AskToLeave();
    bool IsLeaveConfirmShowing() const { return mLeaveConfirm.IsShowing(); }
    // An end page opened over the board.
    void OnGameEnded();

    // The device's back key.
    void BackButtonHandler();
    void OnBack() { BackButtonHandler(); }

    ScreenID CurrentScreen() const { return mCurrent; }
    const std::string& LastError() const { return mLastError; }

    // Set by the application: discard this scene and build a fresh one; quit the program.
    std::function<void()> mRebuildScene;
    std::function<void()> mQuitApplication;
    // The board's own back handling (open windows, in-match modes); true when it took the key.
    std::function<bool()> mBoardBack;
    // The new-game-or-continue page's continue button.
    void OnContinue();

private:
    void SetScreen(ScreenID id);
    void ShowOnly(platform::ui::Object page);
    void LoadProfile();
    void ShowProfile(const std::string& name, const std::string& picture);
    void SaveProfileDetails(const std::string& mode, const std::string& id, const std::string& name);
    void OpenProfilePage();
    void ShowHelpPage(ScreenID id, int page);
    void HideHelpPage(ScreenID back);
    bool IsHelpShowing() const { return mCurrent == ScreenID::Help || mCurrent == ScreenID::Help2; }
    void CentreLogButton();
    void OpenNotice(ScreenID id, platform::ui::Object notice);
    void CloseNotice(ScreenID id, platform::ui::Object notice);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    SelectPlayerController& mSelect;
    ScreenID mCurrent = ScreenID::Title;
    ScreenID mPrevious = ScreenID::Title; // under an open notice
    std::string mLastError;
    platform::ui::Object mTitle, mNewOrContinue, mSelectPage, mSettings, mHelp, mPause, mQuitDialog, mBoardPage, mWonPage,
        mLostPage, mUpdateNotice, mNoInternet;
    std::array<platform::ui::Object, 3> mHelpWindows;
    platform::ui::Button mHelpNext, mHelpPrevious;
    platform::ui::Label mHelpPageLabel;
    int mHelpPage = 0;
    platform::ui::Label mTitleMessage, mProfileLabel, mPlayLabel, mSelectMessage;
    platform::ui::Image mProfilePicture;
    platform::ui::Button mContinueButton, mChatButton;
    platform::ui::Transform mLogButton;
    platform::HttpRequestId mSocialPictureRequest = 0;
    LocalPlayerProfile* mLocalProfile = nullptr;
    platform::ui::Object mProfileCreate, mProfilePage, mSocialNotice;
    platform::ui::Button mEditProfileButton, mProfileBackButton;
    // Asked before the pause page's leave button ends the match.
    Quarn::Vexil::Tollaro::ConfirmDialog mLeaveConfirm;
};
