#pragma once

#include <cstdint>

namespace engine {

// The engine's one source of chance (shuffles, random picks). A run seeds it from the clock at start-up;
// a test seeds it with a fixed number, so the same seed draws the same numbers on every machine: the
// generator and the way numbers are cut to a range are our own, not the standard library's
// distributions, whose results differ between implementations.
class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x5eed;

    explicit Random(std::uint64_t seed = kDefaultSeed) { Seed(seed); }

    void Seed(std::uint64_t seed);

    // A whole number from minInclusive up to but not including maxExclusive, every value equally likely;
    // minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A number from min to max, both included; min when max is not above it.
    float Range(float min, float max);
    // A number from 0 up to but not including 1.
    double Value();

private:
    std::uint64_t Next();

    std::uint64_t state_[4] = {};
};

} // namespace engine
