// The board resource reader on any text: a board or an error naming what is wrong, and a board it
// accepts holds exactly the squares the layout has room for, each with the rent table its kind reads.
#include "FuzzCheck.h"

#include "rules/BoardDefinition.h"

#include <string_view>

using namespace Quarn::Vexil::Tollaro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int tiles : {40, 36}) {
        BoardDefinition def = ParseBoardDefinition(text, "fuzz", tiles);
        if (!def.Ok()) continue;
        FUZZ_CHECK(def.mProperties.size() == static_cast<std::size_t>(tiles), "one definition per square");
        for (const Property& p : def.mProperties) {
            if (p.mType == Game::TileTypes::City) FUZZ_CHECK(p.mRentValues && p.mRentValues->size() == 6, "site rents");
            if (p.mType == Game::TileTypes::Station) FUZZ_CHECK(p.mRentValues && p.mRentValues->size() == 4, "station rents");
        }
    }
    return 0;
}
