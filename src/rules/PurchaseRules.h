#pragma once
// Purchases and rent: the offer to buy the square a seat lands on, the purchase, and the rent owed to an owner.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class PurchaseRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    // Landing on a property square: the purchase offer.
    void OnShowPossibleOptions(Piece& piece);
    void BuySite();
    void BuyStation();
    void BuyUtility();
    void OnBuySite(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    void OnBuyStation(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    void OnBuyUtility(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    // The purchase of the current square by one kind of buy button.
    void Purchase(Game::TileTypes kind, const char* call, int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    // Deeds of this kind held in play by the owner of the square.
    int GetTypeCount(int index, Game::TileTypes type) const;
    int PayCityRent(Tile& tile, int rentValue, int tileID);
    int PayStationRent(int rentValue, int id);
    int PayECWWRent(int rentValue, int id);
    void OnPayRent(Piece& piece);
};

} // namespace Quarn::Vexil::Tollaro
