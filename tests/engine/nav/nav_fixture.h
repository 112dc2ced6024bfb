#pragma once
// Small levels for the navigation tests, made of axis-aligned boxes.
#include "engine/nav/nav_types.h"

namespace navtest {

using engine::nav::TriangleSoup;
using engine::nav::Vec3;

// Appends the twelve outward-facing triangles of the box [lo, hi].
inline void AddBox(TriangleSoup& soup, Vec3 lo, Vec3 hi) {
    const auto base = static_cast<std::uint32_t>(soup.vertices.size());
    for (int i = 0; i < 8; ++i) {
        soup.vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z. Each face wound so cross(b - a, c - a) points out.
    const std::uint32_t faces[6][4] = {
        {2, 6, 7, 3},  // top (+y)
        {0, 1, 5, 4},  // bottom (-y)
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& f : faces) {
        for (std::uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) soup.indices.push_back(base + i);
    }
}

// A 20 x 20 m floor (top at y = 0) with a wall across the middle (z = -0.25 .. 0.25) that
// leaves a gap of 4 m at the +x end.
inline TriangleSoup FloorWithWall() {
    TriangleSoup soup;
    AddBox(soup, {-10, -0.5f, -10}, {10, 0, 10});
    AddBox(soup, {-10, 0, -0.25f}, {6, 3, 0.25f});
    return soup;
}

}  // namespace navtest
