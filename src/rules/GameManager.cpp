#include "rules/GameManager.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/Dice.h"
#include "rules/MovementManager.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "rules/TollaroConstants.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <charconv>

namespace Quarn::Vexil::Tollaro {

bool GameManager::mJailSkipDouble = false;
bool GameManager::mTimedOut = false;

namespace {

constexpr int kSalary = 200;
constexpr int kIncomeTax = 200;
constexpr int kSuperTax = 100;
constexpr int kJailFine = 100;
constexpr int kUtilityMultiplierOne = 4;
constexpr int kUtilityMultiplierBoth = 10;

const char* Bool(bool b) { return b ? "True" : "False"; }

} // namespace

GameManager::GameManager(SceneContext& ctx) : Behaviour(ctx.mLoop), mCtx(ctx), mOptions(ctx.mKit) {
    using platform::ui::Color;
    mPlayerColor = {Color{0.90f, 0.22f, 0.24f, 1}, Color{0.20f, 0.47f, 0.92f, 1}, Color{0.18f, 0.70f, 0.36f, 1},
                    Color{0.98f, 0.74f, 0.12f, 1}, Color{0.60f, 0.32f, 0.85f, 1}, Color{0.10f, 0.74f, 0.78f, 1}};
    mRandom = ctx.mMakeRandom ? ctx.mMakeRandom() : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    mLogParent = platform::ui::Object::Find(ctx.mKit, "BoardPage/Windows/Log/Scroll/Content");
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
    // A new match starts with no program-wide turn flags left over from the last one.
    mJailSkipDouble = false;
    mTimedOut = false;
}

GameManager::~GameManager() {
    while (mLogParent.ChildCount() > 0) mLogParent.ChildAt(0).Destroy();
}

void GameManager::SetControllers(Board* board, CardManager* cards, MovementManager* movement, UIManager* ui, Dice* dice,
                                 TimeController* timer) {
    mBoard = board;
    mCardManager = cards;
    mMovement = movement;
    mUIManager = ui;
    mDice = dice;
    mTimeController = timer;
}

void GameManager::OnGameEnded() {
    mState = State::PostGame;
    if (mTimeController) mTimeController->StopTimer();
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

void GameManager::Trace(const std::string& callText) const {
    if (mOnAction) mOnAction(callText);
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

void GameManager::OnInitAnimationComplete() { OnCurrentTurn(); }

// ---- the turn -------------------------------------------------------------------------------

void GameManager::OnCurrentTurn() {
    ++mTurnsStarted;
    mIngameMode = Game::IngameMode::None;
    // The windows of the previous turn close.
    if (mBoard->IsForSaleShowing()) mBoard->CloseForSaleBoard();
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    if (mBoard->IsPayOrTakeChanceShowing()) mBoard->ClosePayOrTakeChanceBoard();
    HideTileOptions();
    mJailSkipDouble = false;
    if (mUIManager) mUIManager->ReflectTurnIndicatorChanges(mActiveID, mPlayerCount);
    if (IsOnlineMultiplayer() || (IsSingleplayer() && IsFakeMultiplayer)) {
        mHandleTimeOutFlag = false;
        if (mTimeController) mTimeController->StartRound();
    }
    UpdateRollButton();
    mBoard->HandlePlayerOptions();
    mCtx.mDebugger.Log("Turn of seat " + std::to_string(mActiveID), Debugger::GameEvent);
    if (GetActivePlayer().IsPlayer()) InJailActivity();
}

void GameManager::UpdateRollButton() {
    bool enable = true;
    switch (mMode) {
    case Game::GameMode::Singleplayer:
        if (GetActivePlayer().IsAI()) {
            enable = false;
        } else if (!isNotFirstTurn) {
            isNotFirstTurn = true;
        }
        break;
    case Game::GameMode::OnlineMultiplayer: enable = mActiveID == mLocalID; break;
    default: break;
    }
    if (mUIManager) mUIManager->ToggleDice(enable);
}

void GameManager::ShowAllPieces() {
    for (int i = 0; i < mPlayerCount; ++i) {
        const Player& p = mPlayers[static_cast<std::size_t>(i)];
        if (p.mPiece && !p.mIsBankrupt) p.mPiece->pieceObject.SetActive(true);
    }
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
    mIngameMode = Game::IngameMode::None;
    ShowAllPieces();
    // Rolling is the seat's answer to the jail choices too.
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    int d1 = mRandom->Range(1, 7);
    int d2 = mRandom->Range(1, 7);
    if (mCardManager) mCardManager->Hide();
    OnRollDisplay(d1, d2, false, {});
}

void GameManager::OnRollDisplay(int diceValue1, int diceValue2, bool overrideDouble, JobQueueComplete OnJobComplete) {
    Trace("OnRollDice," + std::to_string(diceValue1) + "," + std::to_string(diceValue2) + "," + Bool(overrideDouble));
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
    DeductMoney(mActiveID, kJailFine);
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
    mIngameMode = Game::IngameMode::None;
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
    case Game::TileTypes::IncomeTax:
    case Game::TileTypes::SuperTax: {
        const bool income = tile->mTileType == Game::TileTypes::IncomeTax;
        const int tax = income ? kIncomeTax : kSuperTax;
        DeductMoney(mActiveID, tax);
        mBoard->AddNotification(Board::NotificationType::PaidTax, mActiveID, -1, nullptr, tax);
        LogEvent(income ? Game::LogType::IncomeTax : Game::LogType::SuperTax, seat, "", tax);
        mBoard->PlacePiece(piece, tileID, false);
        break;
    }
    case Game::TileTypes::Chance:
    case Game::TileTypes::CommunityChest:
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
    if (p.IsPlayer()) {
        if (IsLocalPlayerTurn()) mBoard->TogglePlayerOptionButtons(true);
        if (mTimedOut) {
            mTimedOut = false;
            EndTurn(false);
        } else {
            ShowDoneButton(true);
        }
    }
}

void GameManager::EndTurn(bool isAfk) {
    mCtx.mAudio.PlayButtonTap();
    OnEndTurn(mJailSkipDouble, isAfk, {});
}

void GameManager::AIEndTurn(bool isAfk) { OnEndTurn(mJailSkipDouble, isAfk, {}); }

void GameManager::TimeOut(bool isAfk) {
    mJailSkipDouble = true;
    OnTimeOut(mJailSkipDouble, isAfk, {});
}

void GameManager::OnTimeOut(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(std::string("OnTimeOut,") + Bool(skipDouble) + "," + Bool(isAfk) + "," + std::to_string(mActiveID));
    // A time-out ends the turn exactly like a pressed done button.
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

void GameManager::OnEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(std::string("OnEndTurn,") + Bool(skipDouble) + "," + Bool(isAfk));
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

void GameManager::PlayEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    mJailSkipDouble = skipDouble;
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
    if (IsLocalMultiplayer()) mLocalID = mActiveID;
    OnCurrentTurn();
    if (lostTurn >= 0) {
        Player& p = GetPlayer(lostTurn);
        if (++p.afkCount >= 3) {
            mIsKickedOut = true;
            OnBankrupt(lostTurn, "Kicked", std::move(OnJobComplete));
            return;
        }
        mBoard->AddNotification(Board::NotificationType::TimedOut, lostTurn);
    }
    Complete(OnJobComplete);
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
    if (!IsMasterClient() || mHandleTimeOutFlag || !IsInGame()) return;
    mHandleTimeOutFlag = true;
    if (IsDoubles()) mJailSkipDouble = true;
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

void GameManager::BuySite() { OnBuySite(-1, -1, {}); }
void GameManager::BuyStation() { OnBuyStation(-1, -1, {}); }
void GameManager::BuyUtility() { OnBuyUtility(-1, -1, {}); }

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
    Trace(std::string(call) + "," + std::to_string(mCurrentTileID));
    const int buyer = activeID == -1 ? mActiveID : activeID;
    Tile* tile = mBoard->GetTile(mCurrentTileID);
    const bool utility = tile && (tile->mTileType == Game::TileTypes::ElectricCompany || tile->mTileType == Game::TileTypes::Waterworks);
    const bool rightKind = tile && (kind == Game::TileTypes::ElectricCompany ? utility : tile->mTileType == kind);
    // A purchase of a square that is not for sale (another kind, owned already, or no seat to buy
    // it) would take money for nothing or give one deed two owners.
    if (!rightKind || !tile->mCard || tile->mTileOwner != Game::Owner::Banker || buyer < 0 || buyer >= mPlayerCount) {
        mCtx.mDebugger.Log(std::string(call) + " refused: square " + std::to_string(mCurrentTileID) + " is not for sale to seat " +
                               std::to_string(buyer),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const Property& p = GetProperty(mCurrentTileID);
    const int price = auctionCost == -1 ? p.mBuyout : auctionCost;
    const auto owner = static_cast<Game::Owner>(buyer);
    DeductMoney(buyer, price);
    mBoard->ShowTip(Board::Tips::None);
    if (kind == Game::TileTypes::City) {
        tile->OnSiteBought(owner);
    } else {
        if (kind == Game::TileTypes::Station) {
            tile->OnStationBought(owner);
        } else {
            tile->OnUtilityBought(owner);
        }
        tile->mCard->SetOwner(owner);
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

void GameManager::AuctionSite() { OnAuctionSite(mCurrentTileID, mActiveID, {}); }

void GameManager::OnAuctionSite(int tileID, int ID, JobQueueComplete OnJobComplete) {
    Trace("OnAuctionSite," + std::to_string(tileID) + "," + std::to_string(ID));
    mBoard->ShowTip(Board::Tips::None);
    mBoard->CloseForSaleBoard();
    HideTileOptions();
    mCtx.mDebugger.Log("No bids: square " + std::to_string(tileID) + " stays with the bank", Debugger::AuctionEvent);
    OnTurnComplete();
    Complete(OnJobComplete);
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
        DeductMoney(payer, rent);
        CreditMoney(owner, rent);
        const std::string receiver = site ? GetPlayer(owner).mName : std::string(Game::OwnerName(static_cast<Game::Owner>(owner)));
        LogEvent(Game::LogType::PayRent, payer, receiver, rent);
    }
    OnTurnComplete();
}

// ---- jail -------------------------------------------------------------------------------------

void GameManager::InJailActivity() {
    if (!IsLocalPlayerTurn() || !GetActivePlayer().mIsInJail) return;
    const Player& p = GetActivePlayer();
    mIngameMode = Game::IngameMode::None;
    mBoard->DisplayInJailBoard(p.mColor);
    Options::ShowUsable(mOptions.mPay100FineButton, p.mMoney >= kJailFine);
    Options::ShowUsable(mOptions.mUseCardButton, p.mHasGetOutOfJailChanceCard || p.mHasGetOutOfJailCommunityChestCard);
    mBoard->ShowTip(Board::Tips::MakeADecision);
    mOptions.mRollForDouble.SetActive(true);
    mOptions.mRollForDouble.SetInteractable(true);
}

void GameManager::PayJail100Fine() {
    mCtx.mAudio.PlayButtonTap();
    OnPayJail100Fine(mActiveID, {});
}

void GameManager::UseJailFreeCard() {
    mCtx.mAudio.PlayButtonTap();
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
    Trace("OnPayJail100Fine," + std::to_string(ID));
    // Only a jailed seat pays to leave: anything else would move a free piece into the jail.
    if (ID < 0 || ID >= mPlayerCount || !GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnPayJail100Fine: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    LogEvent(Game::LogType::JailFine100, ID, "", 0);
    DeductMoney(ID, kJailFine);
    LeaveJail(ID, Board::NotificationType::Paid100Fine);
    Complete(OnJobComplete);
}

void GameManager::OnUseJailFreeCard(int ID, JobQueueComplete OnJobComplete) {
    Trace("OnUseJailFreeCard," + std::to_string(ID));
    if (ID < 0 || ID >= mPlayerCount || !GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnUseJailFreeCard: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    Player& p = GetPlayer(ID);
    // The Chance card goes first when both are held. A seat without either still leaves: the
    // button is usable only with a card.
    if (p.mHasGetOutOfJailChanceCard) {
        p.mHasGetOutOfJailChanceCard = false;
        if (mCardManager && mCardManager->mGetOutOfJailChanceCard) {
            mCardManager->mGetOutOfJailChanceCard->mIsPlayerOwned = false;
            mCardManager->UsedGetOutOfJailChanceCard();
        }
        LogEvent(Game::LogType::JailCardUse, ID, "(CHANCE)", 0);
    } else if (p.mHasGetOutOfJailCommunityChestCard) {
        p.mHasGetOutOfJailCommunityChestCard = false;
        if (mCardManager && mCardManager->mGetOutOfJailCommunityChestCard) {
            mCardManager->mGetOutOfJailCommunityChestCard->mIsPlayerOwned = false;
            mCardManager->UsedGetOutOfJailCommunityCard();
        }
        LogEvent(Game::LogType::JailCardUse, ID, "(CHEST)", 0);
    }
    LeaveJail(ID, Board::NotificationType::UseCard);
    Complete(OnJobComplete);
}

// ---- mortgages --------------------------------------------------------------------------------

void GameManager::OnMortgagedCard(const std::string& text, int cost, int ID) {
    mCtx.mDebugger.Log("OnMortgagedCard", Debugger::Features);
    CreditMoney(ID, cost);
    LogEvent(Game::LogType::Mortgage, ID, text, cost);
    if (ID == mLocalID) {
        mBoard->ToggleTilesEligibility(true);
        GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Mortgage);
    }
}

void GameManager::OnRedeemedCard(const std::string& text, int cost, int ID) {
    mCtx.mDebugger.Log("OnRedeemCard", Debugger::Features);
    DeductMoney(ID, cost);
    LogEvent(Game::LogType::Redeem, ID, text, cost);
    if (ID == mLocalID) {
        mBoard->ToggleTilesEligibility(true);
        GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Redeem);
    }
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

// ---- money ----------------------------------------------------------------------------------

void GameManager::DeductMoney(int ID, int cost, bool overrideAnimation) {
    Player& p = GetPlayer(ID);
    const int old = p.mMoney;
    p.mMoney = old - cost;
    if (mUIManager) {
        mUIManager->SetMoneyStats(ID, old, p.mMoney, false, overrideAnimation);
        if (cost != 0) mUIManager->OnSpendingMoney(ID);
    }
    if (cost != 0) mCtx.mAudio.PlayCoinExchange();
    if (p.mMoney < 0) p.mIsInDebt = true;
}

void GameManager::CreditMoney(int ID, int cost, bool overrideAnimation) {
    Player& p = GetPlayer(ID);
    const int old = p.mMoney;
    p.mMoney = old + cost;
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
    mBoard->AddNotification(Board::NotificationType::PaidOffDebt, ID);
    if (mUIManager) {
        mUIManager->SetTradeButtonUsable(true);
        // The debt held the roll back only before this turn's roll; a debt repaid by the salary
        // of a move in progress must not offer a second roll.
        if (!mIsLocalPlayerMove && IsLocalPlayerTurn()) mUIManager->ToggleDice(true);
    }
    if (!mIsLocalPlayerMove) InJailActivity();
}

void GameManager::OnBankrupt(int ID, const std::string& cause, JobQueueComplete OnJobComplete) {
    Player& p = GetPlayer(ID);
    if (p.mIsBankrupt) {
        Complete(OnJobComplete);
        return;
    }
    p.mIsBankrupt = true;
    p.mIsInDebt = false;
    mJailSkipDouble = true;
    mKOOrder.push_back(ID);
    HideTileOptions();
    p.OnBankrupt();
    if (mUIManager) mUIManager->OnBankrupt(ID, cause);
    mBoard->AddNotification(cause == "Kicked" ? Board::NotificationType::KickedOut
                                              : Board::NotificationType::DeclaredBankruptcy,
                            ID);
    int left = 0, last = -1;
    for (int i = 0; i < mPlayerCount; ++i) {
        if (!mPlayers[static_cast<std::size_t>(i)].mIsBankrupt) {
            ++left;
            last = i;
        }
    }
    if (left == 1) {
        mKOOrder.push_back(last);
        OnGameEnded();
        if (mUIManager) mUIManager->OnGameEnded(IsLocalMultiplayer() || last == mLocalID, false);
    } else if (ID == mActiveID && IsInGame()) {
        EndTurn(false);
    }
    Complete(OnJobComplete);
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
    case L::Chance: return N + " drew a CHANCE card.";
    case L::CommunityChest: return N + " drew a COMMUNITY CHEST card.";
    case L::Jail: return N + " got put into jail.";
    case L::GoToJail: return N + " got sent to the JAIL.";
    case L::Salary: return N + " was paid SALARY of " + C + A + ".";
    case L::Restroom: return N + " checked into a rest room.";
    case L::PayRent: return N + " paid " + T + " " + C + A + " in rent.";
    case L::IncomeTax: return N + " paid " + C + A + " in INCOME TAX.";
    case L::SuperTax: return N + " paid " + C + A + " in SUPER TAX.";
    case L::Overspeeding: return N + " got sent to JAIL for OVERSPEEDING.";
    case L::Mortgage: return N + " mortgaged " + T + " for " + C + A + ".";
    case L::Redeem: return N + " redeemed " + T + " for " + C + A + ".";
    case L::Pay10: return N + " choose to pay the " + C + "10 FINE.";
    case L::TookAChance: return N + " took a CHANCE card.";
    case L::AuctionWon: return N + " won the auction on " + T + " for " + C + A + ".";
    case L::JailFine100: return N + " paid a fine of " + C + "100 to get out of JAIL.";
    case L::JailCardUse: return N + " used a GET OUT OF JAIL FREE card " + T + ".";
    case L::JailFine50: return N + " had to pay " + C + "50 for leaving JAIL.";
    case L::RedeemAll: return N + " redeemed all Sites they received from the previous trade for " + C + A + ".";
    case L::KeepMortgaged: return N + " decided to keep the Sites mortgaged and paid " + C + A + " to the Bank.";
    case L::TradedCard: return N + " is the new owner of " + T + ".";
    default: break;
    }
    const int v = static_cast<int>(logType);
    const int chance = v - static_cast<int>(L::Chance0);
    const int chest = v - static_cast<int>(L::CommunityChest0);
    if (chance >= 0 && chance < 16) {
        switch (chance) {
        case 0: return B + " had to advance to GO.";
        case 1: return B + (tollaro ? " took a trip to MARYLEBONE STATION." : " took a trip to HOWRAH STATION.");
        case 2: return B + " got paid " + C + "50 by the bank.";
        case 3: return B + " got assessed for STREET REPAIRS for a total of " + C + A + ".";
        case 4: return B + " had to make GENERAL REPAIRS for " + C + A + ".";
        case 5: return B + (tollaro ? " had to advance to TRAFALGAR SQUARE." : " had to advance to JAIPUR.");
        case 6: return B + " won a crossword competition \nwith a prize of " + C + A + ".";
        case 7: return B + " had to go back three places.";
        case 8: return B + " got sent to JAIL.";
        case 9: return B + " got fined " + C + A + " for SPEEDING.";
        case 10: return B + " got a GET OUT OF JAIL FREE card.";
        case 11: return B + " had to pay school fees of " + C + A + ".";
        case 12: return B + (tollaro ? " had advance to MAYFAIR." : " had advance to MUMBAI.");
        case 13: return B + " received " + C + A + " on a building loan maturity.";
        case 14: return B + " fined for " + C + A + " for drunk in charge.";
        default: return B + (tollaro ? " had to advance to PALL MALL." : " had to advance to LUDHIANA.");
        }
    }
    if (chest >= 0 && chest < 16) {
        switch (chest) {
        case 0: return B + " received " + C + A + " because of a Bank error.";
        case 1: return B + " received " + C + A + " for Birthday celebrations from each player.";
        case 2: return B + " has to pay a " + C + A + " FINE or TAKE A CHANCE.";
        case 3: return B + " won " + C + A + " by finishing second in a Beauty Contest.";
        case 4: return B + " had to advance to GO.";
        case 5: return B + " had to pay insurance premium of " + C + A + ".";
        case 6: return B + " had to pay the hospital " + C + A + ".";
        case 7: return B + " had to pay the doctor " + C + A + ".";
        case 8: return B + " inherited " + C + A + ".";
        case 9: return B + " received " + C + A + " from sale of Stock.";
        case 10: return B + " received interest of " + C + A + ".";
        case 11: return B + " got a GET OUT OF JAIL FREE card.";
        case 12: return B + " received an Income Tax refund of " + C + A + ".";
        case 13: return B + " got sent to JAIL.";
        case 14: return B + (tollaro ? " had to go back to OLD KENT ROAD." : " had to go back to GUWAHATI.");
        default: return B + " received " + C + A + " on Annuity Maturity.";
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
    if (mOnLogLine) mOnLogLine(line);
}

} // namespace Quarn::Vexil::Tollaro
