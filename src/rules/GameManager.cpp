#include "rules/GameManager.h"

#include "rules/Board.h"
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

namespace Quarn::Vexil::Tollaro {

bool GameManager::mJailSkipDouble = false;
bool GameManager::mTimedOut = false;

namespace {

constexpr int kSalary = 200;
constexpr int kIncomeTax = 200;
constexpr int kSuperTax = 100;
constexpr int kJailFine = 100;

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
    if (!mBoard->InitBoard(count)) {
        mSetUpError = mBoard->LastError();
        mCtx.mDebugger.LogPlain("The match cannot start: " + mSetUpError);
        return false;
    }
    if (mCardManager) mCardManager->InitCards();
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
    mJailSkipDouble = false;
    if (mUIManager) mUIManager->ReflectTurnIndicatorChanges(mActiveID, mPlayerCount);
    if (IsOnlineMultiplayer() || (IsSingleplayer() && IsFakeMultiplayer)) {
        mHandleTimeOutFlag = false;
        if (mTimeController) mTimeController->StartRound();
    }
    UpdateRollButton();
    mBoard->HandlePlayerOptions();
    mCtx.mDebugger.Log("Turn of seat " + std::to_string(mActiveID), Debugger::GameEvent);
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
    int d1 = mRandom->Range(1, 7);
    int d2 = mRandom->Range(1, 7);
    HideTileOptions();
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
        if (mCardManager) mCardManager->OnLanded(tile->mTileType, seat);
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
        if (owner == currentTurn || owner != Game::kBanker) {
            // Rent between seats arrives with the deeds; the move is complete either way.
            mBoard->ShowTip(Board::Tips::TurnComplete);
            OnTurnComplete();
        } else if (mIsLocalPlayerMove) {
            // Purchases arrive with the deeds: until then an unowned square ends the move.
            mBoard->ShowTip(Board::Tips::TurnComplete);
            OnTurnComplete();
        }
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
    if (p.mPiece) p.mPiece->pieceObject.SetActive(false);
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
