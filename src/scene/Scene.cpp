/*
 * Builds the controllers of one match, wires them together and takes them apart again. GameManager
 * sits at the centre: most controllers hold a reference to it, and it gets raw pointers back to
 * many of them. ScreenFlow is linked to its neighbours through callbacks, so those pieces need not
 * know each other's types. The scene itself is the game's observer and the flow's set of online
 * screens, passing turn events and page requests on to the controllers concerned. Construction
 * order and the explicit teardown order both follow these references.
 */
#include "scene/Scene.h"

#include "ai/AI.h"
#include "online/SocialLogin.h"
#include "online/InvalidRoomController.h"
#include "online/JoinRoomController.h"
#include "online/Matchmaker.h"
#include "online/PrivateRoomCreatedController.h"
#include "online/WaitingController.h"
#include "online/RoomClient.h"
#include "online/AccountClient.h"
#include "rules/AuctionHouse.h"
#include "rules/ChatHandler.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/Dice.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/TimeController.h"
#include "rules/TradeController.h"
#include "scene/Application.h"
#include "ui/BoardNotifications.h"
#include "ui/CheatController.h"
#include "ui/GameSpeed.h"
#include "ui/PassScreen.h"
#include "ui/PlaySettingsPage.h"
#include "ui/TurnBanner.h"
#include "services/ServiceSettings.h"
#include "ui/PlayerCardsController.h"
#include "online/ProfileHandler.h"
#include "ui/DecisionButtons.h"
#include "ui/ScreenFlow.h"
#include "ui/MatchSetupController.h"
#include "ui/MatchSummaryController.h"
#include "ui/Tutorial.h"
#include "ui/SelectPlayerController.h"
#include "ui/UIManager.h"

using namespace Quarn::Vexil::Tollaro;

// The context is moved into mCtx first, because the controllers are built from the member and not
// from the parameter. Whatever is passed by reference below must already have been built;
// callbacks that capture this look members up only when called, so they may name controllers
// created later.
Scene::Scene(SceneContext ctx, Application& app) : mCtx(std::move(ctx)) {
    mGame = std::make_unique<GameManager>(mCtx);
    mDecisionButtons = std::make_unique<DecisionButtons>(*mGame);
    mBoard = std::make_unique<Board>(mCtx, *mGame);
    mNotifications = std::make_unique<BoardNotifications>(mCtx);
    // The board gets a plain pointer here, so the notifications must outlive it; the destructor
    // resets the board first.
    mBoard->SetPanels(mNotifications.get());
    mCards = std::make_unique<CardManager>(mCtx, *mGame);
    mMovement = std::make_unique<MovementManager>(mCtx, *mGame);
    mDice = std::make_unique<Dice>(mCtx);
    mTimer = std::make_unique<TimeController>(mCtx, *mGame);
    mUIManager = std::make_unique<UIManager>(mCtx, *mGame, *mBoard);
    // Five of these six take the game by reference, so the game had to exist before them and
    // receives them only now. Their constructors therefore run before it has been given any of
    // them.
    mGame->SetControllers(mBoard.get(), mCards.get(), mMovement.get(), mUIManager.get(), mDice.get(), mTimer.get());
    mAuction = std::make_unique<AuctionHouse>(mCtx, *mGame);
    mGame->mAuctionHouse = mAuction.get();
    mChat = std::make_unique<ChatHandler>(mCtx, *mGame);
    mGame->mChat = mChat.get();
    // Offer and decision windows are two instances of one class, told apart by their page path and
    // the final flag.
    mTrade = std::make_unique<TradeController>(mCtx, *mGame, "BoardPage/Windows/TradeOffer", false);
    mTradeDecision = std::make_unique<TradeController>(mCtx, *mGame, "BoardPage/Windows/TradeDecision", true);
    mGame->mTrade = mTrade.get();
    mPlayerCards = std::make_unique<PlayerCardsController>(mCtx, *mGame);
    mGame->mTradeDecision = mTradeDecision.get();
    mSelectPlayer = std::make_unique<SelectPlayerController>(mCtx, *mGame);
    mMatchSetup = std::make_unique<MatchSetupController>(mCtx, *mGame);
    mSummary = std::make_unique<MatchSummaryController>(mCtx, *mGame);
    mTutorial = std::make_unique<Tutorial>(mCtx, *mGame, *mBoard);
    mCheats = std::make_unique<CheatController>(mCtx, *mGame);
    mFlow = std::make_unique<ScreenFlow>(mCtx, *mGame, *mSelectPlayer);
    mFlow->mUI = mUIManager.get();
    // Capturing the application by reference holds because it owns this scene. Calling it from
    // inside the flow is possible only because the rebuild is deferred: done at once, it would
    // destroy the flow in mid-call.
    mFlow->mRebuildScene = [&app] { app.RebuildScene(); };
    mGame->mLocalProfile = &app.Profile();
    const ServiceSettings& settings = mCtx.mServiceSettings;
    // The account gets its own clock-seeded generator instead of one from mMakeRandom, so its
    // draws do not disturb the sequence of a seeded or scripted match.
    mAccount = std::make_unique<AccountClient>(app.Services().mBackend, mCtx.mHttp, mCtx.mDebugger,
                                                std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed()),
                                                settings.mBackendTitleId, app.DeviceId(), settings.mSocialGraphEndpoint);
    mSocial = std::make_unique<SocialLogin>(app.Services().mSocialNetwork, mCtx.mDebugger,
                                                  [this](float scale) { mCtx.mLoop.SetTimeScale(scale); });
    mProfile = std::make_unique<ProfileHandler>(mCtx, *mAccount, *mSocial);
    // Flow and profile call each other: results of a login go to the flow, while the flow opens
    // and fills the profile page through the callbacks below. Lambdas break the cycle, since
    // neither constructor needs the other.
    mProfile->mOnProfileSetupComplete = [this](const std::string& mode, const std::string& id, const std::string& name,
                                               const std::string& photo) { mFlow->OnProfileSetupComplete(mode, id, name, photo); };
    mProfile->mOnNoInternet = [this] { mFlow->OnNoInternet(); };
    mProfile->mOnSocialUnavailable = [this] { mFlow->OnSocialUnavailable(); };
    mFlow->SetLocalProfile(&app.Profile());
    mFlow->mSetUpProfilePage = [this] { mProfile->SetUp(); };
    mFlow->mLoadProfilePage = [this](const std::string& name, const std::string& photo, const std::string& id,
                                     const std::string& mode) { mProfile->LoadProfile(name, photo, id, mode); };
    mFlow->mBackendLogin = [this](const std::string& name, const std::string& mode, const std::string& id) {
        mAccount->Login(name, mode, id);
    };
    mFlow->mQuitApplication = [&app] { app.Quit(); };
    mUIManager->mOnEndPageShown = [this] { mFlow->OnGameEnded(); };
    mFlow->mBoardBack = [this] { return mBoard->BackButtonHandler(); };
    // Closes at most one window per call, match setup before summary, and returns true when it
    // closed something. False means neither was open and the back press was not used here.
    mFlow->mOverlayBack = [this] {
        if (mMatchSetup->IsOpen()) {
            mMatchSetup->Close();
            return true;
        }
        if (mSummary->IsOpen()) {
            mSummary->CloseSummary();
            return true;
        }
        return false;
    };
    mMatchmaker = std::make_unique<Matchmaker>(mCtx, *mGame);
    mWaiting = std::make_unique<WaitingController>(mCtx.mKit);
    mJoinRoom = std::make_unique<JoinRoomController>(mCtx, *mGame);
    mRoomCreated = std::make_unique<PrivateRoomCreatedController>(mCtx.mKit);
    mInvalidRoom = std::make_unique<InvalidRoomController>(mCtx.mKit);
    // Set after the five page controllers exist, because the forwarding methods at the end
    // dereference them without a check.
    mFlow->mOnlineScreens = this;
    mGame->mOnlinePages = mFlow.get();
    // Needs the account built above, and keeps needing it: the destructor resets the room first.
    mRoom = std::make_unique<RoomClient>(mCtx, *mGame, mAccount.get());
    mGame->mRoom = mRoom.get();
    mAI = std::make_unique<AI>(mCtx, *mGame);
    mGame->mAI = mAI.get();
    mBanner = std::make_unique<TurnBanner>(mCtx, *mGame);
    mPassScreen = std::make_unique<PassScreen>(mCtx, *mGame);
    mSpeed = std::make_unique<GameSpeed>(mCtx, *mGame, *mMovement);
    mPlaySettings = std::make_unique<PlaySettingsPage>(mCtx);
    mPlaySettings->mOnSpeedChanged = [this] { mSpeed->Apply(); };
    // Events may arrive from here on. OnTurnStarted and OnMatchEnded use the tutorial, summary,
    // speed, banner, pass screen and play settings unchecked, so the observer is set only once
    // these exist.
    mGame->mObserver = this;
    mPassScreen->mOnDismissed = [this] { mBanner->OnUncovered(); };
    // The summary was created before the account; that works because mAccount is read when a
    // result arrives, not when the summary is built.
    mSummary->mOnOnlineResult = [this](int place, int onlineWins) { mAccount->SubmitResult(place, onlineWins); };
}

// Largely the constructor's order backwards, written out so that it does not depend on how the
// members are declared. The observer is cleared first, so no turn event reaches a controller that
// is already gone. Several of the game's raw pointers are nulled before their targets are
// destroyed; a new pointer of that kind needs the same step here.
Scene::~Scene() {
    // Controllers refer to each other: the users go before what they use.
    mGame->mObserver = nullptr;
    mTutorial.reset(); // it listens to the board's windows
    mPlaySettings.reset();
    // Holds a reference to the movement manager, so it must go before that one does.
    mSpeed.reset();
    mPassScreen.reset();
    mBanner.reset();
    mGame->mRoom = nullptr;
    mRoom.reset();
    mGame->mAI = nullptr;
    mAI.reset();
    mGame->mOnlinePages = nullptr;
    // The flow outlives the page controllers by a few lines; without this it could still reach
    // them through the scene.
    mFlow->mOnlineScreens = nullptr;
    mInvalidRoom.reset();
    mRoomCreated.reset();
    mJoinRoom.reset();
    mWaiting.reset();
    mMatchmaker.reset();
    mFlow.reset();
    // Refers to both the social login and the account, hence its place ahead of them.
    mProfile.reset();
    mSocial.reset();
    mAccount.reset();
    mGame->mLocalProfile = nullptr;
    mCheats.reset();
    mSelectPlayer.reset();
    mGame->mAuctionHouse = nullptr;
    mGame->mChat = nullptr;
    mChat.reset();
    // Both pointers are cleared together, before either trade window is destroyed.
    mGame->mTrade = mGame->mTradeDecision = nullptr;
    mPlayerCards.reset();
    mTradeDecision.reset();
    mTrade.reset();
    mAuction.reset();
    // Was built on the board, which therefore has to survive it.
    mUIManager.reset();
    mTimer.reset();
    mDice.reset();
    mMovement.reset();
    mCards.reset();
    mBoard.reset();
    mNotifications.reset();
    // Last of the explicit resets, since the controllers above were built with a reference to it.
    mGame.reset();
}

// Runs at each turn start the game reports. Speed is applied again here as well as on a settings
// change and at the match's end, so it follows the state of the match.
void Scene::OnTurnStarted() {
    mTutorial->Hide();
    mSpeed->Apply();
    // Offered only in a true single-player match: with IsSingleplayer and IsFakeMultiplayer both
    // true, the result is false and the option is hidden.
    mPlaySettings->ShowPauseSpeed(mGame->IsSingleplayer() && !mGame->IsFakeMultiplayer);
    // The banner is told whether the pass screen covers it at this moment; when that screen is
    // dismissed, the callback set in the constructor calls OnUncovered.
    mBanner->Show(mPassScreen->IsShowing());
}

void Scene::OnHandOver(int seat) { mPassScreen->OnHandOver(seat); }

// The summary takes in the result first; only then are the speed reapplied and the two turn
// displays removed, so neither stays over the end of the match.
void Scene::OnMatchEnded() {
    mSummary->OnMatchEnded();
    mSpeed->Apply();
    mBanner->Hide();
    mPassScreen->Hide();
}

void Scene::OnNotLatestBuild() { mFlow->OpenLatestBuildMessage(); }

// ---- the online pages, as the screen flow drives them --------------------------------------

void Scene::StartMatchmaking(int remoteSlots, const std::string& name, const std::string& picture) {
    mMatchmaker->StartFindingMatch();
    mMatchmaker->LoadFindingMatchProfiles(remoteSlots, name, picture);
}
void Scene::StopMatchmaking() { mMatchmaker->StopFindingMatch(); }
// Slots are addressed by index, and EmptySlot undoes this for the same index: after filling slot
// 2, EmptySlot(2) sets that one searching again and leaves the others alone.
void Scene::FillSlot(int slot, const std::string& name, const std::string& loginMode, const std::string& id) {
    mMatchmaker->FoundPlayer(slot, name, loginMode, id);
}
void Scene::EmptySlot(int slot) { mMatchmaker->FindPlayerAgain(slot); }
// The same room code can go to three pages: the created room, the waiting page and the
// invalid-code page. Each keeps its own display, so setting one does not update the others.
void Scene::ShowCreatedCode(int roomCode) { mRoomCreated->SetRoomCode(roomCode); }
void Scene::ShowWaitingCode(int roomCode) { mWaiting->SetRoomCode(roomCode); }
void Scene::ShowPlayersJoined(int count, int max) { mWaiting->SetPlayerJoined(count, max); }
void Scene::ShowInvalidCode(int roomCode) { mInvalidRoom->SetRoomCode(roomCode); }
void Scene::JoinPageShown() { mJoinRoom->OnShown(); }
