#pragma once
// Detour state behind NavMesh, shared by the files of engine/nav only.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <vector>

#include "engine/nav/nav_types.h"

namespace engine::nav::detail {

// Polygon flag set on every walkable polygon; the query filter asks for it.
constexpr unsigned short kWalkFlag = 0x01;
constexpr int kMaxPathPolys = 512;

struct NavMeshImpl {
    NavMeshImpl() = default;
    ~NavMeshImpl();
    NavMeshImpl(const NavMeshImpl&) = delete;
    NavMeshImpl& operator=(const NavMeshImpl&) = delete;

    BuildSettings settings;
    std::vector<unsigned char> data;  // the tile as serialised
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;  // for NavMesh's own queries; agents keep their own
    dtQueryFilter filter;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float totalArea = 0.0f;
    std::vector<float> polyAreaPrefix;  // running sum of polygon areas, for random points
    std::vector<dtPolyRef> polyRefs;

    // Finds the polygon nearest to `pos` within `extents`; 0 when there is none.
    dtPolyRef Nearest(const float* pos, const float* extents, float* nearest) const;
};

inline std::array<float, 3> F3(const Vec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline Vec3 ToVec(const float* p) {
    return Vec3{p[0], p[1], p[2]};
}

}  // namespace engine::nav::detail
