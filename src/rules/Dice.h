#pragma once
// The two dice: the rolling animation and the still faces.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"
#include "rules/Delegates.h"
#include "services/SceneContext.h"

namespace Quarn::Vexil::Tollaro {

class Dice : public platform::Behaviour {
public:
    explicit Dice(SceneContext& ctx);

    static constexpr double kRollTime = 0.25;

    void OnRolled(int roll1, int roll2, RollAnimationComplete rollComplete, JobQueueComplete OnJobComplete);
    void ToggleDices(bool flag);

    platform::ui::Image mDie1, mDie2, mFace1, mFace2, mEffect;

private:
    SceneContext& mCtx;
};

} // namespace Quarn::Vexil::Tollaro
