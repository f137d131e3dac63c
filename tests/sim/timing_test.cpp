// Neither passing over idle frames nor playing matches side by side may change a match: lines
// and traces equal those of a run that ticks every frame, one match after another.
#include "sim/Batch.h"
#include "platform/Json.h"
#include "services/PlaySettings.h"
#include "sim/MatchRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// What a match leaves behind, kept as plain text so that two runs can be compared character by
// character.
struct Played {
    std::string mLine;
    std::string mTrace;
};

// The stream is local, so its text is copied out after the match and before it goes away. The step
// flag is the only difference between the two runs compared below. With mCheck on, a broken
// invariant ends the match and shows up in the line.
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
                // Compared inside EXPECT_TRUE because EXPECT_EQ would print both traces in full on
                // failure.
                EXPECT_TRUE(jumped.mTrace == stepped.mTrace) << "the traces differ";
                // Two runs failing in the same way would also be equal. Checking one of them is
                // enough, since the lines were just compared.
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
                // Results must arrive in match order, 0 to 9, even when a later match finishes
                // first on another thread. Both next and lines are changed here without a lock, so
                // the callback must not run on two threads at once.
                EXPECT_EQ(played.mOptions.mMatch, next++);
                lines += sim::ResultLine(played.mOptions, played.mResult) + "\n";
            });
            return std::make_pair(lines, trace.str());
        };
        const auto one = run(1);
        const auto three = run(3);
        // Ten lines and one shared trace stream per run: any mixing of the matches' output would
        // show as a difference.
        EXPECT_EQ(three.first, one.first) << mode;
        EXPECT_TRUE(three.second == one.second) << mode << ": the traces differ";
        EXPECT_EQ(one.first.find("\"error\""), std::string::npos) << one.first;
    }
}

// The game speed of computer turns changes how long they take on screen and nothing else: every
// action of the match, and the state before it, is the same at each speed.
TEST(SimTiming, GameSpeedsPlayTheSameMatchInLessTime) {
    using Speed = PlaySettings::Speed;
    struct Run {
        std::vector<std::string> mCalls; // each call with the digest of the state before it
        sim::MatchResult mResult;
    };
    // Plays the same seed each time with only the speed changed, and boils the trace down to call
    // and digest, leaving the other fields of a record out of the comparison.
    const auto play = [](Speed speed) {
        sim::MatchOptions opt;
        opt.mMode = "single";
        opt.mSeats = 2;
        opt.mSeed = 10; // a match the person loses by itself, before any turn limit
        opt.mCheck = true;
        opt.mSpeed = speed;
        std::ostringstream trace;
        opt.mTrace = &trace;
        Run run;
        run.mResult = sim::RunMatch(opt);
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const platform::json::ParseResult record = platform::json::Parse(line);
            if (!record.Ok()) continue;
            const platform::json::Value* call = record.mValue->Find("call");
            const platform::json::Value* digest = record.mValue->Find("digest");
            run.mCalls.push_back((call ? call->AsString() : "") + " " + (digest ? digest->AsString() : ""));
        }
        return run;
    };
    const Run normal = play(Speed::Normal);
    // Makes sure the yardstick is a real match with enough computer turns, as the shares below are
    // measured against its frames.
    ASSERT_EQ(normal.mResult.mEnded, "lost") << normal.mResult.mError;
    ASSERT_GT(normal.mResult.mComputerTurns, 20);
    for (Speed speed : {Speed::Fast, Speed::Instant}) {
        SCOPED_TRACE(PlaySettings::Name(speed));
        const Run other = play(speed);
        EXPECT_EQ(other.mResult.mEnded, normal.mResult.mEnded) << other.mResult.mError;
        EXPECT_TRUE(other.mCalls == normal.mCalls) << "the actions differ";
        EXPECT_EQ(other.mResult.mComputerTurns, normal.mResult.mComputerTurns);
        const double part = static_cast<double>(other.mResult.mComputerFrames) / static_cast<double>(normal.mResult.mComputerFrames);
        // If computer turns take 1000 frames at normal speed, Fast must stay under 400 and Instant
        // under 50.
        EXPECT_LT(part, speed == Speed::Fast ? 0.4 : 0.05) << "of the frames computer turns take at normal speed";
        // The whole match has to get shorter too, not only the computers' part of it.
        EXPECT_LT(other.mResult.mFrames, normal.mResult.mFrames);
    }
}

} // namespace
