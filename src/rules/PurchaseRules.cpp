/*
 * Handles what follows when a seat lands on a property square: the offer, the purchase or the
 * rent. OnShowPossibleOptions stores the square in mCurrentTileID and shows the offer; a buy
 * button submits a call, and its executing counterpart ends in Purchase, which checks everything
 * again before money moves. OnPayRent works out the amount by the kind of square, moves it from
 * the active seat to the owner and ends the turn. The Pay functions it uses only compute an
 * amount.
 */
#include "rules/PurchaseRules.h"

#include "rules/GameManager.h"
#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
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

// Rent per point of the roll: a roll of 7 costs 28 when the owner has one utility in play and 70
// when it has both.
constexpr int kUtilityMultiplierOne = 4;
constexpr int kUtilityMultiplierBoth = 10;

} // namespace

// Sets mCurrentTileID first, because the buttons and Purchase read the square from there and not
// from the piece.
void PurchaseRules::OnShowPossibleOptions(Piece& piece) {
    const int t = piece.GetTileID();
    mGame.mCurrentTileID = t;
    Tile* tile = mGame.mBoard->GetTile(t);
    // Leaves without ending the turn: a square that is no property has no offer to make here.
    if (!tile || !Game::IsPropertyType(tile->mTileType)) return;
    // Nothing can be bought from another owner, and a seat whose time ran out gets no offer, so
    // the turn ends at once instead of waiting for a button.
    if (tile->mTileOwner != Game::Owner::Banker || mGame.mTimedOut) {
        mGame.OnTurnComplete();
        return;
    }
    // A square whose colour band is not active is previewed in white.
    const platform::ui::Color color = tile->mColorBand.IsActive() ? tile->mColorBand.GetColor() : platform::ui::Color::White();
    if (mGame.mCardManager) {
        mGame.mCardManager->PreviewCard(t, color, tile->mTileOwner, false);
        mGame.mCardManager->OnShowTileOptions(piece, *tile, tile->mTileType);
    }
    mGame.mBoard->DisplayForSaleBoard(t);
}

// Buys nothing by itself. The call carries the square's number, and money moves only when
// OnBuySite is played.
void PurchaseRules::BuySite() {
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.HideForSaleButtons(); // pressed once
    mGame.Submit(Calls::OnBuySite{mGame.mCurrentTileID});
}

void PurchaseRules::BuyStation() {
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.HideForSaleButtons(); // pressed once
    mGame.Submit(Calls::OnBuyStation{mGame.mCurrentTileID});
}

void PurchaseRules::BuyUtility() {
    if (mGame.IsOnlineMultiplayer() && mGame.mRoom) mGame.HideForSaleButtons(); // pressed once
    mGame.Submit(Calls::OnBuyUtility{mGame.mCurrentTileID});
}

void PurchaseRules::OnBuySite(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    Purchase(Game::TileTypes::City, "OnBuySite", activeID, auctionCost, std::move(OnJobComplete));
}

void PurchaseRules::OnBuyStation(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    Purchase(Game::TileTypes::Station, "OnBuyStation", activeID, auctionCost, std::move(OnJobComplete));
}

void PurchaseRules::OnBuyUtility(int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    // ElectricCompany stands for both utility kinds here; Purchase accepts a Waterworks square
    // under it as well.
    Purchase(Game::TileTypes::ElectricCompany, "OnBuyUtility", activeID, auctionCost, std::move(OnJobComplete));
}

// The one path for all purchases, from a button or an auction. It checks, takes the money, hands
// over the deed, reports and ends the turn. OnJobComplete is completed on refusal too, so whoever
// waits for the job is not left hanging.
void PurchaseRules::Purchase(Game::TileTypes kind, const char* call, int activeID, int auctionCost, JobQueueComplete OnJobComplete) {
    if (kind == Game::TileTypes::City) {
        // Traced before the checks, so a refused purchase also leaves its trace.
        mGame.Trace(Calls::OnBuySite{mGame.mCurrentTileID}, OnJobComplete);
    } else if (kind == Game::TileTypes::Station) {
        mGame.Trace(Calls::OnBuyStation{mGame.mCurrentTileID}, OnJobComplete);
    } else {
        mGame.Trace(Calls::OnBuyUtility{mGame.mCurrentTileID}, OnJobComplete);
    }
    const int buyer = activeID == -1 ? mGame.mActiveID : activeID;
    Tile* tile = mGame.mBoard->GetTile(mGame.mCurrentTileID);
    const bool utility = tile && Game::IsUtility(tile->mTileType);
    // Cities and stations must match the kind exactly, while the utility call accepts either
    // utility. A missing square makes this false.
    const bool rightKind = tile && (kind == Game::TileTypes::ElectricCompany ? utility : tile->mTileType == kind);
    // A purchase of a square that is not for sale (another kind, owned already, or no seat to buy
    // it) would take money for nothing or give one deed two owners; a negative price would pay
    // the buyer.
    // Online, bought at its price only by the seat standing on it: a press from an earlier turn of
    // the same seat, played late (a time-out overtook it), finds the piece elsewhere and buys nothing.
    const bool standsThere = auctionCost != -1 || !mGame.IsOnlineMultiplayer() ||
                             (mGame.ValidSeat(buyer) && mGame.GetPlayer(buyer).mPiece &&
                              mGame.GetPlayer(buyer).mPiece->GetTileID() == mGame.mCurrentTileID);
    // rightKind has to be tested first: it is false for a null tile, and the tests after it
    // dereference tile. An auction price of 0 passes, and -1 means the printed price, so only
    // values below -1 are refused.
    if (!rightKind || !tile->mCard || tile->mTileOwner != Game::Owner::Banker || !mGame.ValidSeat(buyer) || auctionCost < -1 ||
        !standsThere) {
        mCtx.mDebugger.Log(std::string(call) + " refused: square " + std::to_string(mGame.mCurrentTileID) + " is not for sale to seat " +
                               std::to_string(buyer),
                           Debugger::GameEvent);
        // A refusal ends the job but not the turn.
        Complete(OnJobComplete);
        return;
    }
    const Property& p = mGame.GetProperty(mGame.mCurrentTileID);
    // With a buyout of 200, an auctionCost of -1 charges 200 and an auctionCost of 90 charges 90.
    const int price = auctionCost == -1 ? p.mBuyout : auctionCost;
    // Seat numbers and the Owner values of seats are the same numbers, so the cast is all that is
    // needed.
    const auto owner = static_cast<Game::Owner>(buyer);
    mGame.DeductMoney(buyer, price, {MoneyReason::Purchase, mGame.mCurrentTileID});
    mGame.mBoard->ShowTip(Board::Tips::None);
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
    mGame.GetPlayer(buyer).BoughtTile(*tile);
    mGame.mBoard->CloseForSaleBoard();
    const char* title = kind == Game::TileTypes::City ? "LAND BOUGHT" : kind == Game::TileTypes::Station ? "STATION BOUGHT" : "UTILITY BOUGHT";
    mGame.mBoard->AddNotification(Board::NotificationType::BoughtSite, buyer, -1, tile->mCard, price, title);
    if (kind == Game::TileTypes::City) {
        mGame.LogEvent(Game::LogType::BoughtCity, buyer, mGame.mBoard->GetCityName(mGame.mCurrentTileID), price);
    } else {
        mGame.LogEvent(kind == Game::TileTypes::Station ? Game::LogType::BoughtStation : Game::LogType::BoughtUtility, buyer, p.mName, price);
    }
    // The turn is ended before the job is reported complete, so the job covers the whole purchase.
    mGame.OnTurnComplete();
    Complete(OnJobComplete);
}

// Counts for whoever owns the square, not for the seat standing on it. An unowned square gives 0,
// and mortgaged deeds are not counted, so they lower the rent of the owner's other stations and
// utilities.
int PurchaseRules::GetTypeCount(int index, Game::TileTypes type) const {
    const Tile* tile = mGame.mBoard->GetTile(index);
    if (!tile) return 0;
    const int owner = static_cast<int>(tile->mTileOwner);
    if (owner < 0 || owner >= Game::kSeats) return 0;
    int n = 0;
    for (const Card* c : mGame.GetPlayer(owner).mOwnedCards) {
        if (c && c->mTile && c->mTile->mTileType == type && c->IsCardInPlay()) ++n;
    }
    return n;
}

// Entry 0 of the table is the bare rent, 1 to 4 the rent by houses and 5 the hotel. With 10, 50,
// 150, 450, 625, 750 a square with two houses costs 150, and a bare one costs 10, or 20 when the
// owner has the whole group in play.
int PurchaseRules::PayCityRent(Tile& tile, int /*rentValue*/, int tileID) {
    const Property& p = mGame.GetProperty(tileID);
    if (!p.mRentValues || p.mRentValues->empty()) return 0;
    const std::vector<int>& table = *p.mRentValues;
    // Tables are checked when the board is read; an index past the end takes the last entry.
    auto at = [&table](std::size_t i) { return table[std::min(i, table.size() - 1)]; };
    // Must come before the house test: a hotel square still has four houses and would otherwise
    // charge entry 4.
    if (tile.mHasHotel) return at(5);
    if (tile.mHouses > 0) return at(static_cast<std::size_t>(tile.mHouses));
    const int owner = static_cast<int>(tile.mTileOwner);
    const int group = static_cast<int>(tile.mGroup);
    const bool whole = owner >= 0 && owner < Game::kSeats &&
                       mGame.GetPlayer(owner).IsOwnerOfAllCardsInGroup(mGame.mBoard->GetGroupCounts(group), tile.mGroup);
    return whole ? 2 * at(0) : at(0);
}

int PurchaseRules::PayStationRent(int /*rentValue*/, int id) {
    const Property& p = mGame.GetProperty(id);
    const int n = GetTypeCount(id, Game::TileTypes::Station);
    if (!p.mRentValues || p.mRentValues->empty() || n < 1) return 0;
    // The table is indexed by stations held less one: three stations read entry 2. A count beyond
    // the table takes the last entry, and n is at least 1 here, so the subtraction cannot wrap.
    const std::size_t i = std::min(static_cast<std::size_t>(n - 1), p.mRentValues->size() - 1);
    return (*p.mRentValues)[i];
}

// The two kinds are counted separately because GetTypeCount matches one exact type. The rent uses
// the match's current mRoll, so that must still be the roll that brought the piece here.
int PurchaseRules::PayECWWRent(int /*rentValue*/, int id) {
    const int n = GetTypeCount(id, Game::TileTypes::ElectricCompany) + GetTypeCount(id, Game::TileTypes::Waterworks);
    return (n == 2 ? kUtilityMultiplierBoth : kUtilityMultiplierOne) * mGame.mRoll;
}

// The payer is the active seat; the piece only tells which square is meant. The turn ends whether
// or not rent was due.
void PurchaseRules::OnPayRent(Piece& piece) {
    const int t = piece.GetTileID();
    Tile* tile = mGame.mBoard->GetTile(t);
    const int payer = mGame.mActiveID;
    const int owner = tile ? static_cast<int>(tile->mTileOwner) : Game::kBanker;
    // No rent on a missing, unowned or mortgaged square, nor on the payer's own.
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
        mGame.mBoard->AddNotification(Board::NotificationType::PaidRent, payer, owner, nullptr, rent);
        // The same amount is taken and credited under the same reason and square, so no money
        // appears or vanishes between the two bookings.
        mGame.DeductMoney(payer, rent, {MoneyReason::Rent, t});
        mGame.CreditMoney(owner, rent, {MoneyReason::Rent, t});
        const std::string receiver = site ? mGame.GetPlayer(owner).mName : std::string(Game::OwnerName(static_cast<Game::Owner>(owner)));
        mGame.LogEvent(Game::LogType::PayRent, payer, receiver, rent);
    }
    mGame.OnTurnComplete();
}

} // namespace Quarn::Vexil::Tollaro
