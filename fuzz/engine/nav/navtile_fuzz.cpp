// Cached navigation data, altered anywhere. A real tile is built once; each input is a list
// of byte patches to it (two bytes of position, one of value), or, when it starts with "DNAV"
// in Detour's byte order, a whole tile of its own. Whatever passes the check is handed to
// Detour and queried the way the game queries it: that must never go wrong.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/nav/detail/tile_check.h"
#include "engine/nav/navmesh.h"

namespace {

using engine::nav::TriangleSoup;

void AddBox(TriangleSoup& soup, engine::nav::Vec3 lo, engine::nav::Vec3 hi) {
    const auto base = static_cast<std::uint32_t>(soup.vertices.size());
    for (int i = 0; i < 8; ++i)
        soup.vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    const std::uint32_t faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                       {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (const auto& f : faces) {
        for (std::uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) soup.indices.push_back(base + i);
    }
}

// A floor with a wall and a raised platform: polygons with neighbours, detail and a tree.
std::vector<unsigned char> BuildTile() {
    TriangleSoup soup;
    AddBox(soup, {-10, -1, -10}, {10, 0, 10});
    AddBox(soup, {-6, 0, -0.25f}, {10, 3, 0.25f});
    AddBox(soup, {-9, 0, 3}, {-5, 0.3f, 7});
    std::string error;
    auto mesh = engine::nav::NavMesh::Build(soup, engine::nav::BuildSettings{}, &error);
    if (!mesh) __builtin_trap();
    // The check must take what the builder makes, or nothing past it is ever reached.
    if (!engine::nav::detail::CheckTileData(mesh->Data().data(), mesh->Data().size()).empty())
        __builtin_trap();
    return mesh->Data();
}

const std::vector<unsigned char>& Tile() {
    static const std::vector<unsigned char> tile = BuildTile();
    return tile;
}

std::vector<unsigned char> Patched(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> tile = Tile();
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        const std::size_t at = (data[i] | static_cast<std::size_t>(data[i + 1]) << 8) % tile.size();
        tile[at] = data[i + 2];
    }
    return tile;
}

// What FromData and the queries of the game do with a tile Detour accepted.
void UseInDetour(std::vector<unsigned char> tile) {
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::memcpy(copy, tile.data(), tile.size());
    if (dtStatusFailed(mesh->init(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
    } else if (dtStatusSucceed(query->init(mesh, 512))) {
        dtQueryFilter filter;
        const float extents[3] = {2, 4, 2};
        const float points[3][3] = {{-5, 0, -5}, {5, 0, 5}, {-7, 0.3f, 5}};
        dtPolyRef refs[3] = {};
        float nearest[3][3] = {};
        for (int i = 0; i < 3; ++i) query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest[i]);
        if (refs[0] != 0 && refs[1] != 0) {
            dtPolyRef path[64];
            int count = 0;
            query->findPath(refs[0], refs[1], nearest[0], nearest[1], &filter, path, &count, 64);
            float corners[64 * 3];
            int ncorners = 0;
            if (count > 0)
                query->findStraightPath(nearest[0], nearest[1], path, count, corners, nullptr, nullptr,
                                        &ncorners, 64);
            float t = 0, normal[3];
            query->raycast(refs[0], nearest[0], nearest[1], &filter, &t, normal, path, &count, 64);
            float h = 0;
            query->getPolyHeight(refs[0], nearest[0], &h);
            float closest[3];
            query->closestPointOnPoly(refs[1], points[2], closest, nullptr);
        }
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::SetLogLevel(engine::LogLevel::Error);
    Tile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool whole = size >= sizeof(dtMeshHeader) && std::memcmp(data, &DT_NAVMESH_MAGIC, 4) == 0;
    std::vector<unsigned char> tile =
        whole ? std::vector<unsigned char>(data, data + size) : Patched(data, size);
    if (engine::nav::detail::CheckTileData(tile.data(), tile.size()).empty()) UseInDetour(std::move(tile));
    return 0;
}
