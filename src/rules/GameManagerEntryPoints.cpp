// The rule areas' entry points as callers outside the rules reach them, on the match controller.
#include "rules/GameManager.h"

#include "rules/AuctionRules.h"
#include "rules/BuildingRules.h"
#include "rules/DebtRules.h"
#include "rules/JailRules.h"
#include "rules/MatchLog.h"
#include "rules/MatchSaver.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"

namespace Quarn::Vexil::Tollaro {

// The area's method returns nothing either, so returning its call is legal and keeps the void
// forwarders in the same form as those with a result. A new condition on buying belongs in the
// purchase area, since code that calls Purchases() directly does not pass through here.
void GameManager::BuySite() { return Purchases().BuySite(); }
void GameManager::BuyStation() { return Purchases().BuyStation(); }
void GameManager::BuyUtility() { return Purchases().BuyUtility(); }
void GameManager::OnPayRent(Piece& piece) { return Purchases().OnPayRent(piece); }
void GameManager::AuctionSite() { return Auctions().AuctionSite(); }
void GameManager::Bid() { return Auctions().Bid(); }
// The id comes first and the money second, the reverse of AuctionWon. Both are ints, so a swapped
// pair compiles silently.
void GameManager::AIBid(int id, int money) { return Auctions().AIBid(id, money); }
void GameManager::Fold() { return Auctions().Fold(); }
void GameManager::AIFold(int id) { return Auctions().AIFold(id); }
// Money comes before the ID here: 300 from seat 2 is AIBid(2, 300) but AuctionWon(300, 2).
void GameManager::AuctionWon(int money, int ID) { return Auctions().AuctionWon(money, ID); }
void GameManager::AuctionCancelled() { return Auctions().AuctionCancelled(); }
void GameManager::ReflectAuctionTimeChanges(double currentTime, double fullTime) { return Auctions().ReflectAuctionTimeChanges(currentTime, fullTime); }
// A const query, so Auctions() must be callable on a const controller; the const queries below ask
// the same of Debts() and Trades().
int GameManager::GetHighestMoney(int id) const { return Auctions().GetHighestMoney(id); }
void GameManager::HandleLocalPlayerInAuction() { return Auctions().HandleLocalPlayerInAuction(); }
// Acts on the active player, so there is no seat to pass. The completion is moved all the way into
// the piece's move, so it must not be used here after the call.
void GameManager::GoToJail(Game::LogType log, JobQueueComplete OnJobComplete) { return Jail().GoToJail(log, std::move(OnJobComplete)); }
// Takes no money by itself: the jail area submits a call for the active seat, and the fine is
// charged when OnPayJail100Fine plays it.
void GameManager::PayJail100Fine() { return Jail().PayJail100Fine(); }
// Submits a call in the same way, so the card is still held when this returns unless the call is
// played at once.
void GameManager::UseJailFreeCard() { return Jail().UseJailFreeCard(); }
// Cost, ID and tileID are three ints in a row, so the compiler cannot catch a changed order;
// OnRedeemedCard shares it.
void GameManager::OnMortgagedCard(const std::string& text, int cost, int ID, int tileID) { return Building().OnMortgagedCard(text, cost, ID, tileID); }
void GameManager::OnRedeemedCard(const std::string& text, int cost, int ID, int tileID) { return Building().OnRedeemedCard(text, cost, ID, tileID); }
void GameManager::ShowPawns() { return Building().ShowPawns(); }
void GameManager::BuildMode() { return Building().BuildMode(); }
void GameManager::SellMode() { return Building().SellMode(); }
void GameManager::MortgageMode() { return Building().MortgageMode(); }
void GameManager::RedeemMode() { return Building().RedeemMode(); }
void GameManager::CloseBuildMode() { return Building().CloseBuildMode(); }
void GameManager::CloseSellMode() { return Building().CloseSellMode(); }
void GameManager::CloseMortgageMode() { return Building().CloseMortgageMode(); }
void GameManager::CloseRedeemMode() { return Building().CloseRedeemMode(); }
void GameManager::ResetMode() { return Building().ResetMode(); }
void GameManager::OnTileClick(Tile& tile) { return Building().OnTileClick(tile); }
void GameManager::BuildHousesAndHotel(Tile& tile) { return Building().BuildHousesAndHotel(tile); }
// This overload is handed its figures by the caller, while the one above gets only the tile.
// houseCost, hotelCost and houses are neighbouring ints, so their order matters.
void GameManager::BuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel) { return Building().BuildHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, buildHotel); }
void GameManager::SellHousesAndHotel(Tile& tile) { return Building().SellHousesAndHotel(tile); }
// Same parameter order as the building overload, with the last flag choosing the sale of a hotel
// instead of its building.
void GameManager::SellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel) { return Building().SellHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, sellHotel); }
void GameManager::MortgageCard(Tile& tile) { return Building().MortgageCard(tile); }
void GameManager::RedeemCard(Tile& tile) { return Building().RedeemCard(tile); }
void GameManager::CloseOtherWindows() { return Debts().CloseOtherWindows(); }
void GameManager::AIDeclareBankruptcy() { return Debts().AIDeclareBankruptcy(); }
bool GameManager::IsOnlyPlayerIngame() const { return Debts().IsOnlyPlayerIngame(); }
void GameManager::OnCancelTrade() { return Trades().OnCancelTrade(); }
std::string GameManager::TradeWaitReason() const { return Trades().TradeWaitReason(); }
void GameManager::OnOfferTrade() { return Trades().OnOfferTrade(); }
void GameManager::InvalidTrade() { return Trades().InvalidTrade(); }
// The card lists are crossed: the decider's cards follow the initiator's ID, and the initiator's
// cards follow the decider's ID. Both lists have the same type, so swapping them compiles and
// turns the offer round.
void GameManager::OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney) { return Trades().OfferTrade(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards, deciderMoney); }
// The optional may be empty, so a caller must test it before reading the offer.
std::optional<GameManager::TradeOffer> GameManager::OpenOffer() const { return Trades().OpenOffer(); }
// The parameters run in a different order from OfferTrade: cards, amount and ID for the initiator,
// then the same three for the decider. Arguments cannot be copied across from an offer unchanged.
void GameManager::AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID, const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID) { return Trades().AcceptTrade(incoming, initiatorTransferAmount, initiatorID, outgoing, deciderTransferAmount, deciderID); }
void GameManager::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID, TradeDeclineReason reason) { return Trades().DeclineTrade(incoming, outgoing, initiatorID, deciderID, reason); }
void GameManager::OnTradedMortgagedTiles(const std::vector<Card*>& cards) { return Trades().OnTradedMortgagedTiles(cards); }
void GameManager::KeepSitesMortgaged() { return Trades().KeepSitesMortgaged(); }
void GameManager::AIKeepSitesMortgaged(int id) { return Trades().AIKeepSitesMortgaged(id); }

// Called on the class, not through Log(), because composing a line needs no match state. It adds
// nothing to the log window.
std::string GameManager::LogLine(Game::LogType logType, const std::string& N, const std::string& T, int cost) { return MatchLog::LogLine(logType, N, T, cost); }
// Here the line is composed and also shown. A player outside the seat range, such as -1, gives a
// line with an empty name.
void GameManager::LogEvent(Game::LogType logType, int player, const std::string& text, int cost) { return Log().LogEvent(logType, player, text, cost); }
void GameManager::OnSave() { return Saver().OnSave(); }
void GameManager::OnContinue() { return Saver().OnContinue(); }

} // namespace Quarn::Vexil::Tollaro
