/*
 * Picks the sentence shown for a board mode: an instruction while something is marked, otherwise
 * the reason nothing is. For building and mortgaging that reason is worked out from the seat's
 * cards; for selling and redeeming it is fixed. The caller supplies anyMarked, so a reason fits
 * only if the marks were worked out from the same state of seat and board.
 */
#include "rules/ModeHint.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/Player.h"
#include "rules/Tile.h"

#include <algorithm>
#include <array>

namespace Quarn::Vexil::Tollaro {

std::string ModeHint::Text(Game::IngameMode mode, bool anyMarked, const Player& seat, const Board& board) {
    switch (mode) {
    case Game::IngameMode::Build:
        return anyMarked ? "Tap a marked square to build there." : WhyNothingToBuild(seat, board);
    case Game::IngameMode::Sell:
        return anyMarked ? "Tap a marked square to sell a building." : "You have no houses or hotels to sell.";
    case Game::IngameMode::Mortgage:
        return anyMarked ? "Tap one of your squares to mortgage it." : WhyNothingToMortgage(seat);
    case Game::IngameMode::Redeem:
        return anyMarked ? "Tap a mortgaged square to pay it off." : "None of your squares is mortgaged.";
    default: return {};
    }
}

std::string ModeHint::WhyNothingToBuild(const Player& seat, const Board& board) {
    constexpr std::size_t kColourGroups = 8;
    std::array<int, kColourGroups> held{}, usable{};
    for (const Card* c : seat.mOwnedCards) {
        if (!c || !c->mTile || c->mTile->mTileType != Game::TileTypes::City) continue;
        const auto g = static_cast<std::size_t>(c->mTile->mGroup);
        // A negative group would become a huge value in the cast, so this one test guards both
        // ends of the arrays.
        if (g >= kColourGroups) continue;
        ++held[g];
        if (c->IsCardInPlay() && !c->IsCardInTrade()) ++usable[g];
    }
    // Nothing marked: no whole group, or each whole group is mortgaged in part or fully built.
    bool whole = false, blocked = false;
    for (std::size_t g = 0; g < kColourGroups; ++g) {
        const int count = board.GetGroupCounts(static_cast<int>(g));
        // Without the zero test a group with no tiles would pass as whole, since 0 held equals a
        // count of 0.
        if (count == 0 || held[g] != count) continue;
        whole = true;
        // With 3 streets held and 2 usable, the group is whole but blocked. One such group is
        // enough to choose the redeem hint, even beside others that are fully built.
        blocked = blocked || usable[g] != count;
    }
    if (!whole) return "Own every street of a colour group to build on it.";
    if (blocked) return "Redeem your colour group's mortgaged streets to build on it.";
    return "Every street of your colour groups has a hotel.";
}

std::string ModeHint::WhyNothingToMortgage(const Player& seat) {
    if (seat.mOwnedCards.empty()) return "You own no squares to mortgage.";
    // A null entry counts as mortgaged, so it never keeps this hint from showing.
    const bool allMortgaged = std::all_of(seat.mOwnedCards.begin(), seat.mOwnedCards.end(),
                                          [](const Card* c) { return !c || c->IsCardInMortgage(); });
    if (allMortgaged) return "Every square you own is mortgaged already.";
    return "Sell the buildings of a colour group before mortgaging its streets.";
}

} // namespace Quarn::Vexil::Tollaro
