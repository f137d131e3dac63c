// The calls: every action submitted, judged and dispatched to the operation that plays it, and
// the match as one value for the traces and the digests.
#include "rules/GameManager.h"

#include "match/CallText.h"
#include "match/SenderCheck.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/OnlineRoom.h"
#include "rules/Piece.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"
#include "services/Debugger.h"

#include <algorithm>
#include <array>
#include <span>

namespace Quarn::Vexil::Tollaro {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Older compilers deduce an aggregate's template arguments only with a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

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
    // Nor does the seat of a waiting settlement that has begun.
    if (s.mTrade.mWaitingA.Empty()) s.mTrade.mWaitingSeatA = -1;
    if (s.mTrade.mWaitingB.Empty()) s.mTrade.mWaitingSeatB = -1;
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
        (Purchases().*buy)(-1, -1, std::move(OnJobComplete));
    };
    std::visit(
        Overloaded{
            [&](const Calls::OnRollDice& c) {
                if (mTurnStage != TurnStage::AwaitingRoll) return refuse("seat " + std::to_string(mActiveID) + " has rolled this turn");
                OnRollDisplay(c.mRoll1, c.mRoll2, c.mOverrideDouble, std::move(OnJobComplete));
            },
            [&](const Calls::OnBuySite& c) { purchase(c.mTileID, &PurchaseRules::OnBuySite); },
            [&](const Calls::OnBuyStation& c) { purchase(c.mTileID, &PurchaseRules::OnBuyStation); },
            [&](const Calls::OnBuyUtility& c) { purchase(c.mTileID, &PurchaseRules::OnBuyUtility); },
            [&](const Calls::OnPayTreasuryFine& c) {
                if (!mCardManager) return refuse("no decks");
                mCardManager->OnPayTreasuryFine(c.mPlayerID, std::move(OnJobComplete));
            },
            [&](const Calls::OnDrawFortune& c) {
                if (!mCardManager) return refuse("no decks");
                mCardManager->OnDrawFortune(c.mPlayerID, std::move(OnJobComplete));
            },
            [&](const Calls::OnLoadTrade& c) {
                if (const std::string why = NotNow(c.mInitiatorID); !why.empty()) {
                    // A computer initiator's trade step is over, so its turn goes on.
                    Trades().OnComputerTradeOver(c.mInitiatorID);
                    return refuse(why);
                }
                Trades().OnLoadTrade(c.mInitiatorID, c.mDeciderCardSyntax, c.mInitiatorMoney, c.mDeciderID, c.mInitiatorCardSyntax, c.mDeciderMoney,
                            std::move(OnJobComplete));
            },
            [&](const Calls::OnAcceptTrade& c) {
                Trades().OnAcceptTrade(RetrieveCardList(c.mIncoming), c.mInitiatorTransferAmount, c.mInitiatorID, RetrieveCardList(c.mOutgoing),
                              c.mDeciderTransferAmount, c.mDeciderID, std::move(OnJobComplete));
            },
            [&](const Calls::OnDeclineTrade& c) {
                Trades().OnDeclineTrade(RetrieveCardList(c.mIncoming), RetrieveCardList(c.mOutgoing), c.mInitiatorID, c.mDeciderID,
                               std::move(OnJobComplete), static_cast<TradeDeclineReason>(c.mReason));
            },
            [&](const Calls::OnBuildHousesAndHotel& c) {
                if (const std::string why = NotNow(c.mID); !why.empty()) return refuse(why);
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                Building().OnBuildHousesAndHotel(*tile, c.mTileID, c.mHouseCost, c.mHotelCost, c.mHouses, c.mBuildHotel, c.mID,
                                      std::move(OnJobComplete));
            },
            [&](const Calls::OnSellHousesAndHotel& c) {
                if (const std::string why = NotNow(c.mID); !why.empty()) return refuse(why);
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                Building().OnSellHousesAndHotel(*tile, c.mTileID, c.mHouseCost, c.mHotelCost, c.mHouses, c.mSellHotel, c.mID,
                                     std::move(OnJobComplete));
            },
            [&](const Calls::OnMortgageCard& c) {
                if (const std::string why = NotNow(c.mID); !why.empty()) return refuse(why);
                Tile* tile = tileOf(c.mTileID);
                if (!tile) return refuse("no square " + std::to_string(c.mTileID));
                Building().OnMortgageCard(*tile, c.mID, std::move(OnJobComplete));
            },
            [&](const Calls::OnRedeemCard& c) {
                if (const std::string why = NotNow(c.mID); !why.empty()) return refuse(why);
                Tile* tile = tileOf(c.mTileIndex);
                if (!tile) return refuse("no square " + std::to_string(c.mTileIndex));
                Building().OnRedeemCard(*tile, c.mID, std::move(OnJobComplete));
            },
            [&](const Calls::OnAuctionSite& c) { Auctions().OnAuctionSite(c.mTileID, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnBid& c) { Auctions().OnBid(c.mAmount, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnFold& c) { Auctions().OnFold(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnAuctionWon& c) { Auctions().OnAuctionWon(c.mMoney, c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnPayJail100Fine& c) { Jail().OnPayJail100Fine(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnUseJailFreeCard& c) { Jail().OnUseJailFreeCard(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnRedeemAllMortgagedSites& c) {
                Trades().OnRedeemAllMortgagedSites(c.mID, c.mCost, RetrieveCardList(c.mCardSyntax), std::move(OnJobComplete));
            },
            [&](const Calls::OnKeepSitesMortgaged& c) {
                Trades().OnKeepSitesMortgaged(c.mID, c.mCost, RetrieveCardList(c.mCardSyntax), std::move(OnJobComplete));
            },
            [&](const Calls::OnDeclareBankruptcy& c) { Debts().OnDeclareBankruptcy(c.mID, c.mCauseOfDC, std::move(OnJobComplete)); },
            [&](const Calls::OnRepayDebt& c) { Debts().OnRepayDebt(c.mID, std::move(OnJobComplete)); },
            [&](const Calls::OnEndTurn& c) {
                if (mTurnStage != TurnStage::Resolved) return refuse("seat " + std::to_string(mActiveID) + "'s roll and what it brings are not over");
                OnEndTurn(c.mSkipDouble, c.mIsAfk, std::move(OnJobComplete));
            },
            [&](const Calls::OnTimeOut& c) {
                if (c.mActiveID != mActiveID) return refuse("seat " + std::to_string(c.mActiveID) + "'s turn is over");
                // The bid timer governs an open auction; the turn's time runs again once it closes,
                // and the master may then send its time-out again.
                if (mMatch.mAuction.mOpen) {
                    mHandleTimeOutFlag = false;
                    return refuse("an auction is open");
                }
                PlayTimeOut(c, std::move(OnJobComplete));
            },
            [&](const Calls::OnPanelDraw& c) {
                // A room's devices would each take it from any seat's device: a card drawn out of
                // the turn's course is the developer's alone.
                if (IsOnlineMultiplayer()) return refuse("the developer panel draws only without a room");
                if (!mCardManager) return refuse("no decks");
                if (c.mPlayerID != mActiveID) return refuse("it is not seat " + std::to_string(c.mPlayerID) + "'s turn");
                if (mIsDrawingCard) return refuse("a card is being drawn");
                mCardManager->OnPanelDraw(c.mPlayerID, c.mFortune, std::move(OnJobComplete));
            },
            [&](const Calls::SendShuffleLists& c) {
                if (mCardManager) mCardManager->SendShuffleLists(c.mTreasuryList.ToVector(), c.mFortuneList.ToVector());
                Complete(OnJobComplete);
            },
            // Chat and the trade-window marks change nothing of the match.
            [&](const Calls::OnSendChat&) { Complete(OnJobComplete); },
            [&](const Calls::OnOpenTrading&) { Complete(OnJobComplete); },
            [&](const Calls::OnCloseTrading&) { Complete(OnJobComplete); },
            // The room's set-up is the room client's, which plays these before a match exists.
            [&](const Calls::SharePlayerInfo&) { refuse("a room set-up call"); },
            [&](const Calls::FetchAllPlayers&) { refuse("a room set-up call"); },
            [&](const Calls::StartMatch&) { refuse("a room set-up call"); },
            [&](const Calls::ShareFakePlayerInfo&) { refuse("a room set-up call"); },
        },
        action);
}

std::string GameManager::NotNow(int seat) const {
    if (seat != mActiveID) return "it is not seat " + std::to_string(seat) + "'s turn";
    if (mMatch.mAuction.mOpen) return "an auction is open";
    return {};
}

void GameManager::Submit(const GameAction& action) {
    if (IsOnlineMultiplayer() && mRoom) {
        ++mRelayed;
        mRoom->SendAction(action);
        return;
    }
    // Without a room this device is the room and the device of every seat: the call comes back
    // at once. The deck order and the trade-window marks are played as they arrive, as the room
    // plays them. The rest go through a queue of their own: each is judged at its head as the
    // room's queue judges a relayed call (its sender the master, who plays every seat here) and
    // played by the same dispatch against the same checks; one made while another plays waits
    // until that one has returned, as it would wait in the room's queue, so a call never runs in
    // the middle of another (an end of turn inside the mortgage that paid the debt holding it).
    if (!IsQueued(action)) return Dispatch(action, {});
    if (mLocalPlaying) {
        mLocalQueue.push_back(action); // made while another plays: it waits until that one returns
        return;
    }
    mLocalPlaying = true;
    PlayLocally(action);
    // Copied out: a call played here may queue more, which moves the list.
    for (std::size_t i = 0; i < mLocalQueue.size(); ++i) PlayLocally(GameAction(mLocalQueue[i]));
    mLocalQueue.clear();
    mLocalPlaying = false;
}

void GameManager::PlayLocally(const GameAction& action) {
    static constexpr auto kEverySeat = [] {
        std::array<int, Game::kSeats> seats{};
        for (int i = 0; i < Game::kSeats; ++i) seats[static_cast<std::size_t>(i)] = i;
        return seats;
    }();
    const CallSender self{mLocalID, true, true};
    const std::span<const int> played(kEverySeat.data(), static_cast<std::size_t>(std::clamp(mPlayerCount, 0, Game::kSeats)));
    if (const std::string why = HeadRefusal(action, self, mActiveID, played, IsMatchOver()); !why.empty()) {
        mCtx.mDebugger.Log(ToCallText(action) + " refused: " + why, Debugger::GameEvent);
        return;
    }
    Dispatch(action, {});
}

} // namespace Quarn::Vexil::Tollaro
