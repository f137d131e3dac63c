#include "rules/AuctionRules.h"

#include "rules/GameManager.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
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

void AuctionRules::AuctionSite() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) {
        // Pressed once: the window goes as the call leaves.
        mGame.mBoard->CloseForSaleBoard();
        mGame.HideTileOptions();
    }
    mGame.Submit(Calls::OnAuctionSite{mGame.mCurrentTileID, mGame.mActiveID});
}

void AuctionRules::OnAuctionSite(int tileID, int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnAuctionSite{tileID, ID}, OnJobComplete);
    Tile* tile = mGame.mBoard->GetTile(tileID);
    if (!mGame.mRules.mAuctions && tile && tile->mTileOwner == Game::Owner::Banker) {
        // Without auctions a square its visitor does not buy stays with the bank.
        mGame.mBoard->CloseForSaleBoard();
        mGame.HideTileOptions();
        mGame.OnTurnComplete();
        Complete(OnJobComplete);
        return;
    }
    // Only a square the bank holds can be auctioned, and only once at a time.
    // Online, only the square the active seat stands on, as its landing offered it: an auction
    // pressed in an earlier turn of the same seat and played late opens nothing.
    const bool standsThere = !mGame.IsOnlineMultiplayer() || (mGame.ValidSeat(ID) && ID == mGame.mActiveID && mGame.GetPlayer(ID).mPiece &&
                                                              mGame.GetPlayer(ID).mPiece->GetTileID() == tileID);
    if (!tile || !tile->mCard || !Game::IsPropertyType(tile->mTileType) || tile->mTileOwner != Game::Owner::Banker ||
        !mGame.ValidSeat(ID) || !mGame.mAuctionHouse || mGame.mIngameMode == Game::IngameMode::Auction || !standsThere) {
        mCtx.mDebugger.Log("OnAuctionSite refused: square " + std::to_string(tileID), Debugger::AuctionEvent);
        Complete(OnJobComplete);
        return;
    }
    if (mGame.mBoard->IsListed(mGame.mBoard->mDeedsWindow)) mGame.mBoard->ClosePlayerCardBoard();
    if (mGame.mBoard->mTradeDecisionWindow.IsActive()) {
        mGame.mBoard->mHasTradeOfferOpen = true;
        mGame.mBoard->mTradeDecisionWindow.SetActive(false);
    }
    if (mGame.mBoard->mTradeOfferWindow.IsActive()) mGame.mBoard->OnCloseTrade();
    mGame.mBoard->CloseForSaleBoard();
    mGame.HideTileOptions();
    for (int i = 0; i < mGame.mPlayerCount; ++i) mGame.GetPlayer(i).mIsInAuction = !mGame.GetPlayer(i).mIsBankrupt;
    mGame.mBoard->ShowTip(Board::Tips::None);
    mGame.Building().ResetMode();
    mGame.mIngameMode = Game::IngameMode::Auction;
    mGame.mBoard->OnOpenAuctionHouse();
    mGame.mCurrentTileID = tileID;
    mGame.mAuctionHouse->OnOpenAuction(*tile, tileID, mGame.mLocalID, ID, std::move(OnJobComplete));
}

void AuctionRules::Bid() {
    if (!mGame.mAuctionHouse || mGame.mAuctionHouse->onHideWindow) return;
    mCtx.mAudio.PlayButtonTap();
    const int amount = mGame.mAuctionHouse->FieldAmount();
    if (const std::string refusal = mGame.mAuctionHouse->BidRefusal(amount); !refusal.empty()) {
        mGame.mAuctionHouse->ShowRefusal(refusal);
        return;
    }
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) {
        mGame.mAuctionHouse->mBidButton.SetInteractable(false);
        mGame.mAuctionHouse->mFoldButton.SetInteractable(false);
    }
    mGame.Submit(Calls::OnBid{amount, mGame.mLocalID});
}

void AuctionRules::AIBid(int id, int money) {
    mGame.Submit(Calls::OnBid{money, id});
}

void AuctionRules::OnBid(int money, int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnBid{money, ID}, OnJobComplete);
    if (!mGame.mAuctionHouse || !mGame.ValidSeat(ID)) {
        Complete(OnJobComplete);
        return;
    }
    mGame.mAuctionHouse->AddBid(money, ID, std::move(OnJobComplete));
}

void AuctionRules::Fold() {
    if (!mGame.mAuctionHouse || mGame.mAuctionHouse->onHideWindow) return;
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) {
        mGame.mAuctionHouse->mBidButton.SetInteractable(false);
        mGame.mAuctionHouse->mFoldButton.SetInteractable(false);
    }
    mGame.Submit(Calls::OnFold{mGame.mLocalID});
}

void AuctionRules::AIFold(int id) {
    mGame.Submit(Calls::OnFold{id});
}

void AuctionRules::OnFold(int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnFold{ID}, OnJobComplete);
    if (!mGame.mAuctionHouse || !mGame.ValidSeat(ID)) {
        Complete(OnJobComplete);
        return;
    }
    mGame.mAuctionHouse->OnPlayerFolded(ID, std::move(OnJobComplete));
}

void AuctionRules::AuctionWon(int money, int ID) {
    mGame.Submit(Calls::OnAuctionWon{money, ID});
}

void AuctionRules::OnAuctionWon(int money, int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnAuctionWon{money, ID}, OnJobComplete);
    // The winner and the price are the auction's own: the last bidder standing pays its bid.
    const int bid = mGame.mAuctionHouse && mGame.ValidSeat(ID) ? mGame.mAuctionHouse->WinningBid(ID) : -1;
    // Online the match's own record of the auction decides, alike on every device: the board's
    // mode is this device's presentation, which a closed window or a turn passed on under the
    // auction resets. (Offline the auction has closed its record as it submits its winner.)
    if (bid < 0 || (mGame.mIngameMode != Game::IngameMode::Auction && !mMatch.mAuction.mOpen)) {
        mCtx.mDebugger.Log("OnAuctionWon refused: seat " + std::to_string(ID) + " has not won this auction", Debugger::AuctionEvent);
        Complete(OnJobComplete);
        return;
    }
    if (bid != money) {
        mCtx.mDebugger.Log("OnAuctionWon: seat " + std::to_string(ID) + " bid " + std::to_string(bid) + ", not " + std::to_string(money),
                           Debugger::AuctionEvent);
        money = bid;
    }
    for (int i = 0; i < mGame.mPlayerCount; ++i) mGame.GetPlayer(i).mIsInAuction = false;
    mGame.mAuctionHouse->OnAuctionWon(money, ID,
                                [this](JobQueueComplete done, int winner, int amount) { OnAuctionClosed(std::move(done), winner, amount); },
                                std::move(OnJobComplete));
    mGame.LogEvent(Game::LogType::AuctionWon, ID, mGame.mCurrentTileID < mGame.NumberOfTiles() ? mGame.GetProperty(mGame.mCurrentTileID).mName : std::string(), money);
}

void AuctionRules::OnAuctionClosed(JobQueueComplete OnJobComplete, int ID, int money) {
    // The auction's own square: the one this device last looked at may be another (a landing shown
    // only on the roller's device sets it), and the devices would buy different squares.
    if (mGame.mAuctionHouse && mGame.mAuctionHouse->mCurrentTile) mGame.mCurrentTileID = mGame.mAuctionHouse->mCurrentTile->GetID();
    Tile* tile = mGame.mBoard->GetTile(mGame.mCurrentTileID);
    const Game::TileTypes type = tile ? tile->mTileType : Game::TileTypes::City;
    if (Game::IsUtility(type)) {
        mGame.Purchases().OnBuyUtility(ID, money, {});
    } else if (type == Game::TileTypes::Station) {
        mGame.Purchases().OnBuyStation(ID, money, {});
    } else {
        mGame.Purchases().OnBuySite(ID, money, {});
    }
    if (mGame.mTimeController) mGame.mTimeController->OnAuctionComplete();
    mGame.mIngameMode = Game::IngameMode::None;
    mGame.mBoard->OnCloseAuctionHouse();
    Complete(OnJobComplete);
}

void AuctionRules::AuctionCancelled() {
    for (int i = 0; i < mGame.mPlayerCount; ++i) mGame.GetPlayer(i).mIsInAuction = false;
    if (mGame.mTimeController) mGame.mTimeController->OnAuctionComplete();
    mGame.mIngameMode = Game::IngameMode::None;
    mGame.mBoard->OnCloseAuctionHouse();
    // The device goes back to the seat whose turn it is, as after a won auction.
    if (mGame.IsLocalMultiplayer()) mGame.HandleLocalPlayer();
    mGame.OnTurnComplete();
}

void AuctionRules::ReflectAuctionTimeChanges(double currentTime, double /*fullTime*/) {
    const int seconds = static_cast<int>(currentTime);
    if (seconds > 0) {
        // The number shown changes once a second; the label is written only then.
        const std::string text = "<size=20>Bid round ends in </size>" + std::to_string(seconds);
        if (mGame.mBidTimerLabel.Text() != text) mGame.mBidTimerLabel.SetText(text);
    } else if (currentTime < 0 && !mGame.mHandleBidTimeOutFlag && mGame.IsMasterClient()) {
        mGame.mHandleBidTimeOutFlag = true;
        HandleBidTimeOuts();
    }
}

void AuctionRules::HandleBidTimeOuts() {
    if (!mGame.mAuctionHouse) return;
    mGame.Submit(Calls::OnFold{mGame.mAuctionHouse->mCurrentBidSessionID});
}

int AuctionRules::GetHighestMoney(int id) const {
    int best = 0;
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        if (i == id || !mGame.mAuctionHouse || mGame.mAuctionHouse->HasFolded(i)) continue;
        best = std::max(best, mGame.GetPlayer(i).mMoney);
    }
    return best;
}

void AuctionRules::HandleLocalPlayerInAuction() {
    if (!mGame.mAuctionHouse) return;
    mGame.SetLocalSeat(mGame.mAuctionHouse->GetNextBidder(mGame.mLocalID));
}

} // namespace Quarn::Vexil::Tollaro
