#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {

namespace {

std::uint64_t Mix64(std::uint64_t x) {
    // splitmix64 finaliser: nearby clock readings give unrelated seeds.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

MtRandom::MtRandom(std::uint32_t seed) : mEngine(seed) {}

std::uint32_t StreamSeed(std::uint32_t seed, std::uint32_t stream) {
    std::uint64_t z = ((static_cast<std::uint64_t>(seed) << 32) | stream) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z ^ (z >> 32));
}

std::uint32_t MtRandom::ClockSeed() {
    // The counter keeps two calls within one clock tick apart.
    static std::atomic<std::uint64_t> calls{0};
    auto steady = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::uint64_t x = Mix64(steady) ^ Mix64(wall + 0x632BE59BD9B4E019ull) ^ Mix64(calls.fetch_add(1) * 0xD1B54A32D192ED03ull);
    return static_cast<std::uint32_t>(x ^ (x >> 32));
}

int MtRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints fits 32 unsigned bits. Draws below (2^32 mod span) are thrown away
    // so every result is equally likely; fewer than half the draws are ever rejected.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint32_t reject = static_cast<std::uint32_t>(0u - span) % span;
    std::uint32_t r = 0;
    do {
        r = static_cast<std::uint32_t>(mEngine());
    } while (r < reject);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + r % span);
}

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int RelayedRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    const std::uint64_t reject = (0ull - span) % span;
    std::uint64_t r = 0;
    do {
        r = SplitMix64(mState);
    } while (r < reject);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

std::optional<std::uint64_t> ParseRelayedValue(std::string_view hex) {
    if (hex.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : hex) {
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

ScriptedRandom::ScriptedRandom(std::vector<int> values, std::uint32_t fallbackSeed)
    : mValues(std::move(values)), mFallback(fallbackSeed) {}

void ScriptedRandom::Append(const std::vector<int>& values) {
    mValues.insert(mValues.end(), values.begin(), values.end());
}

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
    // An empty range is no choice at all, so it leaves the script where it is (as MtRandom
    // draws nothing for it).
    if (maxExclusive <= minInclusive) return minInclusive;
    if (mNext < mValues.size()) return std::clamp(mValues[mNext++], minInclusive, maxExclusive - 1);
    return mFallback.Range(minInclusive, maxExclusive);
}

} // namespace platform
