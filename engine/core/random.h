#pragma once
// The one seeded random generator of the game.
// Range(int, int) excludes the upper bound; Range(float, float) includes both bounds.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void InitState(uint64_t seed);
    static uint64_t seed();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1].
    static float value();
    static std::mt19937_64& generator();
};

}  // namespace engine
