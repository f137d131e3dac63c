// Whole pass-and-play matches: they run to their limit without stalling, and a seed fixes them.
#include "platform/Json.h"
#include "sim/MatchRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

sim::MatchResult PlayMatch(std::uint32_t seed, int seats, std::ostream* trace, const std::string& skin = "Tollaro") {
    sim::MatchOptions opt;
    opt.mSeed = seed;
    opt.mSeats = seats;
    opt.mMaxTurns = 120;
    opt.mSkin = skin;
    opt.mTrace = trace;
    return sim::RunMatch(opt);
}

TEST(Sim, TheSameSeedGivesTheSameTrace) {
    std::ostringstream a, b, c;
    PlayMatch(11, 4, &a);
    PlayMatch(11, 4, &b);
    PlayMatch(12, 4, &c);
    EXPECT_EQ(a.str(), b.str());
    EXPECT_NE(a.str(), c.str());
}

TEST(Sim, MatchesOfEverySeatCountAndBothSkinsRunToTheTurnLimit) {
    for (int seats = 2; seats <= 6; ++seats) {
        for (const char* skin : {"Tollaro", "Dravik"}) {
            std::ostringstream trace;
            sim::MatchResult r = PlayMatch(static_cast<std::uint32_t>(100 + seats), seats, &trace, skin);
            EXPECT_EQ(r.mEnded, "turn-limit") << seats << " " << skin << ": " << r.mError;
            EXPECT_EQ(r.mTurns, 120);
            EXPECT_EQ(static_cast<int>(r.mStandings.size()), seats);
            // Every record is one JSON object with the state before the action; the last is End.
            std::istringstream lines(trace.str());
            std::string line, last;
            int records = 0;
            long money = 0;
            while (std::getline(lines, line)) {
                auto parsed = platform::json::Parse(line);
                ASSERT_TRUE(parsed.Ok()) << parsed.mError.mMessage;
                ASSERT_EQ(parsed.mValue->Find("owner")->Items().size(), 40u);
                ASSERT_EQ(static_cast<int>(parsed.mValue->Find("money")->Items().size()), seats);
                money = 0;
                for (const auto& m : parsed.mValue->Find("money")->Items()) money += m.AsInt();
                last = parsed.mValue->Find("call")->AsString();
                ++records;
            }
            EXPECT_EQ(records, r.mActions + 1);
            EXPECT_EQ(last, "End");
            EXPECT_GT(money, 0);
        }
    }
}

TEST(Sim, ResultLineHasTheStableFields) {
    sim::MatchOptions opt;
    opt.mSeed = 3;
    opt.mMaxTurns = 20;
    sim::MatchResult r = sim::RunMatch(opt);
    auto parsed = platform::json::Parse(sim::ResultLine(opt, r));
    ASSERT_TRUE(parsed.Ok());
    for (const char* key : {"match", "seed", "mode", "seats", "turns", "ended", "winner", "standings", "gameSeconds", "actions"}) {
        EXPECT_NE(parsed.mValue->Find(key), nullptr) << key;
    }
    EXPECT_TRUE(parsed.mValue->Find("winner")->IsNull());
    EXPECT_EQ(parsed.mValue->Find("ended")->AsString(), "turn-limit");
}

} // namespace
