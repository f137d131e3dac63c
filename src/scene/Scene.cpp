#include "scene/Scene.h"

#include "ai/AI.h"
#include "online/FacebookManager.h"
#include "online/PhotonManager.h"
#include "online/PlayFabManager.h"
#include "rules/AuctionHouse.h"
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
#include "services/ServiceSettings.h"
#include "ui/PlayerCardsController.h"
#include "online/ProfileHandler.h"
#include "ui/ScreenFlow.h"
#include "ui/SelectPlayerController.h"
#include "ui/UIManager.h"

using namespace Quarn::Vexil::Tollaro;

Scene::Scene(SceneContext ctx, Application& app) : mCtx(std::move(ctx)) {
    mGame = std::make_unique<GameManager>(mCtx);
    mBoard = std::make_unique<Board>(mCtx, *mGame);
    mNotifications = std::make_unique<BoardNotifications>(mCtx);
    mBoard->SetPanels(mNotifications.get());
    mCards = std::make_unique<CardManager>(mCtx, *mGame);
    mMovement = std::make_unique<MovementManager>(mCtx, *mGame);
    mDice = std::make_unique<Dice>(mCtx);
    mTimer = std::make_unique<TimeController>(mCtx, *mGame);
    mUIManager = std::make_unique<UIManager>(mCtx, *mGame, *mBoard);
    mGame->SetControllers(mBoard.get(), mCards.get(), mMovement.get(), mUIManager.get(), mDice.get(), mTimer.get());
    mAuction = std::make_unique<AuctionHouse>(mCtx, *mGame);
    mGame->mAuctionHouse = mAuction.get();
    mTrade = std::make_unique<TradeController>(mCtx, *mGame, "BoardPage/Windows/TradeOffer", false);
    mTradeDecision = std::make_unique<TradeController>(mCtx, *mGame, "BoardPage/Windows/TradeDecision", true);
    mGame->mTrade = mTrade.get();
    mPlayerCards = std::make_unique<PlayerCardsController>(mCtx, *mGame);
    mGame->mTradeDecision = mTradeDecision.get();
    mSelectPlayer = std::make_unique<SelectPlayerController>(mCtx, *mGame);
    mCheats = std::make_unique<CheatController>(mCtx, *mGame);
    mFlow = std::make_unique<ScreenFlow>(mCtx, *mGame, *mSelectPlayer);
    mFlow->mUI = mUIManager.get();
    mFlow->mRebuildScene = [&app] { app.RebuildScene(); };
    mGame->mLocalProfile = &app.Profile();
    const ServiceSettings& settings = mCtx.mServiceSettings;
    mPlayFab = std::make_unique<PlayFabManager>(app.Services().mBackend, mCtx.mHttp, mCtx.mDebugger,
                                                std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed()),
                                                settings.mBackendTitleId, app.DeviceId(), settings.mSocialGraphEndpoint);
    mFacebook = std::make_unique<FacebookManager>(app.Services().mSocialNetwork, mCtx.mDebugger,
                                                  [this](float scale) { mCtx.mLoop.SetTimeScale(scale); });
    mProfile = std::make_unique<ProfileHandler>(mCtx, *mPlayFab, *mFacebook);
    mProfile->mOnProfileSetupComplete = [this](const std::string& mode, const std::string& id, const std::string& name,
                                               const std::string& photo) { mFlow->OnProfileSetupComplete(mode, id, name, photo); };
    mProfile->mOnNoInternet = [this] { mFlow->OnNoInternet(); };
    mProfile->mOnSocialUnavailable = [this] { mFlow->OnSocialUnavailable(); };
    mFlow->SetLocalProfile(&app.Profile());
    mFlow->mSetUpProfilePage = [this] { mProfile->SetUp(); };
    mFlow->mLoadProfilePage = [this](const std::string& name, const std::string& photo, const std::string& id,
                                     const std::string& mode) { mProfile->LoadProfile(name, photo, id, mode); };
    mFlow->mBackendLogin = [this](const std::string& name, const std::string& mode, const std::string& id) {
        mPlayFab->Login(name, mode, id);
    };
    mFlow->mQuitApplication = [&app] { app.Quit(); };
    mUIManager->mOnEndPageShown = [this] { mFlow->OnGameEnded(); };
    mFlow->mBoardBack = [this] { return mBoard->BackButtonHandler(); };
    mGame->mOnNotLatestBuild = [this] { mFlow->OpenLatestBuildMessage(); };
    mPhoton = std::make_unique<PhotonManager>(mCtx, *mGame, mPlayFab.get());
    mGame->mPhoton = mPhoton.get();
    mCards->mOnSendShuffleLists = [this](const CardManager::ShuffleLists& lists) {
        mPhoton->SendShuffleLists(lists.mCommunityChest, lists.mChance);
    };
    mAI = std::make_unique<AI>(mCtx, *mGame);
    mGame->mAI = mAI.get();
    mGame->mOnComputerTradeOffer = [this](int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                                          const std::vector<Card*>& outgoing, int deciderMoney) {
        mAI->DecideOnTrade(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney, {});
    };
}

Scene::~Scene() {
    // Controllers refer to each other: the users go before what they use.
    mGame->mPhoton = nullptr;
    mCards->mOnSendShuffleLists = nullptr;
    mPhoton.reset();
    mGame->mAI = nullptr;
    mGame->mOnComputerTradeOffer = nullptr;
    mAI.reset();
    mGame->mOnNotLatestBuild = nullptr;
    mFlow.reset();
    mProfile.reset();
    mFacebook.reset();
    mPlayFab.reset();
    mGame->mLocalProfile = nullptr;
    mCheats.reset();
    mSelectPlayer.reset();
    mGame->mAuctionHouse = nullptr;
    mGame->mTrade = mGame->mTradeDecision = nullptr;
    mPlayerCards.reset();
    mTradeDecision.reset();
    mTrade.reset();
    mAuction.reset();
    mUIManager.reset();
    mTimer.reset();
    mDice.reset();
    mMovement.reset();
    mCards.reset();
    mBoard.reset();
    mNotifications.reset();
    mGame.reset();
}
