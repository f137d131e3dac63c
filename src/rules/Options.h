#pragma once
// The option buttons the rules switch on and off (the windows' decision buttons join them as the
// windows arrive).
#include "platform/ui/Elements.h"

namespace Quarn::Vexil::Tollaro {

struct Options {
    Options() = default;
    explicit Options(platform::ui::Toolkit& kit)
        : mTurnComplete(platform::ui::Object::Find(kit, "BoardPage/DoneButton")) {}

    platform::ui::Button mTurnComplete; // "done": ends the turn
};

} // namespace Quarn::Vexil::Tollaro
