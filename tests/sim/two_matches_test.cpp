// Two matches in one process: played frame by frame in turn, each gives the trace it gives alone.
#include "sim/MatchRunner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

sim::MatchOptions Options(std::uint32_t seed, const std::string& mode, int seats, std::ostream& trace) {
    sim::MatchOptions opt;
    opt.mSeed = seed;
    opt.mMode = mode;
    opt.mSeats = seats;
    opt.mMaxTurns = 80;
    opt.mTrace = &trace;
    return opt;
}

// The first line where two traces differ, with its number; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream la(a), lb(b);
    std::string x, y;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(la, x));
        const bool moreB = static_cast<bool>(std::getline(lb, y));
        if (!moreA && !moreB) return {};
        if (moreA != moreB || x != y) return "line " + std::to_string(n) + ":\n  " + (moreA ? x : "(none)") + "\n  " + (moreB ? y : "(none)");
    }
}

// Hands the right to play a frame back and forth: exactly one match runs at any moment, and
// after each of its frames the other plays one (until it has ended).
class Baton {
public:
    void Wait(int side) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mTurn == side; });
    }
    void Pass(int side) {
        {
            std::lock_guard lock(mMutex);
            if (!mEnded[1 - side]) mTurn = 1 - side;
        }
        mChanged.notify_all();
        Wait(side);
    }
    void End(int side) {
        {
            std::lock_guard lock(mMutex);
            mEnded[side] = true;
            mTurn = 1 - side;
        }
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mTurn = 0;
    bool mEnded[2] = {false, false};
};

TEST(TwoMatches, SteppedInTurnTheyGiveTheTracesTheyGiveAlone) {
    struct Pair {
        std::uint32_t mSeedA, mSeedB;
        const char* mMode;
        int mSeats;
    } pairs[] = {{5, 9, "pass-and-play", 3}, {21, 34, "single", 4}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.mMode);
        std::ostringstream aloneA, aloneB;
        sim::RunMatch(Options(p.mSeedA, p.mMode, p.mSeats, aloneA));
        sim::RunMatch(Options(p.mSeedB, p.mMode, p.mSeats, aloneB));

        std::ostringstream inTurnA, inTurnB;
        Baton baton;
        const auto play = [&](int side, sim::MatchOptions opt) {
            baton.Wait(side);
            opt.mAfterFrame = [&baton, side] { baton.Pass(side); };
            sim::RunMatch(opt);
            baton.End(side);
        };
        std::thread a(play, 0, Options(p.mSeedA, p.mMode, p.mSeats, inTurnA));
        std::thread b(play, 1, Options(p.mSeedB, p.mMode, p.mSeats, inTurnB));
        a.join();
        b.join();
        EXPECT_FALSE(aloneA.str().empty());
        EXPECT_EQ(FirstDifference(inTurnA.str(), aloneA.str()), "");
        EXPECT_EQ(FirstDifference(inTurnB.str(), aloneB.str()), "");
    }
}

} // namespace
