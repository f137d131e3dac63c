#pragma once
// Which full-screen page is showing, and every move between pages: the title with the local
// profile, the mode starts, the seat count, settings and help, the quit dialog, the match with its
// pause page, leaving a match (the scene rebuild) and the device's back key; and the pages of online
// play, which the room side moves between through OnlinePages.
#include "platform/Http.h"
#include "platform/ui/Elements.h"
#include "rules/OnlinePages.h"
#include "rules/ConfirmDialog.h"
#include "services/SceneContext.h"
#include "ui/OnlineScreens.h"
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

class ScreenFlow : public Quarn::Vexil::Tollaro::OnlinePages {
public:
    using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

    ScreenFlow(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, SelectPlayerController& select);
    ~ScreenFlow() override;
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
    // Online modes: random matchmaking (seat count first) and private rooms (create or join).
    void StartOnlineMultiplayer();
    void StartPrivateOnlineMultiplayer();
    // The title's "Return to your online match": back into the match the app was closed in.
    void ReturnToOnlineMatch();
    void RefreshReturnButton();
    // The gate of both online modes: without a network the no-internet notice opens, when a newer
    // build exists the update notice; true then, and the mode must not be entered.
    bool IsOnlineRefused();
    // Notices over whatever page shows; closing one returns to that page.
    void OnNoInternet() override;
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

    // Online pages, as the room side moves between them.
    void FindOnlineMatch() override;
    void FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id, int localID) override;
    void FindPlayerAgain(int localID) override;
    void StopFindingMatch() override;
    void HideLeaveDialog() override;
    void OnlineMatchFound() override;
    void OnCreateRoom() override;
    void OnCreatingPrivateRoom() override;
    void OnPrivateRoomCreated(int roomCode) override;
    void OnPrivateRoomCreationFailed() override;
    void OnCreatorJoinedRoom(int roomCode) override;
    void OnJoinPrivateRoom() override;
    void OnJoiningPrivateRoom() override;
    void OnJoinRoomFailed(int roomCode) override;
    void SetPlayersJoined(int count, int max) override;
    void OnLostConnection() override;
    void ShowDesyncNotice() override;
    void ShowReconnecting(bool shown) override;
    void ShowSeatReconnecting(int seat, bool away) override; // on the seat's tab
    void HideDesyncNotice();
    // The create-or-join page.
    void OnCreateOrJoinRoom();
    // The matchmaking page's leave dialog: its confirm button leaves the search.
    void LeaveMMQueue();
    // The room pages' share button: the invitation with the room code, to the system's share sheet.
    void ShareCode();
    // The invitation's text and subject for a room code, in this build's skin.
    static std::string InvitationText(const std::string& storeLink, int roomCode);
    static std::string InvitationSubject();
    // The matchmaking slot of a remote seat as seen from the local seat (-1: the local seat).
    static int SlotOfSeat(int localID, int localSeat);

    // Set by the scene: the page controllers of the online layer; unset, no online pages follow.
    OnlineScreens* mOnlineScreens = nullptr;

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
    // A page shown over the seat-count or the end page (the match set-up, the summary) closes
    // first; true when one did.
    std::function<bool()> mOverlayBack;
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
    void ShowChatBesideLog();
    void CentreLogButton();
    void OpenNotice(ScreenID id, platform::ui::Object notice);
    void CloseNotice(ScreenID id, platform::ui::Object notice);
    void BackToCreateOrJoin(bool disconnect);
    void StopMatchmaking();

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    SelectPlayerController& mSelect;
    ScreenID mCurrent = ScreenID::Title;
    ScreenID mPrevious = ScreenID::Title; // under an open notice
    std::string mLastError;
    platform::ui::Object mTitle, mNewOrContinue, mSelectPage, mSettings, mHelp, mPause, mQuitDialog, mBoardPage, mWonPage,
        mLostPage, mUpdateNotice, mNoInternet;
    platform::ui::Object mMatchMaker, mLeaveDialog, mCreateOrJoin, mCreatingRoom, mRoomCreationFailed, mRoomCreated,
        mWaiting, mJoinRoom, mJoiningRoom, mInvalidRoom, mLostConnection, mDesyncNotice,
        mReconnectingNotice;
    std::array<platform::ui::Object, 7> mHelpWindows;
    platform::ui::Button mHelpNext, mHelpPrevious;
    platform::ui::Label mHelpPageLabel;
    int mHelpPage = 0;
    platform::ui::Label mTitleMessage, mProfileLabel, mPlayLabel, mSelectMessage;
    platform::ui::Image mProfilePicture;
    platform::ui::Button mContinueButton, mChatButton, mReturnButton;
    platform::ui::Transform mLogButton;
    platform::HttpRequestId mSocialPictureRequest = 0;
    LocalPlayerProfile* mLocalProfile = nullptr;
    platform::ui::Object mProfileCreate, mProfilePage, mSocialNotice;
    platform::ui::Button mEditProfileButton, mProfileBackButton;
    // Asked before the pause page's leave button ends the match.
    Quarn::Vexil::Tollaro::ConfirmDialog mLeaveConfirm;
};
