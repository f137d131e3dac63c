/*
 * Drives timed work from one thread of control: updates, delayed calls, routines and tweens are
 * kept in lists, and Tick runs them in a fixed order of phases. Time is counted in whole ticks in
 * mTicks and frames in mFrame, and each entry stores the tick or frame at which it is due.
 * Stopping or cancelling only marks an entry and sets a bit in mSweepDue; Sweep removes the marked
 * ones when no tick is running, which keeps indices and pointers valid during the phases.
 * TickToNextWork uses the stored due times to jump over frames in which nothing would happen.
 */
#include "platform/FrameLoop.h"

#include <algorithm>
#include <limits>

namespace platform {

// Whole ticks keep long sums exact, where adding up fractions of a second would drift. Zero,
// negative and NaN input all give 0.
std::int64_t FrameLoop::ToTicks(double seconds) {
    if (!(seconds > 0)) return 0; // also NaN
    // Beyond about three thousand years of game time a wait is as good as never.
    constexpr double kMax = 1e17;
    const double ticks = seconds * kTicksPerSecond;
    // The cap is far below the largest 64-bit value, so adding it to the current tick count still
    // leaves room.
    if (ticks >= kMax) return static_cast<std::int64_t>(kMax);
    // Half away from zero, as llround, without the library call on every frame.
    auto whole = static_cast<std::int64_t>(ticks);
    // The cast cuts off the fraction, so 2.5 ticks become 2 with 0.5 left over and round up to 3.
    if (ticks - static_cast<double>(whole) >= 0.5) ++whole;
    return whole;
}

FrameLoop::~FrameLoop() {
    // Coroutine frames are not freed by dropping their handles, so each chain is destroyed by
    // hand, unfinished ones included.
    for (auto& slot : mRoutines) Routine::DestroyChain(slot->mHandle);
    mRoutines.clear();
}

std::uint64_t FrameLoop::AddUpdate(OwnerId owner, std::function<void(double)> fn) {
    std::uint64_t id = mNextId++;
    mUpdates.push_back(Update{id, owner, std::move(fn)});
    return id;
}

void FrameLoop::RemoveUpdate(std::uint64_t id) {
    for (Update& u : mUpdates) {
        if (u.mId == id) {
            // Only marked, because this may be called from an update while Tick is walking the
            // list.
            u.mRemoved = true;
            mSweepDue |= kUpdates;
        }
    }
}

void FrameLoop::Invoke(OwnerId owner, std::string name, double seconds, std::function<void()> fn) {
    // A delay of 0 is due at once but still waits for the call phase of a tick: made by an update
    // it runs in the same frame, made by another delayed call in the next one, since the due list
    // is collected beforehand.
    mCalls.push_back(Call{mNextId++, owner, std::move(name), mTicks + ToTicks(seconds), std::move(fn)});
}

bool FrameLoop::IsInvoking(OwnerId owner, std::string_view name) const {
    return std::any_of(mCalls.begin(), mCalls.end(), [&](const Call& c) {
        // A call counts as cancelled from just before it runs, so from inside itself it is no
        // longer reported as pending.
        return !c.mCancelled && c.mOwner == owner && c.mName == name;
    });
}

void FrameLoop::CancelInvoke(OwnerId owner, std::string_view name) {
    for (Call& c : mCalls) {
        if (c.mOwner == owner && c.mName == name) {
            c.mCancelled = true;
            mSweepDue |= kCalls;
        }
    }
}

// A routine waiting on a child points to it through mChild, so the end of that chain is the
// coroutine to resume and the one whose wait counts.
Routine::Handle FrameLoop::Innermost(Routine::Handle h) {
    while (h && h.promise().mChild) h = h.promise().mChild;
    return h;
}

// Sets when a routine that has just suspended may go on. An end-of-frame wait begun in an earlier
// phase of frame 7 is ready in frame 7, one begun in the end phase in frame 8. Other waits are
// held until the next frame at least, even a wait of 0 seconds.
void FrameLoop::ArmWait(RoutineSlot& slot) {
    Routine::Handle inner = Innermost(slot.mHandle);
    auto& p = inner.promise();
    if (p.mWait == Routine::WaitKind::Seconds) p.mWakeTick = mTicks + ToTicks(p.mPendingSeconds);
    // The end of the running frame is still ahead unless we are already in it.
    bool thisFrame = p.mWait == Routine::WaitKind::EndOfFrame && mTicking && !mInEndOfFrame;
    slot.mReadyFrame = thisFrame ? mFrame : mFrame + 1;
}

// Resumes the innermost coroutine and loops until the chain really waits, ends or is stopped.
// Entering a child and returning to its parent both happen within the same call, so nesting costs
// no frames. Returns whether the routine is still alive.
bool FrameLoop::Step(RoutineSlot& slot) {
    // While this is set Sweep leaves the slot alone and Tick won't resume it, as a coroutine must
    // be neither destroyed nor resumed while it is running.
    slot.mRunning = true;
    for (;;) {
        Routine::Handle inner = Innermost(slot.mHandle);
        inner.promise().mWait = Routine::WaitKind::None;
        inner.resume();
        // A stop made from inside the body takes effect here, at its next suspension, not at the
        // moment of the call.
        if (slot.mStopped) break;
        auto& p = inner.promise();
        if (p.mWait == Routine::WaitKind::Child) continue; // start the child at once, like the parent's own code
        if (p.mDone) {
            if (inner == slot.mHandle) break;
            // A finished child hands control back to its parent.
            Routine::Handle parent = slot.mHandle;
            while (parent.promise().mChild != inner) parent = parent.promise().mChild;
            // The child's frame is freed before the parent's link is cleared and the parent
            // resumed; leaving the link would make Innermost return a destroyed coroutine.
            inner.destroy();
            parent.promise().mChild = {};
            continue;
        }
        ArmWait(slot);
        break;
    }
    slot.mRunning = false;
    const bool alive = !slot.mStopped && !slot.mHandle.promise().mDone;
    if (!alive) mSweepDue |= kRoutines;
    return alive;
}

// Runs the body up to its first wait before returning, so the routine may already be over when the
// caller gets the handle. An invalid routine gives an empty handle.
RoutineHandle FrameLoop::StartRoutine(OwnerId owner, std::string name, Routine routine) {
    if (!routine.Valid()) return {};
    mRoutines.push_back(std::make_unique<RoutineSlot>(RoutineSlot{mNextId++, owner, std::move(name), routine.Release()}));
    // The slot lives on the heap, so this pointer survives the body starting further routines and
    // the list growing.
    RoutineSlot* slot = mRoutines.back().get();
    RoutineHandle handle{slot->mId};
    Step(*slot);
    return handle;
}

void FrameLoop::StopRoutine(RoutineHandle handle) {
    for (auto& slot : mRoutines) {
        if (slot->mId == handle.mId) {
            slot->mStopped = true;
            mSweepDue |= kRoutines;
        }
    }
}

void FrameLoop::StopRoutine(OwnerId owner, std::string_view name) {
    for (auto& slot : mRoutines) {
        if (slot->mOwner == owner && slot->mName == name) {
            slot->mStopped = true;
            mSweepDue |= kRoutines;
        }
    }
}

bool FrameLoop::IsRunning(RoutineHandle handle) const {
    return std::any_of(mRoutines.begin(), mRoutines.end(), [&](const std::unique_ptr<RoutineSlot>& s) {
        return s->mId == handle.mId && !s->mStopped && !s->mHandle.promise().mDone;
    });
}

// A slot that has ended can stay in the list until the next sweep, so being present is not enough
// to count as running.
bool FrameLoop::IsRunning(OwnerId owner, std::string_view name) const {
    return std::any_of(mRoutines.begin(), mRoutines.end(), [&](const std::unique_ptr<RoutineSlot>& s) {
        return s->mOwner == owner && s->mName == name && !s->mStopped && !s->mHandle.promise().mDone;
    });
}

std::size_t FrameLoop::RunningRoutines() const {
    return static_cast<std::size_t>(std::count_if(mRoutines.begin(), mRoutines.end(), [](const std::unique_ptr<RoutineSlot>& s) {
        return !s->mStopped && !s->mHandle.promise().mDone;
    }));
}

// A step that returns true ends the tween. The first step comes in the next frame, even when the
// tween is added before this frame's tween phase.
std::uint64_t FrameLoop::AddTween(OwnerId owner, std::function<bool(double)> step) {
    std::uint64_t id = mNextId++;
    std::unique_ptr<Tween> t = NewTween();
    *t = Tween{id, owner, std::move(step), mFrame + 1, false, 0, 0, {}, {}};
    mTweens.push_back(std::move(t));
    return id;
}

// Measures progress from the current tick, though the first apply comes a frame later. The object
// may be a reused one, so every field has to be set here.
std::uint64_t FrameLoop::AddTimedTween(OwnerId owner, double seconds, InlineFunction<void(float)> apply,
                                       InlineFunction<void()> onComplete) {
    std::uint64_t id = mNextId++;
    std::unique_ptr<Tween> slot = NewTween();
    Tween& t = *slot;
    t.mId = id;
    t.mOwner = owner;
    t.mStep = nullptr;
    t.mStartFrame = mFrame + 1;
    t.mStopped = false;
    t.mStartTick = mTicks;
    t.mLength = ToTicks(seconds);
    t.mApply = std::move(apply);
    t.mOnComplete = std::move(onComplete);
    mTweens.push_back(std::move(slot));
    return id;
}

// Takes a tween that Sweep has put aside, if there is one, to save an allocation. Its numbers are
// still those of its last use.
std::unique_ptr<FrameLoop::Tween> FrameLoop::NewTween() {
    if (mSpareTweens.empty()) return std::make_unique<Tween>();
    std::unique_ptr<Tween> t = std::move(mSpareTweens.back());
    mSpareTweens.pop_back();
    return t;
}

void FrameLoop::StopTween(std::uint64_t id) {
    for (auto& tween : mTweens) {
        Tween& t = *tween;
        if (t.mId == id) {
            // A timed tween stopped this way does not run its completion function.
            t.mStopped = true;
            mSweepDue |= kTweens;
        }
    }
}

void FrameLoop::StopAll(OwnerId owner) {
    for (Update& u : mUpdates) {
        if (u.mOwner == owner) {
            u.mRemoved = true;
            mSweepDue |= kUpdates;
        }
    }
    for (Call& c : mCalls) {
        if (c.mOwner == owner) {
            c.mCancelled = true;
            mSweepDue |= kCalls;
        }
    }
    for (auto& s : mRoutines) {
        if (s->mOwner == owner) {
            s->mStopped = true;
            mSweepDue |= kRoutines;
        }
    }
    for (auto& tween : mTweens) {
        Tween& t = *tween;
        if (t.mOwner == owner) {
            t.mStopped = true;
            mSweepDue |= kTweens;
        }
    }
    // Outside a tick the entries go at once, together with whatever their functions captured;
    // inside one they wait for the sweep at its end.
    if (!mTicking) Sweep();
}

void FrameLoop::Sweep() {
    const unsigned due = mSweepDue;
    if (!due) return;
    // Cleared before the work, because the routine pass below may set its bit again for a slot
    // that is still running.
    mSweepDue = 0;
    if (due & kUpdates) std::erase_if(mUpdates, [](const Update& u) { return u.mRemoved; });
    if (due & kCalls) {
        // Calls run in due order, not in the order they are kept: a removed one takes the last.
        for (std::size_t i = 0; i < mCalls.size();) {
            if (!mCalls[i].mCancelled) {
                ++i;
                continue;
            }
            // With B cancelled, A B C D becomes A D C. The index does not advance, so the entry
            // moved in is checked as well.
            if (i + 1 != mCalls.size()) mCalls[i] = std::move(mCalls.back());
            mCalls.pop_back();
        }
    }
    // Tweens are moved up in place and keep their order, since Tick applies them in list order.
    // Stopped ones go to the spare list with their functions emptied, which releases the captures.
    if (due & kTweens) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < mTweens.size(); ++i) {
            if (!mTweens[i]->mStopped) {
                if (kept != i) mTweens[kept] = std::move(mTweens[i]);
                ++kept;
                continue;
            }
            Tween& t = *mTweens[i];
            t.mStep = nullptr;
            t.mApply = nullptr;
            t.mOnComplete = nullptr;
            mSpareTweens.push_back(std::move(mTweens[i]));
        }
        // Drops the tail, which by now holds only moved-from, empty pointers.
        mTweens.resize(kept);
    }
    if (!(due & kRoutines)) return;
    std::erase_if(mRoutines, [this](const std::unique_ptr<RoutineSlot>& s) {
        const bool ended = s->mStopped || s->mHandle.promise().mDone;
        if (ended && s->mRunning) mSweepDue |= kRoutines; // erased once it has stopped running
        bool gone = !s->mRunning && ended;
        if (gone) Routine::DestroyChain(s->mHandle);
        return gone;
    });
}

void FrameLoop::Tick(double dt) {
    if (mTicking) return; // a tick from inside a tick would reorder everything
    mTicking = true;
    ++mFrame;
    // With mTimeScale at 0 the clock stands still while mFrame goes on, so waits for seconds hold
    // and waits for a frame continue.
    mDeltaTicks = ToTicks(dt * mTimeScale);
    mTicks += mDeltaTicks;
    const double delta = DeltaTime();

    // 1. Per-frame updates (those added during this phase start next frame).
    for (std::size_t i = 0, n = mUpdates.size(); i < n; ++i) {
        if (!mUpdates[i].mRemoved) mUpdates[i].mFn(delta);
    }

    // 2. Due delayed calls, in due order (then in the order they were made). Calls are only
    // marked during a tick, never erased, so the indices stay valid while calls add calls.
    mDueCalls.clear();
    for (std::size_t i = 0; i < mCalls.size(); ++i) {
        if (!mCalls[i].mCancelled && mCalls[i].mDue <= mTicks) mDueCalls.push_back(i);
    }
    // Calls due at 30, 10 and 10, made in that order, run as second, third, first.
    std::sort(mDueCalls.begin(), mDueCalls.end(), [&](std::size_t a, std::size_t b) {
        if (mCalls[a].mDue != mCalls[b].mDue) return mCalls[a].mDue < mCalls[b].mDue;
        return mCalls[a].mSeq < mCalls[b].mSeq; // unique, so the order is total
    });
    for (std::size_t i : mDueCalls) {
        // An earlier call of this same frame may have cancelled this one after the list was
        // collected.
        if (mCalls[i].mCancelled) continue;
        // Marked before it runs, so that it fires once and can make a new call under its own name
        // without being mistaken for it.
        mCalls[i].mCancelled = true;
        mSweepDue |= kCalls;
        auto fn = std::move(mCalls[i].mFn); // the call may add calls and move the vector
        const std::string name = std::move(mCalls[i].mName);
        const OwnerId previousOwner = mRunningCallOwner;
        const std::string_view previousName = mRunningCallName;
        mRunningCallOwner = mCalls[i].mOwner;
        mRunningCallName = name;
        if (fn) fn();
        // The name is a view of the local string above, so it must be put back before that string
        // goes out of scope.
        mRunningCallOwner = previousOwner;
        mRunningCallName = previousName;
    }

    // 3. Routines waiting for seconds or a frame; 5. routines waiting for the end of the frame.
    // Only the slots present when the phase starts run in it; slots are never erased during a
    // tick and live behind unique_ptr, so a slot pointer survives routines started meanwhile.
    auto runRoutines = [&](bool endOfFrame) {
        for (std::size_t i = 0, n = mRoutines.size(); i < n; ++i) {
            RoutineSlot* s = mRoutines[i].get();
            if (s->mStopped || s->mRunning || s->mHandle.promise().mDone) continue;
            // Keeps a routine that has already run in this frame from being resumed again in it,
            // unless it now waits for the frame's end.
            if (s->mReadyFrame > mFrame) continue;
            auto& p = Innermost(s->mHandle).promise();
            bool ready = false;
            switch (p.mWait) {
            case Routine::WaitKind::Seconds: ready = !endOfFrame && p.mWakeTick <= mTicks; break;
            case Routine::WaitKind::Frame: ready = !endOfFrame; break;
            case Routine::WaitKind::EndOfFrame: ready = endOfFrame; break;
            default: break;
            }
            if (ready) Step(*s);
        }
    };
    runRoutines(false);

    // 4. Tweens.
    for (std::size_t i = 0, n = mTweens.size(); i < n; ++i) {
        // The reference stays valid if the tween's function adds tweens, as the list only moves
        // pointers.
        Tween& t = *mTweens[i];
        if (t.mStopped || t.mStartFrame > mFrame) continue;
        if (t.mStep) {
            if (t.mStep(delta)) {
                t.mStopped = true;
                mSweepDue |= kTweens;
            }
            continue;
        }
        const std::int64_t gone = mTicks - t.mStartTick;
        // A tween of length 0 takes the first branch and never divides. With 250 of 1000 ticks
        // gone the value is 0.25, and an overshoot is cut to exactly 1.
        const float f = gone >= t.mLength ? 1.0f : static_cast<float>(static_cast<double>(gone) / static_cast<double>(t.mLength));
        if (t.mApply) t.mApply(f);
        if (f < 1.0f) continue;
        t.mStopped = true;
        mSweepDue |= kTweens;
        // Runs after the final apply with 1, so completion finds the end state in place.
        if (auto done = std::move(t.mOnComplete)) done();
    }

    mInEndOfFrame = true;
    runRoutines(true);
    mInEndOfFrame = false;
    // Cleared before sweeping; from here on a StopAll may remove entries directly again.
    mTicking = false;
    Sweep();
}

// Advances up to maxFrames frames of dt in one go and returns how many passed. Frames without work
// are only counted, and the last one is a real Tick. Returns 0 from inside a tick.
std::uint64_t FrameLoop::TickToNextWork(double dt, std::uint64_t maxFrames) {
    if (mTicking) return 0;
    const std::int64_t step = ToTicks(dt * mTimeScale);
    // A live update needs every frame, and a step of 0 would never reach a due time, so both fall
    // back to a single tick.
    if (step <= 0 || maxFrames <= 1 || std::any_of(mUpdates.begin(), mUpdates.end(), [](const Update& u) { return !u.mRemoved; })) {
        Tick(dt);
        return 1;
    }
    // Frames from now until the first frame at or after `frame` whose time reaches `tick`.
    const auto framesUntil = [&](std::uint64_t frame, std::int64_t tick) -> std::uint64_t {
        std::uint64_t k = frame > mFrame ? frame - mFrame : 1;
        // Division rounded up: 100 ticks away at 16 per frame gives 115 / 16 = 7 frames, as 6
        // would reach only 96. Something overdue still takes 1.
        if (tick > mTicks) k = std::max<std::uint64_t>(k, static_cast<std::uint64_t>((tick - mTicks + step - 1) / step));
        return k;
    };
    std::uint64_t next = maxFrames;
    for (const Call& c : mCalls) {
        if (!c.mCancelled) next = std::min(next, framesUntil(0, c.mDue));
    }
    for (const auto& s : mRoutines) {
        if (s->mStopped || s->mHandle.promise().mDone) continue;
        const auto& p = Innermost(s->mHandle).promise();
        if (p.mWait != Routine::WaitKind::Seconds) next = 1; // a frame wait: the next frame has work
        else next = std::min(next, framesUntil(s->mReadyFrame, p.mWakeTick));
    }
    for (const auto& tween : mTweens) {
        const Tween& t = *tween;
        if (t.mStopped) continue;
        if (t.mStep) next = 1;
        else next = std::min(next, framesUntil(t.mStartFrame, t.mStartTick + t.mLength));
    }
    // Stops one frame short, so the tick below reaches the due work in the normal order of phases.
    // With 7 frames to go, 6 are skipped.
    if (next > 1) {
        const std::uint64_t skipped = next - 1;
        mFrame += skipped;
        mTicks += static_cast<std::int64_t>(skipped) * step;
        mDeltaTicks = step;
        for (std::size_t i = 0, n = mTweens.size(); i < n; ++i) {
            Tween& t = *mTweens[i];
            if (t.mStopped || t.mStartFrame > mFrame || !t.mApply) continue;
            // Tweens are applied once for the whole jump. The jump ends before the earliest tween
            // does, so the value stays below 1 and the length is not 0.
            t.mApply(static_cast<float>(static_cast<double>(mTicks - t.mStartTick) / static_cast<double>(t.mLength)));
        }
    }
    Tick(dt);
    return next;
}

// Tells whether the next frame matters whatever the clock says. Delayed calls and waits for
// seconds don't count here; NextWakeIn reports those.
bool FrameLoop::WantsFrames() const {
    if (std::any_of(mUpdates.begin(), mUpdates.end(), [](const Update& u) { return !u.mRemoved; })) return true;
    if (std::any_of(mTweens.begin(), mTweens.end(), [](const std::unique_ptr<Tween>& t) { return !t->mStopped; })) return true;
    return std::any_of(mRoutines.begin(), mRoutines.end(), [](const std::unique_ptr<RoutineSlot>& s) {
        if (s->mStopped || s->mHandle.promise().mDone) return false;
        auto w = Innermost(s->mHandle).promise().mWait;
        return w == Routine::WaitKind::Frame || w == Routine::WaitKind::EndOfFrame;
    });
}

// Covers delayed calls and waits for seconds only, and gives no value when there are none. Overdue
// work gives 0.
std::optional<double> FrameLoop::NextWakeIn() const {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const Call& c : mCalls) {
        if (!c.mCancelled) best = std::min(best, c.mDue);
    }
    for (const auto& s : mRoutines) {
        if (s->mStopped || s->mHandle.promise().mDone) continue;
        const auto& p = Innermost(s->mHandle).promise();
        if (p.mWait == Routine::WaitKind::Seconds) best = std::min(best, p.mWakeTick);
    }
    if (best == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
    // The result is in scaled time: with mTimeScale at 0.5, a result of 1 takes 2 seconds of dt to
    // pass.
    return static_cast<double>(std::max<std::int64_t>(0, best - mTicks)) / kTicksPerSecond;
}

} // namespace platform
