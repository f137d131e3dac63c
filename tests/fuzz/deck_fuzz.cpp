// The Fortune and Treasury readers on any text: a full deck of card texts, or an error and
// no cards at all.
#include "FuzzCheck.h"

#include "rules/DeckDefinition.h"

#include <string_view>

using namespace Quarn::Vexil::Tollaro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view root : {"FortuneCards", "TreasuryCards"}) {
        DeckDefinition def = ParseDeckDefinition(text, "fuzz", root);
        if (def.Ok()) FUZZ_CHECK(def.mTexts.size() == static_cast<std::size_t>(DeckDefinition::kDeckSize), "a whole deck");
        else FUZZ_CHECK(def.mTexts.empty(), def.mError.c_str());
    }
    return 0;
}
