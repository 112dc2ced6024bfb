#pragma once
// Plain data the navigation layer takes and gives: points, triangle soup, build settings.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::nav {

// World-space point in metres, Y up.
using Vec3 = engine::Vector3;

// Level geometry as an indexed triangle list. Triangles face outward when their corners
// run v0, v1, v2 with cross(v1 - v0, v2 - v0) pointing away from the solid.
struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// How the walkable surface is found. The defaults suit a soldier on foot.
struct BuildSettings {
    float cellSize = 0.15f;   // horizontal voxel size
    float cellHeight = 0.1f;  // vertical voxel size
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.45f;  // highest step walked up without a jump
    float agentMaxSlope = 45.0f;  // degrees; steeper triangles are not walkable
    float regionMinSize = 8.0f;   // islands smaller than this many cells squared are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;  // in cells
    float detailSampleMaxError = 1.0f;  // in cell heights
};

}  // namespace engine::nav
