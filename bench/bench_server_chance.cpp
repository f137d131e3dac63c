// The relay's chance, judged by chi-square: values drawn by an in-process tollaro-server (calls
// sent with "draw" over loopback), turned into dice and card draws by the game's derivation
// (platform::RelayedRandom). Not a speed figure: the counters are the statistic, its degrees of
// freedom and the 1% critical value (Wilson-Hilferty), one run.
//   bench_server_chance --benchmark_filter=Rolls    (100,000 rolls: the 36 outcomes, and each die)
//   bench_server_chance --benchmark_filter=Draws    (10,000 draws per deck of 16, from a full deck)
#include "Config.h"
#include "Server.h"
#include "WsClient.h"

#include "platform/Random.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// `n` values relayed by a real server: one member of a room of its own sends calls that draw.
std::vector<std::uint64_t> RelayedValues(std::size_t n) {
    server::Config c;
    c.mPort = 0;
    c.mThreads = 1;
    c.mQuiet = true;
    c.mRatePerSecond = 1e9;
    c.mRateBurst = 1 << 30;
    server::Server relay(c);
    std::string error;
    if (!relay.Start(error)) throw std::runtime_error(error);
    boost::asio::io_context io;
    std::vector<std::uint64_t> values;
    bool open = false, joined = false;
    netclient::WsClient::Callbacks cb;
    cb.mOnOpen = [&] { open = true; };
    cb.mOnText = [&](std::string_view text) {
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.value("ev", "") == "joinedRoom") joined = true;
        if (j.value("ev", "") == "call" && j.contains("rand")) values.push_back(*platform::ParseRelayedValue(j["rand"].get<std::string>()));
    };
    netclient::WsClient client(io, cb);
    client.Open("127.0.0.1", relay.Port());
    auto pump = [&](auto done) {
        while (!done()) {
            io.restart();
            io.run_for(std::chrono::milliseconds(1));
        }
    };
    pump([&] { return open; });
    client.Send(R"({"op":"connect","protocol":1,"gameVersion":"chance"})");
    client.Send(R"({"op":"createRoom","name":"chance","maxPlayers":2})");
    pump([&] { return joined; });
    const std::string roll = R"({"op":"call","name":"OnRollDice","params":[0,0,true],"draw":true})";
    while (values.size() < n) {
        const std::size_t want = std::min<std::size_t>(n, values.size() + 200);
        for (std::size_t k = values.size(); k < want; ++k) client.Send(roll);
        pump([&] { return values.size() >= want; });
    }
    relay.Stop();
    return values;
}

double ChiSquare(const std::vector<double>& observed, double expected) {
    double chi = 0;
    for (double o : observed) chi += (o - expected) * (o - expected) / expected;
    return chi;
}

// The chi-square value exceeded with probability 1% for `df` degrees of freedom (z = 2.326).
double Critical1(double df) {
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1 - a + 2.326 * std::sqrt(a), 3);
}

void Report(benchmark::State& state, const std::string& prefix, const std::vector<double>& counts, double expected) {
    const double df = static_cast<double>(counts.size() - 1);
    state.counters[prefix + "_chi2"] = ChiSquare(counts, expected);
    state.counters[prefix + "_df"] = df;
    state.counters[prefix + "_crit1pct"] = Critical1(df);
}

void Rolls(benchmark::State& state) {
    constexpr std::size_t kRolls = 100000;
    for (auto _ : state) {
        const auto values = RelayedValues(kRolls);
        std::vector<double> pairs(36), first(6), second(6);
        for (std::uint64_t v : values) {
            platform::RelayedRandom dice(v);
            const int d1 = dice.Range(1, 7), d2 = dice.Range(1, 7);
            ++pairs[static_cast<std::size_t>((d1 - 1) * 6 + (d2 - 1))];
            ++first[static_cast<std::size_t>(d1 - 1)];
            ++second[static_cast<std::size_t>(d2 - 1)];
        }
        Report(state, "pairs", pairs, kRolls / 36.0);
        Report(state, "die1", first, kRolls / 6.0);
        Report(state, "die2", second, kRolls / 6.0);
    }
}
BENCHMARK(Rolls)->Iterations(1)->Unit(benchmark::kMillisecond);

// A deck of 16 as the game deals it online: the card the dealer's next number picks among those
// that remain (all 16 here), the dealer being the value's stream after the two dice.
void Draws(benchmark::State& state) {
    constexpr std::size_t kDraws = 10000;
    constexpr int kDeck = 16;
    for (auto _ : state) {
        const auto values = RelayedValues(2 * kDraws);
        for (int deck = 0; deck < 2; ++deck) {
            std::vector<double> cards(kDeck);
            for (std::size_t k = 0; k < kDraws; ++k) {
                platform::RelayedRandom dealer(values[static_cast<std::size_t>(deck) * kDraws + k]);
                dealer.Range(1, 7);
                dealer.Range(1, 7);
                ++cards[static_cast<std::size_t>(dealer.Range(0, kDeck))];
            }
            Report(state, deck == 0 ? "fortune" : "treasury", cards, kDraws / static_cast<double>(kDeck));
        }
    }
}
BENCHMARK(Draws)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
