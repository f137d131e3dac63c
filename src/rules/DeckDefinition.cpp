/*
 * Turns the JSON text of a card deck into its descriptions, kept in the order of the list.
 * ParseDeckDefinition stops at the first fault and returns it in mError with no texts, so callers
 * test Ok() before they use the result. The two name functions choose the resource by the build's
 * skin.
 */
#include "rules/DeckDefinition.h"

#include "platform/Json.h"
#include "rules/TollaroConstants.h"

namespace Quarn::Vexil::Tollaro {

std::string FortuneResourceName() {
    return TollaroConstants::Skin == TollaroConstants::Skins::Dravik ? "Dravik_Fortune" : "Tollaro_Fortune";
}

std::string TreasuryResourceName() {
    return TollaroConstants::Skin == TollaroConstants::Skins::Dravik ? "Dravik_Treasury" : "Tollaro_Treasury";
}

DeckDefinition ParseDeckDefinition(std::string_view text, std::string_view resourceName, std::string_view rootKey) {
    DeckDefinition def;
    const std::string name = "deck resource \"" + std::string(resourceName) + "\"";
    auto parsed = platform::json::Parse(text);
    if (!parsed.Ok()) {
        def.mError = name + " is not readable: " + parsed.mError.mMessage;
        return def;
    }
    const platform::json::Value* cards = parsed.mValue->Find(rootKey);
    if (!cards || !cards->IsArray()) {
        def.mError = name + " has no \"" + std::string(rootKey) + "\" list";
        return def;
    }
    const auto& items = cards->Items();
    // Neither a short nor a long list is accepted: 15 entries give "has 15 cards, a deck has 16".
    if (items.size() != static_cast<std::size_t>(DeckDefinition::kDeckSize)) {
        def.mError = name + " has " + std::to_string(items.size()) + " cards, a deck has " +
                     std::to_string(DeckDefinition::kDeckSize);
        return def;
    }
    for (std::size_t k = 0; k < items.size(); ++k) {
        const platform::json::Value* description = items[k].Find("Description");
        if (!items[k].IsObject() || !description || !description->IsString()) {
            def.mError = name + ", card " + std::to_string(k) + " has no \"Description\" text";
            // Texts gathered before the faulty card are dropped, so a failed result holds no
            // partial deck. Cards are counted from 0 in the message.
            def.mTexts.clear();
            return def;
        }
        def.mTexts.push_back(description->AsString());
    }
    return def;
}

} // namespace Quarn::Vexil::Tollaro
