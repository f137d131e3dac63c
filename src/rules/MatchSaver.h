#pragma once
// The saved single-player match: written after every turn, restored by the continue button.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class MatchSaver : public RuleArea {
public:
    using RuleArea::RuleArea;

    void OnSave();
    void OnContinue();
};

} // namespace Quarn::Vexil::Tollaro
