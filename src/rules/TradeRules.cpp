/*
 * Carries a trade between two seats from the first offer to the last payment on mortgaged deeds
 * that changed hands. Methods behind the buttons submit a call, and the matching handler, named
 * with On in front, does the work when that call runs. OnLoadTrade records the offer in
 * mMatch.mTrade, and OnAcceptTrade or OnDeclineTrade closes it again. Mortgaged deeds that move
 * start a settlement for their receiver, which ends when the seat redeems them or pays a fee to
 * keep them mortgaged. An open offer or an unfinished settlement blocks new offers, and the
 * handlers check answers against the recorded state before they change anything.
 */
#include "rules/TradeRules.h"

#include "rules/GameManager.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/MatchSaver.h"
#include "rules/PurchaseRules.h"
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
#include <cctype>
#include <charconv>

namespace Quarn::Vexil::Tollaro {

namespace {

// A null card belongs to nobody. The cast relies on the owner values of seats being equal to their
// seat numbers.
bool OwnedBy(const Card* c, int seat) { return c && static_cast<int>(c->GetOwner()) == seat; }
bool Listed(const CardListView& cards, const Card* c) { return std::find(cards.begin(), cards.end(), c) != cards.end(); }

} // namespace

// No trade state is written here, so an offer that was already submitted is not withdrawn by this
// button.
void TradeRules::OnCancelTrade() {
    mCtx.mAudio.PlayButtonTap();
    mGame.mBoard->OnCloseTrade();
}

// An empty text means a new offer may start. The same answer gates the button in OnOfferTrade and
// the offer itself in OfferFault, so both keep to one rule. Seat 0 is a real seat, which is why
// the settlement test is >= 0 and -1 stands for none.
std::string TradeRules::TradeWaitReason() const {
    if (mMatch.mTrade.mOpen) return "OFFER SENT";
    if (mGame.mTradedMortgageSeat >= 0 || mGame.SettlementsWait()) return "SETTLE FIRST";
    return {};
}

// Has to follow each change to the open offer or the settlement, since those two decide what
// TradeWaitReason returns.
void TradeRules::RefreshTradeButton() {
    if (mGame.mBoard) mGame.mBoard->RefreshTradeButton();
}

void TradeRules::OnOfferTrade() {
    mCtx.mAudio.PlayButtonTap();
    // During an auction, or without a trade controller, the tap makes its sound and nothing else
    // happens.
    if (!mGame.mTrade || mGame.mIngameMode == Game::IngameMode::Auction) return;
    // One trade at a time; the button says what it waits for.
    if (const std::string wait = TradeWaitReason(); !wait.empty()) {
        mCtx.mDebugger.Log("OnOfferTrade: no new offer while a trade is open (" + wait + ")", Debugger::GameEvent);
        return;
    }
    mGame.Building().ResetMode();
    mGame.mBoard->OnOfferTrade();
    mGame.mTrade->LoadIntialTrade();
}

void TradeRules::InvalidTrade() {
    mGame.mBoard->OnCloseTrade();
    mGame.mBoard->DisplayInvalidTradeBoard();
}

// Both card lists are named after the seat that gives them up: deciderCards are what the initiator
// wants, and OnLoadTrade calls them incoming. If seat 0 offers 50 for a deed of seat 2, the deed
// is in deciderCards and initiatorMoney is 50. Nothing is checked here; OpenTradeOffer does that
// when the call runs.
void TradeRules::OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                             const std::vector<Card*>& initiatorCards, int deciderMoney) {
    mGame.mBoard->OnCloseTrade();
    mGame.Submit(Calls::OnLoadTrade{initiatorID, mGame.ToCardList(deciderCards), initiatorMoney, deciderID, mGame.ToCardList(initiatorCards),
                                 deciderMoney});
}

// Returns the first reason against the offer, or an empty text if it may open. The order matters:
// both seats must be valid before GetPlayer is asked about them. Incoming and outgoing are seen
// from the initiator, so incoming deeds must belong to the decider.
std::string TradeRules::OfferFault(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                                    const std::vector<Card*>& outgoing, int deciderMoney) const {
    if (const std::string wait = TradeWaitReason(); !wait.empty()) return "another trade is still open";
    if (!mGame.ValidSeat(initiatorID) || !mGame.ValidSeat(deciderID) || initiatorID == deciderID) return "it names no two seats of the match";
    if (mGame.GetPlayer(initiatorID).mIsBankrupt || mGame.GetPlayer(deciderID).mIsBankrupt) return "a seat of it has left the match";
    if (initiatorMoney < 0 || deciderMoney < 0) return "it has a negative amount";
    // The test for more than 0 lets a seat in debt still trade deeds alone. With -40 in hand and 0
    // offered, 0 > -40 would otherwise refuse the offer.
    if (initiatorMoney > 0 && initiatorMoney > mGame.GetPlayer(initiatorID).mMoney) return "seat " + std::to_string(initiatorID) + " does not hold the money it offers";
    if (deciderMoney > 0 && deciderMoney > mGame.GetPlayer(deciderID).mMoney) return "seat " + std::to_string(deciderID) + " does not hold the money asked of it";
    // Shared by both runs of check. It catches a deed repeated on one side; a deed named on both
    // sides already fails the owner test on one of them, because the two seats differ.
    std::vector<const Card*> seen;
    auto check = [&](const std::vector<Card*>& cards, int owner) -> std::string {
        for (const Card* c : cards) {
            const std::string deed = "deed " + std::to_string(c ? c->GetCardID() : -1);
            // The deed's own owner and the seat's list must agree. The tile is required too,
            // because OnAcceptTrade moves a deed through its tile. A null card is reported as deed
            // -1.
            if (!c || !c->mTile || !OwnedBy(c, owner) || !Listed(mGame.GetPlayer(owner).mOwnedCards, c)) {
                return deed + " is not seat " + std::to_string(owner) + "'s";
            }
            // A deed still held by an offer or a settlement is turned away here, so it cannot be
            // promised twice.
            if (!c->IsTradable() || c->IsCardInTrade()) return deed + " cannot be traded now";
            if (std::find(seen.begin(), seen.end(), c) != seen.end()) return deed + " is named twice";
            seen.push_back(c);
        }
        return {};
    };
    // The initiator's own deeds are checked first, so when both sides have a fault, that is the
    // one reported.
    if (std::string bad = check(outgoing, initiatorID); !bad.empty()) return bad;
    return check(incoming, deciderID);
}

// On false the trade state is untouched and the caller must not go on to ask the decider. On true
// the offer is recorded, its deeds are put in trade and both seats are flagged, until
// CloseTradeOffer undoes all three.
bool TradeRules::OpenTradeOffer(int initiatorID, const std::vector<Card*>& incoming, int initiatorMoney, int deciderID,
                                 const std::vector<Card*>& outgoing, int deciderMoney) {
    // The card manager and the decision window are tested before OfferFault runs, because the code
    // below uses the card manager without a further check.
    const std::string fault = mGame.mCardManager && mGame.mTradeDecision ? OfferFault(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney)
                                                             : "there is no trading in this scene";
    if (!fault.empty()) {
        mCtx.mDebugger.Log("The offer of seat " + std::to_string(initiatorID) + " to seat " + std::to_string(deciderID) +
                               " is refused: " + fault,
                           Debugger::GameEvent);
        // A person who composed it is told; nothing was sent.
        if (mGame.ValidSeat(initiatorID) && initiatorID == mGame.mLocalID && mGame.GetPlayer(initiatorID).IsPlayer()) mGame.mBoard->DisplayInvalidTradeBoard();
        return false;
    }
    // Requested deeds and the asked amount come from the decider; offered deeds and the sent
    // amount come from the initiator. Answers are later compared with exactly these values.
    TradeState& t = mMatch.mTrade;
    t.mOpen = true;
    t.mInitiator = initiatorID;
    t.mDecider = deciderID;
    t.mRequested = mGame.ToCardList(incoming);
    t.mOffered = mGame.ToCardList(outgoing);
    t.mSent = initiatorMoney;
    t.mAsked = deciderMoney;
    mGame.GetPlayer(initiatorID).mIsInTrade = true;
    mGame.GetPlayer(deciderID).mIsInTrade = true;
    mGame.mCardManager->SetCardsTrade(incoming);
    mGame.mCardManager->SetCardsTrade(outgoing);
    RefreshTradeButton();
    return true;
}

// Builds a separate copy of the offer with the deeds looked up as cards. CloseTradeOffer depends
// on that, as it blanks the record and then still needs the seats and deeds.
std::optional<GameManager::TradeOffer> TradeRules::OpenOffer() const {
    const TradeState& t = mMatch.mTrade;
    if (!t.mOpen) return std::nullopt;
    return TradeOffer{t.mInitiator, t.mDecider, mGame.DeedsOf(t.mRequested), mGame.DeedsOf(t.mOffered), t.mSent, t.mAsked};
}

// The deeds are compared as ordered lists, so the same two deeds in the other order do not match.
// The money is not compared here; OnAcceptTrade does that itself, and a refusal moves none.
bool TradeRules::AnswersOpenOffer(const std::vector<Card*>& incoming, int initiatorID, const std::vector<Card*>& outgoing,
                                   int deciderID) const {
    const TradeState& t = mMatch.mTrade;
    return t.mOpen && t.mInitiator == initiatorID && t.mDecider == deciderID && mGame.DeedsOf(t.mRequested) == incoming &&
           mGame.DeedsOf(t.mOffered) == outgoing;
}

// The one way out for an open offer, shared by accepting, declining, calling off and dropping a
// seat. Without an open offer it does nothing, so a second call is harmless.
void TradeRules::CloseTradeOffer() {
    const std::optional<TradeOffer> open = OpenOffer();
    if (!open) return;
    const TradeOffer& offer = *open;
    TradeState& t = mMatch.mTrade;
    // The record is blanked before the button is refreshed at the end; otherwise TradeWaitReason
    // would still say that the offer is out.
    t.mOpen = false;
    t.mInitiator = t.mDecider = -1;
    t.mRequested = t.mOffered = {};
    t.mSent = t.mAsked = 0;
    ReleaseTrade(offer.mRequested, offer.mOffered, offer.mInitiator, offer.mDecider);
    for (const Card* c : offer.mRequested) c->HideTradeMarks();
    for (const Card* c : offer.mOffered) c->HideTradeMarks();
    mGame.mBoard->OnCloseTradeDecision();
    // An auction that hid the decision window must not bring back an answered offer.
    mGame.mBoard->mHasTradeOfferOpen = false;
    RefreshTradeButton();
}

// Opens the offer and passes the question to whoever decides: the computer policy, the decider's
// own device online, or the person at this device. Each path ends in Complete, so the job queue
// learns that the call is done even if the offer was refused.
void TradeRules::OnLoadTrade(int initiatorID, const CardList& deciderCards, int initiatorMoney, int deciderID,
                              const CardList& initiatorCards, int deciderMoney, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnLoadTrade{initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney}, OnJobComplete);
    const std::vector<Card*> incoming = mGame.RetrieveCardList(deciderCards);
    const std::vector<Card*> outgoing = mGame.RetrieveCardList(initiatorCards);
    // Nothing was opened, so there is nothing to close, but a computer seat that made the offer
    // must still hear that its trade is over.
    if (!OpenTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney)) {
        OnComputerTradeOver(initiatorID);
        Complete(OnJobComplete);
        return;
    }
    // In a single-player match an offer to the local person does not stop here; it goes on to the
    // decision window at the end of the method.
    if (mGame.IsSingleplayer() && (deciderID != mGame.mLocalID || mGame.GetPlayer(deciderID).IsAI())) {
        // A computer seat decides on this device.
        if (mGame.mAI) {
            mGame.mAI->DecideOnTrade(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
        } else {
            // Without a trade policy for the computer the offer is turned down, never left open.
            OnDeclineTrade(incoming, outgoing, initiatorID, deciderID, {}, TradeDeclineReason::Unsaid);
        }
        Complete(OnJobComplete);
        return;
    }
    // Other devices only keep the offer recorded and wait for the answer to arrive as a call.
    if (mGame.IsOnlineMultiplayer()) {
        // Only the decider's device asks; the master answers for a computer seat it plays.
        if (deciderID == mGame.mLocalID) {
            mGame.mBoard->OnLoadTradeDecision();
            mGame.mTradeDecision->OnLoadTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
        } else if (mGame.GetPlayer(deciderID).IsAI() && mGame.IsMasterClient() && mGame.mAI) {
            mGame.mAI->DecideOnTrade(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
        }
        Complete(OnJobComplete);
        return;
    }
    // Reached in pass and play, and in single-player when the local person decides.
    mGame.mBoard->OnCloseTrade();
    // Pass and play: the device goes to the decider until the answer.
    if (mGame.IsLocalMultiplayer()) mGame.SetLocalSeat(deciderID);
    mGame.mBoard->OnLoadTradeDecision();
    mGame.mTradeDecision->OnLoadTradeOffer(initiatorID, incoming, initiatorMoney, deciderID, outgoing, deciderMoney);
    Complete(OnJobComplete);
}

// Only marks the deeds. No offer is recorded, so CloseTradeOffer would not release them.
void TradeRules::OnPutCardsInTrade(const std::vector<Card*>& incomingCardList, const std::vector<Card*>& outgoingCardList,
                                    JobQueueComplete OnJobComplete) {
    mGame.mCardManager->SetCardsTrade(incomingCardList);
    mGame.mCardManager->SetCardsTrade(outgoingCardList);
    Complete(OnJobComplete);
}

// Submits the decider's yes. The arguments are ordered by side, deeds, amount and seat together,
// unlike in OfferTrade. Online the decider's window closes at once instead of waiting for the call
// to run.
void TradeRules::AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                              const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID) {
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom && deciderID == mGame.mLocalID) mGame.mBoard->OnCloseTradeDecision();
    mGame.Submit(Calls::OnAcceptTrade{mGame.ToCardList(incoming), initiatorTransferAmount, initiatorID, mGame.ToCardList(outgoing), deciderTransferAmount,
                                   deciderID});
}

// Works in a fixed order: match the answer to the open offer, check the deeds again, close the
// offer, move money, move deeds, and only then start settlements for mortgaged deeds. Up to the
// closing, a refusal leaves money and deeds where they were.
void TradeRules::OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                                const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID,
                                JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnAcceptTrade{mGame.ToCardList(incoming), initiatorTransferAmount, initiatorID, mGame.ToCardList(outgoing), deciderTransferAmount,
                              deciderID},
          OnJobComplete);
    // An answer is taken once, and only for the offer that waits for it, on the offer's terms.
    if (!AnswersOpenOffer(incoming, initiatorID, outgoing, deciderID) || mMatch.mTrade.mSent != initiatorTransferAmount ||
        mMatch.mTrade.mAsked != deciderTransferAmount) {
        // An offer that is open is left as it is, so a late or repeated answer cannot close a
        // different one.
        mCtx.mDebugger.Log("OnAcceptTrade refused: it answers no open offer of seats " + std::to_string(initiatorID) + " and " +
                               std::to_string(deciderID),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // All or nothing: every deed must still be its giver's to give before anything moves.
    std::string fault;
    if (mGame.GetPlayer(initiatorID).mIsBankrupt || mGame.GetPlayer(deciderID).mIsBankrupt) fault = "a seat of it has left the match";
    // Keeps only the first fault; once one is set, the remaining deeds are skipped without being
    // looked at. Unlike OfferFault it does not ask whether a deed is in trade, because this very
    // offer has put them there.
    auto movable = [this, &fault](const std::vector<Card*>& cards, int from) {
        for (const Card* c : cards) {
            if (fault.empty() && (!OwnedBy(c, from) || !Listed(mGame.GetPlayer(from).mOwnedCards, c) || !c->mTile || !c->IsTradable())) {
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
        // The offer has to be closed even though nothing moves, or its deeds would stay held and
        // no new offer could start.
        CloseTradeOffer();
        mGame.mBoard->OnCloseTrade();
        if (mGame.IsLocalMultiplayer()) mGame.HandleLocalPlayer();
        OnComputerTradeOver(initiatorID);
        Complete(OnJobComplete);
        return;
    }
    // Must come before the settlements. Closing makes the deeds playable again, and done later it
    // would undo the hold that a settlement puts on mortgaged ones.
    CloseTradeOffer();
    mGame.LogEvent(Game::LogType::TradeAccepted, deciderID, mGame.GetPlayer(initiatorID).mName, 0);
    // Both amounts move in full and are not netted, so each seat gets its own entry for each
    // direction. If 100 is sent and 30 asked, the decider gains 100 and pays 30, ending 70 up, and
    // the initiator ends 70 down.
    mGame.CreditMoney(deciderID, initiatorTransferAmount, {MoneyReason::Trade, initiatorID});
    mGame.DeductMoney(initiatorID, initiatorTransferAmount, {MoneyReason::Trade, deciderID});
    mGame.CreditMoney(initiatorID, deciderTransferAmount, {MoneyReason::Trade, deciderID});
    mGame.DeductMoney(deciderID, deciderTransferAmount, {MoneyReason::Trade, initiatorID});
    mGame.mRecord.OnTrade(initiatorID, deciderID);
    // Cleared first, so that a seat from an earlier trade is not taken for a receiver; settle
    // fills these again in pass and play only.
    mGame.mPlayer1InTrade = mGame.mPlayer2InTrade = -1;
    // Hands the deeds over and returns those that are mortgaged. The mortgage is not lifted by the
    // move, which is why the receiver has something to settle.
    auto transfer = [this](const std::vector<Card*>& cards, int /*from*/, int to) {
        std::vector<Card*> mortgaged;
        for (Card* c : cards) {
            // The owner record moves the deed from one seat's list to the other's.
            c->mTile->OnSiteBought(static_cast<Game::Owner>(to));
            mGame.LogEvent(Game::LogType::TradedCard, to, c->mProperty ? c->mProperty->mName : std::string(), 0);
            if (c->IsCardInMortgage()) mortgaged.push_back(c);
        }
        return mortgaged;
    };
    // listA is what the decider received and listB what the initiator received. Both moves finish
    // before the first settlement starts.
    const std::vector<Card*> listA = transfer(outgoing, initiatorID, deciderID);
    const std::vector<Card*> listB = transfer(incoming, deciderID, initiatorID);
    // Received mortgaged deeds wait for their receiver. A computer seat settles at once; the
    // person's window opens after that, so one settlement is under way at a time.
    std::vector<Card*> person;
    // Decides how one receiver settles. Pass and play only parks the deeds in inTrade and pending,
    // because the device can serve one person at a time. In the other modes a computer seat
    // answers straight away, while the local person's list is kept in person for the window
    // further down.
    auto settle = [&](int seat, const std::vector<Card*>& list, int& inTrade, CardList& pending) {
        if (list.empty()) return;
        if (mGame.IsLocalMultiplayer()) {
            inTrade = seat;
            pending = GameManager::ToCardList(list);
            mGame.mCardManager->SetCardsTrade(list);
        } else if (mGame.IsSingleplayer() && mGame.GetPlayer(seat).IsAI()) {
            // A fee of nothing is no settlement: such deeds are simply kept mortgaged.
            if (GetMortgagedValue(list) == 0) return;
            // Has to run before the computer answers: its reply quotes the deeds and the fee that
            // BeginSettlement writes down.
            BeginSettlement(seat, list);
            if (mGame.mAI) {
                mGame.mAI->OnTradedMortgagedProperty(seat);
            } else {
                AIKeepSitesMortgaged(seat);
            }
        } else if (mGame.IsOnlineMultiplayer()) {
            // Every device holds the settlement alike; the receiver's device asks its person, and
            // the master answers for a computer seat it plays.
            BeginSettlement(seat, list);
            if (seat == mGame.mLocalID) {
                person = list;
            } else if (mGame.GetPlayer(seat).IsAI() && mGame.IsMasterClient()) {
                if (mGame.mAI) {
                    mGame.mAI->OnTradedMortgagedProperty(seat);
                } else {
                    AIKeepSitesMortgaged(seat);
                }
            }
        } else if (seat == mGame.mLocalID) {
            person = list;
        }
    };
    // The decider's deeds take the first waiting place, so in pass and play the decider settles
    // before the initiator.
    settle(deciderID, listA, mGame.mPlayer1InTrade, mMatch.mTrade.mWaitingA);
    settle(initiatorID, listB, mGame.mPlayer2InTrade, mMatch.mTrade.mWaitingB);
    if (!person.empty()) OnTradedMortgagedTiles(person);
    RefreshTradeButton();
    if (mGame.IsLocalMultiplayer()) {
        // The device first returns to the seat that should hold it. Only then may a waiting
        // settlement hand it to a receiver; the other way round the receiver would lose it again.
        mGame.HandleLocalPlayer();
        OnTradedMortgagedInLocalMultiplayer();
    }
    // The two seats of the trade see the effect, and anyone else gets a notification. Its numbers
    // are, in order, deeds requested, deeds offered, money sent and money asked.
    if (initiatorID == mGame.mLocalID || deciderID == mGame.mLocalID) {
        if (mGame.mUIManager) mGame.mUIManager->ShowTradeAcceptedVFX();
    } else {
        mGame.mBoard->AddNotification(Board::NotificationType::Traded, initiatorID, deciderID, nullptr, 0, {}, {},
                                {static_cast<int>(incoming.size()), static_cast<int>(outgoing.size()), initiatorTransferAmount,
                                 deciderTransferAmount});
    }
    mCtx.mDebugger.LogPlain("LocalID: " + std::to_string(initiatorID) + "; RemoteID: " + std::to_string(deciderID));
    OnComputerTradeOver(initiatorID);
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

// Undoes the marks that OpenTradeOffer set, on the deeds and on both seats. It leaves the offer
// record alone, so CloseTradeOffer is the method to call for an open offer.
void TradeRules::ReleaseTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                               int deciderID) {
    mGame.mCardManager->SetCardsPlayable(incoming);
    mGame.mCardManager->SetCardsPlayable(outgoing);
    if (mGame.ValidSeat(initiatorID)) mGame.GetPlayer(initiatorID).mIsInTrade = false;
    if (mGame.ValidSeat(deciderID)) mGame.GetPlayer(deciderID).mIsInTrade = false;
}

// Called wherever an offer ends: refused on opening, called off, accepted, declined or dropped. It
// may be called for any initiator, as it does nothing for a person or outside single-player.
void TradeRules::OnComputerTradeOver(int initiatorID) {
    if (mGame.mAI && mGame.IsSingleplayer() && mGame.ValidSeat(initiatorID) && mGame.GetPlayer(initiatorID).IsAI()) mGame.mAI->OnTradeStatusComplete();
}

// Submits the decider's no. The reason travels as a plain number and is only turned into text on
// the device that shows it.
void TradeRules::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                               int deciderID, TradeDeclineReason reason) {
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom && deciderID == mGame.mLocalID) mGame.mBoard->OnCloseTradeDecision();
    mGame.Submit(Calls::OnDeclineTrade{mGame.ToCardList(incoming), mGame.ToCardList(outgoing), initiatorID, deciderID,
                                       static_cast<int>(reason)});
}

// OnLoadTrade also calls this directly when there is no computer policy. It then passes an empty
// completion, because it completes its own job afterwards.
void TradeRules::OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID,
                                 int deciderID, JobQueueComplete OnJobComplete, TradeDeclineReason reason) {
    mGame.Trace(Calls::OnDeclineTrade{mGame.ToCardList(incoming), mGame.ToCardList(outgoing), initiatorID, deciderID,
                                      static_cast<int>(reason)},
                OnJobComplete);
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
    // OnLoadTrade gave the device to the decider, so it has to go back now that the answer is in.
    if (mGame.IsLocalMultiplayer()) mGame.HandleLocalPlayer();
    if (mGame.ValidSeat(deciderID) && mGame.ValidSeat(initiatorID)) {
        // The log entry's number holds the reason, so the text can be worked out again from the
        // log.
        mGame.LogEvent(Game::LogType::TradeDeclined, deciderID, mGame.GetPlayer(initiatorID).mName, static_cast<int>(reason));
    }
    // Single-player shows the banner even when both seats are computers; in other modes the local
    // seat must be part of the trade.
    if (initiatorID == mGame.mLocalID || deciderID == mGame.mLocalID || mGame.IsSingleplayer()) {
        // The banner says who said no and why; the log keeps it.
        if (mGame.ValidSeat(deciderID) && mGame.ValidSeat(initiatorID)) {
            const platform::ui::Clip& banner = mGame.mBoard->VFX().mTradeDeclined;
            platform::ui::Label(banner.FindChild("Label")).SetPlainText(GameManager::NormalizeLength(mGame.GetPlayer(deciderID).mName, 12) + " SAID NO");
            std::string why = DeclineReasonText(reason, GameManager::NormalizeLength(mGame.GetPlayer(initiatorID).mName, 12));
            // The texts begin in lower case, so "not enough in return" becomes "Not enough in
            // return". The cast to unsigned char is needed because toupper is undefined for
            // negative char values. An unsaid reason stays empty and is still set below, which
            // replaces the reason of an earlier banner.
            if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            platform::ui::Label(banner.FindChild("Reason")).SetPlainText(why);
        }
        if (mGame.mUIManager) mGame.mUIManager->ShowTradeDeclinedVFX();
    }
    OnComputerTradeOver(initiatorID);
    Complete(OnJobComplete);
}

// There is no default case: a number that matches no known reason leaves the switch and gives the
// same empty text as Unsaid.
std::string TradeRules::DeclineReasonText(TradeDeclineReason reason, const std::string& initiator) {
    switch (reason) {
    case TradeDeclineReason::TooLittle: return "not enough in return";
    case TradeDeclineReason::KeepsGroup: return "it would break up a colour group";
    case TradeDeclineReason::ShortOfCash: return initiator + " is short of cash";
    case TradeDeclineReason::Unsaid: break;
    }
    return ""; // a person's no, or a text from an earlier build
}

// The full price of lifting these mortgages. Null cards and cards without a property add nothing.
int TradeRules::GetRedeemValue(const std::vector<Card*>& cards) {
    int sum = 0;
    for (const Card* c : cards) {
        if (c && c->mProperty) sum += c->mProperty->mRedeemValue;
    }
    return sum;
}

// The fee for keeping the deeds mortgaged. Each deed is cut before it is added, so two deeds of 55
// cost 5 + 5 = 10 and not 11, and a deed of 9 costs nothing.
int TradeRules::GetMortgagedValue(const std::vector<Card*>& cards) {
    int sum = 0;
    for (const Card* c : cards) {
        // A tenth of each mortgage value, in single precision, cut toward zero.
        if (c && c->mProperty) sum += static_cast<int>(static_cast<float>(c->mProperty->mMortgageValue) * 0.1f);
    }
    return sum;
}

// Seat, deeds and both prices form one record, written together here and cleared together in
// EndSettlement. While the seat is set, TradeWaitReason holds back new offers.
void TradeRules::BeginSettlement(int seat, const std::vector<Card*>& cards) {
    mGame.mTradedMortgageSeat = seat;
    mMatch.mTrade.mSettlementDeeds = mGame.ToCardList(cards);
    mGame.mRedeemAllCost = GetRedeemValue(cards);
    mGame.mKeepMortgagedCost = GetMortgagedValue(cards);
    // Until they are settled the deeds stay out of play: the prices shown are the prices paid.
    mGame.mCardManager->SetCardsTrade(cards);
    RefreshTradeButton();
}

void TradeRules::EndSettlement() {
    // The deeds are released while the record still names them; once mSettlementDeeds is blank
    // there would be nothing left to release.
    mGame.mCardManager->SetCardsPlayable(mGame.SettlementDeeds());
    mGame.mTradedMortgageSeat = -1;
    mMatch.mTrade.mSettlementDeeds = {};
    mGame.mRedeemAllCost = mGame.mKeepMortgagedCost = 0;
    RefreshTradeButton();
}

// Accepts an answer only from the seat that owes it and for the same deeds in the same order,
// compared as text. The >= 0 test keeps an ID of -1 from matching when no settlement is open, so
// an answer that comes twice fails the second time.
bool TradeRules::SettlesPending(int ID, const std::vector<Card*>& cards) const {
    return mGame.mTradedMortgageSeat >= 0 && ID == mGame.mTradedMortgageSeat && mGame.RetrieveSyntax(cards) == mMatch.mTrade.mSettlementDeeds.ToText();
}

// Removes a seat from the open offer, from the waiting settlements and from the one under way,
// each of which it may be in independently of the others.
void TradeRules::DropTradesOf(int ID) {
    const TradeState& open = mMatch.mTrade;
    if (open.mOpen && (open.mInitiator == ID || open.mDecider == ID)) {
        // Copied because open refers to the live record, and CloseTradeOffer sets its initiator to
        // -1 before OnComputerTradeOver needs it.
        const int initiator = open.mInitiator;
        CloseTradeOffer();
        if (mGame.IsLocalMultiplayer()) mGame.HandleLocalPlayer();
        OnComputerTradeOver(initiator);
    }
    // The waiting lists go before the running settlement ends. Ending it moves on to the next
    // waiting list, which could otherwise be one of this same seat.
    if (mGame.mPlayer1InTrade == ID) mMatch.mTrade.mWaitingA = {};
    if (mGame.mPlayer2InTrade == ID) mMatch.mTrade.mWaitingB = {};
    if (mGame.mTradedMortgageSeat == ID) {
        mGame.mBoard->CloseTradeMortgagesBoard();
        EndSettlement();
        if (mGame.IsLocalMultiplayer()) {
            mGame.HandleLocalPlayer();
            OnTradedMortgagedInLocalMultiplayer();
        }
    }
    RefreshTradeButton();
}

// Opens the settlement window for the local seat and starts the settlement in that seat's name. In
// pass and play the caller must therefore hand the device to the receiver first.
void TradeRules::OnTradedMortgagedTiles(const std::vector<Card*>& cards) {
    if (cards.empty()) return;
    const Player* local = mGame.GetLocalPlayer();
    if (!local) return;
    mGame.mBoard->DisplayTradedMortgagesBoard();
    mGame.mBoard->mTradedMortgagePiece.SetColor(local->mColor);
    mGame.mBoard->mTradedMortgageNameTab.SetColor(local->mColor);
    mGame.mBoard->mTradedMortgageNameLabel.SetPlainText(local->mName);
    const std::string cash = TollaroConstants::Currency + std::to_string(local->mMoney);
    mGame.mBoard->mTradedMortgageCostLabel.SetText(local->mMoney < 0 ? cash + " in debt." : cash);
    // Must come before the labels below, since they print the two prices it works out.
    BeginSettlement(mGame.mLocalID, cards);
    mGame.mOptions.mRedeemAllMortgagedTiles.SetActive(true);
    mGame.mOptions.mRedeemAllMortgagedTiles.SetInteractable(true);
    mGame.mOptions.mKeepItMortgaged.SetActive(true);
    mGame.mOptions.mKeepItMortgaged.SetInteractable(true);
    Options::LabelOf(mGame.mOptions.mRedeemAllMortgagedTiles)
        .SetText(std::string(cards.size() == 1 ? "REDEEM MORTGAGED TILE: " : "REDEEM ALL MORTGAGED TILES: ") +
                 TollaroConstants::Currency + std::to_string(mGame.mRedeemAllCost));
    Options::LabelOf(mGame.mOptions.mKeepItMortgaged).SetText("KEEP IT MORTGAGED: " + TollaroConstants::Currency + std::to_string(mGame.mKeepMortgagedCost));
}

// Takes the next waiting settlement, the decider's before the initiator's. It is called again
// after each one ends, until both lists are empty.
void TradeRules::OnTradedMortgagedInLocalMultiplayer() {
    if (mGame.mTradedMortgageSeat >= 0) return; // one settlement at a time: the next waits for it
    if (!mMatch.mTrade.mWaitingA.Empty()) {
        // The list is fetched before its waiting place is blanked, and the seat is switched before
        // the window opens, because the window belongs to the local seat.
        const std::vector<Card*> list = mGame.WaitingSettlement(true);
        mMatch.mTrade.mWaitingA = {};
        mGame.SetLocalSeat(mGame.mPlayer1InTrade);
        OnTradedMortgagedTiles(list);
    } else if (!mMatch.mTrade.mWaitingB.Empty()) {
        const std::vector<Card*> list = mGame.WaitingSettlement(false);
        mMatch.mTrade.mWaitingB = {};
        mGame.SetLocalSeat(mGame.mPlayer2InTrade);
        OnTradedMortgagedTiles(list);
    }
}

// Sends the recorded seat, price and deeds. The handler compares seat and deeds with the open
// settlement and works out the price again.
void TradeRules::RedeemAllMortgagedSites() {
    mCtx.mAudio.PlayButtonTap();
    // The settlement is the receiving seat's, whoever holds the device now.
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseTradeMortgagesBoard();
    mGame.Submit(Calls::OnRedeemAllMortgagedSites{mGame.mTradedMortgageSeat, mGame.mRedeemAllCost, mMatch.mTrade.mSettlementDeeds});
}

// Lifts the mortgages and charges the seat, if the call matches the open settlement. There is no
// Complete at the end because SettlementPaid takes over the completion.
void TradeRules::OnRedeemAllMortgagedSites(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnRedeemAllMortgagedSites{ID, cost, mGame.ToCardList(cards)}, OnJobComplete);
    if (!mGame.ValidSeat(ID) || !SettlesPending(ID, cards)) {
        mCtx.mDebugger.Log("OnRedeemAllMortgagedSites refused for seat " + std::to_string(ID) + ": no such settlement is open",
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // The price is the deeds' own redeem values, whatever the call says.
    const std::vector<Card*> settled = mGame.SettlementDeeds();
    const int due = GetRedeemValue(settled);
    // A differing price is only logged and does not stop the call: if it says 50 and the deeds add
    // up to 66, the seat pays 66.
    if (cost != due) mCtx.mDebugger.Log("OnRedeemAllMortgagedSites: the deeds cost " + std::to_string(due), Debugger::GameEvent);
    mGame.mBoard->CloseTradeMortgagesBoard();
    mGame.HideTileOptions();
    for (Card* c : settled) {
        if (c->mTile && OwnedBy(c, ID) && c->IsCardInMortgage()) c->mTile->PaidOffMortgage();
    }
    mGame.LogEvent(Game::LogType::RedeemAll, ID, "", due);
    mGame.DeductMoney(ID, due, {MoneyReason::RedeemAll});
    SettlementPaid(ID, std::move(OnJobComplete));
}

// The settlement is paid, by redeeming or by the fee: the seat may be in debt now, and the match is
// saved once it settles.
void TradeRules::SettlementPaid(int ID, JobQueueComplete OnJobComplete) {
    // The settlement must end first. While its seat is still set,
    // OnTradedMortgagedInLocalMultiplayer returns at once and the next receiver would never be
    // asked.
    EndSettlement();
    if (mGame.IsLocalMultiplayer()) {
        mGame.HandleLocalPlayer();
        OnTradedMortgagedInLocalMultiplayer();
    }
    // Uses the ID from the call and not the local seat, because the device may already be with the
    // next receiver.
    mGame.Debts().SettlementDebtCheck(ID);
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

// The person's choice to pay the fee. Like redeeming, it closes the window at once online and
// leaves the charge to the handler.
void TradeRules::KeepSitesMortgaged() {
    mCtx.mAudio.PlayButtonTap();
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.mBoard->CloseTradeMortgagesBoard();
    mGame.Submit(Calls::OnKeepSitesMortgaged{mGame.mTradedMortgageSeat, mGame.mKeepMortgagedCost, mMatch.mTrade.mSettlementDeeds});
}

void TradeRules::AIKeepSitesMortgaged(int id) {
    mCtx.mDebugger.LogPlain("AI wants to keep the tiles mortgaged");
    OnAIKeepSitesMortgaged(id);
}

// A computer seat answers through the same call as a person, so the same checks apply.
// BeginSettlement must have run for this seat, as the fee and the deeds are read from its record.
void TradeRules::OnAIKeepSitesMortgaged(int id) {
    mGame.Submit(Calls::OnKeepSitesMortgaged{id, mGame.mKeepMortgagedCost, mMatch.mTrade.mSettlementDeeds});
}

// Charges the fee and leaves the mortgages in place, so the receiver can still redeem the deeds
// later at their own price.
void TradeRules::OnKeepSitesMortgaged(int ID, int cost, const std::vector<Card*>& cards, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnKeepSitesMortgaged{ID, cost, mGame.ToCardList(cards)}, OnJobComplete);
    if (!mGame.ValidSeat(ID) || !SettlesPending(ID, cards)) {
        mCtx.mDebugger.Log("OnKeepSitesMortgaged refused for seat " + std::to_string(ID) + ": no such settlement is open",
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // Worked out again from the recorded deeds, so the amount in the call decides nothing.
    // Mortgage values of 60 and 75 give 6 + 7 = 13.
    const int fee = GetMortgagedValue(mGame.SettlementDeeds());
    if (cost != fee) mCtx.mDebugger.Log("OnKeepSitesMortgaged: the fee is " + std::to_string(fee), Debugger::GameEvent);
    mGame.mBoard->CloseTradeMortgagesBoard();
    mGame.HideTileOptions();
    mGame.DeductMoney(ID, fee, {MoneyReason::KeepMortgaged});
    mGame.LogEvent(Game::LogType::KeepMortgaged, ID, "", fee);
    SettlementPaid(ID, std::move(OnJobComplete));
}

} // namespace Quarn::Vexil::Tollaro
