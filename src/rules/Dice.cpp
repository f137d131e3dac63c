/*
 * Shows a roll on the board. OnRolled hides the still faces behind the two rolling dice, and after
 * kRollTime it swaps them back and hands the caller's completion to rollComplete. The numbers are
 * decided by the caller and only displayed here.
 */
#include "rules/Dice.h"

#include "services/AudioManager.h"

#include <string>

namespace Quarn::Vexil::Tollaro {

namespace {
// Values outside 1 to 6 are pulled to the nearest face: 0 gives dice/1 and 9 gives dice/6.
std::string FacePicture(int value) { return "dice/" + std::to_string(value < 1 ? 1 : value > 6 ? 6 : value); }
} // namespace

Dice::Dice(SceneContext& ctx)
    : Behaviour(ctx.mLoop),
      mDie1(platform::ui::Object::Find(ctx.mKit, "BoardPage/Dice/Die1")),
      mDie2(platform::ui::Object::Find(ctx.mKit, "BoardPage/Dice/Die2")),
      mFace1(platform::ui::Object::Find(ctx.mKit, "BoardPage/Dice/Face1")),
      mFace2(platform::ui::Object::Find(ctx.mKit, "BoardPage/Dice/Face2")),
      mEffect(platform::ui::Object::Find(ctx.mKit, "BoardPage/Dice/Effect")),
      mCtx(ctx) {
    mDie1.SetActive(false);
    mDie2.SetActive(false);
    mFace1.SetPicture(FacePicture(1));
    mFace2.SetPicture(FacePicture(1));
}

void Dice::OnRolled(int roll1, int roll2, RollAnimationComplete rollComplete, JobQueueComplete OnJobComplete) {
    mCtx.mAudio.PlayRollDice();
    mDie1.SetActive(true);
    mDie2.SetActive(true);
    mFace1.SetActive(false);
    mFace2.SetActive(false);
    // The new pictures are set while the faces are hidden, so the result does not show before the
    // animation ends.
    mFace1.SetPicture(FacePicture(roll1));
    mFace2.SetPicture(FacePicture(roll2));
    Invoke("RollDice", kRollTime, [this, rollComplete = std::move(rollComplete), done = std::move(OnJobComplete)]() mutable {
        mDie1.SetActive(false);
        mDie2.SetActive(false);
        mFace1.SetActive(true);
        mFace2.SetActive(true);
        if (rollComplete) rollComplete(std::move(done));
    });
}

void Dice::ToggleDices(bool flag) {
    const platform::ui::Color c = flag ? platform::ui::Color{1, 1, 1, 1} : platform::ui::Color{1, 1, 1, 0.5f};
    mFace1.SetColor(c);
    mFace2.SetColor(c);
    mDie1.SetColor(c);
    mDie2.SetColor(c);
}

} // namespace Quarn::Vexil::Tollaro
