#pragma once
// Timed routines: C++20 coroutines driven by the FrameLoop.
//
//   platform::Routine Blink(Label label) {
//       label.SetActive(false);
//       co_await platform::WaitSeconds{0.5};
//       label.SetActive(true);
//   }
//   loop.StartRoutine(this, "Blink", Blink(label));
//
// A routine may co_await WaitSeconds, WaitFrame, WaitEndOfFrame, or another Routine (which then
// runs to its end before the awaiting one resumes). A routine that is never started does nothing.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

struct WaitSeconds {
    double mSeconds = 0;
};
struct WaitFrame {};
struct WaitEndOfFrame {};

class Routine {
public:
    enum class WaitKind { None, Seconds, Frame, EndOfFrame, Child };

    struct promise_type {
        WaitKind mWait = WaitKind::None;
        std::int64_t mWakeTick = 0; // game time in loop ticks for WaitKind::Seconds
        double mPendingSeconds = 0; // the asked delay, turned into mWakeTime by the loop
        std::coroutine_handle<promise_type> mChild;
        bool mDone = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            mDone = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w) {
            mWait = WaitKind::Seconds;
            mPendingSeconds = w.mSeconds;
            return {};
        }
        Awaiter await_transform(WaitFrame) {
            mWait = WaitKind::Frame;
            return {};
        }
        Awaiter await_transform(WaitEndOfFrame) {
            mWait = WaitKind::EndOfFrame;
            return {};
        }
        Awaiter await_transform(Routine child) {
            mWait = WaitKind::Child;
            mChild = child.Release();
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(mHandle); }
    Handle Release() { return std::exchange(mHandle, {}); }

    // Destroys a handle chain (the routine and any child it is waiting on).
    static void DestroyChain(Handle h) {
        while (h) {
            Handle child = h.promise().mChild;
            h.destroy();
            h = child;
        }
    }

private:
    void Destroy() {
        DestroyChain(mHandle);
        mHandle = {};
    }
    Handle mHandle;
};

} // namespace platform
