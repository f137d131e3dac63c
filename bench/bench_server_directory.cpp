// The server's room directory under a storm of random joins: the time one join holds the lock,
// with a few or many open rooms that it does not match (the costly case: nothing is taken, so
// every request looks again), and with a match.
#include "Directory.h"

#include <benchmark/benchmark.h>

namespace {

void Fill(server::Directory& d, int rooms) {
    for (int i = 0; i < rooms; ++i) {
        server::DirectoryEntry e;
        e.mRoomId = static_cast<std::uint64_t>(i + 1);
        e.mVersion = "TollaroSkin_v1.0_RC";
        e.mName = "room-" + std::to_string(i);
        e.mMaxMembers = 4;
        e.mCount = 1;
        e.mLobbyProps = {{"playercount", 4}};
        d.Create(e);
    }
}

void RandomJoinWithoutMatch(benchmark::State& state) {
    server::Directory d;
    Fill(d, static_cast<int>(state.range(0)));
    const server::Props expected = {{"playercount", 3}};
    for (auto _ : state) {
        server::Reservation r;
        benchmark::DoNotOptimize(d.ReserveRandom("TollaroSkin_v1.0_RC", 3, expected, r));
    }
}
BENCHMARK(RandomJoinWithoutMatch)->Arg(30)->Arg(3000)->Arg(30000);

void RandomJoinAndLeave(benchmark::State& state) {
    server::Directory d;
    Fill(d, static_cast<int>(state.range(0)));
    const server::Props expected = {{"playercount", 4}};
    for (auto _ : state) {
        server::Reservation r;
        if (d.ReserveRandom("TollaroSkin_v1.0_RC", 4, expected, r) == server::ReserveError::None) d.Release(r.mRoomId);
    }
}
BENCHMARK(RandomJoinAndLeave)->Arg(30)->Arg(3000)->Arg(30000);

} // namespace

BENCHMARK_MAIN();
