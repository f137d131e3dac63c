// A device rebuilding an online match from the room's whole log after its app was killed and
// started again: the wall-clock time from "Return to your online match" to the device being live
// (every missed call played, the board the room's), headless on the in-process hub with no
// delay, for a log of 1,000 calls and one of 3,000 (about the whole of a long match of six seats;
// seats that stop pressing are put out, so no match of ours reaches 10,000). Beside it, the same rebuild with the clock at
// normal speed (what the device would take without the catch-up mode), for 1,000 calls.
// Counters: the log's calls, the frames the device ticked, and `appSeconds`, those frames at the
// app's pace (while catching up kCatchUpBurstFrames ticks a shown frame, else one; 60 shown a
// second), which the app reaches as long as a tick costs under 0.3 ms.
//   bench_catchup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "sim/OnlineDevice.h"

#include "online/MatchReturn.h"
#include "online/RoomClient.h"
#include "platform/sim/SimRoomHub.h"
#include "rules/GameManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr double kDt = 1.0 / 60.0;

// Devices playing one match until the room's log holds `calls` calls (three devices for 1,000,
// six for longer logs: a match of ours ends before 2,000 calls with fewer); then it stands still
// (nobody is ticked but the rebuilding device and the hub).
struct Match {
    Match(std::size_t calls, std::uint32_t seed, int seats) {
        mHub.SetServicesDevices(false);
        mHub.SetSeed(seed);
        mHub.SetLogBounds(64u << 20, 100000);
        for (int i = 0; i < seats; ++i) {
            mDevices.push_back(std::make_unique<sim::OnlineDevice>(mHub.AddDevice(), i, seed));
            mDevices.back()->SetClock([this] { return mTime; });
        }
        for (auto& d : mDevices) {
            d->mSearchStarted = mTime;
            d->Game().FindOnlineMatch(seats);
            if (!RunUntil([&] { return d->Room().IsInRoom(); }, 10)) throw std::runtime_error("no room");
        }
        const auto room = mDevices[0]->mApp->GetScene().Context().mRooms->CurrentRoom();
        mRoom = room ? room->mName : "";
        const auto logged = [&] { return mHub.LogSize(RoomClient::kGameVersion, mRoom); };
        mOk = RunUntil([&] { return logged() >= calls; }, 400000, true);
        if (!mOk)
            std::fprintf(stderr, "seed %u: the match ended at %zu calls, turn %d\n", seed, logged(), mDevices[0]->Game().TurnsStarted());
        mCalls = mHub.LogSize(RoomClient::kGameVersion, mRoom);
        mReturn = *mDevices[1]->mPlatform.mCredentials.Read(MatchReturn::kCredentialName);
    }
    bool RunUntil(const std::function<bool()>& done, double seconds, bool play = false) {
        for (double t = 0; t < seconds; t += kDt) {
            if (done()) return true;
            for (auto& d : mDevices) {
                sim::MatchmakerTimer(*d, mTime);
                if (play) sim::Autoplay(*d);
            }
            mHub.Tick(kDt);
            for (auto& d : mDevices) d->mPlatform.mLoop.Tick(kDt);
            mTime += kDt;
            if (mDevices[0]->Game().IsMatchOver()) return done();
        }
        return done();
    }
    platform::sim::SimRoomHub mHub{0};
    std::vector<std::unique_ptr<sim::OnlineDevice>> mDevices;
    double mTime = 0;
    std::string mRoom;
    std::string mReturn; // device 1's way back
    std::size_t mCalls = 0;
    bool mOk = false;
};

// The first seed whose match runs long enough.
Match& MatchOf(std::size_t calls) {
    static std::map<std::size_t, std::unique_ptr<Match>> matches;
    static std::vector<std::unique_ptr<Match>> tooShort; // kept: the program ends soon anyway
    auto& m = matches[calls];
    for (std::uint32_t seed = 11; (!m || !m->mOk) && seed < 40; ++seed) {
        if (m) tooShort.push_back(std::move(m));
        m = std::make_unique<Match>(calls, seed, calls > 1000 ? 6 : 3);
    }
    if (!m->mOk) throw std::runtime_error("no match ran long enough for the calls asked for");
    return *m;
}

void BM_RebuildFromTheLog(benchmark::State& state) {
    Match& m = MatchOf(static_cast<std::size_t>(state.range(0)));
    const bool fast = state.range(1) != 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The app started again, on a new connection, with the way back it kept.
        auto device = std::make_unique<sim::OnlineDevice>(m.mHub.AddDevice(), 1, 11);
        device->SetClock([&m] { return m.mTime; });
        device->mPlatform.mCredentials.Write(MatchReturn::kCredentialName, m.mReturn);
        if (!fast) device->Room().mCatchUpTimeScale = 1;
        state.ResumeTiming();
        device->Game().ReturnToOnlineMatch();
        std::uint64_t n = 0;
        while (device->Game().IsPreGame() || device->Room().IsCatchingUp()) {
            m.mHub.Tick(kDt);
            device->mPlatform.mLoop.Tick(kDt);
            if (++n > 50'000'000) throw std::runtime_error("the rebuild never went live");
        }
        state.PauseTiming();
        frames = n;
        // Killed again rather than leaving: the seat stays for the next round.
        m.mHub.Drop(*device->mApp->GetScene().Context().mRooms);
        device.reset();
        state.ResumeTiming();
    }
    state.counters["calls"] = static_cast<double>(m.mCalls);
    state.counters["frames"] = static_cast<double>(frames);
    // Without the catch-up mode the app would show one tick a frame.
    state.counters["appSeconds"] = static_cast<double>(frames) / ((fast ? RoomClient::kCatchUpBurstFrames : 1) * 60.0);
}

} // namespace

BENCHMARK(BM_RebuildFromTheLog)->ArgNames({"calls", "fast"})->Args({1000, 1})->Args({1000, 0})->Args({3000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
