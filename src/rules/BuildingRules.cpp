/*
 * Lets a seat build, sell, mortgage and redeem by tapping squares, and runs the board modes in
 * which those taps mean something. Entering a mode hides the pieces, dims the board, opens the
 * mode's window and marks the local seat's eligible squares. OnTileClick then picks a request
 * method by mIngameMode; it submits a call for the active seat, and the matching handler
 * (OnBuildHousesAndHotel, OnRedeemCard and so on) carries it out. The handlers check the seat and
 * square afresh, because a call may come from another device, and they complete their job on
 * refusal as well as on success.
 */
#include "rules/BuildingRules.h"

#include "rules/GameManager.h"
#include "rules/AuctionRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/MatchSaver.h"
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

// Used for the log text only. None and Auction give an empty text, since neither is entered
// through EnterMode.
const char* ModeName(Game::IngameMode mode) {
    switch (mode) {
    case Game::IngameMode::Build: return "BuildMode";
    case Game::IngameMode::Sell: return "SellMode";
    case Game::IngameMode::Mortgage: return "MortgageMode";
    case Game::IngameMode::Redeem: return "RedeemMode";
    default: return "";
    }
}

} // namespace

// Here `cost` is money the seat receives, while in OnRedeemedCard it is money the seat pays.
void BuildingRules::OnMortgagedCard(const std::string& text, int cost, int ID, int tileID) {
    mCtx.mDebugger.Log("OnMortgagedCard", Debugger::Features);
    mGame.CreditMoney(ID, cost, {MoneyReason::Mortgage, tileID});
    mGame.LogEvent(Game::LogType::Mortgage, ID, text, cost);
    // Only the person in the mortgage mode has highlighting to refresh.
    if (ID == mGame.mLocalID && mGame.mIngameMode == Game::IngameMode::Mortgage) {
        // Dimming comes first and marking second: the mortgage just made can change which squares
        // qualify, and a mark left from before would still invite a tap.
        mGame.mBoard->ToggleTilesEligibility(true);
        mGame.GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Mortgage);
    }
}

// The balance is not tested here; OnRedeemCard refuses a seat that holds less than the redeem
// value.
void BuildingRules::OnRedeemedCard(const std::string& text, int cost, int ID, int tileID) {
    mCtx.mDebugger.Log("OnRedeemCard", Debugger::Features);
    mGame.DeductMoney(ID, cost, {MoneyReason::Redemption, tileID});
    mGame.LogEvent(Game::LogType::Redeem, ID, text, cost);
    if (ID == mGame.mLocalID && mGame.mIngameMode == Game::IngameMode::Redeem) {
        mGame.mBoard->ToggleTilesEligibility(true);
        mGame.GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Redeem);
    }
}

// Hides the pieces of bankrupt seats too, whereas ShowPawns leaves those hidden. A seat without a
// piece is skipped in both.
void BuildingRules::HidePawns() {
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        const Player& p = mGame.mPlayers[static_cast<std::size_t>(i)];
        if (p.mPiece) p.mPiece->pieceObject.SetActive(false);
    }
}

void BuildingRules::ShowPawns() {
    for (int i = 0; i < mGame.mPlayerCount; ++i) {
        const Player& p = mGame.mPlayers[static_cast<std::size_t>(i)];
        if (p.mPiece && !p.mIsBankrupt) p.mPiece->pieceObject.SetActive(true);
    }
}

void BuildingRules::BuildMode() { EnterMode(Game::IngameMode::Build); }

void BuildingRules::SellMode() { EnterMode(Game::IngameMode::Sell); }

void BuildingRules::MortgageMode() { EnterMode(Game::IngameMode::Mortgage); }

void BuildingRules::RedeemMode() { EnterMode(Game::IngameMode::Redeem); }

// The order matters. ResetMode sets the mode to None, brings the pieces back and can lift the
// dimming, so hiding the pieces, setting the new mode and dimming must all follow it. Switching
// from Sell to Build therefore shows the pieces and hides them again within one call.
void BuildingRules::EnterMode(Game::IngameMode mode) {
    // An auction owns the board until it closes.
    if (mGame.mIngameMode == Game::IngameMode::Auction) return;
    mCtx.mAudio.PlayButtonTap();
    mCtx.mDebugger.Log(std::string(ModeName(mode)) + " : localID " + std::to_string(mGame.mLocalID), Debugger::Features);
    ResetMode();
    HidePawns();
    mGame.mIngameMode = mode;
    mGame.mBoard->ToggleTilesEligibility(true);
    switch (mode) {
    case Game::IngameMode::Build: mGame.mBoard->DisplayBuildBoard(); break;
    case Game::IngameMode::Sell: mGame.mBoard->DisplaySellBoard(); break;
    case Game::IngameMode::Mortgage: mGame.mBoard->DisplayMortgageBoard(); break;
    case Game::IngameMode::Redeem: mGame.mBoard->DisplayRedeemBoard(); break;
    default: break;
    }
    // Marking comes last because the dimming above would wipe the marks. Without a local seat the
    // board simply stays dimmed.
    if (const Player* local = mGame.GetLocalPlayer()) local->LoadEligibleProperties(mode);
}

void BuildingRules::LeaveMode(Game::IngameMode mode) {
    // The pieces hidden on entering come back however the mode is left, its window's close
    // button included; otherwise the board would show no pieces until the next roll.
    const bool wasActive = mGame.mIngameMode == mode;
    // Clears whichever mode is on, not just the one passed in; ResetMode relies on that. An
    // auction keeps its mode, so closing one of these windows cannot end it.
    if (mGame.mIngameMode != Game::IngameMode::Auction) mGame.mIngameMode = Game::IngameMode::None;
    if (wasActive) ShowPawns();
    // The for-sale window keeps its own dimming.
    if (!mGame.mBoard->IsForSaleShowing()) mGame.mBoard->ToggleTilesEligibility(false);
    switch (mode) {
    case Game::IngameMode::Build: mGame.mBoard->CloseBuildBoard(); break;
    case Game::IngameMode::Sell: mGame.mBoard->CloseSellBoard(); break;
    case Game::IngameMode::Mortgage: mGame.mBoard->CloseMortgageBoard(); break;
    case Game::IngameMode::Redeem: mGame.mBoard->CloseRedeemBoard(); break;
    default: break;
    }
}

void BuildingRules::CloseBuildMode() { LeaveMode(Game::IngameMode::Build); }

void BuildingRules::CloseSellMode() { LeaveMode(Game::IngameMode::Sell); }

void BuildingRules::CloseMortgageMode() { LeaveMode(Game::IngameMode::Mortgage); }

void BuildingRules::CloseRedeemMode() { LeaveMode(Game::IngameMode::Redeem); }

void BuildingRules::ResetMode() {
    // Whichever mode hid the pieces, they come back with it.
    const bool inMode = mGame.mIngameMode != Game::IngameMode::None && mGame.mIngameMode != Game::IngameMode::Auction;
    // Leaving the build mode clears the mode and lifts the dimming for all four windows; the
    // other three then only need closing.
    CloseBuildMode();
    // CloseBuildMode shows the pieces only if the mode was Build. Coming from Sell, its wasActive
    // is false and this line brings them back, which is why inMode is read before the mode is
    // cleared.
    if (inMode) ShowPawns();
    mGame.mBoard->CloseSellBoard();
    mGame.mBoard->CloseMortgageBoard();
    mGame.mBoard->CloseRedeemBoard();
}

void BuildingRules::OnTileClick(Tile& tile) {
    // Online a tap waits for its call: the board stays dimmed until that call has been played.
    if (mGame.mTileCallInFlight) return;
    // Taken before the tap is handled, so that the comparison at the end can tell whether this tap
    // relayed a call. A tap that only opens a preview or the insufficient-funds window should
    // leave the board usable.
    const std::uint64_t relayed = mGame.mRelayed;
    switch (mGame.mIngameMode) {
    case Game::IngameMode::None: {
        // The preview takes the colour of the square's band; a square whose band is inactive gets
        // white.
        const platform::ui::Color color = tile.mColorBand.IsActive() ? tile.mColorBand.GetColor() : platform::ui::Color::White();
        if (mGame.mCardManager) mGame.mCardManager->PreviewCard(tile.GetID(), color, Game::Owner::Player1, true);
        break;
    }
    case Game::IngameMode::Build: BuildHousesAndHotel(tile); break;
    case Game::IngameMode::Sell: SellHousesAndHotel(tile); break;
    case Game::IngameMode::Mortgage: MortgageCard(tile); break;
    case Game::IngameMode::Redeem: RedeemCard(tile); break;
    case Game::IngameMode::Auction: break;
    }
    // If the counter stood at 7 and is now 8, a call is on its way. The flag makes further taps
    // return at the top, so a quick second tap cannot send a second call; nothing in this method
    // clears it again.
    if (mGame.mRelayed != relayed && mGame.mBoard) {
        mGame.mTileCallInFlight = true;
        mGame.mBoard->ToggleTilesEligibility(true);
    }
}

// Turns a tap into a request. Four houses mean the next building is the hotel, which costs the
// same as one house. Having exactly the price is enough.
void BuildingRules::BuildHousesAndHotel(Tile& tile) {
    const int id = tile.GetID();
    if (id < 0 || id >= mGame.NumberOfTiles()) return;
    const int c = mGame.GetProperty(id).mConstruction;
    const int h = tile.mHouses;
    if (mGame.GetActivePlayer().mMoney < c) {
        mGame.mBoard->CloseBuildBoard();
        mGame.mBoard->OpenInsufficientFundBoard();
        return;
    }
    const bool hotel = h == 4;
    // For a construction cost of 100, a square with two houses sends houseCost 100, hotelCost 100,
    // houses 1, false; one with four houses sends 0, 100, 0, true. The hotel cost is filled in
    // even for a house, and the handler allows for it.
    BuildHousesAndHotel(tile, id, hotel ? 0 : c, c, hotel ? 0 : 1, hotel);
}

void BuildingRules::BuildHousesAndHotel(Tile& /*tile*/, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel) {
    // The online relay plugs in here; locally the action is carried out at once.
    mGame.Submit(Calls::OnBuildHousesAndHotel{tileIndex, houseCost, hotelCost, houses, buildHotel, mGame.mActiveID});
}

void BuildingRules::OnBuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel,
                                        int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnBuildHousesAndHotel{tileIndex, houseCost, hotelCost, houses, buildHotel, ID}, OnJobComplete);
    // What is built and what it costs follow from the square and the rules alone: the call's
    // figures may come from another device, so they are reported and never used.
    const int id = tile.GetID();
    // The order of the tests matters: the seat number is proved valid before GetPlayer uses it,
    // and the card is known to exist before it is dereferenced.
    const bool eligible = mGame.ValidSeat(ID) && tile.mCard && !mGame.GetPlayer(ID).mIsBankrupt && mGame.GetPlayer(ID).CanBuildOn(*tile.mCard);
    const int cost = id >= 0 && id < mGame.NumberOfTiles() ? mGame.GetProperty(id).mConstruction : 0;
    if (!eligible || mGame.GetPlayer(ID).mMoney < cost) {
        mCtx.mDebugger.Log("OnBuildHousesAndHotel refused on square " + std::to_string(tileIndex) + " for seat " + std::to_string(ID) +
                               (eligible ? ": not enough money" : ": nothing may be built there"),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    // Read before the tile is told of the new building, as the choice between house and hotel
    // rests on the four houses standing now.
    const bool hotel = tile.mHouses == 4;
    // For a house only houseCost counts, since the request also carries the price as hotelCost:
    // 100 and 100 must read as 100, not 200. For a hotel it is 0 + 100. A mismatch is only logged;
    // the board's price is charged either way.
    const int asked = buildHotel ? houseCost + hotelCost : houseCost;
    if (hotel != buildHotel || asked != cost || (hotel ? houses != 0 : houses != 1)) {
        mCtx.mDebugger.Log("OnBuildHousesAndHotel on square " + std::to_string(id) + ": the call's figures are not the board's; " +
                               (hotel ? "the hotel" : "one house") + " for " + std::to_string(cost) + " is built",
                           Debugger::GameEvent);
    }
    mGame.DeductMoney(ID, cost, {MoneyReason::Building, id});
    const std::string city = mGame.mBoard->GetCityName(id);
    if (hotel) {
        // The callback holds `this`, so this object must still exist when the tile calls it.
        tile.OnHotelBuilt([this] { OnConstructionVFXComplete(); });
        mGame.LogEvent(Game::LogType::BuiltHotel, ID, city, cost);
    } else {
        tile.OnHouseBuilt([this] { OnConstructionVFXComplete(); });
        mGame.LogEvent(Game::LogType::BuiltHouse, ID, city, cost);
    }
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

// Runs when the tile reports its effect done, by which time the turn may have passed or the mode
// been left; marking squares then would light up a board nobody is building on. Otherwise the
// marks are renewed, since the building and its price can change what qualifies.
void BuildingRules::OnConstructionVFXComplete() {
    if (mGame.mActiveID != mGame.mLocalID || mGame.mIngameMode != Game::IngameMode::Build) return;
    mGame.mBoard->ToggleTilesEligibility(true);
    if (const Player* local = mGame.GetLocalPlayer()) local->LoadEligibleProperties(Game::IngameMode::Build);
}

// Offers half the construction cost, rounded down: 100 gives 50, and 75 gives 37. A hotel is told
// by mHasHotel here, while building looks for the four houses that come before one.
void BuildingRules::SellHousesAndHotel(Tile& tile) {
    const int id = tile.GetID();
    if (id < 0 || id >= mGame.NumberOfTiles()) return;
    const int c = mGame.GetProperty(id).mConstruction;
    if (tile.mHasHotel) {
        SellHousesAndHotel(tile, id, 0, c / 2, 0, true);
    } else {
        SellHousesAndHotel(tile, id, c / 2, 0, 1, false);
    }
}

void BuildingRules::SellHousesAndHotel(Tile& /*tile*/, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel) {
    mGame.Submit(Calls::OnSellHousesAndHotel{tileIndex, houseCost, hotelCost, houses, sellHotel, mGame.mActiveID});
}

// The seat is paid the property's mDemolition, not the sum in the call.
void BuildingRules::OnSellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel,
                                       int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnSellHousesAndHotel{tileIndex, houseCost, hotelCost, houses, sellHotel, ID}, OnJobComplete);
    mCtx.mDebugger.LogPlain("OnSellHousesAndHotel: " + std::to_string(ID) + "; mLocalID: " + std::to_string(mGame.mLocalID));
    // As with building: the square's top building is sold at the board's price, whatever the call says.
    const int id = tile.GetID();
    if (!mGame.ValidSeat(ID) || !tile.mCard || mGame.GetPlayer(ID).mIsBankrupt || !mGame.GetPlayer(ID).CanSellFrom(*tile.mCard)) {
        mCtx.mDebugger.Log("OnSellHousesAndHotel refused on square " + std::to_string(tileIndex) + " for seat " + std::to_string(ID),
                           Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    const int amount = mGame.GetProperty(id).mDemolition;
    const bool hotel = tile.mHasHotel;
    // Both costs can be added here, because a sale request sets the unused one to 0: 50 + 0 for a
    // house, 0 + 50 for a hotel. As with building, a difference is logged and the sale goes ahead.
    if (hotel != sellHotel || houseCost + hotelCost != amount || (hotel ? houses != 0 : houses != 1)) {
        mCtx.mDebugger.Log("OnSellHousesAndHotel on square " + std::to_string(id) + ": the call's figures are not the board's; " +
                               (hotel ? "the hotel" : "one house") + " is sold for " + std::to_string(amount),
                           Debugger::GameEvent);
    }
    mGame.CreditMoney(ID, amount, {MoneyReason::Selling, id});
    const std::string city = mGame.mBoard->GetCityName(id);
    if (hotel) {
        tile.OnHotelSold();
        mGame.LogEvent(Game::LogType::SoldHotel, ID, city, amount);
    } else {
        tile.OnHouseSold();
        mGame.LogEvent(Game::LogType::SoldHouse, ID, " sold a house at " + city, amount);
    }
    // The marks are renewed at once, as the sale passes the tile no callback to wait for.
    if (ID == mGame.mLocalID && mGame.mIngameMode == Game::IngameMode::Sell) {
        mGame.mBoard->ToggleTilesEligibility(true);
        mGame.GetPlayer(ID).LoadEligibleProperties(Game::IngameMode::Sell);
    }
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

// No balance is looked at, because a mortgage brings money in; whether the deed may be mortgaged
// is decided in OnMortgageCard.
void BuildingRules::MortgageCard(Tile& tile) {
    mGame.Submit(Calls::OnMortgageCard{tile.GetID(), mGame.mActiveID});
}

// Moves no money itself: the credit and the log entry are made in OnMortgagedCard. The card and
// then the square are changed before the save is asked for.
void BuildingRules::OnMortgageCard(Tile& tile, int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnMortgageCard{tile.GetID(), ID}, OnJobComplete);
    Card* card = tile.mCard;
    // Only what the mortgage mode would offer: the owner's deed in play, out of any offer, with no
    // building on its group.
    if (!mGame.ValidSeat(ID) || !card || !mGame.mCardManager || mGame.GetPlayer(ID).mIsBankrupt || !mGame.GetPlayer(ID).CanMortgage(*card)) {
        mCtx.mDebugger.Log("OnMortgageCard refused on square " + std::to_string(tile.GetID()), Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    mCtx.mAudio.PlayMortgageProperty();
    mGame.mCardManager->MortgageCard(*card, ID);
    tile.PutOnMortgage();
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

void BuildingRules::RedeemCard(Tile& tile) {
    const Card* card = tile.mCard;
    // A square without a deed counts as 0, so it passes the money test and is left for
    // OnRedeemCard to refuse.
    const int value = card && card->mProperty ? card->mProperty->mRedeemValue : 0;
    if (mGame.GetActivePlayer().mMoney < value) {
        mGame.mBoard->CloseRedeemBoard();
        mGame.mBoard->OpenInsufficientFundBoard();
        return;
    }
    mGame.Submit(Calls::OnRedeemCard{tile.GetID(), mGame.mActiveID});
}

void BuildingRules::OnRedeemCard(Tile& tile, int ID, JobQueueComplete OnJobComplete) {
    mGame.Trace(Calls::OnRedeemCard{tile.GetID(), ID}, OnJobComplete);
    Card* card = tile.mCard;
    // The owner's mortgaged deed out of any offer, and only with the money to lift it.
    if (!mGame.ValidSeat(ID) || !card || !mGame.mCardManager || !card->mProperty || mGame.GetPlayer(ID).mIsBankrupt || !mGame.GetPlayer(ID).CanRedeem(*card) ||
        mGame.GetPlayer(ID).mMoney < card->mProperty->mRedeemValue) {
        mCtx.mDebugger.Log("OnRedeemCard refused on square " + std::to_string(tile.GetID()), Debugger::GameEvent);
        Complete(OnJobComplete);
        return;
    }
    mGame.mCardManager->RedeemCard(*card, ID);
    tile.PaidOffMortgage();
    mGame.Saver().SaveIfSettled();
    Complete(OnJobComplete);
}

} // namespace Quarn::Vexil::Tollaro
