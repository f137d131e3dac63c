#pragma once
// Test-only access to the rules' executing operations, for tests of one step on its own that
// Dispatch would refuse or that hand over deeds rather than call fields (an end of turn without
// its roll, a purchase by a seat standing elsewhere, a house of another seat's refused by the
// operation itself). Everything else in a test goes through Submit, Dispatch or a relayed call
// text, as play does.
#include "rules/BuildingRules.h"
#include "rules/GameManager.h"
#include "rules/PurchaseRules.h"
#include "rules/TradeRules.h"

#include <utility>
#include <vector>

namespace Quarn::Vexil::Tollaro {

class RulesProbe {
public:
    explicit RulesProbe(GameManager& game) : mGame(game) {}

    void OnRollDisplay(int d1, int d2, bool overrideDouble, JobQueueComplete done) { mGame.OnRollDisplay(d1, d2, overrideDouble, std::move(done)); }
    void OnEndTurn(bool skipDouble, bool isAfk, JobQueueComplete done) { mGame.OnEndTurn(skipDouble, isAfk, std::move(done)); }
    void OnBuySite(int activeID, int auctionCost, JobQueueComplete done) { mGame.Purchases().OnBuySite(activeID, auctionCost, std::move(done)); }
    void OnBuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool hotel, int ID, JobQueueComplete done) {
        mGame.Building().OnBuildHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, hotel, ID, std::move(done));
    }
    void OnSellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool hotel, int ID, JobQueueComplete done) {
        mGame.Building().OnSellHousesAndHotel(tile, tileIndex, houseCost, hotelCost, houses, hotel, ID, std::move(done));
    }
    void OnMortgageCard(Tile& tile, int ID, JobQueueComplete done) { mGame.Building().OnMortgageCard(tile, ID, std::move(done)); }
    void OnRedeemCard(Tile& tile, int ID, JobQueueComplete done) { mGame.Building().OnRedeemCard(tile, ID, std::move(done)); }
    void OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorAmount, int initiatorID, const std::vector<Card*>& outgoing, int deciderAmount,
                       int deciderID, JobQueueComplete done) {
        mGame.Trades().OnAcceptTrade(incoming, initiatorAmount, initiatorID, outgoing, deciderAmount, deciderID, std::move(done));
    }
    void OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID, JobQueueComplete done) {
        mGame.Trades().OnDeclineTrade(incoming, outgoing, initiatorID, deciderID, std::move(done), TradeDeclineReason::Unsaid);
    }

private:
    GameManager& mGame;
};

} // namespace Quarn::Vexil::Tollaro
