#pragma once
// The single-threaded frame loop with virtual time. Everything of a match runs from Tick():
// per-frame updates, delayed named calls, timed routines, tweens.
//
// Game time is a whole number of ticks (kTicksPerSecond), never a sum of floating-point frame
// times, so a wait of some seconds falls due on the same frame however the frames add up.
//
// Order within one Tick(dt): per-frame updates, due delayed calls, routines waiting for seconds
// or a frame, tweens, then routines waiting for the end of the frame. Work added during a phase
// waits for that phase of the next tick (a delayed call of 0 s runs on the next frame).
//
// Owners are plain addresses; everything an owner scheduled stops when StopAll(owner) runs,
// which platform::Behaviour does from its destructor.
#include "platform/InlineFunction.h"
#include "platform/Routine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using OwnerId = const void*;

struct RoutineHandle {
    std::uint64_t mId = 0;
    bool Valid() const { return mId != 0; }
};

class FrameLoop {
public:
    FrameLoop() = default;
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;
    ~FrameLoop();

    // Advances game time by dt * TimeScale and runs one frame.
    void Tick(double dt);
    // Runs the next frame with work to do, as repeated Tick(dt) would reach it, but at most
    // maxFrames frames on; returns the frames gone by. The frames passed over have nothing due,
    // so they only move the clock, and timed tweens take the values those frames left them at.
    // With updates, frame waits or open-ended tweens pending this is Tick(dt).
    std::uint64_t TickToNextWork(double dt, std::uint64_t maxFrames);

    // A sixtieth of a millisecond: frames at 30, 60, 120 and 240 Hz are whole ticks.
    static constexpr std::int64_t kTicksPerSecond = 60000;
    static std::int64_t ToTicks(double seconds);

    double Time() const { return static_cast<double>(mTicks) / kTicksPerSecond; } // game time in seconds
    std::int64_t Ticks() const { return mTicks; }
    // The last tick's scaled dt: after the driver slept this is the whole idle gap, so it is no
    // measure of a frame. Durations counted in frames use kNominalFrame instead.
    double DeltaTime() const { return static_cast<double>(mDeltaTicks) / kTicksPerSecond; }
    // One frame of what the game counts in frames (a tip typed a letter a frame, a pop of five
    // frames), whatever the display's rate and however long the loop slept before.
    static constexpr double kNominalFrame = 1.0 / 60.0;
    std::uint64_t FrameCount() const { return mFrame; }
    double TimeScale() const { return mTimeScale; }
    void SetTimeScale(double scale) { mTimeScale = scale < 0 ? 0 : scale; }
    // How many ticks the program may run for each frame it shows (at least 1): more while the
    // game catches up on what it missed, so that goes at the speed of the machine, not the screen.
    int BurstFrames() const { return mBurstFrames; }
    void SetBurstFrames(int frames) { mBurstFrames = frames < 1 ? 1 : frames; }

    // Per-frame updates; the callback gets the scaled frame time.
    std::uint64_t AddUpdate(OwnerId owner, std::function<void(double)> fn);
    void RemoveUpdate(std::uint64_t id);

    // Delayed calls of a named operation.
    void Invoke(OwnerId owner, std::string name, double seconds, std::function<void()> fn);
    bool IsInvoking(OwnerId owner, std::string_view name) const;
    void CancelInvoke(OwnerId owner, std::string_view name);
    // The owner and name of the delayed call running now (traces tell who made an action);
    // nullptr and "" outside one.
    OwnerId RunningCallOwner() const { return mRunningCallOwner; }
    std::string_view RunningCallName() const { return mRunningCallName; }

    // Timed routines. The first step runs at once, inside StartRoutine.
    RoutineHandle StartRoutine(OwnerId owner, std::string name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(OwnerId owner, std::string_view name); // every routine of that name
    bool IsRunning(RoutineHandle handle) const;
    bool IsRunning(OwnerId owner, std::string_view name) const;

    // Tweens: a step function called once per frame with the scaled dt, from the frame after it
    // was added, until it returns true (finished).
    std::uint64_t AddTween(OwnerId owner, std::function<bool(double)> step);
    // A tween of known length: apply gets the fraction of the duration gone by (0..1] on every
    // frame from the next one, and onComplete runs once on the frame the fraction reaches 1.
    std::uint64_t AddTimedTween(OwnerId owner, double seconds, InlineFunction<void(float)> apply,
                                InlineFunction<void()> onComplete = {});
    void StopTween(std::uint64_t id);

    // Stops everything the owner scheduled (updates, calls, routines, tweens).
    void StopAll(OwnerId owner);

    // For drivers that sleep when nothing happens: whether the next frame has work that needs
    // frames (updates, frame waits, tweens), and the game time until the next timed wake-up.
    bool WantsFrames() const;
    std::optional<double> NextWakeIn() const;
    bool HasWork() const { return WantsFrames() || NextWakeIn().has_value(); }

    std::size_t RunningRoutines() const;

private:
    struct Update {
        std::uint64_t mId;
        OwnerId mOwner;
        std::function<void(double)> mFn;
        bool mRemoved = false;
    };
    struct Call {
        std::uint64_t mSeq;
        OwnerId mOwner;
        std::string mName;
        std::int64_t mDue; // ticks
        std::function<void()> mFn;
        bool mCancelled = false;
    };
    struct RoutineSlot {
        std::uint64_t mId;
        OwnerId mOwner;
        std::string mName;
        Routine::Handle mHandle; // outermost coroutine
        bool mStopped = false;
        bool mRunning = false; // inside a resume
        std::uint64_t mReadyFrame = 0; // frame waits resume from this frame on
    };
    struct Tween {
        std::uint64_t mId;
        OwnerId mOwner;
        std::function<bool(double)> mStep; // open-ended tweens
        std::uint64_t mStartFrame;
        bool mStopped = false;
        // Timed tweens (mStep empty): the fraction is the ticks since mStartTick over mLength.
        std::int64_t mStartTick = 0;
        std::int64_t mLength = 0;
        InlineFunction<void(float)> mApply;
        InlineFunction<void()> mOnComplete;
    };

    // Resumes the innermost coroutine of a slot until it waits again or ends; returns false when
    // the routine has ended.
    bool Step(RoutineSlot& slot);
    static Routine::Handle Innermost(Routine::Handle h);
    void ArmWait(RoutineSlot& slot);
    void Sweep();
    std::unique_ptr<Tween> NewTween();

    std::int64_t mTicks = 0;
    std::int64_t mDeltaTicks = 0;
    double mTimeScale = 1;
    int mBurstFrames = 1;
    std::uint64_t mFrame = 0;
    std::uint64_t mNextId = 1;
    bool mTicking = false;
    bool mInEndOfFrame = false;
    OwnerId mRunningCallOwner = nullptr;
    std::string_view mRunningCallName;
    // Which lists have entries marked removed since the last sweep.
    enum : unsigned { kUpdates = 1, kCalls = 2, kRoutines = 4, kTweens = 8 };
    unsigned mSweepDue = 0;

    // Deques: entries added while one runs never move the running one, so it is called in place
    // (removals during a tick only mark entries; the sweep after the tick erases them).
    std::deque<Update> mUpdates;
    std::vector<Call> mCalls;
    std::vector<std::unique_ptr<RoutineSlot>> mRoutines;
    // Behind pointers, so a tween runs in place while tweens are added; a sweep keeps the ended
    // ones for the next tweens, which are made many times a second.
    std::vector<std::unique_ptr<Tween>> mTweens;
    std::vector<std::unique_ptr<Tween>> mSpareTweens;
    std::vector<std::size_t> mDueCalls; // indices of the calls due this tick, kept to reuse its storage
};

// Base of scene objects that schedule work: everything they scheduled stops with them.
class Behaviour {
public:
    explicit Behaviour(FrameLoop& loop) : mLoop(loop) {}
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() { mLoop.StopAll(this); }

    FrameLoop& Loop() const { return mLoop; }
    void Invoke(std::string name, double seconds, std::function<void()> fn) {
        mLoop.Invoke(this, std::move(name), seconds, std::move(fn));
    }
    bool IsInvoking(std::string_view name) const { return mLoop.IsInvoking(this, name); }
    RoutineHandle StartRoutine(std::string name, Routine r) { return mLoop.StartRoutine(this, std::move(name), std::move(r)); }
    void StopRoutine(RoutineHandle h) { mLoop.StopRoutine(h); }
    void StopRoutine(std::string_view name) { mLoop.StopRoutine(this, name); }

private:
    FrameLoop& mLoop;
};

} // namespace platform
