#pragma once
// The random source: uniform integers in a half-open range [minInclusive, maxExclusive).
// Our own mapping from the engine's output to ranges, so a seed gives the same sequence with
// every standard library.
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace platform {

class Random {
public:
    virtual ~Random() = default;
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// std::mt19937 with unbiased range reduction (rejection sampling).
class MtRandom : public Random {
public:
    explicit MtRandom(std::uint32_t seed);
    static std::uint32_t ClockSeed();
    int Range(int minInclusive, int maxExclusive) override;

private:
    std::mt19937 mEngine;
};

// The seed of stream `stream` of the family a seed starts: SplitMix64 over both, so streams of
// one seed are unrelated to each other and to those of nearby seeds, and the same everywhere.
std::uint32_t StreamSeed(std::uint32_t seed, std::uint32_t stream);

// SplitMix64: the next output of the stream whose state is `state` (advanced).
std::uint64_t SplitMix64(std::uint64_t& state);

// The randomness of one relayed value (a call's "rand", 64 bits): SplitMix64 seeded by it, each
// range taken from the next 64-bit output by rejection (draws below 2^64 mod span are thrown
// away), so every device that plays the call derives the same values, each exactly uniform.
class RelayedRandom : public Random {
public:
    explicit RelayedRandom(std::uint64_t value) : mState(value) {}
    int Range(int minInclusive, int maxExclusive) override;
    std::uint64_t Next() { return SplitMix64(mState); }

private:
    std::uint64_t mState;
};

// A relayed value's 16 hex digits back into it; nothing for anything else.
std::optional<std::uint64_t> ParseRelayedValue(std::string_view hex);

// Plays back scripted values (each clamped into the asked range); when the script runs out it
// falls back to a seeded MtRandom. Tests use it for dice.
class ScriptedRandom : public Random {
public:
    explicit ScriptedRandom(std::vector<int> values, std::uint32_t fallbackSeed = 1);
    void Push(int value) { mValues.push_back(value); }
    void Append(const std::vector<int>& values);
    std::size_t Remaining() const { return mValues.size() - mNext; }
    int Range(int minInclusive, int maxExclusive) override;

private:
    std::vector<int> mValues;
    std::size_t mNext = 0;
    MtRandom mFallback;
};

} // namespace platform
