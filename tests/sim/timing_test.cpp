// Neither passing over idle frames nor playing matches side by side may change a match: lines
// and traces equal those of a run that ticks every frame, one match after another.
#include "sim/Batch.h"
#include "sim/MatchRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Played {
    std::string mLine;
    std::string mTrace;
};

Played Play(const std::string& mode, int seats, std::uint32_t seed, bool step) {
    sim::MatchOptions opt;
    opt.mMode = mode;
    opt.mSeats = seats;
    opt.mSeed = seed;
    opt.mMaxTurns = 120;
    opt.mCheck = true;
    opt.mStep = step;
    std::ostringstream trace;
    opt.mTrace = &trace;
    const sim::MatchResult r = sim::RunMatch(opt);
    return {sim::ResultLine(opt, r), trace.str()};
}

TEST(SimTiming, JumpingOverIdleFramesPlaysTheSameMatchAsSteppingEveryFrame) {
    for (const char* mode : {"pass-and-play", "single"}) {
        for (int seats = 2; seats <= 6; ++seats) {
            for (std::uint32_t seed : {3u, 40u}) {
                const Played stepped = Play(mode, seats, seed, true);
                const Played jumped = Play(mode, seats, seed, false);
                SCOPED_TRACE(std::string(mode) + ", " + std::to_string(seats) + " seats, seed " + std::to_string(seed));
                EXPECT_EQ(jumped.mLine, stepped.mLine);
                EXPECT_TRUE(jumped.mTrace == stepped.mTrace) << "the traces differ";
                EXPECT_EQ(stepped.mLine.find("\"error\""), std::string::npos) << stepped.mLine;
            }
        }
    }
}

TEST(SimTiming, MatchesOnThreeThreadsComeOutAsOneAfterAnother) {
    for (const char* mode : {"single", "pass-and-play"}) {
        const auto run = [&](int jobs) {
            sim::MatchOptions base;
            base.mMode = mode;
            base.mSeats = 3;
            base.mSeed = 90;
            base.mMaxTurns = 80;
            base.mCheck = true;
            std::ostringstream trace;
            base.mTrace = &trace;
            std::string lines;
            int next = 0;
            sim::RunMatches(base, 10, jobs, [&](const sim::PlayedMatch& played) {
                EXPECT_EQ(played.mOptions.mMatch, next++);
                lines += sim::ResultLine(played.mOptions, played.mResult) + "\n";
            });
            return std::make_pair(lines, trace.str());
        };
        const auto one = run(1);
        const auto three = run(3);
        EXPECT_EQ(three.first, one.first) << mode;
        EXPECT_TRUE(three.second == one.second) << mode << ": the traces differ";
        EXPECT_EQ(one.first.find("\"error\""), std::string::npos) << one.first;
    }
}

} // namespace
