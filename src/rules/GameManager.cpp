/*
 * Drives a match from seat set-up through each turn and books the seats' money. A decision is
 * handed to Submit as a call; the executing methods play it and pass its completion along until
 * the step is done. A turn runs from OnCurrentTurn through the roll, the move and the square's
 * effect to OnTurnComplete, and PlayEndTurn then starts the next one. The steps share flags:
 * mIsLocalPlayerMove marks the device that rolled, mIsDrawingCard a move held up by a card, and
 * mJailSkipDouble a double that earns no further roll. SetControllers has to supply the board
 * before a launch.
 */
#include "rules/GameManager.h"

#include "match/CallText.h"

#include "rules/AuctionHouse.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/MatchLog.h"
#include "rules/MatchSaver.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"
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

} // namespace

// The rule areas receive a reference to a manager that is still being built: the dice source, the
// log parent and the timer label are set only after them.
GameManager::GameManager(SceneContext& ctx) : Behaviour(ctx.mLoop), mCtx(ctx), mOptions(ctx.mKit) {
    mPurchases = std::make_unique<PurchaseRules>(*this);
    mAuctions = std::make_unique<AuctionRules>(*this);
    mJail = std::make_unique<JailRules>(*this);
    mBuilding = std::make_unique<BuildingRules>(*this);
    mDebts = std::make_unique<DebtRules>(*this);
    mTrades = std::make_unique<TradeRules>(*this);
    mLog = std::make_unique<MatchLog>(*this);
    mSaver = std::make_unique<MatchSaver>(*this);
    using platform::ui::Color;
    mPlayerColor = kPieceColors;
    // A factory in the context takes over the dice; without one they are seeded from the clock and
    // differ from run to run.
    mRandom = ctx.mMakeRandom ? ctx.mMakeRandom(RandomPurpose::Dice) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    mLogParent = platform::ui::Object::Find(ctx.mKit, "BoardPage/Windows/Log/Scroll/Content");
    mBidTimerLabel = platform::ui::Object::Find(ctx.mKit, "BoardPage/Windows/Auction/BidTimerLabel");
}

// The log entries hang under an object found in the scene, so they are removed here. The loop
// takes child 0 until none is left, which needs Destroy to lower the child count at once.
GameManager::~GameManager() {
    while (mLogParent.ChildCount() > 0) mLogParent.ChildAt(0).Destroy();
}

// The turn uses the board, the movement and the dice without a null test, while the cards, the
// seat tabs and the timer are tested and may be absent.
void GameManager::SetControllers(Board* board, CardManager* cards, MovementManager* movement, SeatTabs* ui, Dice* dice,
                                 TimeController* timer) {
    mBoard = board;
    mCardManager = cards;
    mMovement = movement;
    mUIManager = ui;
    mDice = dice;
    mTimeController = timer;
    // The seats' owned cards look into the card manager's own table, so that table has to stay
    // alive as long as the seats use it.
    for (Player& p : mPlayers) p.mOwnedCards.SetTable(cards ? &cards->mCards : nullptr);
}

void GameManager::OnGameEnded() {
    // The state changes first, so the observer and the IsMatchRunning() test below already meet an
    // ended match.
    mState = State::PostGame;
    if (mObserver) mObserver->OnMatchEnded();
    // Online the room's match may go on without this device's seat: its master still acts on
    // the timer.
    if (mTimeController && !IsMatchRunning()) mTimeController->StopTimer();
    // Nothing is left to decide: a tip from the last turn would still read "Make a decision".
    if (mBoard) mBoard->ShowTip(Board::Tips::None);
}

// Shortens a name to maxLength characters and adds two dots, which come on top of the limit. With
// a limit of 5, "Alexander" becomes "Alexa..", while a name of exactly 5 characters is returned
// unchanged.
std::string GameManager::NormalizeLength(const std::string& value, int maxLength) {
    // Counted in characters, not bytes, so a name is never cut inside a character.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them; only
        // a byte that begins a character is counted or cut at.
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) {
            if (static_cast<int>(chars) == maxLength) return value.substr(0, i) + "..";
            ++chars;
        }
    }
    return value;
}

// ---- set-up ---------------------------------------------------------------------------------

const std::array<platform::ui::Color, Game::kSeats> GameManager::kPieceColors = {
    platform::ui::Color{0.90f, 0.22f, 0.24f, 1}, platform::ui::Color{0.20f, 0.47f, 0.92f, 1},
    platform::ui::Color{0.18f, 0.70f, 0.36f, 1}, platform::ui::Color{0.98f, 0.74f, 0.12f, 1},
    platform::ui::Color{0.60f, 0.32f, 0.85f, 1}, platform::ui::Color{0.10f, 0.74f, 0.78f, 1}};
// Star, circle, triangle, square, heart, diamond: shapes that differ at a glance.
const std::array<const char*, Game::kSeats> GameManager::kPieceSymbols = {"\u2605", "\u25CF", "\u25B2", "\u25A0", "\u2665", "\u25C6"};

const char* GameManager::PieceSymbol(int seat) const {
    if (seat < 0 || seat >= Game::kSeats) return "";
    return kPieceSymbols[static_cast<std::size_t>(mSeatPiece[static_cast<std::size_t>(seat)])];
}

void GameManager::SetUpSeats(int count, bool singleplayer) {
    // A continued match keeps the rules and computer levels it already has; the set-up's choices
    // must not overwrite them.
    if (!mIsContinuingGame) {
        mRules = IsOnlineMultiplayer() ? mRoomRules : mSetUpRules;
        // Online the computer seats that stand in for people keep the standard level.
        mComputerLevels = IsOnlineMultiplayer() ? Levels{ComputerLevel::Normal, ComputerLevel::Normal, ComputerLevel::Normal,
                                                         ComputerLevel::Normal, ComputerLevel::Normal, ComputerLevel::Normal}
                                                : mSetUpLevels;
    }
    // Pass and play: the pieces chosen first (the set-up keeps them apart), then each other seat
    // its own piece, or the first one left.
    std::array<bool, Game::kSeats> taken{};
    // First pass: a choice counts only in pass and play and for a seat that takes part. A choice
    // out of range, or one an earlier seat already holds, becomes -1 and is left to the second
    // pass.
    for (std::size_t i = 0; i < mSeatPiece.size(); ++i) {
        const int chosen = IsLocalMultiplayer() && static_cast<int>(i) < count ? mSetUpPieces[i] : -1;
        mSeatPiece[i] = chosen >= 0 && chosen < Game::kSeats && !taken[static_cast<std::size_t>(chosen)] ? chosen : -1;
        if (mSeatPiece[i] >= 0) taken[static_cast<std::size_t>(mSeatPiece[i])] = true;
    }
    // Second pass: it also covers the seats that do not play, so every seat ends with a piece of
    // its own. With two players who chose 1 and 3, seat 2 keeps 2, seat 3 finds its own taken and
    // gets 0, and seats 4 and 5 keep theirs: 1, 3, 2, 0, 4, 5.
    for (std::size_t i = 0; i < mSeatPiece.size(); ++i) {
        if (mSeatPiece[i] >= 0) continue;
        // There are as many pieces as seats, so a seat still without one is sure to find a free
        // piece before the search runs off the end.
        int piece = taken[i] ? 0 : static_cast<int>(i);
        while (taken[static_cast<std::size_t>(piece)]) ++piece;
        mSeatPiece[i] = piece;
        taken[static_cast<std::size_t>(piece)] = true;
    }
    for (std::size_t i = 0; i < mSeatPiece.size(); ++i) mPlayerColor[i] = kPieceColors[static_cast<std::size_t>(mSeatPiece[i])];
    for (int i = 0; i < count; ++i) {
        Player& p = mPlayers[static_cast<std::size_t>(i)];
        // The profile belongs to the first seat of a single-player match only. With
        // mFirstSeatComputer set that seat falls through to the other branch and is played by the
        // computer like the rest.
        if (singleplayer && i == 0 && !mFirstSeatComputer) {
            p.mName = mPlayerProfile.mName;
            p.mPicture = mPlayerProfile.mPicture.empty() ? "guests/default" : mPlayerProfile.mPicture;
            p.mController = Player::Controller::Player;
        } else {
            p.mName = "Player" + std::to_string(i + 1);
            if (IsLocalMultiplayer() && !mSetUpNames[static_cast<std::size_t>(i)].empty()) p.mName = mSetUpNames[static_cast<std::size_t>(i)];
            p.mPicture = "guests/" + std::to_string(i);
            p.mController = singleplayer ? Player::Controller::AI : Player::Controller::Player;
        }
        p.mMoney = mRules.mStartingMoney;
        p.mID = i;
        p.mOwner = static_cast<Game::Owner>(i);
        p.mColor = mPlayerColor[static_cast<std::size_t>(i)];
        p.mIsInJail = false;
        p.mGame = this;
        if (mUIManager) {
            mUIManager->SetPlayerName(i, p.mName, p.mPicture);
            // Old and new amount are the same and the animation is overridden: this shows the
            // opening balance, and nothing is booked.
            mUIManager->SetMoneyStats(i, p.mMoney, p.mMoney, false, true);
        }
    }
}

// Reads the board, then the cards. The first failure is kept in mSetUpError and returned before
// the round counters, the record and the seat tabs are touched, so a launch can be tried again.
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
    mRoundsPlayed = 0;
    mLastTurnSeat = 0;
    // The record starts from the seats' current money, so SetUpSeats has to run before this.
    mRecord.Reset(SeatMoney());
    mMatchStartTime = mCtx.mLoop.Time();
    if (mUIManager) mUIManager->StartGame();
    return true;
}

// The count is held between 2 and 6, so 1 becomes 2 and 9 becomes 6. SetUpSeats asks for the game
// mode, which neither launch method sets, so it must be in place beforehand.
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
    // A continued match takes up the saved turn where it stood; a new one starts its first turn.
    if (mIsContinuingGame) {
        Saver().OnContinue();
        return;
    }
    OnCurrentTurn();
}

// ---- the turn -------------------------------------------------------------------------------

void GameManager::OnCurrentTurn() {
    // Asked before anything else, so a match that has reached its length starts no further turn.
    if (EndWhenLengthRunsOut()) return;
    ++mTurnsStarted;
    mTileCallInFlight = false;
    mTurnStage = TurnStage::AwaitingRoll;
    mRecord.Sample(SeatMoney());
    // The windows of the previous turn close.
    Debts().CloseOtherWindows();
    Building().ResetMode();
    mIngameMode = Game::IngameMode::None;
    HideTileOptions();
    // The skip belongs to the turn that just ended; left set, it would carry over to this turn's
    // roll.
    mJailSkipDouble = false;
    if (mUIManager) mUIManager->ReflectTurnIndicatorChanges(mActiveID, mPlayerCount);
    if (mObserver) mObserver->OnTurnStarted();
    if (IsOnlineMultiplayer() || (IsSingleplayer() && IsFakeMultiplayer)) {
        // Lets this turn time out once: OnRoundTimeExpired sets the flag and ignores further
        // expiries until it is cleared here.
        mHandleTimeOutFlag = false;
        if (mTimeController) mTimeController->StartRound();
    }
    // Every turn's start is the end of the one before: from the first turn on, a continue
    // resumes here at the latest.
    if (IsSingleplayer()) Saver().OnSave();
    UpdateRollButton();
    mBoard->HandlePlayerOptions();
    mCtx.mDebugger.Log("Turn of seat " + std::to_string(mActiveID), Debugger::GameEvent);
    if (GetActivePlayer().IsPlayer()) {
        Jail().InJailActivity();
        // Debt comes after the roll button and the jail choices because it overrides both: for a
        // seat below zero it hides the jail board and switches the roll off again.
        Debts().OweBankActivity();
    } else if (GetActivePlayer().IsAI() && mAI && IsMatchRunning()) {
        mAI->OnCurrentTurn(GetActivePlayer());
    }
}

void GameManager::UpdateRollButton() {
    bool enable = true;
    switch (mMode) {
    case Game::GameMode::Singleplayer: enable = !GetActivePlayer().IsAI(); break;
    case Game::GameMode::OnlineMultiplayer: enable = mActiveID == mLocalID; break;
    default: break;
    }
    if (mUIManager) mUIManager->ToggleDice(enable);
}

// After this device's own call on a square has been played, the set of squares that can be chosen
// may have changed, so it is worked out again. That happens only if the seat is still in a
// building or mortgage mode on its own turn; the in-flight flag is cleared either way.
void GameManager::OnOwnCallDone() {
    if (!mTileCallInFlight) return;
    mTileCallInFlight = false;
    const Player* local = GetLocalPlayer();
    const bool tileMode = mIngameMode == Game::IngameMode::Build || mIngameMode == Game::IngameMode::Sell ||
                          mIngameMode == Game::IngameMode::Mortgage || mIngameMode == Game::IngameMode::Redeem;
    if (!local || !tileMode || mActiveID != mLocalID || !mBoard) return;
    mBoard->ToggleTilesEligibility(true);
    local->LoadEligibleProperties(mIngameMode);
}

void GameManager::HideForSaleButtons() {
    for (const auto* b : {&mOptions.mBuySiteButton, &mOptions.mBuyStationButton, &mOptions.mBuyUtilityButton, &mOptions.mAuctionButton}) {
        b->SetActive(false);
    }
}

void GameManager::HideTileOptions() {
    if (mCardManager) mCardManager->HideTileOptions();
}

// The button's active state is more than display: DebtRules::SettlementDebtCheck reads it as the
// sign that the move is over.
void GameManager::ShowDoneButton(bool show) {
    mOptions.mTurnComplete.SetActive(show);
    mOptions.mTurnComplete.SetInteractable(show);
}

void GameManager::OnRollDice() {
    if (!IsInGame()) return;
    // This has to come before mIsLocalPlayerMove is set. DebtHoldsTurn takes that flag to mean the
    // move is over and would mark the turn's end as held, so paying the debt would end the turn
    // instead of giving the roll back.
    if (GetActivePlayer().IsPlayer() && Debts().DebtHoldsTurn()) return;
    // Marks this device as the one that rolled: it alone offers the decisions and ends the turn.
    // PlayEndTurn clears the mark.
    mIsLocalPlayerMove = true;
    mBoard->ShowTip(Board::Tips::None);
    if (mUIManager) mUIManager->ToggleDice(false);
    Building().ResetMode();
    ShowAllPieces();
    // Rolling is the seat's answer to the jail choices too.
    if (mBoard->IsInJailShowing()) mBoard->CloseInJailBoard();
    // The dice are drawn here and travel in the call. OnRollDisplay works only with the values the
    // call brings, so everyone who plays it sees the same roll.
    int d1 = mRandom->Range(1, 7);
    int d2 = mRandom->Range(1, 7);
    if (mCardManager) mCardManager->Hide();
    // The flag tells the room's other devices a double was thrown; a local match has always
    // recorded it unset.
    Submit(Calls::OnRollDice{d1, d2, IsOnlineMultiplayer() && mRoom && d1 == d2 && !mJailSkipDouble});
}

void GameManager::OnRollDisplay(int diceValue1, int diceValue2, bool overrideDouble, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnRollDice{diceValue1, diceValue2, overrideDouble}, OnJobComplete);
    mTurnStage = TurnStage::Rolled;
    mRollOnDice1 = diceValue1;
    mRollOnDice2 = diceValue2;
    mRoll = diceValue1 + diceValue2;
    Log().LogEvent(IsDoubles() ? Game::LogType::RolledDouble : Game::LogType::Roll, mActiveID, "", mRoll);
    // The call's completion goes through the dice to OnRollComplete and on with the move, so the
    // call stays open until the piece has arrived and its square is dealt with.
    mDice->OnRolled(diceValue1, diceValue2, [this](JobQueueComplete done) { OnRollComplete(std::move(done)); },
                    std::move(OnJobComplete));
}

// Decides whether the active seat may move. In jail a double frees it without charge; otherwise
// its first two throws (0 and 1 failed turns so far) keep it there, and the third charges 100 and
// lets it go. The fine is taken even if it pushes the seat below zero, which OnTurnComplete then
// settles.
bool GameManager::IsAValidMove() {
    Player& p = GetActivePlayer();
    if (!p.mIsInJail) return true;
    if (IsDoubles()) {
        // The double is used up by leaving jail, so it must not earn another roll as well.
        mJailSkipDouble = true;
        return true;
    }
    if (p.mWasInJailTurns < 2) return false;
    Log().LogEvent(Game::LogType::JailFine100, mActiveID, "", 0);
    DeductMoney(mActiveID, kJailFine, {MoneyReason::JailFine});
    IntoPot(kJailFine);
    return true;
}

void GameManager::OnRollComplete(JobQueueComplete OnJobComplete) {
    Player& p = GetActivePlayer();
    if (p.mIsInJail) {
        if (!IsAValidMove()) {
            // A failed throw uses up the turn: the piece stays where it is and the move is closed
            // as if it had been made.
            ++p.mWasInJailTurns;
            OnTurnComplete();
            Complete(OnJobComplete);
            return;
        }
        p.mWasInJailTurns = 0;
        p.mIsInJail = false;
    }
    if (IsDoubles()) {
        // The test sees the count before it is raised: the first and second double compare 0 and 1
        // and move on, the third compares 2 and goes to jail without moving by the roll.
        if (mDoublesCount++ == 2) {
            Jail().GoToJail(Game::LogType::Overspeeding, std::move(OnJobComplete));
            mBoard->AddNotification(Board::NotificationType::Overspeeding, mActiveID);
            return;
        }
    } else {
        mDoublesCount = 0;
    }
    Piece* piece = p.mPiece;
    // The target is the plain sum, not wrapped round the board: a throw of 7 from square 38 asks
    // for 45.
    mMovement->Move(*piece, piece->GetTileID() + mRoll, true, std::move(OnJobComplete));
}

// Places the piece and applies what its square does by itself, then lets OnCompletedMove finish
// the move. Two flags carry the result: isAutomatedMove is cleared for property squares, whose
// owner still matters, and turnNotComplete is set when a later step will finish the move.
void GameManager::OnMovementComplete(Piece& piece, bool /*collectSalary*/, JobQueueComplete OnJobComplete) {
    mFastForward = false;
    Building().ResetMode();
    if (mBoard->IsListed(mBoard->mTradeOfferWindow)) mBoard->OnCloseTrade();
    if (mBoard->IsListed(mBoard->mDeedsWindow)) mBoard->ClosePlayerCardBoard();
    ShowAllPieces();
    const int tileID = piece.GetTileID();
    const int seat = static_cast<int>(piece.PieceOwner);
    // Every device knows where the turn stands: a purchase or an auction is of this square.
    mCurrentTileID = tileID;
    Tile* tile = mBoard->GetTile(tileID);
    bool isAutomatedMove = true;
    bool turnNotComplete = false;
    // A square that cannot be found is treated like Go: the piece is placed and nothing is
    // charged.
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
        Log().LogEvent(Game::LogType::Restroom, seat, "", 0);
        // Taxes and the fine for the third failed jail throw are passed to the pot that is taken
        // here.
        TakePot(seat);
        break;
    case Game::TileTypes::GotoJail:
        turnNotComplete = true;
        // The completion is copied, not moved, because it is still handed on at the end of this
        // method. turnNotComplete keeps OnCompletedMove from calling it there, so it does not run
        // twice.
        Jail().GoToJail(Game::LogType::GoToJail, OnJobComplete);
        mBoard->AddNotification(Board::NotificationType::GoToJail, mActiveID);
        break;
    case Game::TileTypes::WageLevy:
    case Game::TileTypes::WealthLevy: {
        const bool income = tile->mTileType == Game::TileTypes::WageLevy;
        const int tax = income ? kWageLevy : kWealthLevy;
        DeductMoney(mActiveID, tax, {MoneyReason::Tax, tileID});
        IntoPot(tax);
        mBoard->AddNotification(Board::NotificationType::PaidTax, mActiveID, -1, nullptr, tax);
        Log().LogEvent(income ? Game::LogType::WageLevy : Game::LogType::WealthLevy, seat, "", tax);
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
    // A card being drawn holds its own copy of the completion and finishes the move later. Going
    // on here would end the turn before the card had taken effect.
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
        // A seat on its own square owes nothing, so the move is over. On another seat's square the
        // rent step takes over, and OnTurnComplete is not called from here.
        if (owner == currentTurn) {
            mBoard->ShowTip(Board::Tips::TurnComplete);
            OnTurnComplete();
        } else if (owner != Game::kBanker) {
            mBoard->ShowTip(Board::Tips::TurnComplete);
            Purchases().OnPayRent(piece);
        } else if (mIsLocalPlayerMove && GetPlayer(currentTurn).IsPlayer()) {
            mBoard->ShowTip(Board::Tips::MakeADecision);
            Purchases().OnShowPossibleOptions(piece);
        } else if (mIsLocalPlayerMove && GetPlayer(currentTurn).IsAI() && mAI && tile && tile->mCard) {
            mAI->OnPerformMove(*tile);
        }
        // An unowned square reached by a roll made elsewhere waits for that device's decision;
        // a computer seat's policy decides for it.
    }
    // The roll's call completes even while a decision about an unowned square is open, because
    // that decision is not part of the call.
    if (!turnNotComplete) {
        mIsDrawingCard = false;
        Complete(OnJobComplete);
    }
}

// Closes the move and decides how the turn goes on. Debt is looked at first, then doubles, and
// only then does a person get the Done button or the policy its say. PaidOffDebts calls this again
// once a held debt is cleared, so it has to work a second time for the same roll.
void GameManager::OnTurnComplete() {
    if (mTurnStage == TurnStage::Rolled) mTurnStage = TurnStage::Resolved;
    HideTileOptions();
    mBoard->ShowTip(Board::Tips::TurnComplete);
    // Devices that only play the roll stop here; the one that made it ends the turn for all.
    if (!mIsLocalPlayerMove) return;
    Player& p = GetActivePlayer();
    // Rent, a tax, a card or a fine left the seat in debt: it settles before the turn ends or
    // its doubles roll again. A seat out of time keeps the old way (its next turn asks).
    if (p.mMoney < 0 && !p.mIsBankrupt && !mTimedOut) {
        if (p.IsAI()) {
            if (mAI) mAI->OnTurnComplete();
            return;
        }
        if (Debts().DebtHoldsTurn()) {
            Saver().SaveIfSettled();
            return;
        }
    }
    if (IsDoubles()) {
        // Doubles need no press of Done, for a person or a computer seat. The end of turn leaves
        // mActiveID alone, so the same seat simply starts a new turn.
        EndTurn(false);
        return;
    }
    if (p.IsAI()) {
        if (mAI) mAI->OnTurnComplete();
    } else if (p.IsPlayer()) {
        if (IsLocalPlayerTurn()) mBoard->TogglePlayerOptionButtons(true);
        // The time ran out while a card was being drawn: the turn now ends at once instead of
        // waiting for Done.
        if (mTimedOut) {
            // Online every device clears it as the turn ends, so their states stay alike.
            if (!IsOnlineMultiplayer()) mTimedOut = false;
            EndTurn(false);
        } else {
            ShowDoneButton(true);
            // The roll and what it cost are settled: a continue comes back with Done up.
            Saver().SaveIfSettled();
        }
    }
}

void GameManager::EndTurn(bool isAfk) {
    mCtx.mAudio.PlayButtonTap();
    if (IsOnlineMultiplayer() && mRoom) {
        // Pressed once: the turn ends when the call comes back.
        ShowDoneButton(false);
    }
    Submit(Calls::OnEndTurn{mJailSkipDouble, isAfk});
}

// Sends the same call as EndTurn, without the button's sound and without touching Done.
void GameManager::AIEndTurn(bool isAfk) {
    Submit(Calls::OnEndTurn{mJailSkipDouble, isAfk});
}

void GameManager::TimeOut(bool isAfk) {
    if (IsOnlineMultiplayer() && mRoom) {
        // The skip travels in the call: set here first, this device would differ from the others
        // until the call comes back.
        mCtx.mDebugger.Log("Sending Time Out RPC Call", Debugger::Queue);
    } else {
        mJailSkipDouble = true;
    }
    Submit(Calls::OnTimeOut{true, isAfk, mActiveID});
}

void GameManager::OnTimeOut(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnTimeOut{skipDouble, isAfk, mActiveID}, OnJobComplete);
    // A time-out ends the turn exactly like a pressed done button.
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

void GameManager::PlayTimeOut(const Calls::OnTimeOut& c, JobQueueComplete OnJobComplete) {
    // Away from online play the call's own isAfk counts. Online, a time-out with no card in play
    // is always booked as a lost turn.
    if (!IsOnlineMultiplayer()) return OnTimeOut(c.mSkipDouble, c.mIsAfk, std::move(OnJobComplete));
    mCtx.mDebugger.Log(std::string("Is Drawing Card: ") + (mIsDrawingCard ? "True" : "False"), Debugger::Queue);
    if (!mIsDrawingCard) return OnTimeOut(c.mSkipDouble, true, std::move(OnJobComplete));
    // A card being drawn finishes first; the turn then ends by its own end of turn.
    mTimedOut = true;
    // The completion is kept back until the draw is over, so this call stays open meanwhile.
    WaitForDrawCardToEnd(c.mSkipDouble, std::move(OnJobComplete), true);
}

void GameManager::WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete OnJobComplete, bool first) {
    if (first) {
        mCtx.mDebugger.Log("WaitForDrawCardToEnd", Debugger::Queue);
        mJailSkipDouble = skipDouble;
        // The draw is waiting for a choice from a person whose time is up, so waiting for it could
        // go on without end. The turn is ended as a lost one instead.
        if (mBoard && mBoard->IsPayOrDrawFortuneShowing()) {
            mCtx.mDebugger.Log("PayOrDrawFortuneWindowOpen", Debugger::Queue);
            EndTurn(true);
            Complete(OnJobComplete);
            return;
        }
    }
    if (mIsDrawingCard) {
        mCtx.mDebugger.Log("Still drawing", Debugger::Queue);
        // Looks again after a delay, with first set to false so that neither the skip flag nor the
        // open window is handled a second time.
        Invoke("WaitForDrawCardToEnd", 1, [this, skipDouble, done = std::move(OnJobComplete)] { WaitForDrawCardToEnd(skipDouble, done, false); });
        return;
    }
    mCtx.mDebugger.Log("Done drawing", Debugger::Queue);
    // This closes the time-out call only. The turn itself ends in OnTurnComplete, which finds
    // mTimedOut set when the card's move finishes.
    Complete(OnJobComplete);
}

void GameManager::OnEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    Trace(Calls::OnEndTurn{skipDouble, isAfk}, OnJobComplete);
    PlayEndTurn(skipDouble, isAfk, std::move(OnJobComplete));
}

// Shared by the Done button and the time-out. It clears the flags of the old turn, passes play on
// unless a double keeps it with the seat, starts the next turn, and only then counts a turn lost
// to idling.
void GameManager::PlayEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete) {
    mJailSkipDouble = skipDouble;
    mTimedOut = false;
    // The seat is remembered now because HandleTurns moves mActiveID; read later, the lost turn
    // would be charged to the next player.
    const int lostTurn = isAfk ? mActiveID : -1;
    mIsLocalPlayerMove = false;
    mTurnEndHeldByDebt = false;
    ShowDoneButton(false);
    mBoard->ShowTip(Board::Tips::None);
    // On a double both the seat and mDoublesCount stay, which is how the third double in a row can
    // be recognised.
    if (!IsDoubles()) {
        const int previous = mActiveID;
        HandleTurns();
        // Doubles belong to one seat's run of rolls: the next seat starts from none.
        if (mActiveID != previous) mDoublesCount = 0;
    }
    // In pass and play the device changes hands before the turn starts, since OnCurrentTurn acts
    // on whether the active seat is the local one.
    if (IsLocalMultiplayer()) HandleLocalPlayer();
    OnCurrentTurn();
    if (lostTurn >= 0) {
        Player& p = GetPlayer(lostTurn);
        p.OnAFK();
        if (p.AfkCount() >= 3) {
            // Set before the call because OnDeclareBankruptcy reads it to report "Kicked" rather
            // than "Disconnected", and then clears it. The completion goes along, so the return
            // keeps it from running twice.
            mIsKickedOut = true;
            Debts().OnDeclareBankruptcy(lostTurn, true, std::move(OnJobComplete));
            return;
        }
        mBoard->AddNotification(Board::NotificationType::TimedOut, lostTurn);
    }
    Complete(OnJobComplete);
}

void GameManager::SetLocalSeat(int seat) {
    // Worked out before mLocalID is overwritten, as the comparison would otherwise find no change.
    // The observer hears of it once the new seat is in place.
    const bool handedOn = seat != mLocalID && IsLocalMultiplayer() && IsInGame();
    mLocalID = seat;
    if (handedOn && mObserver) mObserver->OnHandOver(seat);
}

// Steps to the next seat still in the match. With four seats, seat 3 active and seat 0 bankrupt,
// it passes over 0 and stops at 1. The number of tries is limited, so the search ends even if
// every seat is out, back at the seat it began with.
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
    // One device decides for the room, once per turn. An open auction holds the time-out back, so
    // the turn is not ended beneath it.
    if (!IsMasterClient() || mHandleTimeOutFlag || !IsMatchRunning() || mMatch.mAuction.mOpen) return;
    mHandleTimeOutFlag = true;
    if (IsDoubles() && !(IsOnlineMultiplayer() && mRoom)) mJailSkipDouble = true;
    TimeOut(true);
}

// ---- card-list text ---------------------------------------------------------------------------

std::string GameManager::RetrieveSyntax(const std::vector<Card*>& cards) {
    // Builds text such as "5 12" from the card ids, leaving out null entries. RetrieveCardList
    // reads this form back; an empty list gives an empty text, which it reads as no cards.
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
    // The start may equal the size: after a trailing space one last empty piece is read and
    // skipped.
    while (start <= syntax.size()) {
        const std::size_t space = syntax.find(' ', start);
        const std::string_view piece = std::string_view(syntax).substr(start, space == std::string::npos ? std::string::npos : space - start);
        int id = 0;
        const char* last = piece.data() + piece.size();
        auto [ptr, ec] = std::from_chars(piece.data(), last, id);
        // Pieces that are no number, name no square or a square without a deed are skipped.
        if (!piece.empty() && ec == std::errc() && ptr == last) {
            if (Card* c = mCardManager->GetCard(id)) {
                // Reading a list also clears the trade marks of the cards it names. DeedsOf makes
                // the same lookup and leaves the marks alone.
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
    // The sum is formed in the wider type and then clamped: 999,999,900 plus 200 gives
    // 1,000,000,000.
    const long long after = static_cast<long long>(money) + delta;
    return static_cast<int>(std::clamp<long long>(after, -Game::kMoneyLimit, Game::kMoneyLimit));
}

// What the match record keeps of a booking.
MatchRecord::Booked BookedAs(const GameManager::Booking& why) {
    using MoneyReason = GameManager::MoneyReason;
    if (why.mWhy == MoneyReason::Purchase) return MatchRecord::Booked::Purchase;
    if (why.mWhy == MoneyReason::Rent) return MatchRecord::Booked::Rent;
    return MatchRecord::Booked::Other;
}

} // namespace

// Books a payment without asking whether the seat can afford it. A seat with 50 that pays 200
// stands at -150 and is marked in debt; what follows from that is left to the turn and DebtRules.
void GameManager::DeductMoney(int ID, int cost, const Booking& why, bool overrideAnimation) {
    Player& p = GetPlayer(ID);
    const int old = p.mMoney;
    // Widened before the sign is changed, since the lowest int has no positive counterpart.
    p.mMoney = MovedMoney(old, -static_cast<long long>(cost));
    // Reports the change that took place, not the cost asked for; the two differ when the limit
    // cuts the amount short.
    if (mOnMoneyMoved) mOnMoneyMoved(ID, p.mMoney - old, why);
    mRecord.OnBooking(ID, p.mMoney - old, BookedAs(why));
    if (mUIManager) {
        mUIManager->SetMoneyStats(ID, old, p.mMoney, false, overrideAnimation);
        // A cost of 0 is still reported and recorded, but shows no spending effect and plays no
        // coin sound.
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
    mRecord.OnBooking(ID, p.mMoney - old, BookedAs(why));
    if (mUIManager) {
        mUIManager->SetMoneyStats(ID, old, p.mMoney, false, overrideAnimation);
        if (cost != 0) mUIManager->OnEarningMoney(ID);
    }
    if (cost != 0) mCtx.mAudio.PlayCoinExchange();
    // Needs mIsInDebt as it was, so it runs before the flag is cleared below, and after the money
    // is booked, because PaidOffDebts may carry on to the end of the turn. From -150, a credit of
    // 100 leaves the debt standing; 50 more brings the seat to 0 and settles it.
    if (p.mIsInDebt && p.mMoney >= 0 && ID == mLocalID) Debts().PaidOffDebts(ID);
    if (p.mMoney >= 0) p.mIsInDebt = false;
}

void GameManager::SetPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& id,
                                   const std::string& photo) {
    mCtx.mDebugger.LogPlain("Name: " + name + "; LoginMode: " + loginMode + "; Photo: " + photo);
    // The default picture replaces an empty photo only in this copy, which SetUpSeats gives to the
    // first seat; the stored profile below receives the photo as it came.
    mPlayerProfile = {name, loginMode, id, photo.empty() ? GuestPictures::DefaultAvatar() : photo};
    if (mLocalProfile) mLocalProfile->SetLocalPlayerProfile(name, loginMode, id, photo);
}

} // namespace Quarn::Vexil::Tollaro
