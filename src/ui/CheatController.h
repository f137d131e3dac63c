#pragma once
// The developer panel: a chosen roll and a doubles switch (exposed, read by no rule) and two
// buttons that make the active seat draw a Fortune or Treasury card at once.
#include "platform/ui/Elements.h"
#include "services/DeveloperSwitches.h"
#include "services/SceneContext.h"

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class CheatController {
public:
    CheatController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    void OnSliderChange();
    void OnSliderIdChange() {}
    void OnToggleCheat();
    void OnToggleIsDoubles();
    bool IsCheatEnabled() const { return mSwitches.mCheatEnabled; }
    bool IsDoublesEnabled() const { return mSwitches.mDoublesEnabled; }
    int ChosenRoll() const { return mSwitches.mRoll; }
    void OnCheatFortune();
    void OnCheatTreasury();

private:
    // A draw now only when the active seat's piece stands still and no other draw is on.
    bool CanDraw() const;

    // The panel's choices, which outlive a match: the application's.
    DeveloperSwitches& mSwitches;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    platform::ui::Slider mRollSlider;
    platform::ui::Label mRollLabel;
    platform::ui::Toggle mCheatToggle;
    platform::ui::Toggle mDoublesToggle;
    platform::ui::Slider mIdSlider;
    platform::ui::Label mIdLabel;
};
