#pragma once
// The saved single-player match: written at every turn's start, when the person's roll is over
// and after each settled change of money between turns; restored by the continue button at the
// turn where it stood.
#include "rules/RuleArea.h"

namespace Quarn::Vexil::Tollaro {

class MatchSaver : public RuleArea {
public:
    using RuleArea::RuleArea;

    void OnSave();
    // Saves when nothing is under way that a continue could not rebuild: no move, card, auction,
    // trade or settlement in progress, and a computer seat's turn only before its roll.
    void SaveIfSettled();
    void OnContinue();

private:
    void ResumeAfterRoll();
};

} // namespace Quarn::Vexil::Tollaro
