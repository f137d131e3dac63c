#pragma once
// Reading a Fortune or Treasury resource into card texts. Pure: no scene, so every fault is
// reported with the resource and the entry it is in. A card's effect is bound to its position, so
// a deck must have exactly kDeckSize entries.
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vexil::Tollaro {

struct DeckDefinition {
    static constexpr int kDeckSize = 16;

    std::vector<std::string> mTexts; // in card-id order
    std::string mError;              // empty when the deck could be read
    bool Ok() const { return mError.empty(); }
};

// The resource names of the build's skin.
std::string FortuneResourceName();
std::string TreasuryResourceName();

// Parses the text of the named resource, whose cards sit in an array under rootKey.
DeckDefinition ParseDeckDefinition(std::string_view text, std::string_view resourceName, std::string_view rootKey);

} // namespace Quarn::Vexil::Tollaro
