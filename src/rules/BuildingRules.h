#pragma once
// Building and mortgages: the in-match modes of the seat option buttons, what a tap on a square means in each, houses and hotels built and sold, deeds mortgaged and redeemed.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class BuildingRules : public RuleArea {
public:
    using RuleArea::RuleArea;

    void OnMortgagedCard(const std::string& text, int cost, int ID, int tileID);
    void OnRedeemedCard(const std::string& text, int cost, int ID, int tileID);
    void HidePawns();
    void ShowPawns();
    void BuildMode();
    void SellMode();
    void MortgageMode();
    void RedeemMode();
    void EnterMode(Game::IngameMode mode);
    void LeaveMode(Game::IngameMode mode);
    void CloseBuildMode();
    void CloseSellMode();
    void CloseMortgageMode();
    void CloseRedeemMode();
    void ResetMode();
    void OnTileClick(Tile& tile);
    void BuildHousesAndHotel(Tile& tile);
    void BuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel);
    void OnConstructionVFXComplete();
    void SellHousesAndHotel(Tile& tile);
    void SellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel);
    void MortgageCard(Tile& tile);
    void RedeemCard(Tile& tile);
private:
    // The executing operations of this area's calls: Dispatch plays them, after its checks;
    // RulesProbe reaches them for tests of one step on its own.
    friend class GameManager;
    friend class RulesProbe;
    void OnBuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel, int ID, JobQueueComplete OnJobComplete);
    void OnSellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel, int ID, JobQueueComplete OnJobComplete);
    void OnMortgageCard(Tile& tile, int ID, JobQueueComplete OnJobComplete);
    void OnRedeemCard(Tile& tile, int ID, JobQueueComplete OnJobComplete);
};

} // namespace Quarn::Vexil::Tollaro
