#include "QtFrameDriver.h"

#include "QtToolkit.h"
#include "platform/FrameLoop.h"

#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {
constexpr int kWatchdogMs = 40;
}

QtFrameDriver::QtFrameDriver(FrameLoop& loop, QQuickWindow* window, QtToolkit* toolkit)
    : mLoop(loop), mWindow(window), mToolkit(toolkit) {
    mClock.start();
    mLastTickNs = mClock.nsecsElapsed();
    mWake.setSingleShot(true);
    mWake.setTimerType(Qt::PreciseTimer);
    connect(&mWake, &QTimer::timeout, this, &QtFrameDriver::OnTimer);
    mWatchdog.setSingleShot(true);
    connect(&mWatchdog, &QTimer::timeout, this, &QtFrameDriver::OnWatchdog);
    mPace.setSingleShot(true);
    mPace.setTimerType(Qt::PreciseTimer);
    connect(&mPace, &QTimer::timeout, this, [this] {
        if (mMode == Mode::Frames && mWindow && mWindow->isExposed()) Update();
    });
    if (mWindow) {
        connect(mWindow, &QQuickWindow::afterAnimating, this, &QtFrameDriver::OnFrame);
        if (QScreen* screen = mWindow->screen(); screen && screen->refreshRate() > 1) {
            mMinFrameMs = 0.9 * 1000.0 / screen->refreshRate();
        }
    }
    if (mToolkit) {
        mToolkit->SetInputHooks([this] { CatchUp(); }, [this] { Arm(); });
    }
}

QtFrameDriver::~QtFrameDriver() {
    if (mToolkit) mToolkit->SetInputHooks({}, {});
}

double QtFrameDriver::SinceLastTick() const {
    return static_cast<double>(mClock.nsecsElapsed() - mLastTickNs) / 1e9;
}

double QtFrameDriver::SinceLastFrameMs() const {
    return mLastFrameTickNs < 0 ? 1e9 : static_cast<double>(mClock.nsecsElapsed() - mLastFrameTickNs) / 1e6;
}

void QtFrameDriver::Update() {
    mUpdateAskedNs = mClock.nsecsElapsed();
    mWindow->update();
}

void QtFrameDriver::RequestFrame() {
    if (mWindow && mWindow->isExposed()) {
        // Where a swap does not wait for the display (a virtual screen), frames would come as
        // fast as they render: ask for the next one no sooner than the screen's rate.
        // The frame follows a request after a render's latency; ask that much earlier.
        double wait = mMinFrameMs - SinceLastFrameMs() - mFrameLatencyMs;
        if (wait > 1) {
            mPace.start(static_cast<int>(wait));
        } else {
            Update();
        }
    }
    mWatchdog.start(kWatchdogMs);
}

void QtFrameDriver::Arm() {
    if (mInTick) return; // the tick re-arms when it ends
    if (mLoop.WantsFrames()) {
        mWake.stop();
        if (mMode != Mode::Frames) {
            mMode = Mode::Frames;
            mLastFrameTickNs = -1;
        }
        RequestFrame();
        return;
    }
    mWatchdog.stop();
    if (mMode == Mode::Frames) ComeToRest();
    std::optional<double> wake = mLoop.NextWakeIn();
    if (wake && mLoop.TimeScale() > 0) {
        mMode = Mode::Timer;
        double ms = std::ceil(*wake / mLoop.TimeScale() * 1000.0);
        mWake.start(static_cast<int>(std::clamp(ms, 0.0, 24.0 * 3600 * 1000)));
        return;
    }
    mWake.stop();
    mMode = Mode::Sleeping;
}

void QtFrameDriver::ComeToRest() {
    const qint64 now = mClock.nsecsElapsed();
    if (!mWindow || now - mLastReleaseNs < mReleaseEveryNs) return;
    mLastReleaseNs = now;
    ++mCacheReleases;
    mWindow->releaseResources();
}

void QtFrameDriver::CatchUp() {
    if (mInTick || mMode == Mode::Frames) return;
    // Nothing needs frames now, so one tick of the whole idle time only runs what fell due.
    TickNow(SinceLastTick());
    // A tick re-arms; input that follows re-arms again.
}

void QtFrameDriver::TickNow(double dt) {
    mInTick = true;
    qint64 start = mClock.nsecsElapsed();
    mLastTickNs = start;
    if (mToolkit) mToolkit->EnterCore();
    mLoop.Tick(std::max(0.0, dt));
    if (mToolkit) mToolkit->LeaveCore();
    ++mTicks;
    if (mRecording) mCosts.push_back(static_cast<double>(mClock.nsecsElapsed() - start) / 1e6);
    mInTick = false;
    Arm();
}

void QtFrameDriver::OnFrame() {
    if (mMode != Mode::Frames || mInTick) return;
    if (SinceLastFrameMs() < mMinFrameMs * 0.5) {
        // A frame the scene asked for itself (its own animation), sooner than the paced one.
        if (!mPace.isActive()) RequestFrame();
        return;
    }
    qint64 now = mClock.nsecsElapsed();
    if (mUpdateAskedNs >= 0) {
        double latency = static_cast<double>(now - mUpdateAskedNs) / 1e6;
        mFrameLatencyMs = std::clamp(0.8 * mFrameLatencyMs + 0.2 * latency, 0.0, mMinFrameMs / 2);
        mUpdateAskedNs = -1;
    }
    if (mRecording && mLastFrameTickNs >= 0) mIntervals.push_back(static_cast<double>(now - mLastFrameTickNs) / 1e6);
    mLastFrameTickNs = now;
    TickNow(std::min(SinceLastTick(), mMaxFrameDt));
    // Catching up (calls played only to reach the match's present): more frames of game time
    // within this one, as many as fit in most of a frame's time.
    for (int extra = 1; extra < mLoop.BurstFrames() && mMode == Mode::Frames; ++extra) {
        if (static_cast<double>(mClock.nsecsElapsed() - now) / 1e6 > mMinFrameMs * 0.75) break;
        TickNow(FrameLoop::kNominalFrame);
    }
}

void QtFrameDriver::OnWatchdog() {
    if (mMode != Mode::Frames || mInTick) return;
    OnFrame();
}

void QtFrameDriver::OnTimer() {
    if (mMode != Mode::Timer || mInTick) return;
    ++mTimerWakes;
    TickNow(SinceLastTick());
}

} // namespace platform::qt
