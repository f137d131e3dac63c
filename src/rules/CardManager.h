#pragma once
// Title deeds and the two card decks. The decks and deeds grow here; for now it holds the
// tile options the turn cycle hides.
#include "platform/ui/Elements.h"
#include "rules/Game.h"
#include "scene/SceneContext.h"

#include <vector>

namespace Quarn::Vexil::Tollaro {

class GameManager;

class CardManager {
public:
    CardManager(SceneContext& ctx, GameManager& game);

    void InitCards();
    void HideTileOptions();
    // A piece stopped on a Chance or Community Chest square.
    void OnLanded(Game::TileTypes deck, int seat);

    // Deck order, top first (ids 0..15); empty until the decks are dealt.
    std::vector<int> mChanceDeck;
    std::vector<int> mCommunityChestDeck;

private:
    GameManager& mGame;
};

} // namespace Quarn::Vexil::Tollaro
