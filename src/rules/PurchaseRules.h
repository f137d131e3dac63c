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
    // The purchase of the current square by one kind of buy button.
    void Purchase(Game::TileTypes kind, const char* call, int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    // Deeds of this kind held in play by the owner of the square.
    int GetTypeCount(int index, Game::TileTypes type) const;
    int PayCityRent(Tile& tile, int rentValue, int tileID);
    int PayStationRent(int rentValue, int id);
    int PayECWWRent(int rentValue, int id);
    void OnPayRent(Piece& piece);
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    friend class AuctionRules;
    // activeID -1: the active seat; auctionCost -1: the square's price.
    void OnBuySite(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    void OnBuyStation(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
    void OnBuyUtility(int activeID, int auctionCost, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
