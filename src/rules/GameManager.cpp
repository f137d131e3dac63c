#include "rules/GameManager.h"

#include "match/CallText.h"

#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/ComputerPolicy.h"
#include "rules/OnlineRoom.h"
#include "rules/Dice.h"
#include "rules/MovementManager.h"
#include "rules/Property.h"
#include "rules/Piece.h"
#include "rules/SeatTabs.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "rules/TollaroConstants.h"
#include "rules/TradeController.h"
#include "services/LocalPlayerProfile.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "rules/GuestPictures.h"

#include <algorithm>
#include <charconv>

namespace Quarn::Vexil::Tollaro {

namespace {

constexpr int kWageLevy = 200;
constexpr int kWealthLevy = 100;
constexpr int kJailFine = 100;
constexpr int kUtilityMultiplierOne = 4;
constexpr int kUtilityMultiplierBoth = 10;
// The log window keeps the newest lines; older ones leave the scene, so a long match does not
// pile up entries that nobody scrolls back to.
constexpr int kLogEntriesKept = 100;

const char* Bool(bool b) { return b ? "True" : "False"; }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Older compilers deduce an aggregate's template arguments only with a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

GameManager::GameManager(SceneContext& ctx) : Behaviour(ctx.mLoop), mCtx(ctx), mOptions(ctx.mKit) {
    using platform::ui::Color;
    mPlayerColor = {Color{0.90f, 0.22f, 0.24f, 1}, Color{0.20f, 0.47f, 0.92f, 1}, Color{0.18f, 0.70f, 0.36f, 1},
                    Color{0.98f, 0.74f, 0.12f, 1}, Color{0.60f, 0.32f, 0.85f, 1}, Color{0.10f, 0.74f, 0.78f, 1}};
    mRandom = ctx.mMakeRandom ? ctx.mMakeRandom(RandomPurpose::Dice) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    mLogParent = platform::ui::Object::Find(ctx.mKit, "BoardPage/Windows/Log/Scroll/Content");
    mBidTimerLabel = platform::ui::Object::Find(ctx.mKit, "BoardPage/Windows/Auction/BidTimerLabel");
    mOptions.mTurnComplete.OnClick([this] {
        if (!mOptions.mTurnComplete.IsActive()) return;
        EndTurn(false);
    });
    mOptions.mTurnComplete.SetActive(false);
    // Each button acts only while a person can use it.
    auto bind = [](const platform::ui::Button& b, std::function<void()> fn) {
        b.OnClick([b, fn = std::move(fn)] {
            if (b.IsActiveInHierarchy() && b.IsInteractable()) fn();
        });
    };
    bind(mOptions.mBuySiteButton, [this] { BuySite(); });
    bind(mOptions.mBuyStationButton, [this] { BuyStation(); });
    bind(mOptions.mBuyUtilityButton, [this] { BuyUtility(); });
    bind(mOptions.mAuctionButton, [this] { AuctionSite(); });
    bind(mOptions.mPay100FineButton, [this] { PayJail100Fine(); });
    bind(mOptions.mUseCardButton, [this] { UseJailFreeCard(); });
    bind(mOptions.mRollForDouble, [this] { RollForDouble(); });
    bind(mOptions.mRepayDebt, [this] { RepayDebt(); });
    bind(mOptions.mRedeemAllMortgagedTiles, [this] { RedeemAllMortgagedSites(); });
    bind(mOptions.mKeepItMortgaged, [this] { KeepSitesMortgaged(); });
    bind(mOptions.mDeclareBankruptcy, [this] { DeclareBankruptcy(); });
}

GameManager::~GameManager() {
    while (mLogParent.ChildCount() > 0) mLogParent.ChildAt(0).Destroy();
}

void GameManager::SetControllers(Board* board, CardManager* cards, MovementManager* movement, SeatTabs* ui, Dice* dice,
                                 TimeController* timer) {
    mBoard = board;
    mCardManager = cards;
    mMovement = movement;
    mUIManager = ui;
    mDice = dice;
    mTimeController = timer;
    for (Player& p : mPlayers) p.mOwnedCards.SetTable(cards ? &cards->mCards : nullptr);
}

void GameManager::OnGameEnded() {
    mState = State::PostGame;
    if (mOnMatchEnded) mOnMatchEnded();
    // Online the room's match may go on without this device's seat: its master still acts on
    // the timer.
    if (mTimeController && !IsMatchRunning()) mTimeController->StopTimer();
    // Nothing is left to decide: a tip from the last turn would still read "Make a decision".
    if (mBoard) mBoard->ShowTip(Board::Tips::None);
}

std::string GameManager::NormalizeLength(const std::string& value, int maxLength) {
    // Counted in characters, not bytes, so a name is never cut inside a character.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) {
            if (static_cast<int>(chars) == maxLength) return value.substr(0, i) + "..";
            ++chars;
        }
    }
    return value;
}

void GameManager::Trace(const GameAction& action, JobQueueComplete& OnJobComplete) const {
    if (!mOnAction && !mOnCompletion) return;
    const std::string callText = ToCallText(action);
    if (mOnAction) mOnAction(callText);
    if (mOnCompletion) OnJobComplete = mOnCompletion(callText, std::move(OnJobComplete));
}

MatchState GameManager::CaptureState() const {
    MatchState s = mMatch;
    s.mSeats.resize(static_cast<std::size_t>(mPlayerCount));
    // What a closed auction leaves behind decides nothing.
    if (!s.mAuction.mOpen) s.mAuction = {};
    if (mTradedMortgageSeat < 0) {
        s.mTrade.mRedeemAllCost = 0;
        s.mTrade.mKeepMortgagedCost = 0;
    }
    return s;
}

void GameManager::Dispatch(const GameAction& action, JobQueueComplete OnJobComplete) {
    // A call that names a square this board has not, or a time-out sent for a turn already over,
    // is refused like any other call that does not fit the match.
    const auto refuse = [&](const std::string& why) {
        mCtx.mDebugger.Log(std::string(CallName(action)) + " refused: " + why, Debugger::GameEvent);
        Complete(OnJobComplete);
    };
    const auto tileOf = [&](int id) { return mBoard ? mBoard->GetTile(id) : nullptr; };
    // A purchase is of the square the active seat stands on.
    const auto purchase = [&](int tileID, auto buy) {
        const Piece* piece = GetActivePlayer().mPiece;
        if (!piece || piece->GetTileID() != tileID) {
            return refuse("seat " + std::to_string(mActiveID) + " does not stand on square " + std::to_string(tileID));
        }
        mCurrentTileID = tileID;
        (this->*buy)(-1, -1, std::move(OnJobComplete));
    };
    std::visit(
        Overloaded{
            [&](const Calls::OnRollDice& c) { OnRollDisplay(c.mRoll1, c.mRoll2, c.mOverrideDouble, std::move(OnJobComplete)); },
            [&](const Calls::OnBuySite& c) { purchase(c.mTileID, &GameManager::OnBuySite); },
            [&](const Calls::OnBuyStation& c) { purchase(c.mTileID, &GameManager::OnBuyStation); },
            [&](const Calls::OnBuyUtility& c) { purchase(c.mTileID, &GameManager::OnBuyUtility); },
            [&](const Calls::OnPayTreasuryFine& c) {
                if (!mCardManager) return refuse("no decks");
                mCardManager->OnPayTreasuryFine(c.mPlayerID, std::move(OnJobComplete));
            },
            [&](const Calls::OnDrawFortune& c) {
                if (!mCardManager) return refuse("no decks");
                mCardManager->OnDrawFortune(c.mPlayerID, std::move(OnJobComplete));
            },
            [&](const Calls::OnLoadTrade& c) {
                OnLoadTrade(c.mInitiatorID, c.mDeciderCardSyntax, c.mInitiatorMoney, c.mDeciderID, c.mInitiatorCardSyntax, c.mDeciderMoney,
                            std::move(OnJobComplete));
            },
            [&](const Calls::OnAcceptTrade& c) {
                OnAcceptTrade(RetrieveCardList(c.mIncoming), c.mInitiatorTransferAmount, c.mInitiatorID, RetrieveCardList(c.mOutgoing),
                              c.mDeciderTransferAmount, c.mDeciderID, std::move(OnJobComplete));
            },
            [&](const Calls::OnDeclineTrade& c) {
                OnDeclineTrade(RetrieveCardList(c.mIncoming), RetrieveCardList(c.mOutgoing), c.mInitiatorID, c.mDeciderID,
                               std::move(OnJobComplete));
            },
            [&](const Calls::OnBuildHousesAndHotel& c) {
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                OnBuildHousesAndHotel(*tile, c.mTileID, c.mHouseCost, c.mHotelCost, c.mHouses, c.mBuildHotel, c.mID,
                                      std::move(OnJobComplete));
            },
            [&](const Calls::OnSellHousesAndHotel& c) {
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                OnSellHousesAndHotel(*tile, c.mTileID, c.mHouseCost, c.mHotelCost, c.mHouses, c.mSellHotel, c.mID,
                                     std::move(OnJobComplete));
            },
            [&](const Calls::OnMortgageCard& c) {
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                OnMortgageCard(*tile, c.mID, std::move(OnJobComplete));
            },
            [&](const Calls::OnRedeemCard& c) {
                Tile* tile = tileOf(c.mTileIndex);
                if (!tile) return refuse("no square " + std::to_string(c.mTileIndex));
                OnRedeemCard(*tile, c.mID, std::move(OnJobComplete));
            },
            [&](const Calls::OnAuctionSite& c) { OnAuctionSite(c.mTileID, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnBid& c) { OnBid(c.mAmount, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnFold& c) { OnFold(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnAuctionWon& c) { OnAuctionWon(c.mMoney, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnPayJail100Fine& c) { OnPayJail100Fine(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnUseJailFreeCard& c) { OnUseJailFreeCard(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnRedeemAllMortgagedSites& c) {
                OnRedeemAllMortgagedSites(c.mID, c.mCost, RetrieveCardList(c.mCardSyntax), std::move(OnJobComplete));
            },
            [&](const Calls::OnKeepSitesMortgaged& c) {
                OnKeepSitesMortgaged(c.mID, c.mCost, RetrieveCardList(c.mCardSyntax), std::move(OnJobComplete));
            },
            [&](const Calls::OnDeclareBankruptcy& c) { OnDeclareBankruptcy(c.mID, c.mCauseOfDC, std::move(OnJobComplete)); },
            [&](const Calls::OnRepayDebt& c) { OnRepayDebt(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnEndTurn& c) { OnEndTurn(c.mSkipDouble, c.mIsAfk, std::move(OnJobComplete)); },
            [&](const Calls::OnTimeOut& c) {
                if (c.mActiveID != mActiveID) return refuse("seat " + std::to_string(c.mActiveID) + "'s turn is over");
                OnTimeOut(c.mSkipDouble, c.mIsAfk, std::move(OnJobComplete));
            },
            [&](const Calls::SendShuffleLists& c) {
                if (mCardManager) mCardManager->SendShuffleLists(c.mTreasuryList.ToVector(), c.mFortuneList.ToVector());
                Complete(OnJobComplete);
            },
            [&](const auto&) { Complete(OnJobComplete); },
        },
        action);
}

bool GameManager::Relay(const GameAction& action) {
    if (!IsOnlineMultiplayer() || !mRoom) return false;
    mRoom->SendAction(action);
    return true;
}

// ---- set-up ---------------------------------------------------------------------------------

void GameManager::SetUpSeats(int count, bool singleplayer) {
    for (int i = 0; i < count; ++i) {
        Player& p = mPlayers[static_cast<std::size_t>(i)];
        if (singleplayer && i == 0) {
            p.mName = mPlayerProfile.mName;
            p.mPicture = mPlayerProfile.mPicture.empty() ? "guests/default" : mPlayerProfile.mPicture;
            p.mController = Player::Controller::Player;
        } else {
            p.mName = "Player" + std::to_string(i + 1);
            p.mPicture = "guests/" + std::to_string(i);
            p.mController = singleplayer ? Player::Controller::AI : Player::Controller::Player;
        }
        p.mMoney = 1000;
        p.mID = i;
        p.mOwner = static_cast<Game::Owner>(i);
        p.mColor = mPlayerColor[static_cast<std::size_t>(i)];
        p.mIsInJail = false;
        p.mGame = this;
        if (mUIManager) {
            mUIManager->SetPlayerName(i, p.mName, p.mPicture);
            mUIManager->SetMoneyStats(i, p.mMoney, p.mMoney, false, true);
        }
    }
}

bool GameManager::StartMatch(int count) {
    mSetUpError.clear();
    // A set-up that failed before may have read the squares already.
    mProperties.clear();
    if (!mBoard->InitBoard(count)) {
        mSetUpError = mBoard->LastError();
        mCtx.mDebugger.LogPlain("The match cannot start: " + mSetUpError);
        return false;
    }
    if (mCardManager && !mCardManager->InitCards()) {
        mSetUpError = mCardManager->LastError();
        mCtx.mDebugger.LogPlain("The match cannot start: " + mSetUpError);
        return false;
    }
    if (mUIManager) mUIManager->StartGame();
    return true;
}

bool GameManager::LaunchSingleplayerGame(int count) {
    mPlayerCount = std::clamp(count, 2, Game::kSeats);
    SetUpSeats(mPlayerCount, true);
    return StartMatch(mPlayerCount);
}

bool GameManager::LaunchLocalMultiplayerGame(int count) {
    mPlayerCount = std::clamp(count, 2, Game::kSeats);
    SetUpSeats(mPlayerCount, false);
    return StartMatch(mPlayerCount);
}

void GameManager::OnInitAnimationComplete() {
    OnCurrentTurn();
    if (mIsContinuingGame) OnContinue();
}

// ---- the turn -------------------------------------------------------------------------------

void GameManager::OnCurrentTurn() {
    ++mTurnsStarted;
    // The windows of the previous turn close.
    CloseOtherWindows();
    ResetMode();
    mIngameMode = Game::IngameMode::None;
    HideTileOptions();
    mJailSkipDouble = false;
    if (mUIManager) mUIManager->ReflectTurnIndicatorChanges(mActiveID, mPlayerCount);
    if (mOnTurnStarted) mOnTurnStarted();
    if (IsOnlineMultiplayer() || (IsSingleplayer() && IsFakeMultiplayer)) {
        mHandleTimeOutFlag = false;
        if (mTimeController) mTimeController->StartRound();
    }
    UpdateRollButton();
    mBoard->HandlePlayerOptions();
    mCtx.mDebugger.Log("Turn of seat " + std::to_string(mActiveID), Debugger::GameEvent);
    if (GetActivePlayer().IsPlayer()) {
        InJailActivity();
        OweBankActivity();
    } else if (GetActivePlayer().IsAI() && mAI && IsMatchRunning()) {
        mAI->OnCurrentTurn(GetActivePlayer());
    }
}

void GameManager::UpdateRollButton() {
    bool enable = true;
    switch (mMode) {
    case Game::GameMode::Singleplayer:
        if (GetActivePlayer().IsAI()) {
            enable = false;
        } else if (isNotFirstTurn) {
            OnSave();
        } else {
            isNotFirstTurn = true;
        }
        break;
    case Game::GameMode::OnlineMultiplayer: enable = mActiveID == mLocalID; break;
    default: break;
    }
    if (mUIManager) mUIManager->ToggleDice(enable);
}

void GameManager::HideTileOptions() {
    if (mCardManager) mCardManager->HideTileOptions();
}

void GameManager::ShowDoneButton(bool show) {
    mOptions.mTurnComplete.SetActive(show);
    mOptions.mTurnComplete.SetInteractable(show);
}

void GameManager::OnRollDice() {
    if (!IsInGame()) return;
    mIsLocalPlayerMove = true;
    mBoard->ShowTip(Board::Tips::None);
    if (mUIManager) mUIManager->ToggleDice(false);
    ResetMode();
    ShowAllPieces();
    // Rolling is the seat's answer to the jail choices too.
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    int d1 = mRandom->Range(1, 7);
    int d2 = mRandom->Range(1, 7);
    if (mCardManager) mCardManager->Hide();
    if (Relay(Calls::OnRollDice{d1, d2, d1 == d2 && !mJailSkipDouble})) return;
    OnRollDisplay(d1, d2, false, {});
}

void GameManager::OnRollDisplay(int diceValue1, int diceValue2, bool overrideDouble, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnRollDice{diceValue1, diceValue2, overrideDouble}, OnJobComplete);
    mRollOnDice1 = diceValue1;
    mRollOnDice2 = diceValue2;
    mRoll = diceValue1 + diceValue2;
    LogEvent(IsDoubles() ? Game::LogType::RolledDouble : Game::LogType::Roll, mActiveID, "", mRoll);
    mDice->OnRolled(diceValue1, diceValue2, [this](JobQueueComplete done) { OnRollComplete(std::move(done)); },
                    std::move(OnJobComplete));
}

bool GameManager::IsAValidMove() {
    Player& p = GetActivePlayer();
    if (!p.mIsInJail) return true;
    if (IsDoubles()) {
        mJailSkipDouble = true;
        return true;
    }
    if (p.mWasInJailTurns < 2) return false;
    LogEvent(Game::LogType::JailFine100, mActiveID, "", 0);
    DeductMoney(mActiveID, kJailFine, {MoneyReason::JailFine});
    return true;
}

void GameManager::OnRollComplete(JobQueueComplete OnJobComplete) {
    Player& p = GetActivePlayer();
    if (p.mIsInJail) {
        if (!IsAValidMove()) {
            ++p.mWasInJailTurns;
            OnTurnComplete();
            Complete(OnJobComplete);
            return;
        }
        p.mWasInJailTurns = 0;
        p.mIsInJail = false;
    }
    if (IsDoubles()) {
        if (mDoublesCount++ == 2) {
            GoToJail(Game::LogType::Overspeeding, std::move(OnJobComplete));
            mBoard->AddNotification(Board::NotificationType::Overspeeding, mActiveID);
            return;
        }
    } else {
        mDoublesCount = 0;
    }
    Piece* piece = p.mPiece;
    mMovement->Move(*piece, piece->GetTileID() + mRoll, true, std::move(OnJobComplete));
}

void GameManager::GoToJail(Game::LogType log, JobQueueComplete OnJobComplete) {
    Player& p = GetActivePlayer();
    mCtx.mAudio.PlayPoliceSiren();
    mJailSkipDouble = true;
    p.PutInJail();
    mFastForward = true;
    const int jail = mBoard->mNumberOfTilesInEachRow + 1;
    Piece* piece = p.mPiece;
    mMovement->Move(*piece, jail, piece->GetTileID() < jail, std::move(OnJobComplete));
    LogEvent(log, mActiveID, "", 0);
    mDoublesCount = 0;
}

void GameManager::OnMovementComplete(Piece& piece, bool /*collectSalary*/, JobQueueComplete OnJobComplete) {
    mFastForward = false;
    ResetMode();
    if (mBoard->IsListed(mBoard->mTradeOfferWindow)) mBoard->OnCloseTrade();
    if (mBoard->IsListed(mBoard->mDeedsWindow)) mBoard->ClosePlayerCardBoard();
    ShowAllPieces();
    const int tileID = piece.GetTileID();
    const int seat = static_cast<int>(piece.PieceOwner);
    Tile* tile = mBoard->GetTile(tileID);
    bool isAutomatedMove = true;
    bool turnNotComplete = false;
    switch (tile ? tile->mTileType : Game::TileTypes::Go) {
    case Game::TileTypes::Go: mBoard->PlacePiece(piece, tileID, false); break;
    case Game::TileTypes::Jail:
        if (GetPlayer(seat).mIsInJail) {
            mCtx.mAudio.PlayGoToJail();
            mBoard->PlacePiece(piece, tileID, false);
        } else {
            mBoard->PlacePiece(piece, tileID, true);
            mBoard->AddNotification(Board::NotificationType::JustVisiting, seat);
        }
        break;
    case Game::TileTypes::Restroom:
        mBoard->PlacePiece(piece, tileID, false);
        LogEvent(Game::LogType::Restroom, seat, "", 0);
        break;
    case Game::TileTypes::GotoJail:
        turnNotComplete = true;
        GoToJail(Game::LogType::GoToJail, OnJobComplete);
        mBoard->AddNotification(Board::NotificationType::GoToJail, mActiveID);
        break;
    case Game::TileTypes::WageLevy:
    case Game::TileTypes::WealthLevy: {
        const bool income = tile->mTileType == Game::TileTypes::WageLevy;
        const int tax = income ? kWageLevy : kWealthLevy;
        DeductMoney(mActiveID, tax, {MoneyReason::Tax, tileID});
        mBoard->AddNotification(Board::NotificationType::PaidTax, mActiveID, -1, nullptr, tax);
        LogEvent(income ? Game::LogType::WageLevy : Game::LogType::WealthLevy, seat, "", tax);
        mBoard->PlacePiece(piece, tileID, false);
        break;
    }
    case Game::TileTypes::Fortune:
    case Game::TileTypes::Treasury:
        mBoard->PlacePiece(piece, tileID, false);
        // The draw completes the move itself, two seconds from now.
        if (mCardManager) mCardManager->OnLanded(piece, tile->mTileType, OnJobComplete);
        break;
    case Game::TileTypes::City:
    case Game::TileTypes::Station:
    case Game::TileTypes::ElectricCompany:
    case Game::TileTypes::Waterworks:
        mBoard->PlacePiece(piece, tileID, false);
        isAutomatedMove = false;
        break;
    }
    mBoard->RefreshBoard(tileID);
    if (!mIsDrawingCard) OnCompletedMove(piece, isAutomatedMove, turnNotComplete, seat, std::move(OnJobComplete));
}

void GameManager::OnCompletedMove(Piece& piece, bool isAutomatedMove, bool turnNotComplete, int currentTurn,
                                  JobQueueComplete OnJobComplete) {
    if (isAutomatedMove && !turnNotComplete) {
        mBoard->ShowTip(Board::Tips::TurnComplete);
        OnTurnComplete();
    } else if (!isAutomatedMove) {
        Tile* tile = mBoard->GetTile(piece.GetTileID());
        const int owner = tile ? static_cast<int>(tile->mTileOwner) : Game::kBanker;
        if (owner == currentTurn) {
            mBoard->ShowTip(Board::Tips::TurnComplete);
            OnTurnComplete();
        } else if (owner != Game::kBanker) {
            mBoard->ShowTip(Board::Tips::TurnComplete);
            OnPayRent(piece);
        } else if (mIsLocalPlayerMove && GetPlayer(currentTurn).IsPlayer()) {
            mBoard->ShowTip(Board::Tips::MakeADecision);
            OnShowPossibleOptions(piece);
        } else if (mIsLocalPlayerMove && GetPlayer(currentTurn).IsAI() && mAI && tile && tile->mCard) {
            mAI->OnPerformMove(*tile);
        }
        // An unowned square reached by a roll made elsewhere waits for that device's decision;
        // a computer seat's policy decides for it.
    }
    if (!turnNotComplete) {
        mIsDrawingCard = false;
        Complete(OnJobComplete);
    }
}

void GameManager::OnTurnComplete() {
    HideTileOptions();
    mBoard->ShowTip(Board::Tips::TurnComplete);
    if (!mIsLocalPlayerMove) return;
    if (IsDoubles()) {
        EndTurn(false);
        return;
    }
    Player& p = GetActivePlayer();
    if (p.IsAI()) {
        if (mAI) mAI->OnTurnComplete();
    } else if (p.IsPlayer()) {
        if (IsLocalPlayerTurn()) mBoard->TogglePlayerOptionButtons(true);
        if (mTimedOut) {
            // Online every device clears it as the turn ends, so their states stay alike.
            if (!IsOnlineMultiplayer()) mTimedOut = false;
            EndTurn(false);
        } else {
            ShowDoneButton(true);
        }
    }
}

void GameManager::EndTurn(bool isAfk) {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) {
        // Pressed once: the turn ends when the call comes back.
        ShowDoneButton(false);
        Relay(Calls::OnEndTurn{mJailSkipDouble, isAfk});
        return;
    }
    OnEndTurn(mJailSkipDouble, isAfk, {});
}

void GameManager::AIEndTurn(bool isAfk) {
    if (Relay(Calls::OnEndTurn{mJailSkipDouble, isAfk})) return;
    OnEndTurn(mJailSkipDouble, isAfk, {});
}

void GameManager::TimeOut(bool isAfk) {
    if (IsOnlineMultiplayer() && mRoom) {
        // The skip travels in the call: set here first, this device would differ from the others
        // until the call comes back.
        mCtx.mDebugger.Log("Sending Time Out RPC Call", Debugger::Queue);
        Relay(Calls::OnTimeOut{true, isAfk, mActiveID});
        return;
    }
    mJailSkipDouble = true;
    OnTimeOut(mJailSkipDouble, isAfk, {});
}

void GameManager::OnTimeOut(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnTimeOut{skipDouble, isAfk, mActiveID}, OnJobComplete);
    // A time-out ends the turn exactly like a pressed done button.
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

void GameManager::OnEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnEndTurn{skipDouble, isAfk}, OnJobComplete);
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

void GameManager::PlayEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    mJailSkipDouble = skipDouble;
    mTimedOut = false;
    const int lostTurn = isAfk ? mActiveID : -1;
    mIsLocalPlayerMove = false;
    ShowDoneButton(false);
    mBoard->ShowTip(Board::Tips::None);
    if (!IsDoubles()) {
        const int previous = mActiveID;
        HandleTurns();
        // Doubles belong to one seat's run of rolls: the next seat starts from none.
        if (mActiveID != previous) mDoublesCount = 0;
    }
    if (IsLocalMultiplayer()) HandleLocalPlayer();
    OnCurrentTurn();
    if (lostTurn >= 0) {
        Player& p = GetPlayer(lostTurn);
        p.OnAFK();
        if (p.AfkCount() >= 3) {
            mIsKickedOut = true;
            OnDeclareBankruptcy(lostTurn, true, std::move(OnJobComplete));
            return;
        }
        mBoard->AddNotification(Board::NotificationType::TimedOut, lostTurn);
    }
    Complete(OnJobComplete);
}

void GameManager::SetLocalSeat(int seat) {
    const bool handedOn = seat != mLocalID && IsLocalMultiplayer() && IsInGame();
    mLocalID = seat;
    if (handedOn && mOnHandOver) mOnHandOver(seat);
}

void GameManager::HandleTurns() {
    for (int tries = 0; tries < mPlayerCount; ++tries) {
        mActiveID = (mActiveID + 1) % mPlayerCount;
        if (!GetPlayer(mActiveID).mIsBankrupt) return;
    }
}

void GameManager::ReflectRoundTimeChanges(double currentTime, double fullTime) {
    if (mUIManager && fullTime > 0) mUIManager->SetTurnFill(mActiveID, static_cast<float>(currentTime / fullTime));
}

void GameManager::OnRoundTimeExpired() {
    if (!IsMasterClient() || mHandleTimeOutFlag || !IsMatchRunning()) return;
    mHandleTimeOutFlag = true;
    if (IsDoubles() && !(IsOnlineMultiplayer() && mRoom)) mJailSkipDouble = true;
    TimeOut(true);
}

// ---- purchases and rent ---------------------------------------------------------------------

void GameManager::OnShowPossibleOptions(Piece& piece) {
    const int t = piece.GetTileID();
    mCurrentTileID = t;
    Tile* tile = mBoard->GetTile(t);
    if (!tile || !Game::IsPropertyType(tile->mTileType)) return;
    if (tile->mTileOwner != Game::Owner::Banker || mTimedOut) {
        OnTurnComplete();
        return;
    }
    const platform::ui::Color color = tile->mColorBand.IsActive() ? tile->mColorBand.GetColor() : platform::ui::Color::White();
    if (mCardManager) {
        mCardManager->PreviewCard(t, color, tile->mTileOwner, false);
        mCardManager->OnShowTileOptions(piece, *tile, tile->mTileType);
    }
    mBoard->DisplayForSaleBoard(t);
}

void GameManager::BuySite() {
    if (IsOnlineMultiplayer() && mRoom) HideTileOptions(); // pressed once
    if (Relay(Calls::OnBuySite{mCurrentTileID})) return;
    OnBuySite(-1, -1, {});
}
void GameManager::BuyStation() {
    if (IsOnlineMultiplayer() && mRoom) HideTileOptions(); // pressed once
    if (Relay(Calls::OnBuyStation{mCurrentTileID})) return;
    OnBuyStation(-1, -1, {});
}
void GameManager::BuyUtility() {
    if (IsOnlineMultiplayer() && mRoom) HideTileOptions(); // pressed once
    if (Relay(Calls::OnBuyUtility{mCurrentTileID})) return;
    OnBuyUtility(-1, -1, {});
}

void GameManager::OnBuySite(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    Purchase(Game::TileTypes::City, "OnBuySite", activeID, auctionCost, std::move(OnJobComplete));
}

void GameManager::OnBuyStation(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    Purchase(Game::TileTypes::Station, "OnBuyStation", activeID, auctionCost, std::move(OnJobComplete));
}

void GameManager::OnBuyUtility(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    Purchase(Game::TileTypes::ElectricCompany, "OnBuyUtility", activeID, auctionCost, std::move(OnJobComplete));
}

void GameManager::Purchase(Game::TileTypes kind, const char* call, int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    if (kind == Game::TileTypes::City) {
        Trace(Calls::OnBuySite{mCurrentTileID}, OnJobComplete);
    } else if (kind == Game::TileTypes::Station) {
        Trace(Calls::OnBuyStation{mCurrentTileID}, OnJobComplete);
    } else {
        Trace(Calls::OnBuyUtility{mCurrentTileID}, OnJobComplete);
    }
    const int buyer = activeID == -1 ? mActiveID : activeID;
    Tile* tile = mBoard->GetTile(mCurrentTileID);
    const bool utility = tile && Game::IsUtility(tile->mTileType);
    const bool rightKind = tile && (kind == Game::TileTypes::ElectricCompany ? utility : tile->mTileType == kind);
    // A purchase of a square that is not for sale (another kind, owned already, or no seat to buy
    // it) would take money for nothing or give one deed two owners; a negative price would pay
    // the buyer.
    if (!rightKind || !tile->mCard || tile->mTileOwner != Game::Owner::Banker || !ValidSeat(buyer) || auctionCost < -1) {
        mCtx.mDebugger.Log(std::string(call) + " refused: square " + std::to_string(mCurrentTileID) + " is not for sale to seat " +
                               std::to_string(buyer),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const Property& p = GetProperty(mCurrentTileID);
    const int price = auctionCost == -1 ? p.mBuyout : auctionCost;
    const auto owner = static_cast<Game::Owner>(buyer);
    DeductMoney(buyer, price, {MoneyReason::Purchase, mCurrentTileID});
    mBoard->ShowTip(Board::Tips::None);
    if (kind == Game::TileTypes::City) {
        tile->OnSiteBought(owner);
    } else {
        if (kind == Game::TileTypes::Station) {
            tile->OnStationBought(owner);
        } else {
            tile->OnUtilityBought(owner);
        }
    }
    tile->DimTileText();
    GetPlayer(buyer).BoughtTile(*tile);
    mBoard->CloseForSaleBoard();
    const char* title = kind == Game::TileTypes::City ? "LAND BOUGHT" : kind == Game::TileTypes::Station ? "STATION BOUGHT" : "UTILITY BOUGHT";
    mBoard->AddNotification(Board::NotificationType::BoughtSite, buyer, -1, tile->mCard, price, title);
    if (kind == Game::TileTypes::City) {
        LogEvent(Game::LogType::BoughtCity, buyer, mBoard->GetCityName(mCurrentTileID), price);
    } else {
        LogEvent(kind == Game::TileTypes::Station ? Game::LogType::BoughtStation : Game::LogType::BoughtUtility, buyer, p.mName, price);
    }
    OnTurnComplete();
    Complete(OnJobComplete);
}

void GameManager::AuctionSite() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) {
        // Pressed once: the window goes as the call leaves.
        mBoard->CloseForSaleBoard();
        HideTileOptions();
    }
    if (Relay(Calls::OnAuctionSite{mCurrentTileID, mActiveID})) return;
    OnAuctionSite(mCurrentTileID, mActiveID, {});
}

void GameManager::OnAuctionSite(int tileID, int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnAuctionSite{tileID, ID}, OnJobComplete);
    Tile* tile = mBoard->GetTile(tileID);
    // Only a square the bank holds can be auctioned, and only once at a time.
    if (!tile || !tile->mCard || !Game::IsPropertyType(tile->mTileType) || tile->mTileOwner != Game::Owner::Banker ||
        !ValidSeat(ID) || !mAuctionHouse || mIngameMode == Game::IngameMode::Auction) {
        mCtx.mDebugger.Log("OnAuctionSite refused: square " + std::to_string(tileID), Debugger::AuctionEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mBoard->IsListed(mBoard->mDeedsWindow)) mBoard->ClosePlayerCardBoard();
    if (mBoard->mTradeDecisionWindow.IsActive()) {
        mBoard->mHasTradeOfferOpen = true;
        mBoard->mTradeDecisionWindow.SetActive(false);
    }
    if (mBoard->mTradeOfferWindow.IsActive()) mBoard->OnCloseTrade();
    mBoard->CloseForSaleBoard();
    HideTileOptions();
    for (int i = 0; i < mPlayerCount; ++i) GetPlayer(i).mIsInAuction = !GetPlayer(i).mIsBankrupt;
    mBoard->ShowTip(Board::Tips::None);
    ResetMode();
    mIngameMode = Game::IngameMode::Auction;
    mBoard->OnOpenAuctionHouse();
    mCurrentTileID = tileID;
    mAuctionHouse->OnOpenAuction(*tile, tileID, mLocalID, ID, std::move(OnJobComplete));
}

void GameManager::Bid() {
    if (!mAuctionHouse || mAuctionHouse->onHideWindow) return;
    mCtx.mAudio.PlayButtonTap();
    const int amount = mAuctionHouse->FieldAmount();
    if (amount < 0) {
        mCtx.mDebugger.Log("Bid: the amount is not a whole number", Debugger::AuctionEvent);
        return;
    }
    if (IsOnlineMultiplayer() && mRoom) {
        mAuctionHouse->mBidButton.SetInteractable(false);
        mAuctionHouse->mFoldButton.SetInteractable(false);
    }
    if (Relay(Calls::OnBid{amount, mLocalID})) return;
    OnBid(amount, mLocalID, {});
}

void GameManager::AIBid(int id, int money) {
    if (Relay(Calls::OnBid{money, id})) return;
    OnBid(money, id, {});
}

void GameManager::OnBid(int money, int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnBid{money, ID}, OnJobComplete);
    if (!mAuctionHouse || !ValidSeat(ID)) {
        Complete(OnJobComplete);
        return;
    }
    mAuctionHouse->AddBid(money, ID, std::move(OnJobComplete));
}

void GameManager::Fold() {
    if (!mAuctionHouse || mAuctionHouse->onHideWindow) return;
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) {
        mAuctionHouse->mBidButton.SetInteractable(false);
        mAuctionHouse->mFoldButton.SetInteractable(false);
    }
    if (Relay(Calls::OnFold{mLocalID})) return;
    OnFold(mLocalID, {});
}

void GameManager::AIFold(int id) {
    if (Relay(Calls::OnFold{id})) return;
    OnFold(id, {});
}

void GameManager::OnFold(int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnFold{ID}, OnJobComplete);
    if (!mAuctionHouse || !ValidSeat(ID)) {
        Complete(OnJobComplete);
        return;
    }
    mAuctionHouse->OnPlayerFolded(ID, std::move(OnJobComplete));
}

void GameManager::AuctionWon(int money, int ID) {
    if (Relay(Calls::OnAuctionWon{money, ID})) return;
    OnAuctionWon(money, ID, {});
}

void GameManager::OnAuctionWon(int money, int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnAuctionWon{money, ID}, OnJobComplete);
    // The winner and the price are the auction's own: the last bidder standing pays its bid.
    const int bid = mAuctionHouse && ValidSeat(ID) ? mAuctionHouse->WinningBid(ID) : -1;
    if (bid < 0 || mIngameMode != Game::IngameMode::Auction) {
        mCtx.mDebugger.Log("OnAuctionWon refused: seat " + std::to_string(ID) + " has not won this auction", Debugger::AuctionEvent);
        Complete(OnJobComplete);
        return;
    }
    if (bid != money) {
        mCtx.mDebugger.Log("OnAuctionWon: seat " + std::to_string(ID) + " bid " + std::to_string(bid) + ", not " + std::to_string(money),
                           Debugger::AuctionEvent);
        money = bid;
    }
    for (int i = 0; i < mPlayerCount; ++i) GetPlayer(i).mIsInAuction = false;
    mAuctionHouse->OnAuctionWon(money, ID,
                                [this](JobQueueComplete done, int winner, int amount) { OnAuctionClosed(std::move(done), winner, amount); },
                                std::move(OnJobComplete));
    LogEvent(Game::LogType::AuctionWon, ID, mCurrentTileID < NumberOfTiles() ? GetProperty(mCurrentTileID).mName : std::string(), money);
}

void GameManager::OnAuctionClosed(JobQueueComplete OnJobComplete, int ID, int money) {
    Tile* tile = mBoard->GetTile(mCurrentTileID);
    const Game::TileTypes type = tile ? tile->mTileType : Game::TileTypes::City;
    if (Game::IsUtility(type)) {
        OnBuyUtility(ID, money, {});
    } else if (type == Game::TileTypes::Station) {
        OnBuyStation(ID, money, {});
    } else {
        OnBuySite(ID, money, {});
    }
    if (mTimeController) mTimeController->OnAuctionComplete();
    mIngameMode = Game::IngameMode::None;
    mBoard->OnCloseAuctionHouse();
    Complete(OnJobComplete);
}

void GameManager::AuctionCancelled() {
    for (int i = 0; i < mPlayerCount; ++i) GetPlayer(i).mIsInAuction = false;
    if (mTimeController) mTimeController->OnAuctionComplete();
    mIngameMode = Game::IngameMode::None;
    mBoard->OnCloseAuctionHouse();
    // The device goes back to the seat whose turn it is, as after a won auction.
    if (IsLocalMultiplayer()) HandleLocalPlayer();
    OnTurnComplete();
}

void GameManager::ReflectAuctionTimeChanges(double currentTime, double /*fullTime*/) {
    const int seconds = static_cast<int>(currentTime);
    if (seconds > 0) {
        // The number shown changes once a second; the label is written only then.
        const std::string text = "<size=20>Bid round ends in </size>" + std::to_string(seconds);
        if (mBidTimerLabel.Text() != text) mBidTimerLabel.SetText(text);
    } else if (currentTime < 0 && !mHandleBidTimeOutFlag && IsMasterClient()) {
        mHandleBidTimeOutFlag = true;
        HandleBidTimeOuts();
    }
}

void GameManager::HandleBidTimeOuts() {
    if (!mAuctionHouse) return;
    if (Relay(Calls::OnFold{mAuctionHouse->mCurrentBidSessionID})) return;
    OnFold(mAuctionHouse->mCurrentBidSessionID, {});
}

int GameManager::GetHighestMoney(int id) const {
    int best = 0;
    for (int i = 0; i < mPlayerCount; ++i) {
        if (i == id || !mAuctionHouse || mAuctionHouse->HasFolded(i)) continue;
        best = std::max(best, GetPlayer(i).mMoney);
    }
    return best;
}

void GameManager::HandleLocalPlayerInAuction() {
    if (!mAuctionHouse) return;
    SetLocalSeat(mAuctionHouse->GetNextBidder(mLocalID));
}

int GameManager::GetTypeCount(int index, Game::TileTypes type) const {
    const Tile* tile = mBoard->GetTile(index);
    if (!tile) return 0;
    const int owner = static_cast<int>(tile->mTileOwner);
    if (owner < 0 || owner >= Game::kSeats) return 0;
    int n = 0;
    for (const Card* c : GetPlayer(owner).mOwnedCards) {
        if (c && c->mTile && c->mTile->mTileType == type && c->IsCardInPlay()) ++n;
    }
    return n;
}

int GameManager::PayCityRent(Tile& tile, int /*rentValue*/, int tileID) {
    const Property& p = GetProperty(tileID);
    if (!p.mRentValues || p.mRentValues->empty()) return 0;
    const std::vector<int>& table = *p.mRentValues;
    // Tables are checked when the board is read; an index past the end takes the last entry.
    auto at = [&table](std::size_t i) { return table[std::min(i, table.size() - 1)]; };
    if (tile.mHasHotel) return at(5);
    if (tile.mHouses > 0) return at(static_cast<std::size_t>(tile.mHouses));
    const int owner = static_cast<int>(tile.mTileOwner);
    const int group = static_cast<int>(tile.mGroup);
    const bool whole = owner >= 0 && owner < Game::kSeats &&
                       GetPlayer(owner).IsOwnerOfAllCardsInGroup(mBoard->GetGroupCounts(group), tile.mGroup);
    return whole ? 2 * at(0) : at(0);
}

int GameManager::PayStationRent(int /*rentValue*/, int id) {
    const Property& p = GetProperty(id);
    const int n = GetTypeCount(id, Game::TileTypes::Station);
    if (!p.mRentValues || p.mRentValues->empty() || n < 1) return 0;
    const std::size_t i = std::min(static_cast<std::size_t>(n - 1), p.mRentValues->size() - 1);
    return (*p.mRentValues)[i];
}

int GameManager::PayECWWRent(int /*rentValue*/, int id) {
    const int n = GetTypeCount(id, Game::TileTypes::ElectricCompany) + GetTypeCount(id, Game::TileTypes::Waterworks);
    return (n == 2 ? kUtilityMultiplierBoth : kUtilityMultiplierOne) * mRoll;
}

void GameManager::OnPayRent(Piece& piece) {
    const int t = piece.GetTileID();
    Tile* tile = mBoard->GetTile(t);
    const int payer = mActiveID;
    const int owner = tile ? static_cast<int>(tile->mTileOwner) : Game::kBanker;
    if (tile && owner >= 0 && owner < Game::kSeats && owner != payer && !tile->IsMortgaged()) {
        int rent = 0;
        bool site = false;
        switch (tile->mTileType) {
        case Game::TileTypes::City:
            rent = PayCityRent(*tile, 0, t);
            site = true;
            break;
        case Game::TileTypes::Station: rent = PayStationRent(0, t); break;
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks: rent = PayECWWRent(0, t); break;
        default: break;
        }
        mBoard->AddNotification(Board::NotificationType::PaidRent, payer, owner, nullptr, rent);
        DeductMoney(payer, rent, {MoneyReason::Rent, t});
        CreditMoney(owner, rent, {MoneyReason::Rent, t});
        const std::string receiver = site ? GetPlayer(owner).mName : std::string(Game::OwnerName(static_cast<Game::Owner>(owner)));
        LogEvent(Game::LogType::PayRent, payer, receiver, rent);
    }
    OnTurnComplete();
}

// ---- jail -------------------------------------------------------------------------------------

void GameManager::InJailActivity() {
    if (!IsLocalPlayerTurn() || !GetActivePlayer().mIsInJail) return;
    const Player& p = GetActivePlayer();
    ResetMode();
    mBoard->DisplayInJailBoard(p.mColor);
    Options::ShowUsable(mOptions.mPay100FineButton, p.mMoney >= kJailFine);
    Options::LabelOf(mOptions.mPay100FineButton).SetText("PAY " + Game::MoneyText(kJailFine));
    Options::ShowUsable(mOptions.mUseCardButton, p.mHasGetOutOfJailFortuneCard || p.mHasGetOutOfJailTreasuryCard);
    mBoard->ShowTip(Board::Tips::MakeADecision);
    mOptions.mRollForDouble.SetActive(true);
    mOptions.mRollForDouble.SetInteractable(true);
}

void GameManager::PayJail100Fine() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) mBoard->CloseInJailBoard();
    if (Relay(Calls::OnPayJail100Fine{mActiveID})) return;
    OnPayJail100Fine(mActiveID, {});
}

void GameManager::UseJailFreeCard() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) mBoard->CloseInJailBoard();
    if (Relay(Calls::OnUseJailFreeCard{mActiveID})) return;
    OnUseJailFreeCard(mActiveID, {});
}

void GameManager::RollForDouble() {
    mBoard->CloseInJailBoard();
    HideTileOptions();
    if (mUIManager && mUIManager->IsRollUsable()) OnRollDice();
}

void GameManager::LeaveJail(int ID, Board::NotificationType notification) {
    Player& p = GetPlayer(ID);
    const int jail = mBoard->mNumberOfTilesInEachRow + 1;
    if (p.mPiece) mBoard->PlacePiece(*p.mPiece, jail, true);
    mBoard->AddNotification(notification, ID);
    mBoard->ShowTip(Board::Tips::None);
    p.mIsInJail = false;
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    HideTileOptions();
}

void GameManager::OnPayJail100Fine(int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnPayJail100Fine{ID}, OnJobComplete);
    // Only a jailed seat pays to leave: anything else would move a free piece into the jail.
    if (!ValidSeat(ID) || !GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnPayJail100Fine: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    LogEvent(Game::LogType::JailFine100, ID, "", 0);
    DeductMoney(ID, kJailFine, {MoneyReason::JailFine});
    LeaveJail(ID, Board::NotificationType::Paid100Fine);
    Complete(OnJobComplete);
}

void GameManager::OnUseJailFreeCard(int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnUseJailFreeCard{ID}, OnJobComplete);
    if (!ValidSeat(ID) || !GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnUseJailFreeCard: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    Player& p = GetPlayer(ID);
    // The Fortune card goes first when both are held. A seat without either still leaves: the
    // button is usable only with a card.
    if (p.mHasGetOutOfJailFortuneCard) {
        p.mHasGetOutOfJailFortuneCard = false;
        if (mCardManager && mCardManager->mGetOutOfJailFortuneCard) mCardManager->UsedGetOutOfJailFortuneCard();
        LogEvent(Game::LogType::JailCardUse, ID, "(FORTUNE)", 0);
    } else if (p.mHasGetOutOfJailTreasuryCard) {
        p.mHasGetOutOfJailTreasuryCard = false;
        if (mCardManager && mCardManager->mGetOutOfJailTreasuryCard) mCardManager->UsedGetOutOfJailTreasuryCard();
        LogEvent(Game::LogType::JailCardUse, ID, "(TREASURY)", 0);
    }
    LeaveJail(ID, Board::NotificationType::UseCard);
    Complete(OnJobComplete);
}

// ---- mortgages --------------------------------------------------------------------------------

void GameManager::OnMortgagedCard(const std::string& text, int cost, int ID, int tileID) {
    mCtx.mDebugger.Log("OnMortgagedCard", Debugger::Features);
    CreditMoney(ID, cost, {MoneyReason::Mortgage, tileID});
    LogEvent(Game::LogType::Mortgage, ID, text, cost);
    // Only the person in the mortgage mode has highlighting to refresh.
    if (ID == mLocalID && mIngameMode == Game::IngameMode::Mortgage) {
        mBoard->ToggleTilesEligibility(true);
        GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Mortgage);
    }
}

void GameManager::OnRedeemedCard(const std::string& text, int cost, int ID, int tileID) {
    mCtx.mDebugger.Log("OnRedeemCard", Debugger::Features);
    DeductMoney(ID, cost, {MoneyReason::Redemption, tileID});
    LogEvent(Game::LogType::Redeem, ID, text, cost);
    if (ID == mLocalID && mIngameMode == Game::IngameMode::Redeem) {
        mBoard->ToggleTilesEligibility(true);
        GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Redeem);
    }
}

// ---- in-match modes and building ------------------------------------------------------------

void GameManager::HidePawns() {
    for (int i = 0; i < mPlayerCount; ++i) {
        const Player& p = mPlayers[static_cast<std::size_t>(i)];
        if (p.mPiece) p.mPiece->pieceObject.SetActive(false);
    }
}

void GameManager::ShowPawns() {
    for (int i = 0; i < mPlayerCount; ++i) {
        const Player& p = mPlayers[static_cast<std::size_t>(i)];
        if (p.mPiece && !p.mIsBankrupt) p.mPiece->pieceObject.SetActive(true);
    }
}

namespace {

const char* ModeName(Game::IngameMode mode) {
    switch (mode) {
    case Game::IngameMode::Build: return "BuildMode";
    case Game::IngameMode::Sell: return "SellMode";
    case Game::IngameMode::Mortgage: return "MortgageMode";
    case Game::IngameMode::Redeem: return "RedeemMode";
    default: return "";
    }
}

} // namespace

void GameManager::BuildMode() { EnterMode(Game::IngameMode::Build); }
void GameManager::SellMode() { EnterMode(Game::IngameMode::Sell); }
void GameManager::MortgageMode() { EnterMode(Game::IngameMode::Mortgage); }
void GameManager::RedeemMode() { EnterMode(Game::IngameMode::Redeem); }

void GameManager::EnterMode(Game::IngameMode mode) {
    // An auction owns the board until it closes.
    if (mIngameMode == Game::IngameMode::Auction) return;
    mCtx.mAudio.PlayButtonTap();
    mCtx.mDebugger.Log(std::string(ModeName(mode)) + " : localID " + std::to_string(mLocalID), Debugger::Features);
    ResetMode();
    HidePawns();
    mIngameMode = mode;
    mBoard->ToggleTilesEligibility(true);
    switch (mode) {
    case Game::IngameMode::Build: mBoard->DisplayBuildBoard(); break;
    case Game::IngameMode::Sell: mBoard->DisplaySellBoard(); break;
    case Game::IngameMode::Mortgage: mBoard->DisplayMortgageBoard(); break;
    case Game::IngameMode::Redeem: mBoard->DisplayRedeemBoard(); break;
    default: break;
    }
    if (const Player* local = GetLocalPlayer()) local->LoadEligibleProperties(mode);
}

void GameManager::LeaveMode(Game::IngameMode mode) {
    // The pieces hidden on entering come back however the mode is left, its window's close
    // button included; otherwise the board would show no pieces until the next roll.
    const bool wasActive = mIngameMode == mode;
    if (mIngameMode != Game::IngameMode::Auction) mIngameMode = Game::IngameMode::None;
    if (wasActive) ShowPawns();
    // The for-sale window keeps its own dimming.
    if (!mBoard->IsForSaleShowing()) mBoard->ToggleTilesEligibility(false);
    switch (mode) {
    case Game::IngameMode::Build: mBoard->CloseBuildBoard(); break;
    case Game::IngameMode::Sell: mBoard->CloseSellBoard(); break;
    case Game::IngameMode::Mortgage: mBoard->CloseMortgageBoard(); break;
    case Game::IngameMode::Redeem: mBoard->CloseRedeemBoard(); break;
    default: break;
    }
}

void GameManager::CloseBuildMode() { LeaveMode(Game::IngameMode::Build); }
void GameManager::CloseSellMode() { LeaveMode(Game::IngameMode::Sell); }
void GameManager::CloseMortgageMode() { LeaveMode(Game::IngameMode::Mortgage); }
void GameManager::CloseRedeemMode() { LeaveMode(Game::IngameMode::Redeem); }

void GameManager::ResetMode() {
    // Whichever mode hid the pieces, they come back with it.
    const bool inMode = mIngameMode != Game::IngameMode::None && mIngameMode != Game::IngameMode::Auction;
    // Leaving the build mode clears the mode and lifts the dimming for all four windows; the
    // other three then only need closing.
    CloseBuildMode();
    if (inMode) ShowPawns();
    mBoard->CloseSellBoard();
    mBoard->CloseMortgageBoard();
    mBoard->CloseRedeemBoard();
}

void GameManager::OnTileClick(Tile& tile) {
    switch (mIngameMode) {
    case Game::IngameMode::None: {
        const platform::ui::Color color = tile.mColorBand.IsActive() ? tile.mColorBand.GetColor() : platform::ui::Color::White();
        if (mCardManager) mCardManager->PreviewCard(tile.GetID(), color, Game::Owner::Player1, true);
        break;
    }
    case Game::IngameMode::Build: BuildHousesAndHotel(tile); break;
    case Game::IngameMode::Sell: SellHousesAndHotel(tile); break;
    case Game::IngameMode::Mortgage: MortgageCard(tile); break;
    case Game::IngameMode::Redeem: RedeemCard(tile); break;
    case Game::IngameMode::Auction: break;
    }
}

void GameManager::BuildHousesAndHotel(Tile& tile) {
    const int id = tile.GetID();
    if (id < 0 || id >= NumberOfTiles()) return;
    const int c = GetProperty(id).mConstruction;
    const int h = tile.mHouses;
    if (GetActivePlayer().mMoney < c) {
        mBoard->CloseBuildBoard();
        mBoard->OpenInsufficientFundBoard();
        return;
    }
    const bool hotel = h == 4;
    BuildHousesAndHotel(tile, id, hotel ? 0 : c, c, hotel ? 0 : 1, hotel);
}

void GameManager::BuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel) {
    // The online relay plugs in here; locally the action is carried out at once.
    if (Relay(Calls::OnBuildHousesAndHotel{tileIndex, houseCost, hotelCost, houses, buildHotel, mActiveID})) return;
    OnBuildHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, buildHotel, mActiveID, {});
}

void GameManager::OnBuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel,
                                        int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnBuildHousesAndHotel{tileIndex, houseCost, hotelCost, houses, buildHotel, ID}, OnJobComplete);
    // What is built and what it costs follow from the square and the rules alone: the call's
    // figures may come from another device, so they are reported and never used.
    const int id = tile.GetID();
    const bool eligible = ValidSeat(ID) && tile.mCard && !GetPlayer(ID).mIsBankrupt && GetPlayer(ID).CanBuildOn(*tile.mCard);
    const int cost = id >= 0 && id < NumberOfTiles() ? GetProperty(id).mConstruction : 0;
    if (!eligible || GetPlayer(ID).mMoney < cost) {
        mCtx.mDebugger.Log("OnBuildHousesAndHotel refused on square " + std::to_string(tileIndex) + " for seat " + std::to_string(ID) +
                               (eligible ? ": not enough money" : ": nothing may be built there"),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const bool hotel = tile.mHouses == 4;
    const int asked = buildHotel ? houseCost + hotelCost : houseCost;
    if (hotel != buildHotel || asked != cost || (hotel ? houses != 0 : houses != 1)) {
        mCtx.mDebugger.Log("OnBuildHousesAndHotel on square " + std::to_string(id) + ": the call's figures are not the board's; " +
                               (hotel ? "the hotel" : "one house") + " for " + std::to_string(cost) + " is built",
                           Debugger::GameEvent);
    }
    DeductMoney(ID, cost, {MoneyReason::Building, id});
    const std::string city = mBoard->GetCityName(id);
    if (hotel) {
        tile.OnHotelBuilt([this] { OnConstructionVFXComplete(); });
        LogEvent(Game::LogType::BuiltHotel, ID, city, cost);
    } else {
        tile.OnHouseBuilt([this] { OnConstructionVFXComplete(); });
        LogEvent(Game::LogType::BuiltHouse, ID, city, cost);
    }
    Complete(OnJobComplete);
}

void GameManager::OnConstructionVFXComplete() {
    if (mActiveID != mLocalID || mIngameMode != Game::IngameMode::Build) return;
    mBoard->ToggleTilesEligibility(true);
    if (const Player* local = GetLocalPlayer()) local->LoadEligibleProperties(Game::IngameMode::Build);
}

void GameManager::SellHousesAndHotel(Tile& tile) {
    const int id = tile.GetID();
    if (id < 0 || id >= NumberOfTiles()) return;
    const int c = GetProperty(id).mConstruction;
    if (tile.mHasHotel) {
        SellHousesAndHotel(tile, id, 0, c / 2, 0, true);
    } else {
        SellHousesAndHotel(tile, id, c / 2, 0, 1, false);
    }
}

void GameManager::SellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel) {
    if (Relay(Calls::OnSellHousesAndHotel{tileIndex, houseCost, hotelCost, houses, sellHotel, mActiveID})) return;
    OnSellHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, sellHotel, mActiveID, {});
}

void GameManager::OnSellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel,
                                       int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnSellHousesAndHotel{tileIndex, houseCost, hotelCost, houses, sellHotel, ID}, OnJobComplete);
    mCtx.mDebugger.LogPlain("OnSellHousesAndHotel: " + std::to_string(ID) + "; mLocalID: " + std::to_string(mLocalID));
    // As with building: the square's top building is sold at the board's price, whatever the call says.
    const int id = tile.GetID();
    if (!ValidSeat(ID) || !tile.mCard || GetPlayer(ID).mIsBankrupt || !GetPlayer(ID).CanSellFrom(*tile.mCard)) {
        mCtx.mDebugger.Log("OnSellHousesAndHotel refused on square " + std::to_string(tileIndex) + " for seat " + std::to_string(ID),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const int amount = GetProperty(id).mDemolition;
    const bool hotel = tile.mHasHotel;
    if (hotel != sellHotel || houseCost + hotelCost != amount || (hotel ? houses != 0 : houses != 1)) {
        mCtx.mDebugger.Log("OnSellHousesAndHotel on square " + std::to_string(id) + ": the call's figures are not the board's; " +
                               (hotel ? "the hotel" : "one house") + " is sold for " + std::to_string(amount),
                           Debugger::GameEvent);
    }
    CreditMoney(ID, amount, {MoneyReason::Selling, id});
    const std::string city = mBoard->GetCityName(id);
    if (hotel) {
        tile.OnHotelSold();
        LogEvent(Game::LogType::SoldHotel, ID, city, amount);
    } else {
        tile.OnHouseSold();
        LogEvent(Game::LogType::SoldHouse, ID, " sold a house at " + city, amount);
    }
    if (ID == mLocalID && mIngameMode == Game::IngameMode::Sell) {
        mBoard->ToggleTilesEligibility(true);
        GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Sell);
    }
    Complete(OnJobComplete);
}

void GameManager::MortgageCard(Tile& tile) {
    if (Relay(Calls::OnMortgageCard{tile.GetID(), mActiveID})) return;
    OnMortgageCard(tile, mActiveID, {});
}

void GameManager::OnMortgageCard(Tile& tile, int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnMortgageCard{tile.GetID(), ID}, OnJobComplete);
    Card* card = tile.mCard;
    // Only what the mortgage mode would offer: the owner's deed in play, out of any offer, with no
    // building on its group.
    if (!ValidSeat(ID) || !card || !mCardManager || GetPlayer(ID).mIsBankrupt || !GetPlayer(ID).CanMortgage(*card)) {
        mCtx.mDebugger.Log("OnMortgageCard refused on square " + std::to_string(tile.GetID()), Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    mCtx.mAudio.PlayMortgageProperty();
    mCardManager->MortgageCard(*card, ID);
    tile.PutOnMortgage();
    Complete(OnJobComplete);
}

void GameManager::RedeemCard(Tile& tile) {
    const Card* card = tile.mCard;
    const int value = card && card->mProperty ? card->mProperty->mRedeemValue : 0;
    if (GetActivePlayer().mMoney < value) {
        mBoard->CloseRedeemBoard();
        mBoard->OpenInsufficientFundBoard();
        return;
    }
    if (Relay(Calls::OnRedeemCard{tile.GetID(), mActiveID})) return;
    OnRedeemCard(tile, mActiveID, {});
}

void GameManager::OnRedeemCard(Tile& tile, int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnRedeemCard{tile.GetID(), ID}, OnJobComplete);
    Card* card = tile.mCard;
    // The owner's mortgaged deed out of any offer, and only with the money to lift it.
    if (!ValidSeat(ID) || !card || !mCardManager || !card->mProperty || GetPlayer(ID).mIsBankrupt || !GetPlayer(ID).CanRedeem(*card) ||
        GetPlayer(ID).mMoney < card->mProperty->mRedeemValue) {
        mCtx.mDebugger.Log("OnRedeemCard refused on square " + std::to_string(tile.GetID()), Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    mCardManager->RedeemCard(*card, ID);
    tile.PaidOffMortgage();
    Complete(OnJobComplete);
}

// ---- debt, bankruptcy, the end of the match -------------------------------------------------

void GameManager::CloseOtherWindows() {
    if (mBoard->IsListed(mBoard->mTradeOfferWindow)) OnCancelTrade();
    if (mBoard->IsListed(mBoard->mDeedsWindow)) mBoard->ClosePlayerCardBoard();
    if (mBoard->IsForSaleShowing()) mBoard->CloseForSaleBoard();
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    if (mBoard->IsBankruptcyOrRepayShowing()) mBoard->CloseBankruptcyOrRepayBoard();
    if (mBoard->IsPayOrDrawFortuneShowing()) mBoard->ClosePayOrDrawFortuneBoard();
}

void GameManager::OweBankActivity() {
    if (!IsLocalPlayerTurn()) return;
    Player& p = GetActivePlayer();
    if (p.mMoney >= 0) return;
    if (p.mIsInJail) mBoard->HideInJailBoard();
    if (mBoard->IsListed(mBoard->mLogWindow)) mBoard->CloseLogBoard();
    if (mBoard->IsListed(mBoard->mChatWindow)) {
        mBoard->RemoveOpenWindow(mBoard->mChatWindow);
        mBoard->mChatWindow.SetActive(false);
    }
    mBoard->OpenBankruptcyOrRepayBoard();
    p.mIsInDebt = true;
    if (mUIManager) {
        mUIManager->SetTradeButtonUsable(false);
        // The roll waits for the choice: a seat in debt cannot roll until the bank is repaid.
        mUIManager->ToggleDice(false);
    }
    mBoard->mBankruptcyPiece.SetColor(p.mColor);
    mBoard->mBankruptcyDebt.SetText(TollaroConstants::Currency + std::to_string(-static_cast<long long>(p.mMoney)));
    mBoard->ShowTip(Board::Tips::MakeADecision);
    mOptions.mDeclareBankruptcy.SetActive(true);
    mOptions.mDeclareBankruptcy.SetInteractable(true);
    Options::ShowUsable(mOptions.mRepayDebt, p.CanRepayDebt(-1));
}

void GameManager::RepayDebt() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) mBoard->CloseBankruptcyOrRepayBoard();
    if (Relay(Calls::OnRepayDebt{mActiveID})) return;
    OnRepayDebt(mActiveID, {});
}

void GameManager::OnRepayDebt(int ID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnRepayDebt{ID}, OnJobComplete);
    mBoard->CloseBankruptcyOrRepayBoard();
    mBoard->ShowTip(Board::Tips::InDebt);
    if (mUIManager) mUIManager->ToggleDice(false);
    HideTileOptions();
    Complete(OnJobComplete);
}

void GameManager::DeclareBankruptcy() {
    mCtx.mAudio.PlayButtonTap();
    // Giving up cannot be undone: the person confirms it first.
    mBoard->mBankruptcyConfirm.Ask([this] {
        if (IsOnlineMultiplayer() && mRoom) mBoard->CloseBankruptcyOrRepayBoard();
        if (Relay(Calls::OnDeclareBankruptcy{mLocalID, false})) return;
        OnDeclareBankruptcy(IsOnlineMultiplayer() ? mLocalID : mActiveID, false, {});
    });
}

void GameManager::AIDeclareBankruptcy() {
    if (Relay(Calls::OnDeclareBankruptcy{mActiveID, false})) return;
    OnDeclareBankruptcy(mActiveID, false, {});
}

bool GameManager::IsOnlyPlayerIngame() const {
    int left = 0;
    for (int i = 0; i < mPlayerCount; ++i) {
        if (!mPlayers[static_cast<std::size_t>(i)].mIsBankrupt) ++left;
    }
    return left == 1;
}

int GameManager::GetOnlyPlayerIngame() const {
    for (int i = 0; i < mPlayerCount; ++i) {
        if (!mPlayers[static_cast<std::size_t>(i)].mIsBankrupt) return i;
    }
    return -1;
}

void GameManager::OnDeclareBankruptcy(int ID, bool causeOfDC, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnDeclareBankruptcy{ID, causeOfDC}, OnJobComplete);
    if (!ValidSeat(ID) || GetPlayer(ID).mIsBankrupt) {
        Complete(OnJobComplete);
        return;
    }
    mCtx.mDebugger.LogPlain(std::string("Cause Of DC: ") + Bool(causeOfDC));
    mCtx.mDebugger.Log("OnDeclareBankruptcy : " + std::to_string(ID), Debugger::GameEvent);
    Player& p = GetPlayer(ID);
    mJailSkipDouble = true;
    p.mIsBankrupt = true;
    p.mIsInDebt = false;
    mBoard->CloseBankruptcyOrRepayBoard();
    HideTileOptions();
    p.OnBankrupt();
    DropTradesOf(ID);
    const char* cause = !causeOfDC ? "Bankrupt" : mIsKickedOut ? "Kicked" : "Disconnected";
    const Board::NotificationType type = !causeOfDC ? Board::NotificationType::DeclaredBankruptcy
                                         : mIsKickedOut ? Board::NotificationType::KickedOut
                                                        : Board::NotificationType::Disconnected;
    mBoard->AddNotification(type, ID);
    mIsKickedOut = false;
    if (mUIManager) mUIManager->OnBankrupt(ID, cause);
    mKOOrder.push_back(ID);
    if (p.mIsInAuction) OnFold(ID, {});
    if (IsSingleplayer() && ID == mLocalID) {
        OnEndGame(false);
        Complete(OnJobComplete);
        return;
    }
    if (IsOnlineMultiplayer()) {
        if (ID == mActiveID) OnEndTurn(true, false, {});
        if (ID == mLocalID) {
            OnEndGame(causeOfDC);
        } else if (IsOnlyPlayerIngame()) {
            mKOOrder.push_back(GetOnlyPlayerIngame());
            OnWonGame();
        }
        Complete(OnJobComplete);
        return;
    }
    if (IsOnlyPlayerIngame()) {
        mKOOrder.push_back(GetOnlyPlayerIngame());
        OnWonGame();
    } else if (ID == mActiveID && IsInGame()) {
        OnEndTurn(true, false, {});
    }
    Complete(OnJobComplete);
}

void GameManager::OnEndGame(bool causeOfDC) {
    mCtx.mDebugger.LogPlain(std::string("OnEndGame causeOfDC: ") + Bool(causeOfDC));
    OnGameEnded();
    if (mUIManager) mUIManager->OnGameEnded(false, causeOfDC);
    Invoke("DisconnectFromGame", 4, [this] { DisconnectFromGame(); });
}

void GameManager::OnWonGame() {
    mCtx.mDebugger.LogPlain("EndScreen");
    OnGameEnded();
    CallEndScreen();
}

void GameManager::CallEndScreen() {
    mCtx.mDebugger.LogPlain("End Screen called");
    if (mUIManager) mUIManager->OnGameEnded(true, false);
    Invoke("DisconnectFromGame", 4, [this] { DisconnectFromGame(); });
}


void GameManager::OnCancelTrade() {
    mCtx.mAudio.PlayButtonTap();
    mBoard->OnCloseTrade();
}

void GameManager::DisconnectFromGame() {
    // A device whose seat has left stays in the room until the match is over: it still plays the
    // room's calls, and the master still decides for the room.
    if (IsOnlineMultiplayer() && mRoom && IsMatchOver()) mRoom->Disconnect();
}

// ---- trading ----------------------------------------------------------------------------------

namespace {

bool OwnedBy(const Card* c, int seat) { return c && static_cast<int>(c->GetOwner()) == seat; }

bool Listed(const CardListView& cards, const Card* c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); }

} // namespace

std::string GameManager::TradeWaitReason() const {
    if (mMatch.mTrade.mOpen) return "OFFER SENT";
    if (mTradedMortgageSeat >= 0 || !cardListA.empty() || !cardListB.empty()) return "SETTLE FIRST";
    return {};
}

void GameManager::RefreshTradeButton() {
    if (mBoard) mBoard->RefreshTradeButton();
}

void GameManager::OnOfferTrade() {
    mCtx.mAudio.PlayButtonTap();
    if (!mTrade || mIngameMode == Game::IngameMode::Auction) return;
    // One trade at a time; the button says what it waits for.
    if (const std::string wait = TradeWaitReason(); !wait.empty()) {
        mCtx.mDebugger.Log("OnOfferTrade: no new offer while a trade is open (" + wait + ")", Debugger::GameEvent);
        return;
    }
    ResetMode();
    mBoard->OnOfferTrade();
    mTrade->LoadIntialTrade();
}

void GameManager::InvalidTrade() {
    mBoard->OnCloseTrade();
    mBoard->DisplayInvalidTradeBoard();
}

void GameManager::OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                             const std::vector<Card*>& initiatorCards, int deciderMoney) {
    mBoard->OnCloseTrade();
    if (IsSingleplayer() && deciderID != mLocalID) {
        // A computer seat decides on this device; a refused offer ends a computer initiator's
        // trade step at once, so its turn goes on.
        if (mOnUnrelayedCall) {
            mOnUnrelayedCall(ToCallText(Calls::OnLoadTrade{initiatorID, ToCardList(deciderCards), initiatorMoney, deciderID,
                                                           ToCardList(initiatorCards), deciderMoney}));
        }
        if (!OpenTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney)) {
            OnComputerTradeOver(initiatorID);
            return;
        }
        if (mOnComputerTradeOffer) {
            mOnComputerTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney);
        } else {
            // Without a trade policy for the computer the offer is turned down, never left open.
            OnDeclineTrade(deciderCards, initiatorCards, initiatorID, deciderID, {});
        }
        return;
    }
    if (Relay(Calls::OnLoadTrade{initiatorID, ToCardList(deciderCards), initiatorMoney, deciderID, ToCardList(initiatorCards),
                                 deciderMoney})) {
        return;
    }
    OnLoadTrade(initiatorID, ToCardList(deciderCards), initiatorMoney, deciderID, ToCardList(initiatorCards), deciderMoney, {});
}

std::string GameManager::OfferFault(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                                    const std::vector<Card*>& outgoing, int deciderMoney) const {
    if (const std::string wait = TradeWaitReason(); !wait.empty()) return "another trade is still open";
    if (!ValidSeat(initiatorID) || !ValidSeat(deciderID) || initiatorID == deciderID) return "it names no two seats of the match";
    if (GetPlayer(initiatorID).mIsBankrupt || GetPlayer(deciderID).mIsBankrupt) return "a seat of it has left the match";
    if (initiatorMoney < 0 || deciderMoney < 0) return "it has a negative amount";
    std::vector<const Card*> seen;
    auto check = [&](const std::vector<Card*>& cards, int owner) -> std::string {
        for (const Card* c : cards) {
            const std::string deed = "deed " + std::to_string(c ? c->GetCardID() : -1);
            if (!c || !c->mTile || !OwnedBy(c, owner) || !Listed(GetPlayer(owner).mOwnedCards, c)) {
                return deed + " is not seat " + std::to_string(owner) + "'s";
            }
            if (!c->IsTradable() || c->IsCardInTrade()) return deed + " cannot be traded now";
            if (std::find(seen.begin(), seen.end(), c) != seen.end()) return deed + " is named twice";
            seen.push_back(c);
        }
        return {};
    };
    if (std::string bad = check(outgoing, initiatorID); !bad.empty()) return bad;
    return check(incoming, deciderID);
}

bool GameManager::OpenTradeOffer(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                                 const std::vector<Card*>& outgoing, int deciderMoney) {
    const std::string fault = mCardManager && mTradeDecision ? OfferFault(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney)
                                                             : "there is no trading in this scene";
    if (!fault.empty()) {
        mCtx.mDebugger.Log("The offer of seat " + std::to_string(initiatorID) + " to seat " + std::to_string(deciderID) +
                               " is refused: " + fault,
                           Debugger::GameEvent);
        // A person who composed it is told; nothing was sent.
        if (ValidSeat(initiatorID) && initiatorID == mLocalID && GetPlayer(initiatorID).IsPlayer()) mBoard->DisplayInvalidTradeBoard();
        return false;
    }
    TradeState& t = mMatch.mTrade;
    t.mOpen = true;
    t.mInitiator = initiatorID;
    t.mDecider = deciderID;
    t.mRequested = ToCardList(incoming);
    t.mOffered = ToCardList(outgoing);
    t.mSent = initiatorMoney;
    t.mAsked = deciderMoney;
    GetPlayer(initiatorID).mIsInTrade = true;
    GetPlayer(deciderID).mIsInTrade = true;
    mCardManager->SetCardsTrade(incoming);
    mCardManager->SetCardsTrade(outgoing);
    RefreshTradeButton();
    return true;
}

std::optional<GameManager::TradeOffer> GameManager::OpenOffer() const {
    const TradeState& t = mMatch.mTrade;
    if (!t.mOpen) return std::nullopt;
    return TradeOffer{t.mInitiator, t.mDecider, DeedsOf(t.mRequested), DeedsOf(t.mOffered), t.mSent, t.mAsked};
}

bool GameManager::AnswersOpenOffer(const std::vector<Card*>& incoming, int initiatorID, const std::vector<Card*>& outgoing,
                                   int deciderID) const {
    const TradeState& t = mMatch.mTrade;
    return t.mOpen && t.mInitiator == initiatorID && t.mDecider == deciderID && DeedsOf(t.mRequested) == incoming &&
           DeedsOf(t.mOffered) == outgoing;
}

void GameManager::CloseTradeOffer() {
    const std::optional<TradeOffer> open = OpenOffer();
    if (!open) return;
    const TradeOffer& offer = *open;
    TradeState& t = mMatch.mTrade;
    t.mOpen = false;
    t.mInitiator = t.mDecider = -1;
    t.mRequested = t.mOffered = {};
    t.mSent = t.mAsked = 0;
    ReleaseTrade(offer.mRequested, offer.mOffered, offer.mInitiator, offer.mDecider);
    for (const Card* c : offer.mRequested) c->HideTradeMarks();
    for (const Card* c : offer.mOffered) c->HideTradeMarks();
    mBoard->OnCloseTradeDecision();
    // An auction that hid the decision window must not bring back an answered offer.
    mBoard->mHasTradeOfferOpen = false;
    RefreshTradeButton();
}

void GameManager::OnLoadTrade(int initiatorID, const CardList& deciderCards, int initiatorMoney, int deciderID,
                              const CardList& initiatorCards, int deciderMoney, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnLoadTrade{initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney}, OnJobComplete);
    const std::vector<Card*> incoming = RetrieveCardList(deciderCards);
    const std::vector<Card*> outgoing = RetrieveCardList(initiatorCards);
    if (!OpenTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney)) {
        OnComputerTradeOver(initiatorID);
        Complete(OnJobComplete);
        return;
    }
    if (IsOnlineMultiplayer()) {
        // Only the decider's device asks; the master answers for a computer seat it plays.
        if (deciderID == mLocalID) {
            mBoard->OnLoadTradeDecision();
            mTradeDecision->OnLoadTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
        } else if (GetPlayer(deciderID).IsAI() && IsMasterClient() && mOnComputerTradeOffer) {
            mOnComputerTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
        }
        Complete(OnJobComplete);
        return;
    }
    mBoard->OnCloseTrade();
    // Pass and play: the device goes to the decider until the answer.
    if (IsLocalMultiplayer()) SetLocalSeat(deciderID);
    mBoard->OnLoadTradeDecision();
    mTradeDecision->OnLoadTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
    Complete(OnJobComplete);
}

void GameManager::OnPutCardsInTrade(const std::vector<Card*>& incomingCardList, const std::vector<Card*>& outgoingCardList,
                                    JobQueueComplete OnJobComplete) {
    mCardManager->SetCardsTrade(incomingCardList);
    mCardManager->SetCardsTrade(outgoingCardList);
    Complete(OnJobComplete);
}

void GameManager::AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                              const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID) {
    if (IsOnlineMultiplayer() && mRoom && deciderID == mLocalID) mBoard->OnCloseTradeDecision();
    if (Relay(Calls::OnAcceptTrade{ToCardList(incoming), initiatorTransferAmount, initiatorID, ToCardList(outgoing), deciderTransferAmount,
                                   deciderID})) {
        return;
    }
    OnAcceptTrade(incoming, initiatorTransferAmount, initiatorID, outgoing, deciderTransferAmount, deciderID, {});
}

void GameManager::OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                                const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID,
                                JobQueueComplete OnJobComplete) {
    Trace(Calls::OnAcceptTrade{ToCardList(incoming), initiatorTransferAmount, initiatorID, ToCardList(outgoing), deciderTransferAmount,
                              deciderID},
          OnJobComplete);
    // An answer is taken once, and only for the offer that waits for it, on the offer's terms.
    if (!AnswersOpenOffer(incoming, initiatorID, outgoing, deciderID) || mMatch.mTrade.mSent != initiatorTransferAmount ||
        mMatch.mTrade.mAsked != deciderTransferAmount) {
        mCtx.mDebugger.Log("OnAcceptTrade refused: it answers no open offer of seats " + std::to_string(initiatorID) + " and " +
                               std::to_string(deciderID),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // All or nothing: every deed must still be its giver's to give before anything moves.
    std::string fault;
    if (GetPlayer(initiatorID).mIsBankrupt || GetPlayer(deciderID).mIsBankrupt) fault = "a seat of it has left the match";
    auto movable = [this, &fault](const std::vector<Card*>& cards, int from) {
        for (const Card* c : cards) {
            if (fault.empty() && (!OwnedBy(c, from) || !Listed(GetPlayer(from).mOwnedCards, c) || !c->mTile || !c->IsTradable())) {
                fault = "deed " + std::to_string(c ? c->GetCardID() : -1) + " can no longer move from seat " + std::to_string(from);
            }
        }
    };
    movable(outgoing, initiatorID);
    movable(incoming, deciderID);
    if (!fault.empty()) {
        mCtx.mDebugger.Log("The trade of seats " + std::to_string(initiatorID) + " and " + std::to_string(deciderID) +
                               " is called off, nothing changes hands: " + fault,
                           Debugger::GameEvent);
        CloseTradeOffer();
        mBoard->OnCloseTrade();
        if (IsLocalMultiplayer()) HandleLocalPlayer();
        OnComputerTradeOver(initiatorID);
        Complete(OnJobComplete);
        return;
    }
    CloseTradeOffer();
    CreditMoney(deciderID, initiatorTransferAmount, {MoneyReason::Trade, initiatorID});
    DeductMoney(initiatorID, initiatorTransferAmount, {MoneyReason::Trade, deciderID});
    CreditMoney(initiatorID, deciderTransferAmount, {MoneyReason::Trade, deciderID});
    DeductMoney(deciderID, deciderTransferAmount, {MoneyReason::Trade, initiatorID});
    mPlayer1InTrade = mPlayer2InTrade = -1;
    auto transfer = [this](const std::vector<Card*>& cards, int /*from*/, int to) {
        std::vector<Card*> mortgaged;
        for (Card* c : cards) {
            // The owner record moves the deed from one seat's list to the other's.
            c->mTile->OnSiteBought(static_cast<Game::Owner>(to));
            LogEvent(Game::LogType::TradedCard, to, c->mProperty ? c->mProperty->mName : std::string(), 0);
            if (c->IsCardInMortgage()) mortgaged.push_back(c);
        }
        return mortgaged;
    };
    const std::vector<Card*> listA = transfer(outgoing, initiatorID, deciderID);
    const std::vector<Card*> listB = transfer(incoming, deciderID, initiatorID);
    // Received mortgaged deeds wait for their receiver. A computer seat settles at once; the
    // person's window opens after that, so one settlement is under way at a time.
    std::vector<Card*> person;
    auto settle = [&](int seat, const std::vector<Card*>& list, int& inTrade, std::vector<Card*>& pending) {
        if (list.empty()) return;
        if (IsLocalMultiplayer()) {
            inTrade = seat;
            pending = list;
            mCardManager->SetCardsTrade(list);
        } else if (IsSingleplayer() && GetPlayer(seat).IsAI()) {
            // A fee of nothing is no settlement: such deeds are simply kept mortgaged.
            if (GetMortgagedValue(list) == 0) return;
            BeginSettlement(seat, list);
            if (mAI) {
                mAI->OnTradedMortgagedProperty(seat);
            } else {
                AIKeepSitesMortgaged(seat);
            }
        } else if (IsOnlineMultiplayer()) {
            // Every device holds the settlement alike; the receiver's device asks its person, and
            // the master answers for a computer seat it plays.
            BeginSettlement(seat, list);
            if (seat == mLocalID) {
                person = list;
            } else if (GetPlayer(seat).IsAI() && IsMasterClient()) {
                if (mAI) {
                    mAI->OnTradedMortgagedProperty(seat);
                } else {
                    AIKeepSitesMortgaged(seat);
                }
            }
        } else if (seat == mLocalID) {
            person = list;
        }
    };
    settle(deciderID, listA, mPlayer1InTrade, cardListA);
    settle(initiatorID, listB, mPlayer2InTrade, cardListB);
    if (!person.empty()) OnTradedMortgagedTiles(person);
    RefreshTradeButton();
    if (IsLocalMultiplayer()) {
        HandleLocalPlayer();
        OnTradedMortgagedInLocalMultiplayer();
    }
    if (initiatorID == mLocalID || deciderID == mLocalID) {
        if (mUIManager) mUIManager->ShowTradeAcceptedVFX();
    } else {
        mBoard->AddNotification(Board::NotificationType::Traded, initiatorID, deciderID, nullptr, 0, {}, {},
                                {static_cast<int>(incoming.size()), static_cast<int>(outgoing.size()), initiatorTransferAmount,
                                 deciderTransferAmount});
    }
    mCtx.mDebugger.LogPlain("LocalID: " + std::to_string(initiatorID) + "; RemoteID: " + std::to_string(deciderID));
    OnComputerTradeOver(initiatorID);
    Complete(OnJobComplete);
}

void GameManager::ReleaseTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                               int deciderID) {
    mCardManager->SetCardsPlayable(incoming);
    mCardManager->SetCardsPlayable(outgoing);
    if (ValidSeat(initiatorID)) GetPlayer(initiatorID).mIsInTrade = false;
    if (ValidSeat(deciderID)) GetPlayer(deciderID).mIsInTrade = false;
}

void GameManager::OnComputerTradeOver(int initiatorID) {
    if (mAI && IsSingleplayer() && ValidSeat(initiatorID) && GetPlayer(initiatorID).IsAI()) mAI->OnTradeStatusComplete();
}

void GameManager::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                               int deciderID) {
    if (IsOnlineMultiplayer() && mRoom && deciderID == mLocalID) mBoard->OnCloseTradeDecision();
    if (Relay(Calls::OnDeclineTrade{ToCardList(incoming), ToCardList(outgoing), initiatorID, deciderID})) return;
    OnDeclineTrade(incoming, outgoing, initiatorID, deciderID, {});
}

void GameManager::OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                                 int deciderID, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnDeclineTrade{ToCardList(incoming), ToCardList(outgoing), initiatorID, deciderID}, OnJobComplete);
    if (!AnswersOpenOffer(incoming, initiatorID, outgoing, deciderID)) {
        mCtx.mDebugger.Log("OnDeclineTrade refused: it answers no open offer of seats " + std::to_string(initiatorID) + " and " +
                               std::to_string(deciderID),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    CloseTradeOffer();
    mCtx.mDebugger.Log("DeclineTrade LocalID: " + std::to_string(initiatorID) + "; remoteID: " + std::to_string(deciderID),
                       Debugger::GameEvent);
    if (IsLocalMultiplayer()) HandleLocalPlayer();
    if (initiatorID == mLocalID || deciderID == mLocalID || IsSingleplayer()) {
        if (mUIManager) mUIManager->ShowTradeDeclinedVFX();
    }
    OnComputerTradeOver(initiatorID);
    Complete(OnJobComplete);
}

int GameManager::GetRedeemValue(const std::vector<Card*>& cards) {
    int sum = 0;
    for (const Card* c : cards) {
        if (c && c->mProperty) sum += c->mProperty->mRedeemValue;
    }
    return sum;
}

int GameManager::GetMortgagedValue(const std::vector<Card*>& cards) {
    int sum = 0;
    for (const Card* c : cards) {
        // A tenth of each mortgage value, in single precision, cut toward zero.
        if (c && c->mProperty) sum += static_cast<int>(static_cast<float>(c->mProperty->mMortgageValue) * 0.1f);
    }
    return sum;
}

void GameManager::BeginSettlement(int seat, const std::vector<Card*>& cards) {
    mTradedMortgageSeat = seat;
    mMatch.mTrade.mSettlementDeeds = ToCardList(cards);
    mRedeemAllCost = GetRedeemValue(cards);
    mKeepMortgagedCost = GetMortgagedValue(cards);
    // Until they are settled the deeds stay out of play: the prices shown are the prices paid.
    mCardManager->SetCardsTrade(cards);
    RefreshTradeButton();
}

void GameManager::EndSettlement() {
    mCardManager->SetCardsPlayable(SettlementDeeds());
    mTradedMortgageSeat = -1;
    mMatch.mTrade.mSettlementDeeds = {};
    mRedeemAllCost = mKeepMortgagedCost = 0;
    RefreshTradeButton();
}

bool GameManager::SettlesPending(int ID, const std::vector<Card*>& cards) const {
    return mTradedMortgageSeat >= 0 && ID == mTradedMortgageSeat && RetrieveSyntax(cards) == mMatch.mTrade.mSettlementDeeds.ToText();
}

void GameManager::DropTradesOf(int ID) {
    const TradeState& open = mMatch.mTrade;
    if (open.mOpen && (open.mInitiator == ID || open.mDecider == ID)) {
        const int initiator = open.mInitiator;
        CloseTradeOffer();
        if (IsLocalMultiplayer()) HandleLocalPlayer();
        OnComputerTradeOver(initiator);
    }
    if (mPlayer1InTrade == ID) cardListA.clear();
    if (mPlayer2InTrade == ID) cardListB.clear();
    if (mTradedMortgageSeat == ID) {
        mBoard->CloseTradeMortgagesBoard();
        EndSettlement();
        if (IsLocalMultiplayer()) {
            HandleLocalPlayer();
            OnTradedMortgagedInLocalMultiplayer();
        }
    }
    RefreshTradeButton();
}

void GameManager::OnTradedMortgagedTiles(const std::vector<Card*>& cards) {
    if (cards.empty()) return;
    const Player* local = GetLocalPlayer();
    if (!local) return;
    mBoard->DisplayTradedMortgagesBoard();
    mBoard->mTradedMortgagePiece.SetColor(local->mColor);
    mBoard->mTradedMortgageNameTab.SetColor(local->mColor);
    mBoard->mTradedMortgageNameLabel.SetText(local->mName);
    const std::string cash = TollaroConstants::Currency + std::to_string(local->mMoney);
    mBoard->mTradedMortgageCostLabel.SetText(local->mMoney < 0 ? cash + " in debt." : cash);
    BeginSettlement(mLocalID, cards);
    mOptions.mRedeemAllMortgagedTiles.SetActive(true);
    mOptions.mRedeemAllMortgagedTiles.SetInteractable(true);
    mOptions.mKeepItMortgaged.SetActive(true);
    mOptions.mKeepItMortgaged.SetInteractable(true);
    Options::LabelOf(mOptions.mRedeemAllMortgagedTiles)
        .SetText(std::string(cards.size() == 1 ? "REDEEM MORTGAGED TILE: " : "REDEEM ALL MORTGAGED TILES: ") +
                 TollaroConstants::Currency + std::to_string(mRedeemAllCost));
    Options::LabelOf(mOptions.mKeepItMortgaged).SetText("KEEP IT MORTGAGED: " + TollaroConstants::Currency + std::to_string(mKeepMortgagedCost));
}

void GameManager::OnTradedMortgagedInLocalMultiplayer() {
    if (mTradedMortgageSeat >= 0) return; // one settlement at a time: the next waits for it
    if (!cardListA.empty()) {
        std::vector<Card*> list;
        list.swap(cardListA);
        SetLocalSeat(mPlayer1InTrade);
        OnTradedMortgagedTiles(list);
    } else if (!cardListB.empty()) {
        std::vector<Card*> list;
        list.swap(cardListB);
        SetLocalSeat(mPlayer2InTrade);
        OnTradedMortgagedTiles(list);
    }
}

void GameManager::RedeemAllMortgagedSites() {
    mCtx.mAudio.PlayButtonTap();
    // The settlement is the receiving seat's, whoever holds the device now.
    if (IsOnlineMultiplayer() && mRoom) mBoard->CloseTradeMortgagesBoard();
    if (Relay(Calls::OnRedeemAllMortgagedSites{mTradedMortgageSeat, mRedeemAllCost, mMatch.mTrade.mSettlementDeeds})) return;
    OnRedeemAllMortgagedSites(mTradedMortgageSeat, mRedeemAllCost, SettlementDeeds(), {});
}

void GameManager::OnRedeemAllMortgagedSites(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnRedeemAllMortgagedSites{ID, cost, ToCardList(cards)}, OnJobComplete);
    if (!ValidSeat(ID) || !SettlesPending(ID, cards)) {
        mCtx.mDebugger.Log("OnRedeemAllMortgagedSites refused for seat " + std::to_string(ID) + ": no such settlement is open",
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // The price is the deeds' own redeem values, whatever the call says.
    const std::vector<Card*> settled = SettlementDeeds();
    const int due = GetRedeemValue(settled);
    if (cost != due) mCtx.mDebugger.Log("OnRedeemAllMortgagedSites: the deeds cost " + std::to_string(due), Debugger::GameEvent);
    mBoard->CloseTradeMortgagesBoard();
    HideTileOptions();
    for (Card* c : settled) {
        if (c->mTile && OwnedBy(c, ID) && c->IsCardInMortgage()) c->mTile->PaidOffMortgage();
    }
    LogEvent(Game::LogType::RedeemAll, ID, "", due);
    DeductMoney(ID, due, {MoneyReason::RedeemAll});
    EndSettlement();
    if (IsLocalMultiplayer()) {
        HandleLocalPlayer();
        OnTradedMortgagedInLocalMultiplayer();
    }
    Complete(OnJobComplete);
}

void GameManager::KeepSitesMortgaged() {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) mBoard->CloseTradeMortgagesBoard();
    if (Relay(Calls::OnKeepSitesMortgaged{mTradedMortgageSeat, mKeepMortgagedCost, mMatch.mTrade.mSettlementDeeds})) return;
    OnKeepSitesMortgaged(mTradedMortgageSeat, mKeepMortgagedCost, SettlementDeeds(), {});
}

void GameManager::AIKeepSitesMortgaged(int id) {
    mCtx.mDebugger.LogPlain("AI wants to keep the tiles mortgaged");
    OnAIKeepSitesMortgaged(id);
}

void GameManager::OnAIKeepSitesMortgaged(int id) {
    if (Relay(Calls::OnKeepSitesMortgaged{id, mKeepMortgagedCost, mMatch.mTrade.mSettlementDeeds})) return;
    OnKeepSitesMortgaged(id, mKeepMortgagedCost, SettlementDeeds(), {});
}

void GameManager::OnKeepSitesMortgaged(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnKeepSitesMortgaged{ID, cost, ToCardList(cards)}, OnJobComplete);
    if (!ValidSeat(ID) || !SettlesPending(ID, cards)) {
        mCtx.mDebugger.Log("OnKeepSitesMortgaged refused for seat " + std::to_string(ID) + ": no such settlement is open",
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const int fee = GetMortgagedValue(SettlementDeeds());
    if (cost != fee) mCtx.mDebugger.Log("OnKeepSitesMortgaged: the fee is " + std::to_string(fee), Debugger::GameEvent);
    mBoard->CloseTradeMortgagesBoard();
    HideTileOptions();
    DeductMoney(ID, fee, {MoneyReason::KeepMortgaged});
    LogEvent(Game::LogType::KeepMortgaged, ID, "", fee);
    EndSettlement();
    if (IsLocalMultiplayer()) {
        HandleLocalPlayer();
        OnTradedMortgagedInLocalMultiplayer();
    }
    Complete(OnJobComplete);
}

// ---- card-list text ---------------------------------------------------------------------------

std::string GameManager::RetrieveSyntax(const std::vector<Card*>& cards) {
    std::string text;
    for (const Card* c : cards) {
        if (!c) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(c->GetCardID());
    }
    return text;
}

std::vector<Card*> GameManager::RetrieveCardList(const std::string& syntax) const {
    std::vector<Card*> cards;
    if (syntax.empty() || !mCardManager) return cards;
    std::size_t start = 0;
    while (start <= syntax.size()) {
        const std::size_t space = syntax.find(' ', start);
        const std::string_view piece = std::string_view(syntax).substr(start, space == std::string::npos ? std::string::npos : space - start);
        int id = 0;
        const char* last = piece.data() + piece.size();
        auto [ptr, ec] = std::from_chars(piece.data(), last, id);
        // Pieces that are no number, name no square or a square without a deed are skipped.
        if (!piece.empty() && ec == std::errc() && ptr == last) {
            if (Card* c = mCardManager->GetCard(id)) {
                c->HideTradeMarks();
                cards.push_back(c);
            }
        }
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return cards;
}

std::vector<Card*> GameManager::RetrieveCardList(const CardList& list) const {
    std::vector<Card*> cards;
    if (!mCardManager) return cards;
    for (int id : list) {
        if (Card* c = mCardManager->GetCard(id)) {
            c->HideTradeMarks();
            cards.push_back(c);
        }
    }
    return cards;
}

std::vector<Card*> GameManager::DeedsOf(const CardList& squares) const {
    std::vector<Card*> cards;
    if (!mCardManager) return cards;
    for (int id : squares) {
        if (Card* c = mCardManager->GetCard(id)) cards.push_back(c);
    }
    return cards;
}

CardList GameManager::ToCardList(const std::vector<Card*>& cards) {
    CardList list;
    for (const Card* c : cards) {
        if (c) list.Add(c->GetCardID());
    }
    return list;
}

// ---- money ----------------------------------------------------------------------------------

namespace {

// The money a seat has after a change, held within the limit whatever the amounts: a hand-made
// board, a relayed call or a long match can never wrap the int round.
int MovedMoney(int money, long long delta) {
    const long long after = static_cast<long long>(money) + delta;
    return static_cast<int>(std::clamp<long long>(after, -Game::kMoneyLimit, Game::kMoneyLimit));
}

} // namespace

void GameManager::DeductMoney(int ID, int cost, const Booking& why, bool overrideAnimation) {
    Player& p = GetPlayer(ID);
    const int old = p.mMoney;
    p.mMoney = MovedMoney(old, -static_cast<long long>(cost));
    if (mOnMoneyMoved) mOnMoneyMoved(ID, p.mMoney - old, why);
    if (mUIManager) {
        mUIManager->SetMoneyStats(ID, old, p.mMoney, false, overrideAnimation);
        if (cost != 0) mUIManager->OnSpendingMoney(ID);
    }
    if (cost != 0) mCtx.mAudio.PlayCoinExchange();
    if (p.mMoney < 0) p.mIsInDebt = true;
}

void GameManager::CreditMoney(int ID, int cost, const Booking& why, bool overrideAnimation) {
    Player& p = GetPlayer(ID);
    const int old = p.mMoney;
    p.mMoney = MovedMoney(old, cost);
    if (mOnMoneyMoved) mOnMoneyMoved(ID, p.mMoney - old, why);
    if (mUIManager) {
        mUIManager->SetMoneyStats(ID, old, p.mMoney, false, overrideAnimation);
        if (cost != 0) mUIManager->OnEarningMoney(ID);
    }
    if (cost != 0) mCtx.mAudio.PlayCoinExchange();
    if (p.mIsInDebt && p.mMoney >= 0 && ID == mLocalID) PaidOffDebts(ID);
    if (p.mMoney >= 0) p.mIsInDebt = false;
}

void GameManager::PaidOffDebts(int ID) {
    Player& p = GetPlayer(ID);
    p.mIsInDebt = false;
    // Raising the money without choosing first settles the choice too.
    if (mBoard->IsBankruptcyOrRepayShowing()) {
        mBoard->CloseBankruptcyOrRepayBoard();
        HideTileOptions();
    }
    mBoard->AddNotification(Board::NotificationType::PaidOffDebt, ID);
    if (mUIManager) {
        mUIManager->SetTradeButtonUsable(true);
        RefreshTradeButton();
        // The debt held the roll back only before this turn's roll; a debt repaid by the salary
        // of a move in progress must not offer a second roll.
        if (!mIsLocalPlayerMove && IsLocalPlayerTurn()) mUIManager->ToggleDice(true);
    }
    if (!mIsLocalPlayerMove) InJailActivity();
}

// ---- the match log --------------------------------------------------------------------------

std::string GameManager::LogLine(Game::LogType logType, const std::string& N, const std::string& T, int cost) {
    using L = Game::LogType;
    const std::string& C = TollaroConstants::Currency;
    const std::string A = std::to_string(cost);
    const bool tollaro = TollaroConstants::Skin == TollaroConstants::Skins::Tollaro;
    const std::string B = "<b>" + N;
    switch (logType) {
    case L::Roll: return N + " rolled a " + A + ".";
    case L::RolledDouble: return N + " rolled a " + A + "(DOUBLE).";
    case L::BoughtCity:
    case L::BoughtUtility:
    case L::BoughtStation: return N + " bought " + T + " for " + C + A + ".";
    case L::BuiltHouse: return N + " has built a house on " + T + ".";
    case L::BuiltHotel: return N + " has built a hotel on " + T + ".";
    case L::SoldHouse: return N + T + " for " + C + A + ".";
    case L::SoldHotel: return N + " sold a Hotel at " + T + " for " + C + A + ".";
    case L::SoldUtility: return "";
    case L::Fortune: return N + " drew a FORTUNE card.";
    case L::Treasury: return N + " drew a TREASURY card.";
    case L::Jail: return N + " got put into jail.";
    case L::GoToJail: return N + " got sent to the JAIL.";
    case L::Salary: return N + " was paid SALARY of " + C + A + ".";
    case L::Restroom: return N + " checked into a rest room.";
    case L::PayRent: return N + " paid " + T + " " + C + A + " in rent.";
    case L::WageLevy: return N + " paid " + C + A + " in WAGE LEVY.";
    case L::WealthLevy: return N + " paid " + C + A + " in WEALTH LEVY.";
    case L::Overspeeding: return N + " got sent to JAIL for OVERSPEEDING.";
    case L::Mortgage: return N + " mortgaged " + T + " for " + C + A + ".";
    case L::Redeem: return N + " redeemed " + T + " for " + C + A + ".";
    case L::Pay10: return N + " chose to pay the " + C + "10 FINE.";
    case L::DrewFortune: return N + " drew a FORTUNE card instead.";
    case L::AuctionWon: return N + " won the auction on " + T + " for " + C + A + ".";
    case L::JailFine100: return N + " paid a fine of " + C + "100 to get out of JAIL.";
    case L::JailCardUse: return N + " used a JAIL PASS " + T + ".";
    case L::JailFine50: return N + " had to pay " + C + "50 for leaving JAIL.";
    case L::RedeemAll: return N + " redeemed all Sites they received from the previous trade for " + C + A + ".";
    case L::KeepMortgaged: return N + " decided to keep the Sites mortgaged and paid " + C + A + " to the Bank.";
    case L::TradedCard: return N + " is the new owner of " + T + ".";
    default: break;
    }
    const int v = static_cast<int>(logType);
    const int fortune = v - static_cast<int>(L::Fortune0);
    const int treasury = v - static_cast<int>(L::Treasury0);
    if (fortune >= 0 && fortune < 16) {
        switch (fortune) {
        case 0: return B + " rode a tailwind to GO.";
        case 1: return B + (tollaro ? " took the train to MILLBROOK STATION." : " took the train to HOWRAH STATION.");
        case 2: return B + " collected " + C + "50 from the bank's rounding.";
        case 3: return B + " paid " + C + A + " for the potholes outside their buildings.";
        case 4: return B + " paid " + C + A + " to mend leaking roofs.";
        case 5: return B + (tollaro ? " visited a friend at CRIMSON SQUARE." : " visited a friend in JAIPUR.");
        case 6: return B + " won the calendar photo contest, \nwith a prize of " + C + A + ".";
        case 7: return B + " went back three squares.";
        case 8: return B + " was taken to JAIL for painting the statue.";
        case 9: return B + " paid a parking ticket of " + C + A + ".";
        case 10: return B + " got a JAIL PASS.";
        case 11: return B + " paid course fees of " + C + A + ".";
        case 12: return B + (tollaro ? " walked over to COBALT RISE." : " walked over to MUMBAI.");
        case 13: return B + " collected " + C + A + " from a lease paid off early.";
        case 14: return B + " was fined " + C + A + " for cycling without lights.";
        default: return B + (tollaro ? " went to market at PEONY MEWS." : " went to market in LUDHIANA.");
        }
    }
    if (treasury >= 0 && treasury < 16) {
        switch (treasury) {
        case 0: return B + " collected " + C + A + " thanks to a glitch at the bank.";
        case 1: return B + " collected " + C + A + " from each player for their birthday.";
        case 2: return B + " must pay a " + C + A + " FINE or draw a FORTUNE card.";
        case 3: return B + " won " + C + A + " at the harvest show.";
        case 4: return B + " hurried on to GO.";
        case 5: return B + " paid " + C + A + " for home cover.";
        case 6: return B + " paid the clinic " + C + A + ".";
        case 7: return B + " paid the dentist " + C + A + ".";
        case 8: return B + " inherited " + C + A + " from a pen friend.";
        case 9: return B + " collected " + C + A + " for their honey.";
        case 10: return B + " collected interest of " + C + A + ".";
        case 11: return B + " got a JAIL PASS.";
        case 12: return B + " got a levy refund of " + C + A + ".";
        case 13: return B + " was sent to JAIL by the judge.";
        case 14: return B + (tollaro ? " went back to BRAMBLE ROAD for their keys." : " went back to GUWAHATI for their keys.");
        default: return B + " collected " + C + A + " from their pension plan.";
        }
    }
    return "";
}

void GameManager::LogEvent(Game::LogType logType, int player, const std::string& text, int cost) {
    const std::string name = player >= 0 && player < Game::kSeats ? GetPlayer(player).mName : std::string();
    const std::string line = LogLine(logType, name, text, cost);
    platform::ui::Object entry = mLogParent.Instantiate("LogEntryTemplate", "Entry");
    entry.SetAsFirstSibling();
    entry.Child<platform::ui::Label>("Label").SetText(line);
    while (mLogParent.ChildCount() > kLogEntriesKept) mLogParent.ChildAt(mLogParent.ChildCount() - 1).Destroy();
    if (mOnLogLine) mOnLogLine(line);
}

// ---- the saved match ------------------------------------------------------------------------

void GameManager::OnSave() {
    std::vector<SavedTile> tiles;
    for (int i = 0; i < NumberOfTiles(); ++i) {
        const Tile* t = mBoard->GetTile(i);
        SavedTile s;
        if (t && t->mCard) {
            s.mOwned = static_cast<int>(t->mCard->GetOwner());
            s.mMortgage = t->mCard->IsCardInMortgage() ? 1 : 0;
        }
        if (t) {
            s.mHouses = t->mHouses;
            s.mHotel = t->mHasHotel;
        }
        tiles.push_back(s);
    }
    std::vector<SavedSeat> seats;
    for (int i = 0; i < mPlayerCount; ++i) {
        const Player& p = GetPlayer(i);
        seats.push_back({p.mPiece ? p.mPiece->GetTileID() : 0, i, p.mIsInJail, p.mMoney, p.mWasInJailTurns,
                         p.mHasGetOutOfJailFortuneCard, p.mHasGetOutOfJailTreasuryCard, p.mIsBankrupt, p.mIsInDebt});
    }
    auto& prefs = mCtx.mPrefs;
    prefs.SetInt("GameSaved", 1);
    if (prefs.KeepsMatchSaves()) {
        prefs.SetString("SaveString", SaveStringText(mPlayerCount));
        prefs.SetString("TileData", TileDataText(tiles));
        prefs.SetString("PawnData", PawnDataText(seats));
    }
    if (prefs.Save()) {
        mSaveFailureTold = false;
        if (mUIManager) mUIManager->ShowSavedBadge();
        return;
    }
    // The store refused the write (a full or read-only disk): no badge, and one notice until a
    // save goes through again, so the person knows a continue would resume an older turn.
    mCtx.mDebugger.LogPlain("The match could not be saved");
    if (mSaveFailureTold) return;
    mSaveFailureTold = true;
    mBoard->AddNotification(Board::NotificationType::SaveFailed, -1, -1, nullptr, 0, "The match could not be saved.");
}

void GameManager::OnContinue() {
    mIsContinuingGame = false;
    if (!mPendingSave) return;
    const SavedMatch save = std::move(*mPendingSave);
    mPendingSave.reset();
    for (int i = 0; i < NumberOfTiles() && i < static_cast<int>(save.mTiles.size()); ++i) {
        Tile* tile = mBoard->GetTile(i);
        const SavedTile& s = save.mTiles[static_cast<std::size_t>(i)];
        if (!tile) continue;
        tile->RestoreOwner(static_cast<Game::Owner>(s.mOwned));
        if (s.mOwned != Game::kBanker) GetPlayer(s.mOwned).BoughtTile(*tile);
        if (s.mMortgage == 1) tile->PutOnMortgage();
        tile->RestoreBuildings(s.mHouses, s.mHotel);
    }
    const int jail = mBoard->mNumberOfTilesInEachRow + 1;
    for (int i = 0; i < mPlayerCount && i < static_cast<int>(save.mSeats.size()); ++i) {
        Player& p = GetPlayer(i);
        const SavedSeat& s = save.mSeats[static_cast<std::size_t>(i)];
        p.mIsInJail = s.mInJail;
        if (p.mPiece) {
            p.mPiece->SetTileID(s.mTileID);
            mBoard->PlacePiece(*p.mPiece, s.mTileID, s.mTileID == jail && !s.mInJail);
            p.mPiece->pieceObject.SetActive(!s.mIsBankrupt);
        }
        p.mOwner = static_cast<Game::Owner>(s.mOwner);
        p.mIsInDebt = s.mIsInDebt;
        p.mMoney = s.mMoney;
        p.mWasInJailTurns = s.mWasInJail;
        p.mHasGetOutOfJailFortuneCard = s.mFortuneCard;
        p.mHasGetOutOfJailTreasuryCard = s.mTreasuryCard;
        p.mIsBankrupt = s.mIsBankrupt;
        if (mCardManager && p.mHasGetOutOfJailFortuneCard) mCardManager->HoldGetOutOfJailFortuneCard();
        if (mCardManager && p.mHasGetOutOfJailTreasuryCard) mCardManager->HoldGetOutOfJailTreasuryCard();
        if (mUIManager) mUIManager->SetMoneyStats(i, p.mMoney, p.mMoney, false, true);
    }
    // The save does not say in which order the bankrupt seats left: they count as having left in
    // seat order, so the end pages still place every seat.
    mKOOrder.clear();
    for (int i = 0; i < mPlayerCount; ++i) {
        if (!GetPlayer(i).mIsBankrupt) continue;
        mKOOrder.push_back(i);
        if (mUIManager) mUIManager->OnBankrupt(i, "Bankrupt");
    }
    mBoard->RefreshBoard(0);
    Player& person = GetPlayer(0);
    if (person.mIsInDebt) {
        OweBankActivity();
    } else if (person.mIsInJail) {
        InJailActivity();
    }
}

void GameManager::SetPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& id,
                                   const std::string& photo) {
    mCtx.mDebugger.LogPlain("Name: " + name + "; LoginMode: " + loginMode + "; Photo: " + photo);
    mPlayerProfile = {name, loginMode, id, photo.empty() ? GuestPictures::DefaultAvatar() : photo};
    if (mLocalProfile) mLocalProfile->SetLocalPlayerProfile(name, loginMode, id, photo);
}

} // namespace Quarn::Vexil::Tollaro
