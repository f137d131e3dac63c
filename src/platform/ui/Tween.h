#pragma once
// Linear tweens driven by the frame loop: position and scale of an element towards a target,
// and a value with a per-step callback. Each runs from the next frame and calls onComplete once,
// after the final value has been applied. A duration of 0 or less completes on the next frame.
#include "platform/FrameLoop.h"
#include "platform/ui/Elements.h"

#include <cstdint>
#include <functional>

namespace platform::ui {

std::uint64_t TweenLocalPosition(FrameLoop& loop, OwnerId owner, Transform t, Vec3 target, double duration,
                                 std::function<void()> onComplete = {});
std::uint64_t TweenPosition(FrameLoop& loop, OwnerId owner, Transform t, Vec3 worldTarget, double duration,
                            std::function<void()> onComplete = {});
std::uint64_t TweenScale(FrameLoop& loop, OwnerId owner, Transform t, Vec3 target, double duration,
                         std::function<void()> onComplete = {});
std::uint64_t TweenValue(FrameLoop& loop, OwnerId owner, float from, float to, double duration,
                         std::function<void(float)> onStep, std::function<void()> onComplete = {});

} // namespace platform::ui
