#pragma once
// Geometry questions about a map's boxes: their corners, the triangles the navigation mesh
// is built from, and whether a straight line between two points is blocked.
#include <array>

#include "engine/nav/nav_types.h"
#include "match/maploader/map_data.h"

namespace match {

// The eight corners of a box; bit 0 of the index is +x, bit 1 +y, bit 2 +z in its own frame.
std::array<engine::Vector3, 8> BoxCorners(const MapBox& box);

// Every box of the map as outward-facing triangles.
engine::nav::TriangleSoup NavGeometry(const MapData& map);

// True when the segment from `a` to `b` passes through any box of the map (thin walls on
// layer 10 included: they stop sight even where a shot may pass).
bool SegmentBlocked(const MapData& map, engine::Vector3 a, engine::Vector3 b);

// True when `p` lies inside the (possibly rotated) zone.
bool ZoneContains(const MapZone& zone, engine::Vector3 p);

}  // namespace match
