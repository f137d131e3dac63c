/*
 * Recomputes what the rules say a match should do and reports the first difference as a sentence;
 * an empty string means no fault. For money, Reset copies the seats' balances into a ledger,
 * OnBooking adds each booking to it and judges the amount, and Check then compares the ledger with
 * the money the seats hold. Rent, trades and the card that collects from every seat are judged as
 * transfers whose two sides must match, the other reasons through Expected. Completions are
 * wrapped so that their runs can be counted and their waiting timed. An accepted trade is recorded
 * before it is applied and compared with the board afterwards, when its deeds must have moved all
 * together or not at all.
 */
#include "sim/Audit.h"

#include "match/CallText.h"
#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/Piece.h"
#include "rules/Tile.h"

#include <algorithm>
#include <cstdlib>

namespace sim {

using namespace Quarn::Vexil::Tollaro;
using Why = GameManager::MoneyReason;

namespace {

// The amounts of the rules, stated here once more so that a wrong amount in the match shows.
constexpr int kSalary = 200;
constexpr int kWageLevy = 200;
constexpr int kWealthLevy = 100;
constexpr int kJailFine = 100;
constexpr int kChoiceFine = 10;

const char* Name(Why why) {
    switch (why) {
    case Why::Unstated: return "unstated";
    case Why::Salary: return "salary";
    case Why::Rent: return "rent";
    case Why::Tax: return "tax";
    case Why::Purchase: return "purchase";
    case Why::Building: return "building";
    case Why::Selling: return "selling";
    case Why::Mortgage: return "mortgage";
    case Why::Redemption: return "redemption";
    case Why::JailFine: return "jail fine";
    case Why::ChoiceFine: return "pay-10 fine";
    case Why::Card: return "card";
    case Why::Trade: return "trade";
    case Why::KeepMortgaged: return "keep-mortgaged fee";
    case Why::RedeemAll: return "redeem-all";
    case Why::RestPot: return "rest pot";
    }
    return "?";
}

// Ids come from bookings and call texts, so they may be out of range or, as with a trade's ref,
// name no square at all. Null covers a missing board, an id outside it and an empty slot, and
// callers test for it before reading the square.
const Tile* TileAt(const GameManager& game, int id) {
    if (!game.mBoard) return nullptr;
    const auto& tiles = game.mBoard->Tiles();
    if (id < 0 || id >= static_cast<int>(tiles.size())) return nullptr;
    return tiles[static_cast<std::size_t>(id)].get();
}

bool Mortgaged(const Tile& t) { return t.mCard && t.mCard->IsCardInMortgage(); }

// Houses and hotels of a seat as the squares show them; a hotel square counts as a hotel alone.
std::pair<int, int> Buildings(const GameManager& game, int seat) {
    int houses = 0;
    int hotels = 0;
    for (const auto& t : game.mBoard->Tiles()) {
        if (!t || static_cast<int>(t->mTileOwner) != seat) continue;
        if (t->mHasHotel) {
            ++hotels;
        } else {
            houses += t->mHouses;
        }
    }
    return {houses, hotels};
}

// A card's money for the drawer (negative: paid); nullopt for cards that move none. The card
// that collects from every other seat is handled as a transfer.
std::optional<int> CardAmount(const GameManager& game, int ref, int seat) {
    // Both building cards charge for what the drawer owns at the moment of the booking. With 3
    // houses and 1 hotel, card 3 costs 40 * 3 + 115 = 235 and card 4 costs 25 * 3 + 100 = 175.
    const auto [houses, hotels] = Buildings(game, seat);
    if (ref < GameManager::kTreasuryCardRef) {
        switch (ref) {
        case 2: return 50;
        case 3: return -(40 * houses + 115 * hotels);
        case 4: return -(25 * houses + 100 * hotels);
        case 6: return 100;
        case 9: return -15;
        case 11: return -150;
        case 13: return 150;
        case 14: return -20;
        default: return std::nullopt;
        }
    }
    // Refs from kTreasuryCardRef up belong to the second deck, so the offset is taken off to make
    // its cases count from zero too.
    switch (ref - GameManager::kTreasuryCardRef) {
    case 0: return 200;
    case 3: return 10;
    case 5: return -50;
    case 6: return -100;
    case 7: return -50;
    case 8: return 100;
    case 9: return 50;
    case 10: return 25;
    case 12: return 20;
    case 15: return 100;
    default: return std::nullopt;
    }
}

// CardAmount has no case for this ref and would call it a card that moves no money, so Expected
// must answer for it before asking CardAmount.
constexpr int kCollectFromEveryone = GameManager::kTreasuryCardRef + 1;

} // namespace

// Works from the board as it stands now, so it must be asked before anything changes the owner,
// the buildings, the mortgages or the roll. A square with no card, a mortgaged one, or one whose
// owner is not a seat of this match owes 0.
int MoneyAudit::RentDue(const GameManager& game, int tileID) {
    const Tile* t = TileAt(game, tileID);
    if (!t || !t->mCard || Mortgaged(*t)) return 0;
    const int owner = static_cast<int>(t->mTileOwner);
    if (owner < 0 || owner >= game.mPlayerCount) return 0;
    const Property& p = game.GetProperty(tileID);
    const auto& tiles = game.mBoard->Tiles();
    // Counts the owner's unmortgaged squares that satisfy pred. The square itself has already
    // passed those tests, so the count is at least 1 whenever pred accepts it.
    auto inPlay = [&](auto pred) {
        int n = 0;
        for (const auto& u : tiles) {
            if (u && u->mCard && pred(*u) && static_cast<int>(u->mTileOwner) == owner && !Mortgaged(*u)) ++n;
        }
        return n;
    };
    // An index beyond the table reads its nearest end, and a missing or empty table gives 0.
    auto table = [&](int i) {
        if (!p.mRentValues || p.mRentValues->empty()) return 0;
        return (*p.mRentValues)[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(p.mRentValues->size()) - 1))];
    };
    switch (t->mTileType) {
    case Game::TileTypes::City: {
        if (t->mHasHotel) return table(5);
        if (t->mHouses > 0) return table(t->mHouses);
        // The group's size counts its cities whoever owns them, while held counts just the owner's
        // unmortgaged ones. In a group of three with one mortgaged, held is 2 against 3 sites, so
        // the bare rent is not doubled.
        int sites = 0;
        for (const auto& u : tiles) {
            if (u && u->mTileType == Game::TileTypes::City && u->mGroup == t->mGroup) ++sites;
        }
        const int held = inPlay([&](const Tile& u) { return u.mTileType == Game::TileTypes::City && u.mGroup == t->mGroup; });
        return held == sites ? 2 * table(0) : table(0);
    }
    case Game::TileTypes::Station:
        // One station in play reads entry 0 of the table and four read entry 3, hence the minus
        // one.
        return table(inPlay([](const Tile& u) { return u.mTileType == Game::TileTypes::Station; }) - 1);
    case Game::TileTypes::ElectricCompany:
    case Game::TileTypes::Waterworks:
        // A roll of 7 costs 28 with one utility in play and 70 with both.
        return (inPlay([](const Tile& u) { return Game::IsUtility(u.mTileType); }) == 2 ? 10 : 4) * game.mRoll;
    default: return 0;
    }
}

// Has to run before the first booking, because OnBooking takes a seat beyond the ledger for one
// that is not in the match. Half-finished transfers are dropped, but a fault already recorded
// stays.
void MoneyAudit::Reset() {
    mLedger.clear();
    for (int i = 0; i < mGame.mPlayerCount; ++i) mLedger.push_back(mGame.GetPlayer(i).mMoney);
    mRent.reset();
    mTransferSum = 0;
    mTransferKind = Why::Unstated;
}

// Keeps the first fault alone, so the errors that follow from it do not hide where things went
// wrong.
void MoneyAudit::Fault(const std::string& what) {
    if (mFault.empty()) mFault = what;
}

// Describes a transfer still waiting for its other side, or returns an empty string when none is
// open. A negative sum in the text means that more was paid than received.
std::string MoneyAudit::Balance() const {
    if (mRent) {
        return "rent of " + std::to_string(mRent->mAmount) + " for square " + std::to_string(mRent->mTile) +
               " was taken but its owner, seat " + std::to_string(mRent->mOwner) + ", was not paid it";
    }
    if (mTransferSum != 0) {
        return std::string("a ") + Name(mTransferKind) + " between seats does not balance: " + std::to_string(mTransferSum) +
               " more received than paid";
    }
    return {};
}

// Returns the signed amount the rules give for this booking. Where they fix none, or where the
// booking itself is wrong and `what` is filled in, it returns delta, so the amount raises no
// second complaint.
int MoneyAudit::Expected(int seat, const GameManager::Booking& why, int delta, std::string& what) const {
    const Tile* t = TileAt(mGame, why.mRef);
    auto property = [&]() -> const Property* {
        if (!t || !t->mCard || why.mRef >= mGame.NumberOfTiles()) return nullptr;
        return &mGame.GetProperty(why.mRef);
    };
    switch (why.mWhy) {
    case Why::Salary: return kSalary;
    case Why::Tax:
        if (t && t->mTileType == Game::TileTypes::WageLevy) return -kWageLevy;
        if (t && t->mTileType == Game::TileTypes::WealthLevy) return -kWealthLevy;
        what = "a tax for square " + std::to_string(why.mRef) + ", which is no tax square";
        return delta;
    case Why::Purchase: {
        const Property* p = property();
        // The bank must still own the square when its purchase is booked; a match that changed the
        // owner first would be faulted here.
        if (!p || t->mTileOwner != Game::Owner::Banker) {
            what = "a purchase of square " + std::to_string(why.mRef) + ", which is not for sale";
            return delta;
        }
        // An auction sells for its highest bid, anything else for the printed price.
        if (mGame.GetIngameMode() == Game::IngameMode::Auction && mGame.mAuctionHouse) {
            return -mGame.mAuctionHouse->GetHighestAmount();
        }
        return -p->mBuyout;
    }
    case Why::Building:
    case Why::Selling:
    case Why::Mortgage:
    case Why::Redemption: {
        const Property* p = property();
        if (!p || static_cast<int>(t->mTileOwner) != seat) {
            what = std::string("a ") + Name(why.mWhy) + " on square " + std::to_string(why.mRef) + ", which seat " +
                   std::to_string(seat) + " does not own";
            return delta;
        }
        if (why.mWhy == Why::Building) return -p->mConstruction;
        // Integer division rounds an odd price down: a buyout of 75 mortgages for 37.
        if (why.mWhy == Why::Selling) return p->mConstruction / 2;
        if (why.mWhy == Why::Mortgage) return p->mBuyout / 2;
        return -p->mRedeemValue;
    }
    case Why::JailFine: return -kJailFine;
    case Why::ChoiceFine: return -kChoiceFine;
    case Why::Card: {
        if (why.mRef == kCollectFromEveryone) return delta; // a transfer, balanced below
        if (seat != mGame.GetActiveID()) {
            what = "card money for seat " + std::to_string(seat) + ", which did not draw";
            return delta;
        }
        if (const auto amount = CardAmount(mGame, why.mRef, seat)) return *amount;
        what = "money from card " + std::to_string(why.mRef) + ", which moves none";
        return delta;
    }
    case Why::KeepMortgaged:
    case Why::RedeemAll:
        // A settlement is the receiver's: whoever holds the device, the seat that holds the deeds pays.
        for (const Card* c : mGame.SettlementDeeds()) {
            // One booking pays for the whole settlement, so every deed in it must already be held
            // by the paying seat, and the list must still be filled when the money is booked.
            if (c && static_cast<int>(c->GetOwner()) != seat) {
                what = std::string("a ") + Name(why.mWhy) + " paid by seat " + std::to_string(seat) + " for square " +
                       std::to_string(c->GetCardID()) + ", which seat " + std::to_string(static_cast<int>(c->GetOwner())) + " holds";
                return delta;
            }
        }
        return why.mWhy == Why::KeepMortgaged ? -KeepFee() : -RedeemCost();
    case Why::Rent:
    case Why::Trade: return delta; // transfers, checked as pairs
    case Why::RestPot: return delta; // what levies and fines put in, kept by the rules
    case Why::Unstated: what = "money moved without a reason"; return delta;
    }
    return delta;
}

int MoneyAudit::KeepFee() const {
    int fee = 0;
    for (const Card* c : mGame.SettlementDeeds()) {
        // The halving and the tenth are both cut to whole money deed by deed, before summing. Two
        // deeds with a buyout of 150 cost 7 each, 14 in all, where a tenth of the total would give
        // 15.
        if (c && c->mProperty) fee += static_cast<int>(static_cast<float>(c->mProperty->mBuyout / 2) * 0.1f);
    }
    return fee;
}

int MoneyAudit::RedeemCost() const {
    int cost = 0;
    for (const Card* c : mGame.SettlementDeeds()) {
        if (c && c->mProperty) cost += c->mProperty->mRedeemValue;
    }
    return cost;
}

void MoneyAudit::OnBooking(int seat, int delta, const GameManager::Booking& why) {
    if (seat < 0 || seat >= static_cast<int>(mLedger.size())) {
        Fault(std::string(Name(why.mWhy)) + " money booked for seat " + std::to_string(seat) + ", which is not in the match");
        return;
    }
    // The ledger takes the booking before it is judged, so a wrong amount is reported as such and
    // does not also show up in Check as unbooked money.
    mLedger[static_cast<std::size_t>(seat)] += delta;
    const std::string booking = std::string(Name(why.mWhy)) + " of " + std::to_string(delta) + " for seat " + std::to_string(seat);
    if (mGame.GetPlayer(seat).mIsBankrupt) Fault(booking + ", which is bankrupt");

    // The owner's credit must follow the payer's rent at once.
    if (mRent) {
        // If 50 was taken for square 6 owned by seat 2, the next booking must be rent of +50 for
        // seat 2 with ref 6. Whatever comes instead closes the pending rent and is not judged
        // further.
        if (why.mWhy != Why::Rent || delta != mRent->mAmount || seat != mRent->mOwner || why.mRef != mRent->mTile) {
            Fault(Balance() + " (next came " + booking + ")");
        }
        mRent.reset();
        return;
    }
    const bool transfer = why.mWhy == Why::Trade || (why.mWhy == Why::Card && why.mRef == kCollectFromEveryone);
    if (!transfer && mTransferSum != 0) Fault(Balance() + " (next came " + booking + ")");
    if (transfer) {
        // A sum of zero means that the previous transfer is complete, so this booking starts a new
        // one and names its kind. A trade that books -100 for one seat and +100 for the other
        // returns to zero.
        if (mTransferSum == 0) mTransferKind = why.mWhy;
        mTransferSum += delta;
        // For a trade, mRef is the other seat and not a square.
        if (why.mWhy == Why::Trade && (why.mRef == seat || why.mRef < 0 || why.mRef >= mGame.mPlayerCount)) {
            Fault(booking + " with seat " + std::to_string(why.mRef));
        }
        // The product of the two signs is positive when the drawer receives or another seat pays,
        // and negative the other way round. A delta of zero counts as paying.
        if (why.mWhy == Why::Card && (delta > 0 ? 1 : -1) * (seat == mGame.GetActiveID() ? 1 : -1) < 0) {
            Fault(booking + ": the drawer collects from every other seat");
        }
        return;
    }
    if (why.mWhy == Why::Rent) {
        const int due = RentDue(mGame, why.mRef);
        const int payer = mGame.GetActiveID();
        const Tile* t = TileAt(mGame, why.mRef);
        const Piece* piece = mGame.GetPlayer(payer).mPiece;
        if (delta >= 0 || seat != payer) {
            Fault(booking + ": rent is paid by the seat that landed, seat " + std::to_string(payer));
        } else if (!piece || piece->GetTileID() != why.mRef) {
            Fault(booking + " for square " + std::to_string(why.mRef) + ", where its piece does not stand");
        } else if (-delta != due) {
            Fault(booking + " for square " + std::to_string(why.mRef) + ": the rent due is " + std::to_string(due));
        }
        // Remembers the amount actually taken, even if it was wrong, so the owner's credit is
        // matched with the payment. An owner of -1, for a square that does not exist, matches no
        // seat.
        mRent = PendingRent{why.mRef, t ? static_cast<int>(t->mTileOwner) : -1, -delta};
        return;
    }
    std::string what;
    const int expected = Expected(seat, why, delta, what);
    if (!what.empty()) {
        Fault(booking + ": " + what);
    } else if (expected != delta) {
        Fault(booking + (why.mRef >= 0 ? " (ref " + std::to_string(why.mRef) + ")" : std::string()) + ": the rules move " +
              std::to_string(expected));
    }
}

// Call it between actions, not halfway through a transfer, since an open one counts as a fault.
// The ledger comparison comes last and catches money that changed without any booking.
std::string MoneyAudit::Check() {
    if (!mFault.empty()) return mFault;
    if (std::string b = Balance(); !b.empty()) return b;
    for (int i = 0; i < mGame.mPlayerCount && i < static_cast<int>(mLedger.size()); ++i) {
        const int now = mGame.GetPlayer(i).mMoney;
        if (now != mLedger[static_cast<std::size_t>(i)]) {
            return "seat " + std::to_string(i) + " has " + std::to_string(now) + " but its booked money is " +
                   std::to_string(mLedger[static_cast<std::size_t>(i)]);
        }
    }
    return {};
}

// The returned callback shares the entry and the fault text and does not refer to the audit
// itself. A second run is therefore still counted after ForgetCompleted has dropped the entry from
// the list.
CompletionAudit::JobQueueComplete CompletionAudit::Wrap(const std::string& call, int action, JobQueueComplete inner) {
    auto entry = std::make_shared<Entry>(Entry{call, action, 0, mNow()});
    mEntries.push_back(entry);
    return [entry, fault = mFault, inner = std::move(inner)] {
        if (++entry->mRuns == 2 && fault->empty()) {
            *fault = "the completion of action " + std::to_string(entry->mAction) + " (" + entry->mCall + ") ran twice";
        }
        if (inner) inner();
    };
}

void CompletionAudit::ForgetCompleted() {
    // Removal keeps the remaining entries in the order they were wrapped, which lets Fault take
    // the front one as the oldest.
    std::erase_if(mEntries, [](const auto& e) { return e->mRuns > 0; });
}

std::string CompletionAudit::Fault() {
    if (!mFault->empty()) return *mFault;
    // The oldest action still waiting has waited longest.
    ForgetCompleted();
    if (!mEntries.empty() && mNow() - mEntries.front()->mStarted > kLongestWait) {
        const Entry& e = *mEntries.front();
        return "the completion of action " + std::to_string(e.mAction) + " (" + e.mCall + ") has not run after " +
               std::to_string(static_cast<int>(mNow() - e.mStarted)) + " s";
    }
    return {};
}

std::string CompletionAudit::FaultAtEnd() {
    if (std::string f = Fault(); !f.empty()) return f;
    // Fault has just removed the completed entries, so what remains has never run.
    if (mEntries.empty()) return {};
    std::string list;
    for (const auto& e : mEntries) {
        list += (list.empty() ? "" : ", ") + ("action " + std::to_string(e->mAction) + " (" + e->mCall + ")");
    }
    return "the match ended with completions that never ran: " + list;
}

// Must see the call before the match applies it, because it notes the money and owners to compare
// with later. Calls other than an accepted trade leave mPending as it is.
void TradeAudit::OnAction(const std::string& call) {
    if (call.rfind("OnAcceptTrade,", 0) != 0) return;
    const Parsed<GameAction> action = ParseCallText(call);
    const auto* accept = action.Ok() ? std::get_if<Calls::OnAcceptTrade>(&*action.mValue) : nullptr;
    if (!accept) return;
    Pending p;
    p.mCall = call;
    p.mInitiator = accept->mInitiatorID;
    p.mDecider = accept->mDeciderID;
    if (p.mInitiator >= mGame.mPlayerCount || p.mDecider >= mGame.mPlayerCount) return;
    p.mInitiatorMoney = mGame.GetPlayer(p.mInitiator).mMoney;
    p.mDeciderMoney = mGame.GetPlayer(p.mDecider).mMoney;
    // The three lists grow together, so one index stands for the same deed in each. Ids without a
    // card are passed over and take no part in the check.
    auto note = [&](const CardList& list, int receiver) {
        for (int id : list) {
            const Tile* t = TileAt(mGame, id);
            if (!t || !t->mCard) continue;
            p.mTiles.push_back(t->GetID());
            p.mReceivers.push_back(receiver);
            p.mOwners.push_back(static_cast<int>(t->mTileOwner));
        }
    };
    note(accept->mIncoming, p.mInitiator);
    note(accept->mOutgoing, p.mDecider);
    mPending = std::move(p);
}

// Call it once the trade has been applied or refused; the record is used up, so a second call
// finds nothing to check. A refused trade passes with every owner and both balances unchanged. A
// trade of money alone has no deeds, which leaves both all and none true, and passes as well.
std::string TradeAudit::Check() {
    if (!mPending) return {};
    const Pending p = std::move(*mPending);
    mPending.reset();
    bool all = true;
    bool none = true;
    for (std::size_t i = 0; i < p.mTiles.size(); ++i) {
        const int owner = static_cast<int>(TileAt(mGame, p.mTiles[i])->mTileOwner);
        all = all && owner == p.mReceivers[i];
        none = none && owner == p.mOwners[i];
    }
    if (!all && !none) return "the trade " + p.mCall + " moved some of its deeds and not the others";
    const bool moneyMoved = mGame.GetPlayer(p.mInitiator).mMoney != p.mInitiatorMoney || mGame.GetPlayer(p.mDecider).mMoney != p.mDeciderMoney;
    // Past the test above, not all means that no deed moved, so changed money is the sign of a
    // trade half done.
    if (!all && moneyMoved) return "the trade " + p.mCall + " moved money but none of its deeds";
    return {};
}

} // namespace sim
