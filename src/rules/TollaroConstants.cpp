#include "rules/TollaroConstants.h"

namespace Quarn::Vexil::Tollaro {

TollaroConstants::Skins TollaroConstants::Skin = TollaroConstants::Skins::Tollaro;
std::string TollaroConstants::Currency = "$";

void TollaroConstants::SetUp() {
    const std::string currency = Skin == Skins::Dravik ? std::string(1, static_cast<char>(96)) : std::string("$");
    // Scenes on other threads may be reading it: written only when it changes.
    if (Currency != currency) Currency = currency;
}

void TollaroConstants::UseSkin(Skins skin) {
    Skin = skin;
    SetUp();
}

} // namespace Quarn::Vexil::Tollaro
