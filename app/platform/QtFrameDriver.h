#pragma once
// Drives the frame loop from the window. While the loop wants frames (tweens, per-frame updates,
// routines waiting a frame) it ticks once per frame of the window's frame clock; otherwise it
// sleeps on one single-shot timer until the next due call or routine, or until input re-arms
// it. An idle screen therefore costs no ticks and no wake-ups.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <vector>

class QQuickWindow;

namespace platform {
class FrameLoop; // not included: moc cannot read the coroutine headers
}

namespace platform::qt {

class QtToolkit;

class QtFrameDriver : public QObject {
    Q_OBJECT
public:
    // toolkit may be null; when given, the driver brackets ticks with it and takes its input hooks.
    QtFrameDriver(FrameLoop& loop, QQuickWindow* window, QtToolkit* toolkit);
    ~QtFrameDriver() override;

    // Looks at the loop again and chooses frames, a timer or sleep. Call after anything outside a
    // tick changed what the loop has to do (input handlers, start-up).
    void Arm();
    // Before input reaches the core: while the driver sleeps, game time is brought up to now, so
    // delayed calls keep their real-time schedule across the input.
    void CatchUp();

    enum class Mode { Sleeping, Timer, Frames };
    Mode CurrentMode() const { return mMode; }
    std::uint64_t Ticks() const { return mTicks; }
    std::uint64_t TimerWakes() const { return mTimerWakes; }
    // When the screen comes to rest after frames, at most once per interval, the window gives
    // back its scene graph's reusable caches (batches and their buffers): over a long match
    // they would otherwise keep creeping up with every kind of screen drawn. The frame after a
    // release builds what it needs again, a few milliseconds more than a plain frame.
    void SetCacheReleaseInterval(double seconds) { mReleaseEveryNs = static_cast<qint64>(seconds * 1e9); }
    std::uint64_t CacheReleases() const { return mCacheReleases; }
    // Largest dt handed to the loop while ticking per frame, so a stall does not jump a tween.
    void SetMaxFrameDt(double seconds) { mMaxFrameDt = seconds; }
    // While recording, the interval between frame ticks and the time spent in each tick.
    void SetRecording(bool on) { mRecording = on; }
    const std::vector<double>& FrameIntervals() const { return mIntervals; }
    const std::vector<double>& TickCosts() const { return mCosts; }

private Q_SLOTS:
    void OnFrame();
    void OnTimer();
    void OnWatchdog();

private:
    void TickNow(double dt);
    double SinceLastTick() const;
    double SinceLastFrameMs() const;
    void RequestFrame();
    void ComeToRest();
    void Update();

    FrameLoop& mLoop;
    QPointer<QQuickWindow> mWindow;
    QtToolkit* mToolkit;
    QTimer mWake;
    QTimer mWatchdog; // ticks when the window delivers no frames (hidden, not exposed)
    QTimer mPace;     // holds frame requests to the screen's rate where swaps do not wait for it
    QElapsedTimer mClock;
    qint64 mLastTickNs = 0;
    qint64 mLastFrameTickNs = -1;
    Mode mMode = Mode::Sleeping;
    bool mInTick = false;
    double mMaxFrameDt = 0.1;
    double mMinFrameMs = 15;
    double mFrameLatencyMs = 0;
    qint64 mUpdateAskedNs = -1;
    std::uint64_t mTicks = 0;
    std::uint64_t mTimerWakes = 0;
    qint64 mReleaseEveryNs = 300'000'000'000; // five minutes
    qint64 mLastReleaseNs = 0;
    std::uint64_t mCacheReleases = 0;
    bool mRecording = false;
    std::vector<double> mIntervals, mCosts;
};

} // namespace platform::qt
