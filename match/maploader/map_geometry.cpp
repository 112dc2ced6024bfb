/*
 * Turns a map's rotated boxes into a triangle mesh for navigation and answers whether a segment
 * meets a box or a point lies in a zone. Both tests carry the points into the box's own frame with
 * the inverse rotation, where the box is just a range of plus or minus half its size on each axis.
 * Everything is worked out from the arguments, with no state kept.
 */
#include "match/maploader/map_geometry.h"

#include <algorithm>
#include <cmath>

namespace match {

namespace {

using engine::Quaternion;
using engine::Vector3;

// Faces as corner indices, wound so that cross(b - a, c - a) points out of the box.
constexpr std::uint32_t kFaces[6][4] = {
    {2, 6, 7, 3},  // +y
    {0, 1, 5, 4},  // -y
    {1, 3, 7, 5},  // +x
    {0, 4, 6, 2},  // -x
    {4, 5, 7, 6},  // +z
    {0, 2, 3, 1},  // -z
};

// Slab test of the segment, in the box's own frame, against [-half, half].
bool SegmentHitsBox(Vector3 a, Vector3 b, const Vector3& centre, const Quaternion& rotation,
                    const Vector3& half) {
    const Quaternion inv = Quaternion::Inverse(rotation);
    const Vector3 p = inv * (a - centre);
    const Vector3 d = inv * (b - a);
    // t0 and t1 bound the part of the segment still inside every slab so far, as fractions of its
    // length. A segment wholly inside the box keeps 0 to 1 and counts as a hit.
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = p[axis];
        const float dir = d[axis];
        const float h = half[axis];
        // A segment parallel to this slab would divide by nearly zero. It either misses outright
        // or is not limited by this axis.
        if (std::fabs(dir) < 1e-9f) {
            if (o < -h || o > h) return false;
            continue;
        }
        // With o = -3, dir = 4 and h = 1 the segment enters at 0.5 and leaves at 1. A negative dir
        // yields the two in reverse, hence the swap.
        float near = (-h - o) / dir;
        float far = (h - o) / dir;
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        // The comparison is strict, so merely touching a face or corner still counts as a hit.
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

// Bits 0, 1 and 2 of a corner's index choose the positive side in x, y and z, so corner 5 is +x,
// -y, +z. kFaces depends on this numbering.
std::array<Vector3, 8> BoxCorners(const MapBox& box) {
    std::array<Vector3, 8> corners;
    const Vector3 half = box.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                            (i & 4) ? half.z : -half.z};
        corners[static_cast<std::size_t>(i)] = box.position + box.rotation * local;
    }
    return corners;
}

engine::nav::TriangleSoup NavGeometry(const MapData& map) {
    engine::nav::TriangleSoup soup;
    soup.vertices.reserve(map.boxes.size() * 8);
    soup.indices.reserve(map.boxes.size() * 36);
    for (const MapBox& box : map.boxes) {
        // Taken before this box's corners are added: the second box starts at 8, so its corner 3
        // is vertex 11.
        const auto base = static_cast<std::uint32_t>(soup.vertices.size());
        for (const Vector3& c : BoxCorners(box)) soup.vertices.push_back(c);
        for (const auto& f : kFaces) {
            // Splits the face along its first-to-third diagonal, keeping the winding so both
            // triangles face outward. Six faces of two triangles give the 36 indices reserved per
            // box.
            for (std::uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) soup.indices.push_back(base + i);
        }
    }
    return soup;
}

// Tries the boxes in turn until one is hit, whatever their layer, tag or flags. A map without
// boxes blocks nothing.
bool SegmentBlocked(const MapData& map, Vector3 a, Vector3 b) {
    return std::any_of(map.boxes.begin(), map.boxes.end(), [&](const MapBox& box) {
        return SegmentHitsBox(a, b, box.position, box.rotation, box.size * 0.5f);
    });
}

// Points exactly on the boundary are inside: a zone 4 wide takes local x from -2 to 2.
bool ZoneContains(const MapZone& zone, Vector3 p) {
    const Vector3 local = Quaternion::Inverse(zone.rotation) * (p - zone.position);
    const Vector3 half = zone.size * 0.5f;
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
}

}  // namespace match
