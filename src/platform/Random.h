#pragma once
// The random source: uniform integers in a half-open range [minInclusive, maxExclusive).
// Our own mapping from the engine's output to ranges, so a seed gives the same sequence with
// every standard library.
#include <cstdint>
#include <random>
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
