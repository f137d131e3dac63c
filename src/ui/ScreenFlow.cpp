/*
 * Moves the player between the title, profile, settings, help, online-room and board pages. The
 * current screen id and the visible object are separate state: SetScreen records the id, while
 * ShowOnly or SetActive changes what is drawn, so a transition normally needs both. Button clicks
 * enter here, set the game mode and private-room flag on the GameManager, and a match start or
 * continue is handed to the SelectPlayerController, which reports failure through two callbacks.
 * Room and matchmaking results arrive as calls that switch the page. BackButtonHandler reads the
 * current id to decide where back leads, so an id that doesn't match the page sends the player to
 * the wrong place.
 */
#include "ui/ScreenFlow.h"
#include "services/LoginMode.h"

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
#include "rules/TollaroConstants.h"
#include "ui/SelectPlayerController.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <charconv>

using platform::ui::Button;
using platform::ui::Object;
using Quarn::Vexil::Tollaro::Game;

// Finds the page objects by path, wires the buttons and installs the failure callbacks on the
// select controller. The handlers capture this, so the object must stay at the same address for as
// long as a click or a callback can arrive.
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
    mMatchMaker = Object::Find(kit, "MatchMaker");
    mLeaveDialog = Object::Find(kit, "MatchMaker/LeaveDialog");
    mCreateOrJoin = Object::Find(kit, "CreateOrJoinPrivateRoom");
    mCreatingRoom = Object::Find(kit, "CreatingRoom");
    mRoomCreationFailed = Object::Find(kit, "RoomCreationFailed");
    mRoomCreated = Object::Find(kit, "PrivateRoomCreated");
    mWaiting = Object::Find(kit, "WaitingForOthers");
    mJoinRoom = Object::Find(kit, "JoinPrivateRoom");
    mJoiningRoom = Object::Find(kit, "JoiningRoom");
    mInvalidRoom = Object::Find(kit, "InvalidRoomCode");
    mLostConnection = Object::Find(kit, "LostConnectionNotice");
    mDesyncNotice = Object::Find(kit, "DesyncNotice");
    mReconnectingNotice = Object::Find(kit, "ReconnectingNotice");

    auto bind = [&kit](const char* path, std::function<void()> fn) { Button(Object::Find(kit, path)).OnClick(std::move(fn)); };
    bind("Title/SinglePlayerButton", [this] { StartSingleplayer(); });
    bind("Title/PassAndPlayButton", [this] { StartLocalMultiplayer(); });
    bind("Title/OnlineButton", [this] { StartOnlineMultiplayer(); });
    bind("Title/FriendsButton", [this] { StartPrivateOnlineMultiplayer(); });
    bind("Title/ReturnButton", [this] { ReturnToOnlineMatch(); });
    mReturnButton = Object::Find(kit, "Title/ReturnButton");
    // The back buttons share one handler, which looks at the current screen id and not at which
    // button was tapped.
    bind("MatchMaker/BackButton", [this] { BackButtonHandler(); });
    bind("MatchMaker/LeaveDialog/YesButton", [this] { LeaveMMQueue(); });
    bind("MatchMaker/LeaveDialog/NoButton", [this] {
        mCtx.mAudio.PlayButtonTap();
        HideLeaveDialog();
    });
    // Create and join go to the GameManager, not to the methods of the same name in this class,
    // which just show the pages.
    bind("CreateOrJoinPrivateRoom/CreateButton", [this] { mGame.OnCreateRoom(); });
    bind("CreateOrJoinPrivateRoom/JoinButton", [this] { mGame.OnJoinPrivateRoom(); });
    bind("CreateOrJoinPrivateRoom/BackButton", [this] { BackButtonHandler(); });
    bind("CreatingRoom/BackButton", [this] { BackButtonHandler(); });
    bind("RoomCreationFailed/BackButton", [this] { BackButtonHandler(); });
    bind("RoomCreationFailed/OkButton", [this] { BackButtonHandler(); });
    bind("PrivateRoomCreated/BackButton", [this] { BackButtonHandler(); });
    bind("PrivateRoomCreated/ShareButton", [this] { ShareCode(); });
    bind("PrivateRoomCreated/ContinueButton", [this] { mGame.OnCreatorJoinRoom(); });
    bind("WaitingForOthers/BackButton", [this] { BackButtonHandler(); });
    bind("WaitingForOthers/ShareButton", [this] { ShareCode(); });
    bind("JoinPrivateRoom/BackButton", [this] { BackButtonHandler(); });
    bind("JoiningRoom/BackButton", [this] { BackButtonHandler(); });
    bind("InvalidRoomCode/BackButton", [this] { BackButtonHandler(); });
    bind("InvalidRoomCode/OkButton", [this] { BackButtonHandler(); });
    bind("LostConnectionNotice/OkButton", [this] { BackButtonHandler(); });
    bind("DesyncNotice/CloseButton", [this] { HideDesyncNotice(); });
    bind("UpdateNotice/UpdateButton", [this] { UpdateGame(); });
    bind("UpdateNotice/CloseButton", [this] { HideLatestBuildMessage(); });
    bind("NoInternetNotice/CloseButton", [this] { HideNoInternet(); });
    bind("Title/SettingsButton", [this] { OnSettingsMenu(); });
    bind("Title/EditProfileButton", [this] { OnEditProfile(); });
    bind("ProfileCreate/SetupButton", [this] { OnSetupProfile(); });
    bind("Profile/BackButton", [this] { BackButtonHandler(); });
    bind("SocialNotice/CloseButton", [this] { HideSocialUnavailable(); });
    // Help is drawn over Settings, and closing it sets the id back to Settings. Opening Settings
    // first puts that page beneath; without it the title would be visible while the id said
    // Settings.
    bind("Title/HelpButton", [this] {
        OnSettingsMenu();
        OpenHelpWindow();
    });
    bind("Title/QuitButton", [this] { BackButtonHandler(); });
    bind("NewOrContinue/NewGameButton", [this] { OnNewGame(); });
    // OnContinue makes no sound of its own, so the tap is played here; OnNewGame plays its own.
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
    // OnNewGame clears the saved-game flag, so the save that failed is not offered again. It also
    // empties the message label on its way to the select page, so the text has to be set after it.
    mSelect.mOnContinueFailed = [this](const std::string&) {
        OnNewGame();
        mSelectMessage.SetActive(true);
        mSelectMessage.SetText("Your saved game could not be continued, so a new game begins.");
    };
    // By the time a start can fail, OnPlay or OnContinue has already put the board up, so this has
    // to bring both the id and the page back to the title.
    mSelect.mOnStartFailed = [this](const std::string& error) {
        mLastError = error;
        mTitleMessage.SetActive(true);
        mTitleMessage.SetText("The game could not start: " + error);
        SetScreen(ScreenID::Title);
        ShowOnly(mTitle);
    };
}

// The picture callback and the delayed calls hold this, so both are stopped before the object
// goes. A request handle of 0 means that none is pending.
ScreenFlow::~ScreenFlow() {
    if (mSocialPictureRequest) mCtx.mHttp.Cancel(mSocialPictureRequest);
    mCtx.mLoop.StopAll(this);
}

// Records and logs the id but draws nothing; the caller turns the matching object on or off.
void ScreenFlow::SetScreen(ScreenID id) {
    mCtx.mDebugger.Log("Screen " + std::to_string(static_cast<int>(id)), Debugger::UI);
    mCurrent = id;
}

// Turns on the page equal to the argument and turns off the rest of the list. Help, pause and the
// quit dialog are in the list, so a page change also closes them: going to the title from a paused
// match hides both the board and the pause panel. Notices and the matchmaking leave dialog are not
// in it and have to be hidden separately.
void ScreenFlow::ShowOnly(Object page) {
    for (Object* p : {&mTitle, &mNewOrContinue, &mSelectPage, &mSettings, &mHelp, &mPause, &mQuitDialog, &mBoardPage,
                      &mWonPage, &mLostPage, &mProfileCreate, &mProfilePage, &mMatchMaker, &mCreateOrJoin, &mCreatingRoom,
                      &mRoomCreationFailed, &mRoomCreated, &mWaiting, &mJoinRoom, &mJoiningRoom, &mInvalidRoom}) {
        p->SetActive(*p == page);
    }
}

// Puts the pages in their starting state, then picks the profile. Until ProfileSetup is stored as
// "True" it stops at the profile creation page, before a profile is loaded and before the backend
// login callback is called.
void ScreenFlow::SetUp() {
    SetScreen(ScreenID::Title);
    ShowOnly(mTitle);
    for (const Object& w : mHelpWindows) w.SetActive(false);
    mUpdateNotice.SetActive(false);
    mNoInternet.SetActive(false);
    mLostConnection.SetActive(false);
    mDesyncNotice.SetActive(false);
    mReconnectingNotice.SetActive(false);
    mLeaveDialog.SetActive(false);
    mTitleMessage.SetText("");
    mSocialNotice.SetActive(false);
    RefreshReturnButton();
    if (mSetUpProfilePage) mSetUpProfilePage();
    if (mCtx.mPrefs.GetString("ProfileSetup", "") != "True") {
        SetScreen(ScreenID::ProfileCreate);
        ShowOnly(mProfileCreate);
        return;
    }
    // Editing is held off while the profile loads, so a social picture that arrives late cannot
    // overwrite a profile the player has just edited.
    mEditProfileButton.SetInteractable(false);
    // An already loaded local profile is used just when it brings a picture of its own. With no
    // photo, or with the default avatar, the stored preferences are read instead.
    if (mLocalProfile && mLocalProfile->IsProfileLoaded() && !mLocalProfile->Photo().empty() &&
        mLocalProfile->Photo() != GuestPictures::DefaultAvatar()) {
        mGame.SetPlayerProfile(mLocalProfile->Name(), mLocalProfile->LoginMode(), mLocalProfile->ProfileID(),
                               mLocalProfile->Photo());
        ShowProfile(mLocalProfile->Name(), mLocalProfile->Photo());
        mEditProfileButton.SetInteractable(true);
    } else {
        LoadProfile();
    }
    // LoadProfile fills in the name, mode and id before it returns, even when the social picture
    // is still on its way, so the login does not wait for that picture.
    const auto& profile = mGame.mPlayerProfile;
    if (mBackendLogin) mBackendLogin(profile.mName, profile.mMode, profile.mID);
}

void ScreenFlow::ShowProfile(const std::string& name, const std::string& picture) {
    mProfileLabel.SetPlainText(name);
    mProfilePicture.SetPicture(picture);
}

// The back button appears once a setup has been completed. BackButtonHandler applies the same test
// on this screen, so the first setup can't be skipped by either route.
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
    // Fills the page with the current profile. OnSetupProfile opens the same page without this
    // step, as there is no finished profile to edit yet.
    if (mLoadProfilePage) mLoadProfilePage(profile.mName, profile.mPicture, profile.mID, profile.mMode);
}

// The parameters come as mode, id, name, photo, while SetPlayerProfile takes name, mode, id,
// photo. They are all strings, so a swapped pair would still compile.
void ScreenFlow::OnProfileSetupComplete(const std::string& mode, const std::string& id, const std::string& name,
                                        const std::string& photo) {
    mCtx.mPrefs.SetString("ProfileSetup", "True");
    SetScreen(ScreenID::Title);
    mGame.SetPlayerProfile(name, mode, id, photo);
    ShowProfile(name, mGame.mPlayerProfile.mPicture);
    SaveProfileDetails(mode, id, name);
    // One save at the end covers the setup flag and the three profile keys together. If it fails,
    // the profile stays in use for this session.
    if (!mCtx.mPrefs.Save()) mCtx.mDebugger.LogPlain("the profile could not be stored; it lasts until the game closes");
    mEditProfileButton.SetInteractable(true);
    ShowOnly(mTitle);
}

// The picture is not stored. LoadProfile finds it again from what is: a guest's from the id, a
// social one by a request with the id.
void ScreenFlow::SaveProfileDetails(const std::string& mode, const std::string& id, const std::string& name) {
    mCtx.mPrefs.SetString("LocalPlayer_Mode", mode);
    mCtx.mPrefs.SetString("LocalPlayer_ID", id);
    mCtx.mPrefs.SetString("LocalPlayer_Name", name);
}

// The notice leaves the screen id alone, so back on the profile page has to check whether it is
// showing and close it first.
void ScreenFlow::OnSocialUnavailable() { mSocialNotice.SetActive(true); }
void ScreenFlow::HideSocialUnavailable() {
    mCtx.mAudio.PlayButtonTap();
    mSocialNotice.SetActive(false);
}

// Restores the profile from the preferences in one of three ways: a social profile starts with the
// default avatar and then asks for its picture, a guest gets a picture worked out from the id, and
// an unknown or empty mode becomes a guest with the default avatar.
void ScreenFlow::LoadProfile() {
    auto& prefs = mCtx.mPrefs;
    std::string mode = prefs.GetString("LocalPlayer_Mode", "");
    // A stored earlier social mode is rewritten to the present value, so the comparison below and
    // later reads of the preference need to know just one.
    if (mode == LoginMode::kEarlierSocial) {
        mode = LoginMode::kSocial;
        prefs.SetString("LocalPlayer_Mode", mode);
    }
    const std::string id = prefs.GetString("LocalPlayer_ID", "");
    std::string name = prefs.GetString("LocalPlayer_Name", "");
    if (name.empty()) name = "Guest";
    if (mode == LoginMode::kSocial) {
        // The social picture is read again when social login comes; until then the default avatar.
        mCtx.mDebugger.Log("Social Mode", Debugger::UI);
        mGame.SetPlayerProfile(name, mode, id, GuestPictures::DefaultAvatar());
        ShowProfile(name, GuestPictures::DefaultAvatar());
        const std::string& graph = mCtx.mServiceSettings.mSocialGraphEndpoint;
        // With no endpoint configured there is no picture to wait for: the default avatar stays
        // and editing opens at once.
        if (graph.empty()) {
            mEditProfileButton.SetInteractable(true);
            return;
        }
        platform::HttpRequest request;
        // The id is escaped because it becomes part of the URL path, where a character such as a
        // slash would otherwise change the address.
        request.mUrl = graph + "/" + platform::net::BackendHttp::Escape(id) + "/picture?width=500&height=500";
        request.mTimeoutSeconds = mCtx.mServiceSettings.mTimeoutSeconds;
        // The size cap is 2 MiB, or 2,097,152 bytes.
        request.mMaxBytes = 2 * 1024 * 1024;
        // The reply comes after this method has returned, so name, mode and id are captured by
        // value. The handle is cleared first, so the destructor does not cancel a finished
        // request. On failure the default avatar set above stays, and editing is enabled either
        // way.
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

// The branch without a save leaves before the tap sound, because OnNewGame plays it and sets the
// mode itself; a tap played before the check would sound twice. With a save, the player chooses
// between new and continue.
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

// The saved-game flag is dropped and stored as soon as a new game is chosen, not when it starts.
// If the player then backs out to the title, single player skips the new-or-continue page, unless
// a save has been marked since.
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

// Opens the fitting notice and returns true when online play can't go on. Reachability is tested
// first, so an offline player with an old build gets the internet notice alone. Without a UI
// manager the version check is passed over.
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

// The check comes before the mode is set, so a refused tap leaves the previous mode and
// private-room flag as they were.
void ScreenFlow::StartOnlineMultiplayer() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineRefused()) return;
    mGame.SetGameMode(Game::GameMode::OnlineMultiplayer);
    mGame.mIsPrivateRoom = false;
    OnOpenSelectPlayer();
}

// Private play goes to the create-or-join page first. The flag set here also tells
// BackButtonHandler to return from the select page to that page and not to the title.
void ScreenFlow::StartPrivateOnlineMultiplayer() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineRefused()) return;
    mGame.SetGameMode(Game::GameMode::OnlineMultiplayer);
    mGame.mIsPrivateRoom = true;
    OnCreateOrJoinRoom();
}

// Shows a notice over the current page and remembers the id to go back to. Example: from Title the
// internet notice stores Title; if the update notice then replaces it, the stored id is still
// Title, so closing leads there and not to a hidden notice.
void ScreenFlow::OpenNotice(ScreenID id, Object notice) {
    // A notice over the other notice replaces it and keeps the page beneath both.
    const bool overNotice = mCurrent == ScreenID::NoInternet || mCurrent == ScreenID::UpdateGame;
    if (!overNotice) mPrevious = mCurrent;
    mUpdateNotice.SetActive(false);
    mNoInternet.SetActive(false);
    SetScreen(id);
    notice.SetActive(true);
}

// The earlier id is restored just when this notice is still the current screen. If the flow has
// moved on, say to Game, the notice is hidden and the newer id is kept.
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

// The select page also serves private rooms, where OnCreateRoom labels the button SET, so the
// label is put back to PLAY and an old message is cleared.
void ScreenFlow::OnOpenSelectPlayer() {
    SetScreen(ScreenID::VersusPlayer);
    ShowOnly(mSelectPage);
    mPlayLabel.SetText("PLAY");
    mSelectMessage.SetText("");
}

// The board goes up before the controller runs, because a failed continue moves to the select page
// from its callback. In the other order the board would cover that page and its message.
void ScreenFlow::OnContinue() {
    SetScreen(ScreenID::Game);
    ShowOnly(mBoardPage);
    CentreLogButton();
    mSelect.OnContinue();
}

// An online start leaves the page to the room side. A local one shows the board, arranges the chat
// and log buttons and then starts; the start comes last so that a failure callback, which returns
// to the title, is not undone by the board.
void ScreenFlow::OnPlay() {
    mTitleMessage.SetText("");
    if (mGame.IsOnlineMultiplayer()) {
        // The room side moves on to matchmaking or to the creating-room page.
        mSelect.OnPlay();
        return;
    }
    SetScreen(ScreenID::Game);
    ShowOnly(mBoardPage);
    // A single-player match dressed as online keeps the chat, as an online match does.
    if (mGame.IsSingleplayer() && mGame.IsFakeMultiplayer) {
        ShowChatBesideLog();
    } else if (mGame.IsLocalMultiplayer() || mGame.IsSingleplayer()) {
        CentreLogButton();
    }
    mSelect.OnPlay();
}

void ScreenFlow::CentreLogButton() {
    // No chat without a room: the log button takes the middle.
    mChatButton.SetActive(false);
    // The middle is x = 0, and ShowChatBesideLog tests for exactly this value to know that the
    // button was moved.
    auto p = mLogButton.LocalPosition();
    mLogButton.SetLocalPosition({0, p.y, p.z});
}

void ScreenFlow::OnSettingsMenu() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Settings);
    ShowOnly(mSettings);
}

// The two ways into help share the same windows and differ in id and first page. From Settings it
// opens at index 0; from the pause panel it opens at index 1, shown as page 2. The id decides
// whether closing returns to Settings or Pause.
void ScreenFlow::OpenHelpWindow() { ShowHelpPage(ScreenID::Help, 0); }
void ScreenFlow::CloseHelpWindow() { HideHelpPage(ScreenID::Settings); }
void ScreenFlow::OpenHelp2Window() { ShowHelpPage(ScreenID::Help2, 1); }
void ScreenFlow::CloseHelp2Window() { HideHelpPage(ScreenID::Pause); }

// Stops at the last window without a sound. Passing the current id on keeps Help as Help and Help2
// as Help2, so paging does not change where closing leads.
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
    // ShowOnly is not used here: the page beneath stays active so that HideHelpPage can uncover
    // it.
    SetScreen(id);
    const int last = static_cast<int>(mHelpWindows.size()) - 1;
    // The page is clamped to the windows there are, so index 1 with a single window shows index 0.
    // At least one window is needed, since clamp requires its upper bound not to be below the
    // lower.
    mHelpPage = std::clamp(page, 0, last);
    mHelp.SetActive(true);
    for (std::size_t i = 0; i < mHelpWindows.size(); ++i) mHelpWindows[i].SetActive(static_cast<int>(i) == mHelpPage);
    mHelpPrevious.SetInteractable(mHelpPage > 0);
    mHelpNext.SetInteractable(mHelpPage < last);
    // The index counts from 0 and the label from 1: index 1 of four windows reads "2 / 4".
    mHelpPageLabel.SetText(std::to_string(mHelpPage + 1) + " / " + std::to_string(last + 1));
}

// The page beneath was never hidden, so just the id is set back. The id passed in has to name the
// page that lies under the help.
void ScreenFlow::HideHelpPage(ScreenID back) {
    SetScreen(back);
    for (const Object& w : mHelpWindows) w.SetActive(false);
    mHelp.SetActive(false);
}

void ScreenFlow::OnQuitGame() {
    mCtx.mAudio.PlayButtonTap();
    if (mQuitApplication) mQuitApplication();
}

// The title stayed active under the quit dialog, so hiding the dialog is enough to return to it.
void ScreenFlow::OnHideQuitDialog() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Title);
    mQuitDialog.SetActive(false);
}

void ScreenFlow::OnPause() {
    // The board can still be on view in other states, such as after the match has ended; there the
    // menu button does nothing.
    if (mCurrent != ScreenID::Game) return;
    mCtx.mAudio.PlayButtonTap();
    std::string rules;
    // Joins the house rules with a line break between them and none at the end: "A" and "B" become
    // two lines.
    for (const std::string& line : Quarn::Vexil::Tollaro::HouseRulesLines(mGame.mRules)) rules += (rules.empty() ? "" : "\n") + line;
    platform::ui::Label(Object::Find(mCtx.mKit, "Pause/RulesLabel")).SetText(rules);
    SetScreen(ScreenID::Pause);
    mPause.SetActive(true);
}

void ScreenFlow::OnResume() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::Game);
    mPause.SetActive(false);
}

// Changes the id but not the page. From here back leaves the match at once, and OnPause refuses to
// open.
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

// The question lies over the pause panel while the id stays Pause; back there cancels the question
// before it would resume the match.
void ScreenFlow::AskToLeave() {
    mCtx.mAudio.PlayButtonTap();
    mLeaveConfirm.Ask([this] { OnLeaveGame(); });
}

void ScreenFlow::OnLeaveGame() {
    mCtx.mAudio.PlayButtonTap();
    // Which advertisement the next leave shows alternates; a fresh install starts with the
    // interstitial. Neither is waited for: the scene is rebuilt beneath it.
    const bool video = mCtx.mPrefs.GetInt("AdFlag", 0) != 0;
    // The flag is flipped and saved before an advert is tried, so the turn passes even when none
    // can be shown. Example: 0 picks the interstitial and stores 1, the next leave picks the video
    // and stores 0.
    mCtx.mPrefs.SetInt("AdFlag", video ? 0 : 1);
    mCtx.mPrefs.Save();
    if (video) {
        mCtx.mAdHelper.ShowVideoPlacement();
    } else if (mCtx.mAdHelper.IsSetUp()) {
        mCtx.mAdHelper.ShowInterstitial();
    }
    if (mRebuildScene) mRebuildScene();
}

// One handler for the on-screen back buttons and the back key. What covers the page gets the
// request first, then the screen id picks the step.
void ScreenFlow::BackButtonHandler() {
    // A full-screen advert takes the key first, then the redirect dialog; nothing else happens.
    if (mCtx.mAdHelper.OnBackKey()) return;
    if (mCtx.mRedirect.mShowingRedirectDilaog) {
        mCtx.mRedirect.HandleBack();
        return;
    }
    mCtx.mDebugger.Log("Back Button Called", Debugger::UI);
    // On the select and post-game screens an overlay may take the request; a true result means it
    // was handled and the page stays.
    if ((mCurrent == ScreenID::VersusPlayer || mCurrent == ScreenID::PostGame) && mOverlayBack && mOverlayBack()) return;
    switch (mCurrent) {
    // The quit dialog gets its own id, Exit, so a second back closes the dialog and does not open
    // it again.
    case ScreenID::Title:
        SetScreen(ScreenID::Exit);
        mCtx.mAdHelper.ShowVideoPlacement();
        mQuitDialog.SetActive(true);
        break;
    case ScreenID::VersusPlayer:
        if (mGame.mIsPrivateRoom) {
            SetScreen(ScreenID::CreateOrJoinPrivateRoom);
            ShowOnly(mCreateOrJoin);
        } else {
            SetScreen(ScreenID::Title);
            ShowOnly(mTitle);
        }
        break;
    // Back toggles the leave dialog. An open dialog can still be closed after the room has filled,
    // but it is no longer opened then.
    case ScreenID::MatchMaker:
        // Once the room has filled (or a forced start runs) the search can no longer be left.
        if (mLeaveDialog.IsActive()) {
            mLeaveDialog.SetActive(false);
        } else if (!mGame.IsMatchReady()) {
            mLeaveDialog.SetActive(true);
        }
        break;
    case ScreenID::CreateOrJoinPrivateRoom:
        SetScreen(ScreenID::Title);
        ShowOnly(mTitle);
        break;
    // These screens may have a room behind them or one on the way, so going back also disconnects.
    // After a failed creation that step is skipped.
    case ScreenID::CreatingRoom:
    case ScreenID::PrivateRoomCreated:
    case ScreenID::WaitingForOthers:
    case ScreenID::JoinPrivateRoom:
    case ScreenID::JoiningRoom:
    case ScreenID::InvalidRoomCode: BackToCreateOrJoin(true); break;
    case ScreenID::RoomCreationFailed: BackToCreateOrJoin(false); break;
    case ScreenID::NewOrContinue:
    case ScreenID::Settings:
        SetScreen(ScreenID::Title);
        ShowOnly(mTitle);
        break;
    case ScreenID::Game:
        // The board may use the request for something of its own; the pause panel opens just when
        // it does not.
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
    // The match is already over or cut off, so it is left without a question.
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
    // During the first setup, back closes the social notice if it is open and otherwise does
    // nothing, which keeps the player on the page until a profile exists.
    case ScreenID::ProfileEdit:
        if (mSocialNotice.IsActive()) {
            HideSocialUnavailable();
        } else if (mCtx.mPrefs.GetString("ProfileSetup", "") == "True") {
            SetScreen(ScreenID::Title);
            ShowOnly(mTitle);
        }
        break;
    // Screens without a case, such as ProfileCreate, ignore back.
    default: break;
    }
}

// Online pages.

void ScreenFlow::StopMatchmaking() {
    if (mOnlineScreens) mOnlineScreens->StopMatchmaking();
}

void ScreenFlow::FindOnlineMatch() {
    SetScreen(ScreenID::MatchMaker);
    ShowOnly(mMatchMaker);
    mLeaveDialog.SetActive(false);
    const auto& profile = mGame.mPlayerProfile;
    // The local player holds one seat, so the search is for the others: a count of 4 looks for 3.
    if (mOnlineScreens) mOnlineScreens->StartMatchmaking(mGame.mPlayerCount - 1, profile.mName, profile.mPicture);
}

// Returns to the select page, not the title, so the player can change the choice and search again.
// Both the search and the room connection are ended.
void ScreenFlow::LeaveMMQueue() {
    mCtx.mAudio.PlayButtonTap();
    SetScreen(ScreenID::VersusPlayer);
    StopMatchmaking();
    mGame.DisconnectFromRoom();
    mLeaveDialog.SetActive(false);
    ShowOnly(mSelectPage);
}

// Maps a room seat to one of the opponent slots, counted from 0. Seats above the local one keep
// their number less one; seats below are counted by distance from it. With local seat 2, seat 1
// gives slot 0, seat 0 gives slot 1 and seat 3 gives slot 2, so no two opponents share a slot.
int ScreenFlow::SlotOfSeat(int localID, int localSeat) {
    // The local seat has its own slot; a seat out of range (a bad message) has none.
    if (localID == localSeat || localID < 0 || localID >= Game::kSeats) return -1;
    const int away = localID < localSeat ? localSeat - localID : localID;
    return away - 1;
}

void ScreenFlow::FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id, int localID) {
    const int slot = SlotOfSeat(localID, mGame.GetLocalID());
    if (slot < 0) return;
    if (mOnlineScreens) mOnlineScreens->FillSlot(slot, name.empty() ? "Guest" : name, loginMode, id);
}

// Uses the same mapping as FoundPlayer, so the slot emptied is the one that player filled.
void ScreenFlow::FindPlayerAgain(int localID) {
    const int slot = SlotOfSeat(localID, mGame.GetLocalID());
    if (slot >= 0 && mOnlineScreens) mOnlineScreens->EmptySlot(slot);
}

void ScreenFlow::StopFindingMatch() { StopMatchmaking(); }

void ScreenFlow::HideLeaveDialog() { mLeaveDialog.SetActive(false); }

// Ends the search and clears what could lie over the board or be left on the title, then shows the
// board with the chat, since an online match has a room.
void ScreenFlow::OnlineMatchFound() {
    StopMatchmaking();
    mLeaveDialog.SetActive(false);
    mTitleMessage.SetText("");
    SetScreen(ScreenID::Game);
    ShowOnly(mBoardPage);
    ShowChatBesideLog();
}

void ScreenFlow::ShowChatBesideLog() {
    // The page outlives scenes: an earlier local match may have put the chat away and moved the
    // log button to the middle; the two sit side by side again.
    mChatButton.SetActive(true);
    const auto log = mLogButton.LocalPosition();
    const auto chat = platform::ui::Transform(mChatButton).LocalPosition();
    // The log button mirrors the chat about the middle: with the chat at x = 120 it goes to -120.
    // A log button away from 0 was not centred and is left alone, and a chat at 0 gives no side to
    // mirror.
    if (log.x == 0 && chat.x != 0) mLogButton.SetLocalPosition({-chat.x, log.y, log.z});
}

// Shows the button while time is left and books itself for the moment it runs out. With 40 seconds
// left it runs again after 40 and asks anew, hiding the button if nothing remains. Cancelling
// first keeps a single call pending however often this is run.
void ScreenFlow::RefreshReturnButton() {
    // An online match left by closing or killing the app, whose seat the relay still holds: the
    // button goes when the seat's grace does.
    mCtx.mLoop.CancelInvoke(this, "RefreshReturnButton");
    const double left = mGame.ReturnToOnlineMatchSecondsLeft();
    mReturnButton.SetActive(left > 0);
    if (left > 0) mCtx.mLoop.Invoke(this, "RefreshReturnButton", left, [this] { RefreshReturnButton(); });
}

void ScreenFlow::ReturnToOnlineMatch() {
    // A pending refresh could find time left and bring the button back in the middle of the
    // reconnect, so it is cancelled first.
    mCtx.mLoop.CancelInvoke(this, "RefreshReturnButton");
    mCtx.mAudio.PlayButtonTap();
    mReturnButton.SetActive(false);
    // "Reconnecting…" shows over the title until the board comes (see OnlineMatchFound).
    mGame.ReturnToOnlineMatch();
}

void ScreenFlow::OnCreateOrJoinRoom() {
    SetScreen(ScreenID::CreateOrJoinPrivateRoom);
    ShowOnly(mCreateOrJoin);
}

// Choosing a private room's players reuses the select page; the button reads SET because a room is
// made next, not a match started.
void ScreenFlow::OnCreateRoom() {
    SetScreen(ScreenID::VersusPlayer);
    ShowOnly(mSelectPage);
    mPlayLabel.SetText("SET");
    mSelectMessage.SetText("");
}

void ScreenFlow::OnCreatingPrivateRoom() {
    SetScreen(ScreenID::CreatingRoom);
    ShowOnly(mCreatingRoom);
}

void ScreenFlow::OnPrivateRoomCreated(int roomCode) {
    SetScreen(ScreenID::PrivateRoomCreated);
    ShowOnly(mRoomCreated);
    if (mOnlineScreens) mOnlineScreens->ShowCreatedCode(roomCode);
}

void ScreenFlow::OnPrivateRoomCreationFailed() {
    SetScreen(ScreenID::RoomCreationFailed);
    ShowOnly(mRoomCreationFailed);
}

void ScreenFlow::OnCreatorJoinedRoom(int roomCode) {
    const int members = mGame.RoomMemberCount();
    // A negative count means there is no room any more, so the waiting page is not shown and the
    // connection notice takes its place.
    if (members < 0) {
        // The room went away while the creator looked at its code.
        mGame.DisconnectFromRoom();
        OnLostConnection();
        return;
    }
    SetScreen(ScreenID::WaitingForOthers);
    ShowOnly(mWaiting);
    if (mOnlineScreens) mOnlineScreens->ShowWaitingCode(roomCode);
    // The count is shown at once, so members who came in while the creator was still on the code
    // page are included.
    SetPlayersJoined(members, mGame.mPlayerCount);
}

void ScreenFlow::SetPlayersJoined(int count, int max) {
    if (mOnlineScreens) mOnlineScreens->ShowPlayersJoined(count, max);
}

void ScreenFlow::OnJoinPrivateRoom() {
    SetScreen(ScreenID::JoinPrivateRoom);
    ShowOnly(mJoinRoom);
    if (mOnlineScreens) mOnlineScreens->JoinPageShown();
}

void ScreenFlow::OnJoiningPrivateRoom() {
    SetScreen(ScreenID::JoiningRoom);
    ShowOnly(mJoiningRoom);
}

void ScreenFlow::OnJoinRoomFailed(int roomCode) {
    SetScreen(ScreenID::InvalidRoomCode);
    ShowOnly(mInvalidRoom);
    if (mOnlineScreens) mOnlineScreens->ShowInvalidCode(roomCode);
}

// The flag says whether the room connection has to be dropped too; the page shown is the same
// either way.
void ScreenFlow::BackToCreateOrJoin(bool disconnect) {
    SetScreen(ScreenID::CreateOrJoinPrivateRoom);
    if (disconnect) mGame.DisconnectFromRoom();
    ShowOnly(mCreateOrJoin);
}

// The notice lies over whatever page was showing and stores no way back. With this id, both its OK
// button and the back key leave the match.
void ScreenFlow::OnLostConnection() {
    StopMatchmaking();
    mLeaveDialog.SetActive(false);
    SetScreen(ScreenID::LostConnection);
    mLostConnection.SetActive(true);
}

// Shows the notice for five seconds. A repeat restarts the time: shown at 0 and again at 3
// seconds, it goes at 8, because the first timer is cancelled by its name.
void ScreenFlow::ShowDesyncNotice() {
    mDesyncNotice.SetActive(true);
    mCtx.mLoop.CancelInvoke(this, "HideDesyncNotice");
    mCtx.mLoop.Invoke(this, "HideDesyncNotice", 5.0, [this] { mDesyncNotice.SetActive(false); });
}

void ScreenFlow::ShowReconnecting(bool shown) { mReconnectingNotice.SetActive(shown); }

// Marks a seat's name on the board while its player is away. The suffix goes just to the display
// and not into the player's data, so a call with away false restores the plain name. Without a UI
// manager, or with a seat outside the player count, nothing happens.
void ScreenFlow::ShowSeatReconnecting(int seat, bool away) {
    if (!mGame.mUIManager || seat < 0 || seat >= mGame.mPlayerCount) return;
    const auto& player = mGame.GetPlayer(seat);
    const std::string name = player.mName.empty() ? "Guest" : player.mName;
    mGame.mUIManager->SetPlayerName(seat, away ? name + " (reconnecting…)" : name, player.mPicture);
}

// Closing by hand also cancels the timer, so it does not fire later on a notice that is already
// gone.
void ScreenFlow::HideDesyncNotice() {
    mCtx.mLoop.CancelInvoke(this, "HideDesyncNotice");
    mDesyncNotice.SetActive(false);
}

// The text quotes the menu's wording, "Play With Friends" and "Join Room", so a change to those
// labels has to be made here as well. The code is written as a plain number without padding: 42 is
// sent as "42".
std::string ScreenFlow::InvitationText(const std::string& storeLink, int roomCode) {
    const std::string game = Quarn::Vexil::Tollaro::TollaroConstants::Skin == Quarn::Vexil::Tollaro::TollaroConstants::Skins::Dravik
                                 ? "Dravik"
                                 : "Dravik World";
    return "I want to play " + game + " with you!\n\nPlease install\n\nAndroid App: " + storeLink +
           " \n\n After installing the game, tap on \"Play With Friends\" and select \"Join Room\" and enter this Room Code " +
           std::to_string(roomCode) + ".\n\n Thanks!";
}

// Picks the game name by the same skin test as InvitationText; the two must agree or one
// invitation would carry two names.
std::string ScreenFlow::InvitationSubject() {
    const bool dravik = Quarn::Vexil::Tollaro::TollaroConstants::Skin == Quarn::Vexil::Tollaro::TollaroConstants::Skins::Dravik;
    return dravik ? "Invitation to play Dravik" : "Invitation to play Dravik World";
}

// Serves the share buttons of both the created-room and the waiting page, taking the code from the
// GameManager. The store link follows the skin here, unlike in UpdateGame, which uses one page for
// both.
void ScreenFlow::ShareCode() {
    mCtx.mAudio.PlayButtonTap();
    const bool dravik = Quarn::Vexil::Tollaro::TollaroConstants::Skin == Quarn::Vexil::Tollaro::TollaroConstants::Skins::Dravik;
    const std::string link = mCtx.mServiceSettings.StoreLink(dravik ? "dravik.tollaro.city" : "dravik.tollaro.zodureze", true);
    mCtx.mOs.Share(InvitationText(link, mGame.mRoomCode), InvitationSubject(), "Share Text");
}
