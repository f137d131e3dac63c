#include "rules/DebtRules.h"

#include "rules/GameManager.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/JailRules.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"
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

const char* Bool(bool b) { return b ? "True" : "False"; }

} // namespace

void DebtRules::CloseOtherWindows() {
    if (mGame.mBoard->IsListed(mGame.mBoard->mTradeOfferWindow)) mGame.Trades().OnCancelTrade();
    if (mGame.mBoard->IsListed(mGame.mBoard->mDeedsWindow)) mGame.mBoard->ClosePlayerCardBoard();
    if (mGame.mBoard->IsForSaleShowing()) mGame.mBoard->CloseForSaleBoard();
    if (mGame.mBoard->IsInJailShowing()) mGame.mBoard->CloseInJailBoard();
    if (mGame.mBoard->IsBankruptcyOrRepayShowing()) mGame.mBoard->CloseBankruptcyOrRepayBoard();
    if (mGame.mBoard->IsPayOrDrawFortuneShowing()) mGame.mBoard->ClosePayOrDrawFortuneBoard();
}

void DebtRules::OweBankActivity() {
    if (!mGame.IsLocalPlayerTurn()) return;
    Player& p = mGame.GetActivePlayer();
    if (p.mMoney >= 0) return;
    if (p.mIsInJail) mGame.mBoard->HideInJailBoard();
    if (mGame.mBoard->IsListed(mGame.mBoard->mLogWindow)) mGame.mBoard->CloseLogBoard();
    if (mGame.mBoard->IsListed(mGame.mBoard->mChatWindow)) {
        mGame.mBoard->RemoveOpenWindow(mGame.mBoard->mChatWindow);
        mGame.mBoard->mChatWindow.SetActive(false);
    }
    mGame.mBoard->OpenBankruptcyOrRepayBoard();
    p.mIsInDebt = true;
    if (mGame.mUIManager) {
        mGame.mUIManager->SetTradeButtonUsable(false);
        // The roll waits for the choice: a seat in debt cannot roll until the bank is repaid.
        mGame.mUIManager->ToggleDice(false);
    }
    mGame.mBoard->mBankruptcyPiece.SetColor(p.mColor);
    mGame.mBoard->mBankruptcyDebt.SetText(TollaroConstants::Currency + std::to_string(-static_cast<long long>(p.mMoney)));
    mGame.mBoard->ShowTip(Board::Tips::MakeADecision);
    mGame.mOptions.mDeclareBankruptcy.SetActive(true);
    mGame.mOptions.mDeclareBankruptcy.SetInteractable(true);
    Options::ShowUsable(mGame.mOptions.mRepayDebt, p.CanRepayDebt(-1));
}

bool DebtRules::DebtHoldsTurn() {
    Player& p = mGame.GetActivePlayer();
    if (p.mMoney >= 0 || p.mIsBankrupt || !p.IsPlayer() || !mGame.IsInGame()) return false;
    p.mIsInDebt = true;
    mGame.ShowDoneButton(false);
    if (mGame.mIsLocalPlayerMove) {
        mGame.mTurnEndHeldByDebt = true;
        // The move is over: the options that raise money are the seat's again.
        if (mGame.IsLocalPlayerTurn()) mGame.mBoard->TogglePlayerOptionButtons(true);
    }
    // Raising the money (the sell and mortgage modes) keeps the hold without asking again.
    const Game::IngameMode mode = mGame.GetIngameMode();
    if (!mGame.mBoard->IsBankruptcyOrRepayShowing() && mode != Game::IngameMode::Sell && mode != Game::IngameMode::Mortgage) {
        OweBankActivity();
    }
    return true;
}

void DebtRules::SettlementDebtCheck(int ID) {
    // Before the roll, or once the move is over (Done is up); a settlement during the move is
    // caught when the move completes.
    if (ID == mGame.mActiveID && mGame.IsLocalPlayerTurn() && (!mGame.mIsLocalPlayerMove || mGame.mOptions.mTurnComplete.IsActive())) {
        DebtHoldsTurn();
    }
}

void DebtRules::RepayDebt() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseBankruptcyOrRepayBoard();
    mGame.Submit(Calls::OnRepayDebt{mGame.mActiveID});
}

void DebtRules::OnRepayDebt(int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnRepayDebt{ID}, OnJobComplete);
    mGame.mBoard->CloseBankruptcyOrRepayBoard();
    mGame.mBoard->ShowTip(Board::Tips::InDebt);
    if (mGame.mUIManager) mGame.mUIManager->ToggleDice(false);
    mGame.HideTileOptions();
    Complete(OnJobComplete);
}

void DebtRules::DeclareBankruptcy() {
    mCtx.mAudio.PlayButtonTap();
    // Giving up cannot be undone: the person confirms it first.
    mGame.mBoard->mBankruptcyConfirm.Ask([this] {
        if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseBankruptcyOrRepayBoard();
        mGame.Submit(Calls::OnDeclareBankruptcy{mGame.IsOnlineMultiplayer() ? mGame.mLocalID : mGame.mActiveID, false});
    });
}

void DebtRules::AIDeclareBankruptcy() {
    mGame.Submit(Calls::OnDeclareBankruptcy{mGame.mActiveID, false});
}

bool DebtRules::IsOnlyPlayerIngame() const {
    int left = 0;
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        if (!mGame.mPlayers[static_cast<std::size_t>(i)].mIsBankrupt) ++left;
    }
    return left == 1;
}

int DebtRules::GetOnlyPlayerIngame() const {
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        if (!mGame.mPlayers[static_cast<std::size_t>(i)].mIsBankrupt) return i;
    }
    return -1;
}

void DebtRules::OnDeclareBankruptcy(int ID, bool causeOfDC, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnDeclareBankruptcy{ID, causeOfDC}, OnJobComplete);
    if (!mGame.ValidSeat(ID) || mGame.GetPlayer(ID).mIsBankrupt) {
        Complete(OnJobComplete);
        return;
    }
    mCtx.mDebugger.LogPlain(std::string("Cause Of DC: ") + Bool(causeOfDC));
    mCtx.mDebugger.Log("OnDeclareBankruptcy : " + std::to_string(ID), Debugger::GameEvent);
    Player& p = mGame.GetPlayer(ID);
    mGame.mJailSkipDouble = true;
    p.mIsBankrupt = true;
    p.mIsInDebt = false;
    mGame.mBoard->CloseBankruptcyOrRepayBoard();
    mGame.HideTileOptions();
    p.OnBankrupt();
    mGame.Trades().DropTradesOf(ID);
    const char* cause = !causeOfDC ? "Bankrupt" : mGame.mIsKickedOut ? "Kicked" : "Disconnected";
    const Board::NotificationType type = !causeOfDC ? Board::NotificationType::DeclaredBankruptcy
                                         : mGame.mIsKickedOut ? Board::NotificationType::KickedOut
                                                        : Board::NotificationType::Disconnected;
    mGame.mBoard->AddNotification(type, ID);
    mGame.mIsKickedOut = false;
    if (mGame.mUIManager) mGame.mUIManager->OnBankrupt(ID, cause);
    mGame.mKOOrder.push_back(ID);
    if (p.mIsInAuction) mGame.Auctions().OnFold(ID, {});
    if (mGame.IsSingleplayer() && ID == mGame.mLocalID && !mGame.mWatchToEnd && !mGame.mFirstSeatComputer) {
        OnEndGame(false);
        Complete(OnJobComplete);
        return;
    }
    if (mGame.IsOnlineMultiplayer()) {
        // The turn of a seat that goes out passes on, but not from under its own open auction:
        // the others bid it to its end, and the turn's time-out ends the turn after it.
        if (ID == mGame.mActiveID && !mMatch.mAuction.mOpen) mGame.OnEndTurn(true, false, {});
        if (ID == mGame.mLocalID) {
            // The last seat out keeps the winner's place too, as every other device does: the
            // knock-out order is part of the match every device must hold alike.
            if (IsOnlyPlayerIngame()) mGame.mKOOrder.push_back(GetOnlyPlayerIngame());
            OnEndGame(causeOfDC);
        } else if (IsOnlyPlayerIngame()) {
            mGame.mKOOrder.push_back(GetOnlyPlayerIngame());
            OnWonGame();
        }
        Complete(OnJobComplete);
        return;
    }
    if (IsOnlyPlayerIngame()) {
        mGame.mKOOrder.push_back(GetOnlyPlayerIngame());
        OnWonGame();
    } else if (ID == mGame.mActiveID && mGame.IsInGame()) {
        mGame.OnEndTurn(true, false, {});
    }
    Complete(OnJobComplete);
}

void DebtRules::OnEndGame(bool causeOfDC) {
    mCtx.mDebugger.LogPlain(std::string("OnEndGame causeOfDC: ") + Bool(causeOfDC));
    mGame.OnGameEnded();
    if (mGame.mUIManager) mGame.mUIManager->OnGameEnded(false, causeOfDC);
    mGame.Invoke("DisconnectFromGame", 4, [this] { DisconnectFromGame(); });
}

void DebtRules::OnWonGame() {
    mCtx.mDebugger.LogPlain("EndScreen");
    mGame.OnGameEnded();
    CallEndScreen();
}

void DebtRules::CallEndScreen() {
    mCtx.mDebugger.LogPlain("End Screen called");
    // A person who went bankrupt and watched on to the end sees the page of a lost match.
    const Player* person = mGame.IsSingleplayer() ? mGame.GetLocalPlayer() : nullptr;
    const bool watchedOut = person && person->IsPlayer() && person->mIsBankrupt;
    if (mGame.mUIManager) mGame.mUIManager->OnGameEnded(!watchedOut, false);
    mGame.Invoke("DisconnectFromGame", 4, [this] { DisconnectFromGame(); });
}

void DebtRules::DisconnectFromGame() {
    // A device whose seat has left stays in the room until the match is over: it still plays the
    // room's calls, and the master still decides for the room.
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom && mGame.IsMatchOver()) mGame.mRoom->Disconnect();
}

void DebtRules::PaidOffDebts(int ID) {
    Player& p = mGame.GetPlayer(ID);
    p.mIsInDebt = false;
    // Raising the money without choosing first settles the choice too.
    if (mGame.mBoard->IsBankruptcyOrRepayShowing()) {
        mGame.mBoard->CloseBankruptcyOrRepayBoard();
        mGame.HideTileOptions();
    }
    mGame.mBoard->AddNotification(Board::NotificationType::PaidOffDebt, ID);
    if (mGame.mUIManager) {
        mGame.mUIManager->SetTradeButtonUsable(true);
        mGame.Trades().RefreshTradeButton();
        // The debt held the roll back only before this turn's roll; a debt repaid by the salary
        // of a move in progress must not offer a second roll.
        if (!mGame.mIsLocalPlayerMove && mGame.IsLocalPlayerTurn()) mGame.mUIManager->ToggleDice(true);
    }
    if (mGame.mTurnEndHeldByDebt) {
        // The move is over: the turn ends (or the doubles roll again) as it would have.
        mGame.mTurnEndHeldByDebt = false;
        mGame.OnTurnComplete();
        return;
    }
    if (!mGame.mIsLocalPlayerMove) mGame.Jail().InJailActivity();
}

} // namespace Quarn::Vexil::Tollaro
