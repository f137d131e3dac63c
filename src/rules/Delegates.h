#pragma once
// Completion callbacks. An empty function means "no callback" (local modes pass none).
#include <functional>

namespace Quarn::Vexil::Tollaro {

using JobQueueComplete = std::function<void()>;
using DecisionComplete = std::function<void()>;
using RollAnimationComplete = std::function<void(JobQueueComplete)>;
using AnimateComplete = std::function<void()>;
using VFXComplete = std::function<void()>;
using AuctionComplete = std::function<void(JobQueueComplete, int winner, int amount)>;
using NotificationComplete = std::function<void()>;

// Invokes a completion if one was given.
inline void Complete(const JobQueueComplete& done) {
    if (done) done();
}

} // namespace Quarn::Vexil::Tollaro
