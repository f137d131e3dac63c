/*
 * Drives a frame loop by hand, tick by tick, and checks when its updates, delayed calls,
 * coroutines and tweens run, then does the same for the UI tweens, clips and simulated toolkit
 * built around it. Work is registered under an owner's address and, for calls and routines, a
 * name, which is how it is later found or stopped. Time moves only through the tick's argument
 * times the time scale, so the expected frames can be worked out exactly. Most callbacks append to
 * a local log or counter that the test compares after the ticks.
 */
#include "platform/FrameLoop.h"
#include "platform/sim/SimToolkit.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

void Frames(FrameLoop& loop, int frames, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) loop.Tick(dt);
}

Routine Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await WaitSeconds{0.25};
    log.push_back("after-seconds");
    co_await WaitFrame{};
    log.push_back("after-frame");
    co_await WaitEndOfFrame{};
    log.push_back("end-of-frame");
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child-start");
    co_await WaitSeconds{0.1};
    log.push_back("child-end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent-start");
    co_await Child(log);
    log.push_back("parent-end");
}

} // namespace

TEST(FrameLoop, PhasesRunInOrderWithinOneTick) {
    FrameLoop loop;
    std::vector<std::string> order;
    int owner = 0;
    loop.AddUpdate(&owner, [&](double) { order.push_back("update"); });
    loop.Invoke(&owner, "Call", 0, [&] { order.push_back("call"); });
    // The log goes in as a parameter, not a capture. The lambda object is a temporary that dies at
    // the end of this statement, while parameters are kept in the coroutine's frame, so a capture
    // would dangle after the first wait.
    loop.StartRoutine(&owner, "Frame", [](std::vector<std::string>& o) -> Routine {
        co_await WaitFrame{};
        o.push_back("frame");
        co_await WaitEndOfFrame{};
        o.push_back("end");
    }(order));
    loop.AddTween(&owner, [&](double) { order.push_back("tween"); return true; });
    loop.Tick(1.0 / 60);
    // This is the order of the phases within a tick, not of registration: the tween was added last
    // but runs before the routine's end-of-frame step.
    EXPECT_EQ(order, (std::vector<std::string>{"update", "call", "frame", "tween", "end"}));
}

TEST(FrameLoop, RoutineWaitsInGameTimeAndRunsItsFirstStepAtOnce) {
    FrameLoop loop;
    std::vector<std::string> log;
    int owner = 0;
    RoutineHandle h = loop.StartRoutine(&owner, "Steps", Steps(log));
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    Frames(loop, 2); // 0.2 s
    EXPECT_EQ(log.size(), 1u);
    loop.Tick(0.1); // 0.3 s: seconds done; the frame wait resumes on the next frame
    EXPECT_EQ(log.back(), "after-seconds");
    loop.Tick(0.1);
    EXPECT_EQ(log.back(), "end-of-frame"); // frame wait, then end of the same frame
    EXPECT_FALSE(loop.IsRunning(h));
}

TEST(FrameLoop, NestedRoutineRunsToItsEndBeforeTheParentResumes) {
    FrameLoop loop;
    std::vector<std::string> log;
    int owner = 0;
    loop.StartRoutine(&owner, "Parent", Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
    // The child's 0.1 s wait is over within these two ticks, and the parent goes on without a wait
    // of its own.
    Frames(loop, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
}

TEST(FrameLoop, StoppingByHandleNameOrOwner) {
    FrameLoop loop;
    std::vector<std::string> log;
    int a = 0, b = 0;
    RoutineHandle h1 = loop.StartRoutine(&a, "One", Steps(log));
    loop.StartRoutine(&a, "Two", Steps(log));
    loop.StartRoutine(&b, "Three", Steps(log));
    loop.Invoke(&b, "Later", 1.0, [&] { log.push_back("later"); });
    loop.StopRoutine(h1);
    loop.StopRoutine(&a, "Two");
    EXPECT_TRUE(loop.IsRunning(&b, "Three"));
    loop.StopAll(&b);
    // Twenty ticks make 2 s, well past the 0.25 s waits and the call due at 1 s. Anything that
    // survived its stop would add to the log, which holds just the three entries written at the
    // start.
    Frames(loop, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "start", "start"}));
    EXPECT_FALSE(loop.HasWork());
}

TEST(FrameLoop, DelayedCallsRunInDueOrderAndTimeScaleStretchesTime) {
    FrameLoop loop;
    std::vector<int> order;
    int owner = 0;
    loop.Invoke(&owner, "B", 0.2, [&] { order.push_back(2); });
    loop.Invoke(&owner, "A", 0.1, [&] { order.push_back(1); });
    // Due at the same time as B but scheduled after it, so it must run after B: equal times keep
    // the order of scheduling.
    loop.Invoke(&owner, "C", 0.2, [&] { order.push_back(3); });
    EXPECT_TRUE(loop.IsInvoking(&owner, "A"));
    EXPECT_NEAR(*loop.NextWakeIn(), 0.1, 1e-9);
    loop.SetTimeScale(0.5);
    loop.Tick(0.3); // 0.15 s of game time
    EXPECT_EQ(order, std::vector<int>{1});
    // Game time is now 0.3 s, past both calls due at 0.2 s, so B and C run in the same tick.
    loop.Tick(0.3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    loop.SetTimeScale(0);
    loop.Invoke(&owner, "Frozen", 0.1, [&] { order.push_back(4); });
    Frames(loop, 10);
    EXPECT_EQ(order.size(), 3u); // a time scale of 0 stops game time
}

TEST(FrameLoop, EndedTweensLetTheirCapturesGoAndTheirSlotsStartAfresh) {
    FrameLoop loop;
    int owner = 0;
    auto held = std::make_shared<int>(0);
    std::vector<std::string> seen;
    // With ticks of 0.1 s this tween reports 0.5, then 1.0 and its completion; the third tick must
    // add nothing. Its step holds a share of held, which shows whether the loop lets go of the
    // callback.
    loop.AddTimedTween(&owner, 0.2, [held, &seen](float f) { seen.push_back("a" + std::to_string(f)); }, [&] { seen.push_back("a done"); });
    const auto stopped = loop.AddTimedTween(&owner, 5, [held](float) {});
    loop.StopTween(stopped);
    Frames(loop, 3);
    EXPECT_EQ(held.use_count(), 1) << "the ended and the stopped tween still hold their captures";
    // The slots are taken again: nothing of the first tweens shows in the next ones.
    loop.AddTimedTween(&owner, 0.1, [&](float f) { seen.push_back("b" + std::to_string(f)); });
    // The first tween after the reuse has no completion and this one has no step, so a callback
    // left over in a slot would show up in the log as an extra entry.
    loop.AddTimedTween(&owner, 0.1, {}, [&] { seen.push_back("c done"); });
    Frames(loop, 2);
    const std::vector<std::string> expected = {"a" + std::to_string(0.5f), "a" + std::to_string(1.0f), "a done", "b" + std::to_string(1.0f),
                                               "c done"};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(loop.WantsFrames());
}

TEST(FrameLoop, ZeroDelayCallScheduledDuringACallRunsNextFrame) {
    FrameLoop loop;
    int owner = 0, runs = 0;
    loop.Invoke(&owner, "First", 0, [&] {
        ++runs;
        // Already due when it is scheduled, yet it waits for the next tick. If it ran in the same
        // one, a call that kept scheduling itself with no delay would never let the tick end.
        loop.Invoke(&owner, "Second", 0, [&] { ++runs; });
    });
    loop.Tick(0.01);
    EXPECT_EQ(runs, 1);
    loop.Tick(0.01);
    EXPECT_EQ(runs, 2);
}

TEST(FrameLoop, BehaviourStopsItsWorkWhenDestroyed) {
    FrameLoop loop;
    int calls = 0;
    {
        // Goes out of scope before any tick, with a call and a routine both due at 0.1 s. The five
        // ticks afterwards would run them if the destructor left them in the loop.
        Behaviour b(loop);
        b.Invoke("Tick", 0.1, [&] { ++calls; });
        b.StartRoutine("Wait", [](int& c) -> Routine {
            co_await WaitSeconds{0.1};
            ++c;
        }(calls));
    }
    Frames(loop, 5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(loop.RunningRoutines(), 0u);
}

TEST(FrameLoop, IdleLoopWantsNoFrames) {
    FrameLoop loop;
    int owner = 0;
    EXPECT_FALSE(loop.WantsFrames());
    EXPECT_FALSE(loop.NextWakeIn().has_value());
    loop.StartRoutine(&owner, "Sleep", []() -> Routine { co_await WaitSeconds{2}; }());
    EXPECT_FALSE(loop.WantsFrames()); // waiting for seconds needs a timer, not frames
    EXPECT_NEAR(*loop.NextWakeIn(), 2.0, 1e-9);
}

TEST(FrameLoop, WaitsFallDueOnTheFrameTheirTimeIsReached) {
    // Sixty steps of 1/60 s add up to less than 1.0 in floating point; whole ticks do not drift.
    struct Case {
        double mDt;
        double mSeconds;
        int mFrame; // the frame the wait ends on
    };
    for (const Case c : {Case{1.0 / 60, 1.0, 60}, Case{1.0 / 60, 0.3, 18}, Case{1.0 / 120, 0.5, 60}, Case{1.0 / 30, 0.1, 3},
                         Case{1.0 / 60, 0.0, 1}}) {
        FrameLoop loop;
        int owner = 0;
        int callFrame = 0, routineFrame = 0, tweenFrame = 0;
        // The frame count has already gone up when callbacks run, so work done in the first tick
        // reads 1, which is also where a wait of 0 seconds ends.
        loop.Invoke(&owner, "call", c.mSeconds, [&] { callFrame = static_cast<int>(loop.FrameCount()); });
        loop.StartRoutine(&owner, "wait", [](FrameLoop& l, double s, int& at) -> Routine {
            co_await WaitSeconds{s};
            at = static_cast<int>(l.FrameCount());
        }(loop, c.mSeconds, routineFrame));
        loop.AddTimedTween(&owner, c.mSeconds, {}, [&] { tweenFrame = static_cast<int>(loop.FrameCount()); });
        // Two ticks more than needed, so that work running late records its wrong frame instead of
        // leaving a 0.
        Frames(loop, c.mFrame + 2, c.mDt);
        EXPECT_EQ(callFrame, c.mFrame) << c.mSeconds << " s at dt " << c.mDt;
        EXPECT_EQ(routineFrame, c.mFrame) << c.mSeconds << " s at dt " << c.mDt;
        EXPECT_EQ(tweenFrame, c.mFrame) << c.mSeconds << " s at dt " << c.mDt;
    }
}

TEST(FrameLoop, PassingOverIdleFramesSeesWhatSteppingSees) {
    // A call and a routine read a tween's value mid-way and at its end; a routine waits a frame
    // (so that frame is stepped); the record must not tell jumping from stepping.
    const auto run = [](bool jump) {
        FrameLoop loop;
        int owner = 0;
        float value = -1;
        std::vector<std::string> seen;
        const auto note = [&](const char* what) {
            seen.push_back(std::string(what) + "@" + std::to_string(loop.FrameCount()) + "=" + std::to_string(value));
        };
        ui::TweenValue(loop, &owner, 0, 100, 1.0, [&](float v) { value = v; }, [&] { note("done"); });
        // Due on frame 15, while the long tween is still running. Calls come before tweens in a
        // tick, so it reads the value left by the frame before; a jump has to bring the tween up
        // to exactly that point first.
        loop.Invoke(&owner, "mid", 0.25, [&] {
            note("call");
            ui::TweenValue(loop, &owner, value, 0, 0.1, [&](float v) { value = v; }, [&] { note("back"); });
        });
        loop.StartRoutine(&owner, "r", [](std::function<void(const char*)> n) -> Routine {
            co_await WaitSeconds{0.6};
            n("wait");
            co_await WaitFrame{};
            n("frame");
            co_await WaitSeconds{2.0};
            n("late");
        }(note));
        // TickToNextWork returns the number of frames it passed and a plain tick counts as 1, so
        // both totals are in frames and can be compared. The limit of 1000 ends the loop if the
        // work never runs out.
        std::uint64_t frames = 0;
        while (loop.HasWork() && frames < 1000) frames += jump ? loop.TickToNextWork(1.0 / 60, 1000) : (loop.Tick(1.0 / 60), 1);
        return std::make_pair(seen, frames);
    };
    const auto stepped = run(false);
    const auto jumped = run(true);
    EXPECT_EQ(jumped.first, stepped.first);
    EXPECT_EQ(jumped.second, stepped.second);
    ASSERT_EQ(stepped.first.size(), 6u);
    // The 0.6 s wait ends on frame 36, the frame wait on 37, and 2 s are 120 more frames, which
    // makes 157. By then the long tween has ended and left the value at 100.
    EXPECT_EQ(stepped.first.back(), "late@157=100.000000");
}

TEST(Tween, PositionScaleAndValueReachTheirTargetsAndCompleteOnce) {
    FrameLoop loop;
    sim::SimToolkit kit;
    int owner = 0;
    ui::Transform t = ui::Object::Find(kit, "Board/Piece");
    int done = 0;
    ui::TweenLocalPosition(loop, &owner, t, {10, 20, 0}, 0.3, [&] { ++done; });
    ui::TweenScale(loop, &owner, t, {1.5f, 1.5f, 1}, 0.3, [&] { ++done; });
    std::vector<float> steps;
    ui::TweenValue(loop, &owner, 50, -30, 0.5, [&](float v) { steps.push_back(v); }, [&] { ++done; });
    // Half of the 0.3 s, so x is half way from 0 to 10.
    loop.Tick(0.15);
    EXPECT_NEAR(t.LocalPosition().x, 5, 1e-4);
    Frames(loop, 10);
    // Compared exactly, not nearly: a finished tween must land on its target without a rounding
    // error.
    EXPECT_EQ(t.LocalPosition(), (ui::Vec3{10, 20, 0}));
    EXPECT_EQ(t.LocalScale(), (ui::Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(steps.back(), -30.0f);
    EXPECT_EQ(done, 3);
}

TEST(Clip, ReportsItsStopInGameTimeAndAReplaySupersedesTheFirst) {
    FrameLoop loop;
    sim::SimToolkit kit;
    int owner = 0, stops = 0;
    ui::Clip clip = ui::Object::Find(kit, "Board/Salary");
    kit.SetClipLength(clip.Id(), 0.5);
    clip.Play(loop, &owner, [&] { ++stops; });
    Frames(loop, 3);
    // Replayed at 0.3 s, before the first play's stop at 0.5 s. That stop must never be reported,
    // so the count ends at 10 and not 11; the second stop falls due at 0.8 s.
    clip.Play(loop, &owner, [&] { stops += 10; });
    Frames(loop, 10);
    EXPECT_EQ(stops, 10);
    EXPECT_EQ(kit.ClipPlays(clip.Id()), 2);
}

TEST(SimToolkit, PathsTemplatesHierarchyAndWorldPositions) {
    sim::SimToolkit kit;
    ui::Object side = ui::Object::Find(kit, "BoardPage/Board/Side1");
    ui::Transform(side).SetLocalPosition({100, 0, 0});
    ui::Transform(side).SetRotation(90);
    ui::Object tile = side.Instantiate("TileTemplate", "12");
    ui::Label price = tile.FindChild("PriceLabel");
    price.SetText("$120");
    EXPECT_EQ(kit.PathOf(price.Id()), "BoardPage/Board/Side1/12/PriceLabel");
    // The label was reached through the copy named 12, but the touched path is recorded under the
    // template it was made from.
    EXPECT_TRUE(kit.TouchedPaths().count("TileTemplate/PriceLabel"));
    EXPECT_TRUE(kit.TouchedPaths().count("BoardPage/Board/Side1"));

    ui::Transform(tile).SetLocalPosition({10, 0, 0});
    ui::Vec3 w = ui::Transform(tile).Position();
    EXPECT_NEAR(w.x, 100, 1e-4); // rotated by the side's 90 degrees
    EXPECT_NEAR(w.y, 10, 1e-4);

    ui::Transform piece = ui::Object::Find(kit, "BoardPage/PieceLayer/Player1");
    piece.SetPosition(w);
    // Keeps the world position while the parent changes. The piece already stands where the tile
    // is, so its local position becomes zero.
    piece.SetParent(tile, true);
    EXPECT_NEAR(piece.LocalPosition().x, 0, 1e-4);
    EXPECT_NEAR(piece.LocalPosition().y, 0, 1e-4);

    // World transforms read before an ancestor moves, scales, turns or changes follow it.
    const auto at = [&](ui::Transform t, float x, float y) {
        EXPECT_NEAR(t.Position().x, x, 1e-3);
        EXPECT_NEAR(t.Position().y, y, 1e-3);
    };
    at(piece, 100, 10);
    ui::Transform(side).SetLocalPosition({200, 0, 0});
    at(piece, 200, 10);
    // The tile's offset of 10 is doubled and then turned by 90 degrees, so the piece is 20 above
    // the side's own position of 200, 0.
    ui::Transform(side).SetLocalScale({2, 2, 1});
    at(piece, 200, 20);
    EXPECT_NEAR(piece.WorldRotation(), 90, 1e-4);
    ui::Transform(side).SetRotation(0);
    at(piece, 220, 0);
    EXPECT_NEAR(piece.WorldRotation(), 0, 1e-4);
    // Keeps the local position instead, which is zero, so the piece jumps from 220, 0 to the new
    // parent's origin.
    piece.SetParent(ui::Object::Find(kit, "BoardPage/PieceLayer"), false);
    at(piece, 0, 0);

    ui::Object first = side.Instantiate("TileTemplate", "11");
    first.SetAsFirstSibling();
    EXPECT_EQ(side.ChildAt(0), first);
    side.SetActive(false);
    ui::Button b = tile.FindChild("Button");
    int taps = 0;
    b.OnClick([&] { ++taps; });
    EXPECT_FALSE(kit.Click(b.Id())); // hidden with its parent
    side.SetActive(true);
    b.SetInteractable(false);
    EXPECT_FALSE(kit.Click(b.Id()));
    b.SetInteractable(true);
    EXPECT_TRUE(kit.Click(b.Id()));
    EXPECT_EQ(taps, 1);
    tile.Destroy();
    EXPECT_FALSE(kit.Click(b.Id()));
}
