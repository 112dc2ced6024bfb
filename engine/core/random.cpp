/*
 * Serves numbers from one 64-bit Mersenne Twister, seeded from std::random_device on first use;
 * after InitState the same calls repeat the same sequence.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
struct RandomState {
    uint64_t seed = std::random_device{}();
    std::mt19937_64 gen{seed};
};
RandomState& State() {
    static RandomState s;
    return s;
}
}  // namespace

void Random::InitState(uint64_t seed) {
    State().seed = seed;
    State().gen.seed(seed);
}

uint64_t Random::seed() {
    return State().seed;
}

std::mt19937_64& Random::generator() {
    return State().gen;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // Returning here also keeps maxExclusive - 1 below from overflowing at INT_MIN.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(State().gen);
}

float Random::value() {
    // 53 random bits scaled so that both 0 and 1 can come out.
    uint64_t bits = State().gen() >> 11;
    // The divisor, 2^53 - 1, is the largest value bits can have.
    return static_cast<float>(static_cast<double>(bits) / 9007199254740991.0);
}

float Random::Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding can lift v just past the upper bound; a reversed range is not clamped.
    if (v > maxInclusive && maxInclusive >= minInclusive) v = maxInclusive;
    return v;
}

}  // namespace engine
