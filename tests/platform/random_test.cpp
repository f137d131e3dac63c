#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

using namespace platform;

namespace {

std::vector<int> Draw(Random& r, int count, int min, int maxExclusive) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(r.Range(min, maxExclusive));
    return out;
}

// Pinned once from our mapping; they must not change with the standard library or a refactor,
// since saved seeds and online replays depend on them.
TEST(MtRandom, KnownSequenceForSeedOne) {
    MtRandom r(1);
    EXPECT_EQ(Draw(r, 6, 1, 7), (std::vector<int>{2, 6, 1, 3, 2, 2}));
}

TEST(MtRandom, RejectsTheBiasedTailInsteadOfFoldingIt) {
    // Seed 9's first draw lies below 2^32 mod span for this span, so it must be thrown away;
    // a plain modulo would give -2102926978 here.
    MtRandom r(9);
    EXPECT_EQ(r.Range(INT_MIN, 1073741824), -582135460);
}

TEST(MtRandom, SameSeedSameSequenceOtherSeedOther) {
    MtRandom a(42), b(42), c(43);
    std::vector<int> first = Draw(a, 50, 0, 1000);
    EXPECT_EQ(first, Draw(b, 50, 0, 1000));
    EXPECT_NE(first, Draw(c, 50, 0, 1000));
}

TEST(MtRandom, RangesStayInBoundsAndReachBothEnds) {
    struct Case { int min, maxExclusive; };
    const Case cases[] = {{5, 6}, {0, 2}, {1, 7}, {-3, 3}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MAX}};
    MtRandom r(7);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            int v = r.Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min) << c.min << ".." << c.maxExclusive;
            ASSERT_LT(v, c.maxExclusive) << c.min << ".." << c.maxExclusive;
            seen.insert(v);
        }
        if (static_cast<long long>(c.maxExclusive) - c.min <= 6) {
            EXPECT_EQ(seen.count(c.min), 1u) << c.min << ".." << c.maxExclusive;
            EXPECT_EQ(seen.count(c.maxExclusive - 1), 1u) << c.min << ".." << c.maxExclusive;
        }
    }
}

TEST(MtRandom, EmptyOrInvertedRangeGivesMinAndDrawsNothing) {
    MtRandom r(3), untouched(3);
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(9, 2), 9);
    EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(Draw(r, 10, 0, 100), Draw(untouched, 10, 0, 100));
}

TEST(MtRandom, ClockSeedsDifferBetweenCalls) {
    EXPECT_NE(MtRandom::ClockSeed(), MtRandom::ClockSeed());
}

TEST(ScriptedRandom, PlaysClampedValuesThenFallsBackToItsSeed) {
    ScriptedRandom r({3, 0, 99, -5}, 1);
    r.Push(4);
    r.Append({6, 1});
    EXPECT_EQ(r.Remaining(), 7u);
    EXPECT_EQ(Draw(r, 7, 1, 7), (std::vector<int>{3, 1, 6, 1, 4, 6, 1}));
    EXPECT_EQ(r.Remaining(), 0u);

    MtRandom same(1);
    EXPECT_EQ(Draw(r, 5, 1, 7), Draw(same, 5, 1, 7));
}

TEST(StreamSeed, StreamsOfASeedAreFixedAndApart) {
    // Pinned, and checked against an independent SplitMix64: a seed fixes every stream of a
    // match on every platform.
    EXPECT_EQ(StreamSeed(1, 1), 3709469897u);
    EXPECT_EQ(StreamSeed(1, 2), 656427770u);
    EXPECT_EQ(StreamSeed(2, 5), 4053643587u);
    // Two purposes of one seed draw different numbers, the same purpose the same ones.
    MtRandom dice(StreamSeed(7, 1)), shuffles(StreamSeed(7, 2)), again(StreamSeed(7, 1));
    const std::vector<int> rolls = Draw(dice, 40, 1, 7);
    EXPECT_NE(rolls, Draw(shuffles, 40, 1, 7));
    EXPECT_EQ(rolls, Draw(again, 40, 1, 7));
}

TEST(ScriptedRandom, EmptyRangeLeavesTheScriptInPlace) {
    ScriptedRandom r({5});
    EXPECT_EQ(r.Range(2, 2), 2);
    EXPECT_EQ(r.Remaining(), 1u);
    EXPECT_EQ(r.Range(0, 10), 5);
}

} // namespace
