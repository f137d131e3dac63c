/*
 * Checks when the frame driver ticks the frame loop, against a real window and real time. A test
 * schedules work on the loop, arms the driver, then lets Qt's event loop run through QTest waits
 * while the driver moves between sleeping, waiting on a timer and ticking per frame. The driver's
 * counters and current mode are the evidence, so most tests compare them before and after a wait.
 */
#include "TestScene.h"

#include "platform/FrameLoop.h"
#include "platform/QtFrameDriver.h"

#include <QTest>

using platform::FrameLoop;
using platform::qt::QtFrameDriver;
using Mode = platform::qt::QtFrameDriver::Mode;

namespace {

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.kit, nullptr);
        scene.view.resize(270, 480);
        scene.view.show();
        driver = std::make_unique<QtFrameDriver>(loop, &scene.view, scene.kit.get());
    }
    // Work is scheduled with the fixture as its owner, so this one call drops what a failed test
    // left behind, whose lambdas refer to locals of the test body.
    void TearDown() override { loop.StopAll(this); }

    TestScene scene;
    FrameLoop loop;
    // Declared last so that it is destroyed first, while the loop, window and kit it was given
    // still exist.
    std::unique_ptr<QtFrameDriver> driver;
};

TEST_F(FrameDriverTest, AnIdleLoopIsNeverTicked) {
    driver->Arm();
    EXPECT_EQ(driver->CurrentMode(), Mode::Sleeping);
    QTest::qWait(300);
    EXPECT_EQ(driver->Ticks(), 0u);
    EXPECT_EQ(driver->TimerWakes(), 0u);
}

TEST_F(FrameDriverTest, ADelayedCallWakesItOnceThenItSleepsAgain) {
    bool ran = false;
    loop.Invoke(this, "Later", 0.15, [&] { ran = true; });
    driver->Arm();
    EXPECT_EQ(driver->CurrentMode(), Mode::Timer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
    EXPECT_LE(driver->Ticks(), 2u) << "a timer wake, not a stream of frames";
    EXPECT_GE(driver->TimerWakes(), 1u);
    EXPECT_EQ(driver->CurrentMode(), Mode::Sleeping);
    // The count so far is the baseline: it must not move during a quarter second with nothing
    // scheduled.
    auto ticks = driver->Ticks();
    QTest::qWait(250);
    EXPECT_EQ(driver->Ticks(), ticks);
}

TEST_F(FrameDriverTest, AnimationTicksEveryFrameUntilItEnds) {
    double elapsed = 0;
    bool done = false;
    loop.AddTween(this, [&](double dt) {
        elapsed += dt;
        done = elapsed >= 0.25;
        // Returning true ends the tween; until then it keeps the loop in need of frames.
        return done;
    });
    driver->Arm();
    EXPECT_EQ(driver->CurrentMode(), Mode::Frames);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    // At 60 frames a second 0.25 s gives about 15 ticks; the low bound leaves room for a slow
    // machine.
    EXPECT_GE(driver->Ticks(), 5u);
    EXPECT_EQ(driver->CurrentMode(), Mode::Sleeping);
    auto ticks = driver->Ticks();
    QTest::qWait(250);
    EXPECT_EQ(driver->Ticks(), ticks) << "back to sleep once nothing moves";
}

// The window gives back its scene graph's caches when the screen comes to rest, at most once
// per interval (five minutes unless set), never while it animates.
TEST_F(FrameDriverTest, TheCachesAreReleasedWhenTheScreenComesToRestAtMostOncePerInterval) {
    const auto animate = [&](double seconds) {
        double elapsed = 0;
        bool done = false;
        loop.AddTween(this, [&](double dt) {
            elapsed += dt;
            done = elapsed >= seconds;
            return done;
        });
        driver->Arm();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
        EXPECT_EQ(driver->CurrentMode(), Mode::Sleeping);
    };
    animate(0.1);
    EXPECT_EQ(driver->CacheReleases(), 0u) << "the first five minutes keep their caches";
    // Shortened to one second, so each 1050 ms wait below outlasts the interval and two short
    // animations in a row fall within it.
    driver->SetCacheReleaseInterval(1.0);
    QTest::qWait(1050);
    EXPECT_EQ(driver->CacheReleases(), 0u) << "only when frames end";
    animate(0.05);
    EXPECT_EQ(driver->CacheReleases(), 1u) << "at rest after the interval";
    animate(0.05);
    EXPECT_EQ(driver->CacheReleases(), 1u) << "not again within the interval";
    QTest::qWait(1050);
    EXPECT_EQ(driver->CacheReleases(), 1u) << "an idle screen is left alone";
    animate(0.05);
    EXPECT_EQ(driver->CacheReleases(), 2u);
    // And the screen still draws after a release.
    bool swapped = false;
    // Connected only after the releases, so a frame shown earlier cannot satisfy the check.
    QObject::connect(&scene.view, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    animate(0.05);
    EXPECT_TRUE(QTest::qWaitFor([&] { return swapped; }, 2000));
}

// Catching up, the loop asks for several ticks a shown frame: game time then runs ahead of the
// screen's (each extra tick one nominal frame), and back to one a frame once it stops asking.
TEST_F(FrameDriverTest, ABurstRunsSeveralTicksForEachShownFrame) {
    double elapsed = 0;
    bool done = false;
    loop.AddTween(this, [&](double dt) {
        elapsed += dt;
        done = elapsed >= 3.0;
        return done;
    });
    loop.SetBurstFrames(8);
    driver->SetRecording(true);
    driver->Arm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    // Intervals lie between frames, so 9 of them mean 10 shown frames, which would need more than
    // 30 ticks.
    const std::size_t shown = driver->FrameIntervals().size() + 1;
    EXPECT_GT(driver->Ticks(), 3 * shown) << driver->Ticks() << " ticks in " << shown << " shown frames";
    loop.SetBurstFrames(1);
}

TEST_F(FrameDriverTest, InputThatSchedulesWorkReArmsTheDriver) {
    driver->Arm();
    auto button = scene.kit->Find("PageA/Button");
    bool ran = false;
    scene.kit->SetOnClick(button, [&] { loop.Invoke(this, "AfterTap", 0.05, [&] { ran = true; }); });
    EXPECT_EQ(driver->CurrentMode(), Mode::Sleeping);
    // The signal is emitted directly and its handler runs before this returns, so the mode can be
    // checked at once; the test itself does not arm the driver again.
    QMetaObject::invokeMethod(scene.kit->Item(button), "clicked");
    EXPECT_EQ(driver->CurrentMode(), Mode::Timer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
}

TEST_F(FrameDriverTest, InputBringsGameTimeUpToNowFirst) {
    driver->Arm();
    QTest::qWait(200);
    EXPECT_EQ(loop.Time(), 0) << "asleep: nothing ticked";
    driver->CatchUp();
    // Slightly under the 200 ms waited, to allow for timer inaccuracy.
    EXPECT_GE(loop.Time(), 0.19);
}

} // namespace
