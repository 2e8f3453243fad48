#include "engine/Random.h"

namespace engine {

namespace {

// Spreads one seed over the generator's whole state (splitmix64).
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

void Random::Seed(std::uint64_t seed) {
    for (std::uint64_t& word : state_)
        word = SplitMix(seed);
}

// xoshiro256**: small, fast and good enough for a game's chance.
std::uint64_t Random::Next() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Draws above the last whole multiple of span are drawn again, so no value is favoured.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = Next();
    while (draw >= limit)
        draw = Next();
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

double Random::Value() {
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

float Random::Range(float min, float max) {
    if (!(max > min))
        return min;
    // 24 bits give every float of [0, 1] its step; dividing by 2^24 - 1 reaches max itself.
    const float fraction = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * fraction;
}

} // namespace engine
