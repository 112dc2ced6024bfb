#pragma once
// Deterministic hashing and tileable value noise for the procedural textures.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace art {

inline uint32_t Hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline uint32_t Hash2(int x, int y, uint32_t seed) {
    return Hash32(static_cast<uint32_t>(x) * 0x9E3779B1U ^
                  Hash32(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
}

// 0..1
inline float HashUnit(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash2(x, y, seed) >> 8) / 16777216.0f;
}

inline uint32_t HashText(std::string_view s) {
    uint32_t h = 2166136261U;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619U;
    }
    return h;
}

// Value noise on a lattice of `period` cells per unit that wraps, so that a texture made from it
// tiles. u, v in [0, 1).
inline float TileNoise(float u, float v, int period, uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Periods are powers of two in practice; the mask is then the cheap way to wrap.
    const bool pow2 = (period & (period - 1)) == 0;
    const auto wrap = [period, pow2](int i) {
        return pow2 ? (i & (period - 1)) : ((i % period) + period) % period;
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = HashUnit(wrap(x0), wrap(y0), seed), b = HashUnit(wrap(x0 + 1), wrap(y0), seed);
    const float c = HashUnit(wrap(x0), wrap(y0 + 1), seed), d = HashUnit(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sum of octaves, 0..1.
inline float TileFbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += TileNoise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101U) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

}  // namespace art
