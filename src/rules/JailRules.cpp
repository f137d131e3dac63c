/*
 * Sends the active player to jail and runs the ways out. The window's buttons do not change the
 * seat themselves: paying and using a card submit a call, and the executing operation checks that
 * the seat is jailed, settles the price and releases it through LeaveJail. That shared step frees
 * the seat and tidies the board, but charges nothing. Rolling for a double goes to the ordinary
 * dice roll instead.
 */
#include "rules/JailRules.h"
#include "rules/MatchSaver.h"

#include "rules/GameManager.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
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

// The log's wording for this fine has 100 written into it, as have the method names, so a change
// here must be carried over to MatchLog.
constexpr int kJailFine = 100;

} // namespace

void JailRules::GoToJail(Game::LogType log, JobQueueComplete OnJobComplete) {
    Player& p = mGame.GetActivePlayer();
    mCtx.mAudio.PlayPoliceSiren();
    // Set before the move starts, together with the seat's jail state, so both are in place by the
    // time the completion runs.
    mGame.mJailSkipDouble = true;
    p.PutInJail();
    mGame.mFastForward = true;
    // The jail's tile is the first one after the opening row: with 9 tiles in each row it is tile
    // 10. LeaveJail uses the same sum, and the two must stay alike.
    const int jail = mGame.mBoard->mNumberOfTilesInEachRow + 1;
    Piece* piece = p.mPiece;
    // The third argument is true only when the piece stands before the jail. With the jail at 10,
    // a piece on 7 gives true and one on 30 gives false.
    mGame.mMovement->Move(*piece, jail, piece->GetTileID() < jail, std::move(OnJobComplete));
    mGame.LogEvent(log, mGame.mActiveID, "", 0);
    mGame.mDoublesCount = 0;
}

void JailRules::InJailActivity() {
    // Other devices and computer seats' turns get no window; a seat that is not jailed gets none
    // either.
    if (!mGame.IsLocalPlayerTurn() || !mGame.GetActivePlayer().mIsInJail) return;
    const Player& p = mGame.GetActivePlayer();
    mGame.Building().ResetMode();
    // Picks only the ending of the message for a seat short of the fine. With 60 and no card it
    // says to try for a double; with a card it offers that too. A negative balance is shown as 0.
    const bool card = p.mHasGetOutOfJailFortuneCard || p.mHasGetOutOfJailTreasuryCard;
    // A greyed-out PAY says why: the seat has less than the fine.
    const std::string message = p.mMoney >= kJailFine ? std::string("Pay to leave, use a card, or try for a double.")
                                                      : "You have " + Game::MoneyText(std::max(0, p.mMoney)) + ", less than the " +
                                                            Game::MoneyText(kJailFine) + " fine: " +
                                                            (card ? "use a card, or try for a double." : "try for a double.");
    mGame.mBoard->DisplayInJailBoard(p.mColor, message);
    // Exactly 100 is enough, matching the test that chose the message.
    Options::ShowUsable(mGame.mOptions.mPay100FineButton, p.mMoney >= kJailFine);
    Options::LabelOf(mGame.mOptions.mPay100FineButton).SetText("PAY " + Game::MoneyText(kJailFine));
    Options::ShowUsable(mGame.mOptions.mUseCardButton, p.mHasGetOutOfJailFortuneCard || p.mHasGetOutOfJailTreasuryCard);
    mGame.mBoard->ShowTip(Board::Tips::MakeADecision);
    // Rolling is offered whatever the seat holds, so one with neither the fine nor a card still
    // has a move.
    mGame.mOptions.mRollForDouble.SetActive(true);
    mGame.mOptions.mRollForDouble.SetInteractable(true);
}

void JailRules::PayJail100Fine() {
    mCtx.mAudio.PlayButtonTap();
    // Online the window closes at once, before the call is played. Otherwise OnPayJail100Fine
    // closes it if it is still showing.
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseInJailBoard();
    mGame.Submit(Calls::OnPayJail100Fine{mGame.mActiveID});
}

void JailRules::UseJailFreeCard() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseInJailBoard();
    mGame.Submit(Calls::OnUseJailFreeCard{mGame.mActiveID});
}

void JailRules::RollForDouble() {
    mGame.mBoard->CloseInJailBoard();
    mGame.HideTileOptions();
    // The window is already closed by now; when the roll button is not usable, no dice are thrown.
    if (mGame.mUIManager && mGame.mUIManager->IsRollUsable()) mGame.OnRollDice();
}

// Callers must have checked the seat and settled the price. The piece is set on the jail tile, so
// calling this for a free seat would drag it there.
void JailRules::LeaveJail(int ID, Board::NotificationType notification) {
    Player& p = mGame.GetPlayer(ID);
    const int jail = mGame.mBoard->mNumberOfTilesInEachRow + 1;
    if (p.mPiece) mGame.mBoard->PlacePiece(*p.mPiece, jail, true);
    mGame.mBoard->AddNotification(notification, ID);
    mGame.mBoard->ShowTip(Board::Tips::None);
    p.mIsInJail = false;
    // Tested again because a caller may not have closed the window beforehand.
    if (mGame.mBoard->IsInJailShowing()) mGame.mBoard->CloseInJailBoard();
    mGame.HideTileOptions();
}

void JailRules::OnPayJail100Fine(int ID, JobQueueComplete OnJobComplete) {
    // Traced before the checks, so refused calls are recorded too.
    mGame.Trace(Calls::OnPayJail100Fine{ID}, OnJobComplete);
    // Only a jailed seat pays to leave: anything else would move a free piece into the jail.
    if (!mGame.ValidSeat(ID) || !mGame.GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnPayJail100Fine: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        // A refused call is completed as well; without this the job queue would wait on it.
        Complete(OnJobComplete);
        return;
    }
    if (mGame.mBoard->IsInJailShowing()) mGame.mBoard->CloseInJailBoard();
    mGame.LogEvent(Game::LogType::JailFine100, ID, "", 0);
    mGame.DeductMoney(ID, kJailFine, {MoneyReason::JailFine});
    // Does nothing unless the pot rule is on; the seat has paid the fine either way.
    mGame.IntoPot(kJailFine);
    LeaveJail(ID, Board::NotificationType::Paid100Fine);
    // Saving comes after the release, so a saved match cannot show the fine paid and the seat
    // still jailed.
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

void JailRules::OnUseJailFreeCard(int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnUseJailFreeCard{ID}, OnJobComplete);
    if (!mGame.ValidSeat(ID) || !mGame.GetPlayer(ID).mIsInJail) {
        mCtx.mDebugger.Log("OnUseJailFreeCard: seat " + std::to_string(ID) + " is not in jail", Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mGame.mBoard->IsInJailShowing()) mGame.mBoard->CloseInJailBoard();
    Player& p = mGame.GetPlayer(ID);
    // The Fortune card goes first when both are held. A seat without either still leaves: the
    // button is usable only with a card.
    if (p.mHasGetOutOfJailFortuneCard) {
        // Only one card is spent: a seat holding both keeps the Treasury one for another stay.
        p.mHasGetOutOfJailFortuneCard = false;
        // The seat's flag is cleared regardless; the card manager is told only if it has the card
        // object.
        if (mGame.mCardManager && mGame.mCardManager->mGetOutOfJailFortuneCard) mGame.mCardManager->UsedGetOutOfJailFortuneCard();
        mGame.LogEvent(Game::LogType::JailCardUse, ID, "(FORTUNE)", 0);
    } else if (p.mHasGetOutOfJailTreasuryCard) {
        p.mHasGetOutOfJailTreasuryCard = false;
        if (mGame.mCardManager && mGame.mCardManager->mGetOutOfJailTreasuryCard) mGame.mCardManager->UsedGetOutOfJailTreasuryCard();
        mGame.LogEvent(Game::LogType::JailCardUse, ID, "(TREASURY)", 0);
    }
    LeaveJail(ID, Board::NotificationType::UseCard);
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

} // namespace Quarn::Vexil::Tollaro
