/*
 * Translates the match's enumerations to and from words through tables in which a word's position
 * is its enumerator's value. Parsing searches for an exact match and gives nullopt for an unknown
 * word; naming gives an empty view for a value outside its table.
 */
#include "rules/Game.h"

#include <array>

namespace Quarn::Vexil::Tollaro {
namespace {

// The order must follow Game::TileTypes: "Jail" stands at index 8 because TileTypes::Jail is 8.
// Moving a word would silently change what the others parse to.
constexpr std::array<std::string_view, 12> kTileTypeNames = {
    "City", "Fortune", "Station", "WageLevy", "Treasury", "ElectricCompany",
    "Waterworks", "WealthLevy", "Jail", "Restroom", "GotoJail", "Go",
};
constexpr std::array<std::string_view, 10> kGroupNames = {
    "Brown", "Cyan", "Pink", "Orange", "Red", "Yellow", "Green", "Blue", "Utility", "None",
};
constexpr std::array<std::string_view, 7> kOwnerNames = {
    "Player1", "Player2", "Player3", "Player4", "Player5", "Player6", "Banker",
};

} // namespace

std::optional<Game::TileTypes> Game::ParseTileType(std::string_view word) {
    for (std::size_t i = 0; i < kTileTypeNames.size(); ++i) {
        if (kTileTypeNames[i] == word) return static_cast<TileTypes>(i);
    }
    return std::nullopt;
}

std::optional<Game::Group> Game::ParseGroup(std::string_view word) {
    for (std::size_t i = 0; i < kGroupNames.size(); ++i) {
        if (kGroupNames[i] == word) return static_cast<Group>(i);
    }
    return std::nullopt;
}

std::string_view Game::TileTypeName(TileTypes t) {
    // A negative value becomes a huge unsigned one, so the single upper bound rejects it too.
    auto i = static_cast<std::size_t>(t);
    return i < kTileTypeNames.size() ? kTileTypeNames[i] : std::string_view{};
}

std::string_view Game::GroupName(Group g) {
    auto i = static_cast<std::size_t>(g);
    return i < kGroupNames.size() ? kGroupNames[i] : std::string_view{};
}

std::string_view Game::OwnerName(Owner o) {
    auto i = static_cast<std::size_t>(o);
    return i < kOwnerNames.size() ? kOwnerNames[i] : std::string_view{};
}

} // namespace Quarn::Vexil::Tollaro
