#include "ui/CheatController.h"

#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/Player.h"

#include <string>

using platform::ui::Object;


CheatController::CheatController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game)
    : mSwitches(ctx.mDeveloper),
      mGame(game),
      mRollSlider(Object::Find(ctx.mKit, "BoardPage/Cheats/RollSlider")),
      mRollLabel(Object::Find(ctx.mKit, "BoardPage/Cheats/RollLabel")),
      mCheatToggle(Object::Find(ctx.mKit, "BoardPage/Cheats/CheatToggle")),
      mDoublesToggle(Object::Find(ctx.mKit, "BoardPage/Cheats/DoublesToggle")),
      mIdSlider(Object::Find(ctx.mKit, "BoardPage/Cheats/IdSlider")),
      mIdLabel(Object::Find(ctx.mKit, "BoardPage/Cheats/IdLabel")) {
    // The panel outlives the scene: these replace the handlers of the scene before.
    mRollSlider.OnValueChanged([this](float) { OnSliderChange(); });
    mIdSlider.OnValueChanged([this](float) { OnSliderIdChange(); });
    mCheatToggle.OnToggled([this](bool) { OnToggleCheat(); });
    mDoublesToggle.OnToggled([this](bool) { OnToggleIsDoubles(); });
    platform::ui::Button(Object::Find(ctx.mKit, "BoardPage/Cheats/FortuneButton")).OnClick([this] { OnCheatFortune(); });
    platform::ui::Button(Object::Find(ctx.mKit, "BoardPage/Cheats/TreasuryButton")).OnClick([this] { OnCheatTreasury(); });
    mRollSlider.SetRange(2, 12);
    mIdSlider.SetRange(0, 15);
    // The chosen roll is kept from scene to scene: the slider and its label show it (written, not
    // read back, so a scene that makes this panel only when it is shown need not make it now).
    mRollSlider.SetValue(static_cast<float>(mSwitches.mRoll));
    mRollLabel.SetText(std::to_string(mSwitches.mRoll));
}

void CheatController::OnSliderChange() {
    mSwitches.mRoll = static_cast<int>(mRollSlider.Value());
    mRollLabel.SetText(std::to_string(mSwitches.mRoll));
}

void CheatController::OnToggleCheat() { mSwitches.mCheatEnabled = mCheatToggle.IsOn(); }
void CheatController::OnToggleIsDoubles() { mSwitches.mDoublesEnabled = mDoublesToggle.IsOn(); }

bool CheatController::CanDraw() const {
    if (!mSwitches.mCheatEnabled || !mGame.IsInGame() || mGame.mIsDrawingCard) return false;
    if (mGame.mMovement && mGame.mMovement->IsMoving()) return false;
    return mGame.GetActivePlayer().mPiece != nullptr && mGame.mCardManager != nullptr;
}

void CheatController::OnCheatFortune() {
    if (!CanDraw()) return;
    mGame.Submit(Quarn::Vexil::Tollaro::Calls::OnPanelDraw{mGame.GetActiveID(), true});
}

void CheatController::OnCheatTreasury() {
    if (!CanDraw()) return;
    mGame.Submit(Quarn::Vexil::Tollaro::Calls::OnPanelDraw{mGame.GetActiveID(), false});
}
