#pragma once
// Reading a board resource into square definitions. Pure: no scene, so it can be checked on its
// own and every fault is reported with the resource and the element it is in.
#include "rules/Property.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

struct BoardDefinition {
    std::vector<Property> mProperties; // in tile order
    std::string mError;                // empty when the board could be read
    bool Ok() const { return mError.empty(); }
};

// The resource name for a board of `tilesInEachRow` squares per side in the build's skin, or
// empty when there is no such board.
std::string BoardResourceName(int tilesInEachRow);

// Parses the text of the named resource. `expectedTiles` is the number of squares the board
// layout has room for.
BoardDefinition ParseBoardDefinition(std::string_view text, std::string_view resourceName, int expectedTiles);

} // namespace Quarn::Vexil::Tollaro
