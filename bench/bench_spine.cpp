// The match spine in virtual time: simulated turns per second and whole tollaro-sim matches.
#include "sim/MatchRunner.h"

#include <benchmark/benchmark.h>

namespace {

// One pass-and-play match of `turns` turns at dt 1/60; reports turns per second of real time.
void BM_PassAndPlayTurns(benchmark::State& state) {
    const int turns = static_cast<int>(state.range(0));
    std::uint32_t seed = 1;
    std::int64_t played = 0;
    for (auto _ : state) {
        sim::MatchOptions opt;
        opt.mSeats = 4;
        opt.mSeed = seed++;
        opt.mMaxTurns = turns;
        opt.mDt = 1.0 / 60.0;
        sim::MatchResult r = sim::RunMatch(opt);
        played += r.mTurns;
        benchmark::DoNotOptimize(r);
    }
    state.counters["turns/s"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PassAndPlayTurns)->Arg(200)->Unit(benchmark::kMillisecond);

// What `tollaro-sim --seats 4 --max-turns 200` does per match, at two frame times.
void BM_SimMatch(benchmark::State& state) {
    const double dt = state.range(0) == 0 ? 1.0 / 60.0 : 0.05;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        sim::MatchOptions opt;
        opt.mSeats = 4;
        opt.mSeed = seed++;
        opt.mMaxTurns = 200;
        opt.mDt = dt;
        benchmark::DoNotOptimize(sim::RunMatch(opt));
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What `tollaro-sim --mode single --seats 4` does per match (the autoplayer against three
// computer seats, 200-turn limit), at dt 1/60 and 0.05; with --check when the second argument is 1.
void BM_SingleMatch(benchmark::State& state) {
    const double dt = state.range(0) == 0 ? 1.0 / 60.0 : 0.05;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        sim::MatchOptions opt;
        opt.mMode = "single";
        opt.mSeats = 4;
        opt.mSeed = seed++;
        opt.mMaxTurns = 200;
        opt.mDt = dt;
        opt.mCheck = state.range(1) == 1;
        benchmark::DoNotOptimize(sim::RunMatch(opt));
    }
    state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SingleMatch)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
