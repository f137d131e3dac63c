#pragma once
// The static definition of one square, read once from the board resource.
#include "rules/Game.h"

#include <optional>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {

struct Property {
    int mID = 0;
    Game::TileTypes mType = Game::TileTypes::City;
    std::string mName;
    int mBuyout = 0;
    int mMortgageValue = 0;
    int mRedeemValue = 0;
    std::optional<std::vector<int>> mRentValues;
    int mConstruction = 0;
    int mDemolition = 0;
    Game::Group mGroup = Game::Group::Brown;
    int mCost = 0; // the amount printed on a tax square

    // Mortgage, redeem and demolition values follow from the printed prices.
    void DeriveValues() {
        mMortgageValue = mBuyout / 2;
        // Computed in single precision and truncated: 30 gives 33, 175 gives 192.
        mRedeemValue = static_cast<int>(static_cast<float>(mBuyout / 2) * 1.1f);
        mDemolition = mConstruction / 2;
    }
};

} // namespace Quarn::Vexil::Tollaro
