#pragma once
// A title deed: owner and mortgage state of a buyable square (its faces come with the deeds).
#include "rules/Game.h"

namespace Quarn::Vexil::Tollaro {

class Tile;

class Card {
public:
    int mTileID = -1;
    Game::Owner mOwner = Game::Owner::Banker;
    Game::CardState mCardState = Game::CardState::InPlay;
    Tile* mTile = nullptr;

    bool IsMortgaged() const { return mCardState == Game::CardState::InMortgage; }
    void SetTile(Tile* tile);
};

} // namespace Quarn::Vexil::Tollaro
