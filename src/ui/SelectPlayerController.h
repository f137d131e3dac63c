#pragma once
// The seat-count chooser shown before a match: a slider and its label, then Play.
#include "platform/ui/Elements.h"
#include "rules/Game.h"
#include "services/SceneContext.h"

#include <functional>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}

class SelectPlayerController {
public:
    SelectPlayerController(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game);

    void UpdateSlider();
    void OnPlay();
    // The continue button: checks the whole save first, so a damaged one is never half restored.
    void OnContinue();
    int SeatCount() const { return mCount; }

    // Called when a match could not be started (the board could not be read).
    std::function<void(const std::string& error)> mOnStartFailed;
    // Called when the saved match cannot be continued (the reason is given); a new game starts.
    std::function<void(const std::string& error)> mOnContinueFailed;

private:
    void ShowCount(int count);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    platform::ui::Slider mSlider;
    platform::ui::Label mCountLabel;
    int mCount = 2;
};
