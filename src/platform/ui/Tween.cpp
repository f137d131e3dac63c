/*
 * Builds each tween from a start value, a target and a function of the elapsed fraction, then
 * leaves timing and completion to the frame loop. Element tweens read their start once, when
 * called, and write through a copied handle. The loop's tween id is returned to the caller.
 */
#include "platform/ui/Tween.h"

#include <algorithm>

namespace platform::ui {
namespace {

// Shared driver: the loop applies the (linear) fraction of the duration and completes once.
std::uint64_t Drive(FrameLoop& loop, OwnerId owner, double duration, InlineFunction<void(float)> apply,
                    std::function<void()> onComplete) {
    return loop.AddTimedTween(owner, duration, std::move(apply), std::move(onComplete));
}

// Gives a at f = 0; from 10 to 30 with f = 0.25 it gives 15.
Vec3 Lerp(Vec3 a, Vec3 b, float f) { return a + (b - a) * f; }

} // namespace

std::uint64_t TweenLocalPosition(FrameLoop& loop, OwnerId owner, Transform t, Vec3 target, double duration,
                                 std::function<void()> onComplete) {
    // Read now and not at the first step, so a move made in between is overwritten.
    Vec3 from = t.LocalPosition();
    return Drive(loop, owner, duration, [=](float f) { t.SetLocalPosition(Lerp(from, target, f)); }, std::move(onComplete));
}

std::uint64_t TweenPosition(FrameLoop& loop, OwnerId owner, Transform t, Vec3 worldTarget, double duration,
                            std::function<void()> onComplete) {
    Vec3 from = t.Position();
    return Drive(loop, owner, duration, [=](float f) { t.SetPosition(Lerp(from, worldTarget, f)); }, std::move(onComplete));
}

std::uint64_t TweenScale(FrameLoop& loop, OwnerId owner, Transform t, Vec3 target, double duration,
                         std::function<void()> onComplete) {
    Vec3 from = t.LocalScale();
    return Drive(loop, owner, duration, [=](float f) { t.SetLocalScale(Lerp(from, target, f)); }, std::move(onComplete));
}

std::uint64_t TweenValue(FrameLoop& loop, OwnerId owner, float from, float to, double duration,
                         std::function<void(float)> onStep, std::function<void()> onComplete) {
    // With an empty onStep the tween still runs its time and calls onComplete, so it can serve as
    // a delay.
    return Drive(loop, owner, duration, [=, onStep = std::move(onStep)](float f) {
        if (onStep) onStep(from + (to - from) * f);
    }, std::move(onComplete));
}

} // namespace platform::ui
