#include "rules/TollaroConstants.h"

namespace Quarn::Vexil::Tollaro {

TollaroConstants::Skins TollaroConstants::Skin = TollaroConstants::Skins::Tollaro;
std::string TollaroConstants::Currency = "$";

void TollaroConstants::SetUp() {
    switch (Skin) {
    case Skins::Dravik: Currency = std::string(1, static_cast<char>(96)); break;
    case Skins::Tollaro: Currency = "$"; break;
    }
}

void TollaroConstants::UseSkin(Skins skin) {
    Skin = skin;
    SetUp();
}

} // namespace Quarn::Vexil::Tollaro
