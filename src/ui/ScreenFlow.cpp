#include "ui/ScreenFlow.h"

#include "platform/Http.h"
#include "platform/OsBridge.h"
#include "platform/net/BackendHttp.h"
#include "rules/GameManager.h"
#include "services/AdHelper.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "services/GameRedirectSystem.h"
#include "services/ServiceSettings.h"
#include "services/LocalPlayerProfile.h"
#include "rules/GuestPictures.h"
#include "ui/SelectPlayerController.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <charconv>

using platform::ui::Button;
using platform::ui::Object;
using Quarn::Vexil::Tollaro::Game;

ScreenFlow::ScreenFlow(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, SelectPlayerController& select)
    : mCtx(ctx), mGame(game), mSelect(select), mLeaveConfirm(ctx, "LeaveConfirm") {
    auto& kit = ctx.mKit;
    mTitle = Object::Find(kit, "Title");
    mNewOrContinue = Object::Find(kit, "NewOrContinue");
    mSelectPage = Object::Find(kit, "SelectPlayer");
    mSettings = Object::Find(kit, "Settings");
    mHelp = Object::Find(kit, "Help");
    for (std::size_t i = 0; i < mHelpWindows.size(); ++i) mHelpWindows[i] = Object::Find(kit, "Help/Window" + std::to_string(i));
    mHelpNext = Object::Find(kit, "Help/NextButton");
    mHelpPrevious = Object::Find(kit, "Help/PreviousButton");
    mHelpPageLabel = Object::Find(kit, "Help/PageLabel");
    mPause = Object::Find(kit, "Pause");
    mQuitDialog = Object::Find(kit, "QuitDialog");
    mBoardPage = Object::Find(kit, "BoardPage");
    mWonPage = Object::Find(kit, "WonPage");
    mLostPage = Object::Find(kit, "LostPage");
    mUpdateNotice = Object::Find(kit, "UpdateNotice");
    mNoInternet = Object::Find(kit, "NoInternetNotice");
    mTitleMessage = Object::Find(kit, "Title/MessageLabel");
    mProfileLabel = Object::Find(kit, "Title/ProfileLabel");
    mProfilePicture = Object::Find(kit, "Title/ProfilePicture");
    mPlayLabel = Object::Find(kit, "SelectPlayer/PlayButton/Label");
    mContinueButton = Object::Find(kit, "NewOrContinue/ContinueButton");
    mChatButton = Object::Find(kit, "BoardPage/Options/Chat");
    mLogButton = Object::Find(kit, "BoardPage/Options/Log");
    mProfileCreate = Object::Find(kit, "ProfileCreate");
    mProfilePage = Object::Find(kit, "Profile");
    mSocialNotice = Object::Find(kit, "SocialNotice");
    mEditProfileButton = Object::Find(kit, "Title/EditProfileButton");
    mProfileBackButton = Object::Find(kit, "Profile/BackButton");

    auto bind = [&kit](const char* path, std::function<void()> fn) { Button(Object::Find(kit, path)).OnClick(std::move(fn)); };
    bind("Title/SinglePlayerButton", [this] { StartSingleplayer(); });
    bind("Title/PassAndPlayButton", [this] { StartLocalMultiplayer(); });
    bind("Title/OnlineButton", [this] { StartOnlineMultiplayer(); });
    bind("UpdateNotice/UpdateButton", [this] { UpdateGame(); });
    bind("UpdateNotice/CloseButton", [this] { HideLatestBuildMessage(); });
    bind("NoInternetNotice/CloseButton", [this] { HideNoInternet(); });
    bind("Title/SettingsButton", [this] { OnSettingsMenu(); });
    bind("Title/EditProfileButton", [this] { OnEditProfile(); });
    bind("ProfileCreate/SetupButton", [this] { OnSetupProfile(); });
    bind("Profile/BackButton", [this] { BackButtonHandler(); });
    bind("SocialNotice/CloseButton", [this] { HideSocialUnavailable(); });
    bind("Title/HelpButton", [this] {
        OnSettingsMenu();
        OpenHelpWindow();
    });
    bind("Title/QuitButton", [this] { BackButtonHandler(); });
    bind("NewOrContinue/NewGameButton", [this] { OnNewGame(); });
    bind("NewOrContinue/ContinueButton", [this] {
        mCtx.mAudio.PlayButtonTap();
        OnContinue();
    });
    bind("NewOrContinue/BackButton", [this] { BackButtonHandler(); });
    bind("SelectPlayer/PlayButton", [this] { OnPlay(); });
    bind("SelectPlayer/BackButton", [this] { BackButtonHandler(); });
    bind("Settings/BackButton", [this] { BackButtonHandler(); });
    bind("Settings/HelpButton", [this] { OpenHelpWindow(); });
    bind("Settings/MusicToggle", [this] { mCtx.mAudio.OnToggleMusic(); });
    bind("Settings/SoundToggle", [this] { mCtx.mAudio.OnToggleSFX(); });
    bind("Help/CloseButton", [this] { BackButtonHandler(); });
    bind("Help/NextButton", [this] { OnHelpNext(); });
    bind("Help/PreviousButton", [this] { OnHelpPrevious(); });
    bind("Pause/MusicToggle", [this] { mCtx.mAudio.OnToggleMusic(); });
    bind("Pause/SoundToggle", [this] { mCtx.mAudio.OnToggleSFX(); });
    bind("Pause/HelpButton", [this] { OpenHelp2Window(); });
    bind("Pause/ResumeButton", [this] { OnResume(); });
    bind("Pause/LeaveButton", [this] { AskToLeave(); });
    bind("QuitDialog/YesButton", [this] { OnQuitGame(); });
    bind("QuitDialog/NoButton", [this] { OnHideQuitDialog(); });
    bind("BoardPage/Options/Menu", [this] { OnPause(); });
    bind("WonPage/ContinueButton", [this] { OnLeaveGame(); });
    bind("LostPage/ContinueButton", [this] { OnLeaveGame(); });
    mSelectMessage = Object::Find(kit, "SelectPlayer/MessageLabel");
    mSelect.mOnContinueFailed = [this](const std::string&) {
        OnNewGame();
        mSelectMessage.SetActive(true);
        mSelectMessage.SetText("Your saved game could not be continued, so a new game begins.");
    };
    mSelect.mOnStartFailed = [this](const std::string& error) {
        mLastError = error;
        mTitleMessage.SetActive(true);
        mTitleMessage.SetText("The game could not start: " + error);
        SetScreen(ScreenID::Title);
        ShowOnly(mTitle);
    };
}

void ScreenFlow::SetScreen(ScreenID id) {
    mCtx.mDebugger.Log("Screen " + std::to_string(static_cast<int>(id)), Debugger::UI);
    mCurrent = id;
}

void ScreenFlow::ShowOnly(Object page) {
    for (Object* p : {&mTitle, &mNewOrContinue, &mSelectPage, &mSettings, &mHelp, &mPause, &mQuitDialog, &mBoardPage,
                      &mWonPage, &mLostPage, &mProfileCreate, &mProfilePage}) {
        p->SetActive(*p == page);
    }
}

void ScreenFlow::SetUp() {
    SetScreen(ScreenID::Title);
    ShowOnly(mTitle);
    for (const Object& w : mHelpWindows) w.SetActive(false);
    mUpdateNotice.SetActive(false);
    mNoInternet.SetActive(false);
    mTitleMessage.SetText("");
    mSocialNotice.SetActive(false);
    if (mSetUpProfilePage) mSetUpProfilePage();
    if (mCtx.mPrefs.GetString("ProfileSetup", "") != "True") {
        SetScreen(ScreenID::ProfileCreate);
        ShowOnly(mProfileCreate);
        return;
    }
    mEditProfileButton.SetInteractable(false);
    if (mLocalProfile && mLocalProfile->IsProfileLoaded() && !mLocalProfile->Photo().empty() &&
        mLocalProfile->Photo() != GuestPictures::DefaultAvatar()) {
        mGame.SetPlayerProfile(mLocalProfile->Name(), mLocalProfile->LoginMode(), mLocalProfile->ProfileID(),
                               mLocalProfile->Photo());
        ShowProfile(mLocalProfile->Name(), mLocalProfile->Photo());
        mEditProfileButton.SetInteractable(true);
    } else {
        LoadProfile();
    }
    const auto& profile = mGame.mPlayerProfile;
    if (mBackendLogin) mBackendLogin(profile.mName, profile.mMode, profile.mID);
}

void ScreenFlow::ShowProfile(const std::string& name, const std::string& picture) {
    mProfileLabel.SetText(name);
    mProfilePicture.SetPicture(picture);
}

void ScreenFlow::OpenProfilePage() {
    SetScreen(ScreenID::ProfileEdit);
    ShowOnly(mProfilePage);
    mProfileBackButton.SetActive(mCtx.mPrefs.GetString("ProfileSetup", "") == "True");
}

void ScreenFlow::OnSetupProfile() {
    mCtx.mAudio.PlayButtonTap();
    OpenProfilePage();
}

void ScreenFlow::OnEditProfile() {
    mCtx.mAudio.PlayButtonTap();
    OpenProfilePage();
    const auto& profile = mGame.mPlayerProfile;
    if (mLoadProfilePage) mLoadProfilePage(profile.mName, profile.mPicture, profile.mID, profile.mMode);
}

void ScreenFlow::OnProfileSetupComplete(const std::string& mode, const std::string& id, const std::string& name,
                                        const std::string& photo) {
    mCtx.mPrefs.SetString("ProfileSetup", "True");
    SetScreen(ScreenID::Title);
    mGame.SetPlayerProfile(name, mode, id, photo);
    ShowProfile(name, mGame.mPlayerProfile.mPicture);
    SaveProfileDetails(mode, id, name);
    if (!mCtx.mPrefs.Save()) mCtx.mDebugger.LogPlain("the profile could not be stored; it lasts until the game closes");
    mEditProfileButton.SetInteractable(true);
    ShowOnly(mTitle);
}

void ScreenFlow::SaveProfileDetails(const std::string& mode, const std::string& id, const std::string& name) {
    mCtx.mPrefs.SetString("LocalPlayer_Mode", mode);
    mCtx.mPrefs.SetString("LocalPlayer_ID", id);
    mCtx.mPrefs.SetString("LocalPlayer_Name", name);
}

void ScreenFlow::OnSocialUnavailable() { mSocialNotice.SetActive(true); }
void ScreenFlow::HideSocialUnavailable() {
    mCtx.mAudio.PlayButtonTap();
    mSocialNotice.SetActive(false);
}

void ScreenFlow::LoadProfile() {
    const auto& prefs = mCtx.mPrefs;
    const std::string mode = prefs.GetString("LocalPlayer_Mode", "");
    const std::string id = prefs.GetString("LocalPlayer_ID", "");
    std::string name = prefs.GetString("LocalPlayer_Name", "");
    if (name.empty()) name = "Guest";
    if (mode == "Facebook") {
        // The social picture is read again when social login comes; until then the default avatar.
        mCtx.mDebugger.Log("Social Mode", Debugger::UI);
        mGame.SetPlayerProfile(name, mode, id, GuestPictures::DefaultAvatar());
        ShowProfile(name, GuestPictures::DefaultAvatar());
        const std::string& graph = mCtx.mServiceSettings.mSocialGraphEndpoint;
        if (graph.empty()) {
            mEditProfileButton.SetInteractable(true);
            return;
        }
        platform::HttpRequest request;
        request.mUrl = graph + "/" + platform::net::BackendHttp::Escape(id) + "/picture?width=500&height=500";
        request.mTimeoutSeconds = mCtx.mServiceSettings.mTimeoutSeconds;
        request.mMaxBytes = 2 * 1024 * 1024;
        mSocialPictureRequest = mCtx.mHttp.GetPicture(request, [this, name, mode, id](const platform::HttpPicture& picture) {
            mSocialPictureRequest = 0;
            if (picture.mOk) {
                mGame.SetPlayerProfile(name, mode, id, picture.mPicture);
                ShowProfile(name, picture.mPicture);
            } else {
                mCtx.mDebugger.LogPlain(picture.mError);
                mCtx.mDebugger.LogPlain("Failed loading image: " + id);
            }
            mEditProfileButton.SetInteractable(true);
        });
        return;
    }
    if (mode == "Guest") {
        mCtx.mDebugger.Log("Guest Mode: " + id, Debugger::UI);
        mGame.SetPlayerProfile(name, mode, id, GuestPictures::PictureOf(id));
        ShowProfile(name, mGame.mPlayerProfile.mPicture);
        mEditProfileButton.SetInteractable(true);
        return;
    }
    // No usable profile stored: the match still needs a name for the person's seat.
    mGame.mPlayerProfile = {name, "Guest", id, GuestPictures::DefaultAvatar()};
    ShowProfile(name, GuestPictures::DefaultAvatar());
}

void ScreenFlow::StartSingleplayer() {
    if (mCtx.mPrefs.GetInt("GameSaved", 0) != 1) {
        OnNewGame();
        return;
    }
    mCtx.mAudio.PlayButtonTap();
    mGame.SetGameMode(Game::GameMode::Singleplayer);
    mGame.mIsPrivateRoom = false;
    SetScreen(ScreenID::NewOrContinue);
    ShowOnly(mNewOrContinue);
    mContinueButton.SetInteractable(true);
}

void ScreenFlow::OnNewGame() {
    mCtx.mAudio.PlayButtonTap();
    mGame.SetGameMode(Game::GameMode::Singleplayer);
    mGame.mIsPrivateRoom = false;
    mCtx.mPrefs.SetInt("GameSaved", 0);
    mCtx.mPrefs.Save();
    OnOpenSelectPlayer();
}

void ScreenFlow::StartLocalMultiplayer() {
    mCtx.mAudio.PlayButtonTap();
    mGame.SetGameMode(Game::GameMode::LocalMultiplayer);
    mGame.mIsPrivateRoom = false;
    OnOpenSelectPlayer();
}

bool ScreenFlow::IsOnlineRefused() {
    if (!mCtx.mHttp.IsReachable()) {
        OnNoInternet();
        return true;
    }
    if (mUI && !mUI->IsLatestVersion()) {
        mGame.OnNotLatestBuild();
        return true;
    }
    return false;
}

void ScreenFlow::StartOnlineMultiplayer() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineRefused()) return;
    // Rooms and matchmaking arrive with the room client; until then the title says so.
    mTitleMessage.SetActive(true);
    mTitleMessage.SetText("Online play opens in a coming update.");
}

void ScreenFlow::StartPrivateOnlineMultiplayer() { StartOnlineMultiplayer(); }

void ScreenFlow::OpenNotice(ScreenID id, Object notice) {
    // A notice over the other notice replaces it and keeps the page beneath both.
    const bool overNotice = mCurrent == ScreenID::NoInternet || mCurrent == ScreenID::UpdateGame;
    if (!overNotice) mPrevious = mCurrent;
    mUpdateNotice.SetActive(false);
    mNoInternet.SetActive(false);
    SetScreen(id);
    notice.SetActive(true);
}

void ScreenFlow::CloseNotice(ScreenID id, Object notice) {
    if (mCurrent == id) SetScreen(mPrevious);
    notice.SetActive(false);
}

void ScreenFlow::OnNoInternet() { OpenNotice(ScreenID::NoInternet, mNoInternet); }
void ScreenFlow::OpenLatestBuildMessage() { OpenNotice(ScreenID::UpdateGame, mUpdateNotice); }
void ScreenFlow::HideLatestBuildMessage() { CloseNotice(ScreenID::UpdateGame, mUpdateNotice); }
void ScreenFlow::HideNoInternet() { CloseNotice(ScreenID::NoInternet, mNoInternet); }

void ScreenFlow::UpdateGame() {
    mCtx.mAudio.PlayButtonTap();
    // One store page for both skins.
    const std::string link = mCtx.mServiceSettings.StoreLink("dravik.tollaro.city", true);
    if (!mCtx.mOs.OpenUrl(link)) mCtx.mDebugger.LogPlain("store page not opened: " + link);
}

void ScreenFlow::OnOpenSelectPlayer() {
    SetScreen(ScreenID::VersusPlayer);
    ShowOnly(mSelectPage);
    mPlayLabel.SetText("PLAY");
    mSelectMessage.SetText("");
}

void ScreenFlow::OnContinue() {
    SetScreen(ScreenID::Game);
    ShowOnly(mBoardPage);
    CentreLogButton();
    mSelect.OnContinue();
}

void ScreenFlow::OnPlay() {
    mTitleMessage.SetText("");
    SetScreen(ScreenID::Game);
    ShowOnly(mBoardPage);
    if (mGame.IsLocalMultiplayer() || mGame.IsSingleplayer()) CentreLogButton();
    mSelect.OnPlay();
}

void ScreenFlow::CentreLogButton() {
    // No chat without a room: the log button takes the middle.
    mChatButton.SetActive(false);
    auto p = mLogButton.LocalPosition();
    mLogButton.SetLocalPosition({0, p.y, p.z});
}

void ScreenFlow::OnSettingsMenu() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Settings);
    ShowOnly(mSettings);
}

void ScreenFlow::OpenHelpWindow() { ShowHelpPage(ScreenID::Help, 0); }
void ScreenFlow::CloseHelpWindow() { HideHelpPage(ScreenID::Settings); }
void ScreenFlow::OpenHelp2Window() { ShowHelpPage(ScreenID::Help2, 1); }
void ScreenFlow::CloseHelp2Window() { HideHelpPage(ScreenID::Pause); }

void ScreenFlow::OnHelpNext() {
    if (!IsHelpShowing() || mHelpPage + 1 >= static_cast<int>(mHelpWindows.size())) return;
    mCtx.mAudio.PlayButtonTap();
    ShowHelpPage(mCurrent, mHelpPage + 1);
}

void ScreenFlow::OnHelpPrevious() {
    if (!IsHelpShowing() || mHelpPage <= 0) return;
    mCtx.mAudio.PlayButtonTap();
    ShowHelpPage(mCurrent, mHelpPage - 1);
}

// The help screen holds its pages one at a time; the screen id says which page it returns to.
void ScreenFlow::ShowHelpPage(ScreenID id, int page) {
    SetScreen(id);
    const int last = static_cast<int>(mHelpWindows.size()) - 1;
    mHelpPage = std::clamp(page, 0, last);
    mHelp.SetActive(true);
    for (std::size_t i = 0; i < mHelpWindows.size(); ++i) mHelpWindows[i].SetActive(static_cast<int>(i) == mHelpPage);
    mHelpPrevious.SetInteractable(mHelpPage > 0);
    mHelpNext.SetInteractable(mHelpPage < last);
    mHelpPageLabel.SetText(std::to_string(mHelpPage + 1) + " / " + std::to_string(last + 1));
}

void ScreenFlow::HideHelpPage(ScreenID back) {
    SetScreen(back);
    for (const Object& w : mHelpWindows) w.SetActive(false);
    mHelp.SetActive(false);
}

void ScreenFlow::OnQuitGame() {
    mCtx.mAudio.PlayButtonTap();
    if (mQuitApplication) mQuitApplication();
}

void ScreenFlow::OnHideQuitDialog() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Title);
    mQuitDialog.SetActive(false);
}

void ScreenFlow::OnPause() {
    if (mCurrent != ScreenID::Game) return;
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Pause);
    mPause.SetActive(true);
}

void ScreenFlow::OnResume() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Game);
    mPause.SetActive(false);
}

void ScreenFlow::OnGameEnded() {
    SetScreen(ScreenID::PostGame);
    // The match left itself: there is nothing left to confirm.
    mLeaveConfirm.Close();
    // A decided single-player match is not offered again; a pass-and-play match never had a
    // save of its own, so an earlier single-player save stays.
    if (mGame.IsSingleplayer() && mCtx.mPrefs.GetInt("GameSaved", 0) != 0) {
        mCtx.mPrefs.SetInt("GameSaved", 0);
        mCtx.mPrefs.Save();
    }
}

void ScreenFlow::AskToLeave() {
    mCtx.mAudio.PlayButtonTap();
    mLeaveConfirm.Ask([this] { OnLeaveGame(); });
}

void ScreenFlow::OnLeaveGame() {
    mCtx.mAudio.PlayButtonTap();
    // Which advertisement the next leave shows alternates; a fresh install starts with the
    // interstitial. Neither is waited for: the scene is rebuilt beneath it.
    const bool video = mCtx.mPrefs.GetInt("AdFlag", 0) != 0;
    mCtx.mPrefs.SetInt("AdFlag", video ? 0 : 1);
    mCtx.mPrefs.Save();
    if (video) {
        mCtx.mAdHelper.ShowVideoPlacement();
    } else if (mCtx.mAdHelper.IsInstance()) {
        mCtx.mAdHelper.ShowInterstitial();
    }
    if (mRebuildScene) mRebuildScene();
}

void ScreenFlow::BackButtonHandler() {
    // A full-screen advert takes the key first, then the redirect dialog; nothing else happens.
    if (mCtx.mAdHelper.OnBackKey()) return;
    if (mCtx.mRedirect.mShowingRedirectDilaog) {
        mCtx.mRedirect.HandleBack();
        return;
    }
    mCtx.mDebugger.Log("Back Button Called", Debugger::UI);
    switch (mCurrent) {
    case ScreenID::Title:
        SetScreen(ScreenID::Exit);
        mCtx.mAdHelper.ShowVideoPlacement();
        mQuitDialog.SetActive(true);
        break;
    case ScreenID::NewOrContinue:
    case ScreenID::VersusPlayer:
    case ScreenID::Settings:
        SetScreen(ScreenID::Title);
        ShowOnly(mTitle);
        break;
    case ScreenID::Game:
        if (mBoardBack && mBoardBack()) break;
        mCtx.mDebugger.Log("Pause State", Debugger::UI);
        SetScreen(ScreenID::Pause);
        mPause.SetActive(true);
        break;
    case ScreenID::Pause:
        if (mLeaveConfirm.IsShowing()) {
            mLeaveConfirm.Cancel();
            break;
        }
        SetScreen(ScreenID::Game);
        mPause.SetActive(false);
        break;
    case ScreenID::PostGame:
    case ScreenID::LostConnection:
        SetScreen(ScreenID::Title);
        OnLeaveGame();
        break;
    case ScreenID::Exit: OnHideQuitDialog(); break;
    case ScreenID::Help: CloseHelpWindow(); break;
    case ScreenID::Help2: CloseHelp2Window(); break;
    case ScreenID::NoInternet: HideNoInternet(); break;
    case ScreenID::UpdateGame: HideLatestBuildMessage(); break;
    case ScreenID::ProfileEdit:
        if (mSocialNotice.IsActive()) {
            HideSocialUnavailable();
        } else if (mCtx.mPrefs.GetString("ProfileSetup", "") == "True") {
            SetScreen(ScreenID::Title);
            ShowOnly(mTitle);
        }
        break;
    default: break;
    }
}
