/*
 * Turns level triangles into a one-tile Detour navigation mesh with Recast, and answers point,
 * path, ray and random-point queries on it. Build checks its input, runs the Recast stages and
 * packs the result into bytes, which it hands to FromData. FromData also takes ready-made bytes,
 * so both routes share one check and one set-up of mesh, query, filter and area table. The point,
 * path and ray queries first snap a position to a polygon through Nearest, where reference 0 means
 * nothing was found.
 */
#include "engine/nav/navmesh.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/nav/detail/navmesh_impl.h"
#include "engine/nav/detail/tile_check.h"

namespace engine::nav {

namespace detail {

NavMeshImpl::~NavMeshImpl() {
    // The query points into the mesh, so it goes first. Both calls accept null, which FromData
    // relies on when it gives up half way.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// Returns 0 both when the query fails and when no walkable polygon is within reach; `nearest` may
// be read only after a non-zero result. `extents` are half sizes, measured each way from `pos`.
dtPolyRef NavMeshImpl::Nearest(const float* pos, const float* extents, float* nearest) const {
    dtPolyRef ref = 0;
    float scratch[3];
    if (nearest == nullptr) nearest = scratch;
    if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, nearest))) return 0;
    return ref;
}

}  // namespace detail

namespace {

using detail::F3;
using detail::ToVec;

// Level geometry bigger than this is refused rather than eating the machine.
constexpr int kMaxGridCells = 4096;
// Detour polygons hold at most DT_VERTS_PER_POLYGON corners, which is 6; a larger value here would
// make dtCreateNavMeshData fail.
constexpr int kMaxVertsPerPoly = 6;
// Size of the node pool for one path search. A search that runs out of nodes ends with a partial
// path, so larger levels may need more.
constexpr int kQueryNodes = 4096;

// Forwards Recast's complaints to the engine log.
class RecastLog : public rcContext {
  public:
    RecastLog() : rcContext(true) {}

  protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Warnings and progress messages are dropped; only errors reach the log.
        if (category == RC_LOG_ERROR) LogError("navmesh build: " + std::string(msg, len));
    }
};

// Recast objects must go back through Recast's own free functions. Holding them in unique_ptr with
// these deleters lets Build return from any stage without leaking the earlier ones.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Positive(float v) {
    // NaN fails the comparison by itself, but infinity would pass it, hence the isfinite test.
    return std::isfinite(v) && v > 0.0f;
}

std::string CheckSettings(const BuildSettings& s) {
    if (!Positive(s.cellSize) || !Positive(s.cellHeight)) return "cell size must be positive";
    if (!Positive(s.agentRadius) || !Positive(s.agentHeight)) return "agent size must be positive";
    // A climb of zero is allowed and means no steps at all, unlike the sizes above, which are
    // divided by or rounded up to whole cells.
    if (!std::isfinite(s.agentMaxClimb) || s.agentMaxClimb < 0.0f) return "bad agent climb";
    // The slope becomes a cosine threshold on triangle normals; at 90 degrees that threshold
    // reaches zero and nearly upright walls would count as floor.
    if (!std::isfinite(s.agentMaxSlope) || s.agentMaxSlope <= 0.0f || s.agentMaxSlope >= 90.0f)
        return "agent slope must lie between 0 and 90 degrees";
    return {};
}

std::string CheckSoup(const TriangleSoup& soup) {
    if (soup.vertices.empty() || soup.indices.empty()) return "no geometry";
    if (soup.indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (const Vec3& v : soup.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "vertex is not a finite number";
    }
    // Recast reads vertices through these indices without a range check of its own.
    for (std::uint32_t i : soup.indices) {
        if (i >= soup.vertices.size()) return "index out of range";
    }
    return {};
}

// Sums a fan of triangles around the first corner, seen from above. dtTriArea2D gives twice the
// area, so a 2 by 3 rectangle yields 6 + 6 = 12; RandomPoint uses the sums only in proportion to
// each other, where the factor cancels out.
float PolyArea2D(const dtMeshTile& tile, const dtPoly& poly) {
    float area = 0.0f;
    const float* a = &tile.verts[poly.verts[0] * 3];
    for (int i = 2; i < poly.vertCount; ++i) {
        const float* b = &tile.verts[poly.verts[i - 1] * 3];
        const float* c = &tile.verts[poly.verts[i] * 3];
        area += std::fabs(dtTriArea2D(a, b, c));
    }
    return area;
}

}  // namespace

NavMesh::NavMesh(std::unique_ptr<detail::NavMeshImpl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete NavMeshImpl type to delete it.
NavMesh::~NavMesh() = default;

// Stops at the first stage that fails, returning null with the reason in `error`; on success
// `error` is left untouched.
std::unique_ptr<NavMesh> NavMesh::Build(const TriangleSoup& soup, const BuildSettings& settings,
                                        std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<NavMesh> {
        if (error) *error = why;
        return nullptr;
    };
    if (std::string why = CheckSettings(settings); !why.empty()) return fail(why);
    if (std::string why = CheckSoup(soup); !why.empty()) return fail(why);

    std::vector<float> verts;
    verts.reserve(soup.vertices.size() * 3);
    for (const Vec3& v : soup.vertices) {
        const auto f = F3(v);
        verts.insert(verts.end(), f.begin(), f.end());
    }
    std::vector<int> tris(soup.indices.begin(), soup.indices.end());
    const int nverts = static_cast<int>(soup.vertices.size());
    const int ntris = static_cast<int>(soup.TriangleCount());

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never promises more room than
    // the agent has. With the defaults, height is 18 cells, climb 0.45 / 0.1 = 4.5 becomes 4, and
    // radius 0.4 / 0.15 = 2.67 becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(settings.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = settings.edgeMaxError;
    // The settings give the side of a square in cells while Recast wants a cell count: 8 becomes
    // 64 and 20 becomes 400.
    cfg.minRegionArea = static_cast<int>(settings.regionMinSize * settings.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(settings.regionMergeSize * settings.regionMergeSize);
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    // Zero turns height sampling off. Otherwise the setting goes from cells to metres: 6 cells of
    // 0.15 are 0.9 m.
    cfg.detailSampleDist =
        settings.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * settings.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * settings.detailSampleMaxError;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Tested in floats before anything is converted to int or allocated. With 0.15 m cells the
    // horizontal limit is 614.4 m a side. The vertical limit exists because spans store heights in
    // few bits, and taller geometry would be clamped.
    if (cfg.bmax[0] - cfg.bmin[0] > kMaxGridCells * cfg.cs ||
        cfg.bmax[2] - cfg.bmin[2] > kMaxGridCells * cfg.cs ||
        cfg.bmax[1] - cfg.bmin[1] > (RC_SPAN_MAX_HEIGHT - cfg.walkableHeight - 1) * cfg.ch)
        return fail("level is too large for the navigation grid");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The grid size is rounded to the nearest cell, so very thin geometry can give 0: a width of
    // 0.05 at cell size 0.15 does. One cell is the least that can be rasterised.
    cfg.width = std::max(cfg.width, 1);
    cfg.height = std::max(cfg.height, 1);

    RecastLog ctx;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    // Triangles start as not walkable and only those within the slope limit are marked. Steep ones
    // are still rasterised, so walls take up space and block the floor beside them.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return fail("could not rasterise the level");
    // Order matters: the first filter can make low obstacles walkable, and the next two only take
    // walkability away, so they have to see its result.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("could not build the compact height field");
    // Later stages read only the compact field, so the larger one is freed before they allocate.
    solid.reset();
    // Erosion pulls the floor back from walls and edges by the agent's radius, so a path may be
    // followed by the agent's centre. It has to come before the regions, which are grown from the
    // distance field of what is left.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not partition the walkable area");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("could not trace the walkable area");
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build polygons");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    // Polygons follow the floor only coarsely; the detail mesh samples the compact field for
    // closer heights, which getPolyHeight later reads. That is why `chf` must live until here.
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("could not build the height detail");
    // Detour would refuse both of these cases too, but only with the general packing error; vertex
    // indices in a tile are 16 bits wide.
    if (pmesh->npolys == 0) return fail("the level has no walkable surface");
    if (pmesh->nverts >= 0xffff) return fail("the level has too many polygon vertices");

    for (int i = 0; i < pmesh->npolys; ++i) {
        // The query filter lets through only polygons that carry kWalkFlag, so one left at 0 can
        // never be found or crossed.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? detail::kWalkFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Agent sizes go to Detour in metres, not in the whole cells used by `cfg`.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* raw = nullptr;
    int rawSize = 0;
    if (!dtCreateNavMeshData(&params, &raw, &rawSize)) return fail("could not pack the navigation mesh");
    // The packed bytes come from Detour's allocator, so they are copied out and returned to it
    // with dtFree.
    std::vector<unsigned char> data(raw, raw + rawSize);
    dtFree(raw);
    return FromData(std::move(data), settings, error);
}

std::unique_ptr<NavMesh> NavMesh::FromData(std::vector<unsigned char> data, const BuildSettings& settings,
                                           std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<NavMesh> {
        if (error) *error = why;
        return nullptr;
    };
    // Detour's init looks at little more than the magic number and version, so the contents are
    // checked before it follows any count or index in them.
    if (std::string why = detail::CheckTileData(data.data(), data.size()); !why.empty()) return fail(why);

    auto impl = std::make_unique<detail::NavMeshImpl>();
    impl->settings = settings;
    impl->mesh = dtAllocNavMesh();
    impl->query = dtAllocNavMeshQuery();
    if (!impl->mesh || !impl->query) return fail("out of memory for the navigation mesh");

    // The mesh gets a copy of its own: Detour writes polygon links into the tile and, given
    // DT_TILE_FREE_DATA, releases it with dtFree. The unmodified bytes stay in `impl->data` for
    // Data().
    auto* tileData = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!tileData) return fail("out of memory for the navigation mesh");
    std::memcpy(tileData, data.data(), data.size());
    if (dtStatusFailed(impl->mesh->init(tileData, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(tileData);  // the mesh only takes ownership when the tile is accepted
        return fail("navigation data is not a navigation mesh");
    }
    if (dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes)))
        return fail("could not set up navigation queries");
    impl->filter.setIncludeFlags(detail::kWalkFlag);
    impl->filter.setExcludeFlags(0);
    impl->data = std::move(data);

    const dtNavMesh& mesh = *impl->mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header) return fail("navigation data has no tile");
    dtVcopy(impl->bmin, tile->header->bmin);
    dtVcopy(impl->bmax, tile->header->bmax);
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    // Builds two parallel arrays for RandomPoint: polygon references and running area totals.
    // Areas 2, 6 and 4 are stored as 2, 8 and 12. A polygon's index sits in the low bits of its
    // reference, so it can be or-ed onto the tile's base.
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND || !(poly.flags & detail::kWalkFlag)) continue;
        impl->totalArea += PolyArea2D(*tile, poly);
        impl->polyAreaPrefix.push_back(impl->totalArea);
        impl->polyRefs.push_back(base | static_cast<dtPolyRef>(i));
    }
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

const BuildSettings& NavMesh::Settings() const {
    return impl_->settings;
}

// Counts walkable ground polygons, not everything in the tile.
int NavMesh::PolygonCount() const {
    return static_cast<int>(impl_->polyRefs.size());
}

Vec3 NavMesh::BoundsMin() const {
    return ToVec(impl_->bmin);
}
Vec3 NavMesh::BoundsMax() const {
    return ToVec(impl_->bmax);
}

// These bytes can go back into FromData, but the build settings are not taken from them and must
// be passed again. The reference is valid as long as this mesh.
const std::vector<unsigned char>& NavMesh::Data() const {
    return impl_->data;
}

std::optional<Vec3> NavMesh::ClosestPoint(Vec3 p, Vec3 extents) const {
    float nearest[3];
    if (impl_->Nearest(F3(p).data(), F3(extents).data(), nearest) == 0) return std::nullopt;
    return ToVec(nearest);
}

bool NavMesh::IsOnMesh(Vec3 p, float horizontal, float vertical) const {
    // Detour matches the box against polygon bounds, so the nearest point can lie outside it; the
    // distances are therefore measured again. The horizontal test is also a circle: with a limit
    // of 0.5, an offset of 0.4 in both x and z is 0.57 and fails. The small margin absorbs
    // rounding at the limit.
    const std::optional<Vec3> q = ClosestPoint(p, {horizontal, vertical, horizontal});
    if (!q) return false;
    const float dx = q->x - p.x;
    const float dz = q->z - p.z;
    return std::sqrt(dx * dx + dz * dz) <= horizontal + 1e-4f && std::fabs(q->y - p.y) <= vertical + 1e-4f;
}

// Finds a corridor of polygons and then pulls it into straight corners. Although const, it writes
// to the query's node pool, so two threads must not call it on the same mesh at once. Any failure
// returns a default Path without corners.
Path NavMesh::FindPath(Vec3 from, Vec3 to) const {
    Path result;
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    float start[3];
    float goal[3];
    const dtPolyRef startRef = impl_->Nearest(F3(from).data(), extents, start);
    const dtPolyRef goalRef = impl_->Nearest(F3(to).data(), extents, goal);
    if (startRef == 0 || goalRef == 0) return result;

    dtPolyRef polys[detail::kMaxPathPolys];
    int npolys = 0;
    const dtStatus status = impl_->query->findPath(startRef, goalRef, start, goal, &impl_->filter, polys,
                                                   &npolys, detail::kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return result;
    // The last polygon differs from the goal's when the goal cannot be reached or the corridor
    // fills the buffer. The goal is then moved to the nearest point of that last polygon, so the
    // corners end inside the corridor.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[npolys - 1] != goalRef;
    if (partial) {
        float clamped[3];
        impl_->query->closestPointOnPoly(polys[npolys - 1], goal, clamped, nullptr);
        dtVcopy(goal, clamped);
    }

    constexpr int kMaxCorners = 256;
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(start, goal, polys, npolys, corners, nullptr, nullptr,
                                                      &ncorners, kMaxCorners)))
        return result;
    result.status = partial ? PathStatus::Partial : PathStatus::Complete;
    for (int i = 0; i < ncorners; ++i) result.corners.push_back(ToVec(&corners[i * 3]));
    return result;
}

// Walks from polygon to polygon in the horizontal plane, ignoring height; the height of the end
// point is judged separately afterwards. A start with no mesh nearby counts as blocked on the
// spot.
NavRaycastHit NavMesh::Raycast(Vec3 from, Vec3 to) const {
    NavRaycastHit hit;
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    float start[3];
    const dtPolyRef startRef = impl_->Nearest(F3(from).data(), extents, start);
    if (startRef == 0) {
        hit.blocked = true;
        hit.point = from;
        return hit;
    }
    const auto end = F3(to);
    float t = 0.0f;
    float normal[3] = {0, 0, 0};
    dtPolyRef visited[detail::kMaxPathPolys];
    int nvisited = 0;
    impl_->query->raycast(startRef, start, end.data(), &impl_->filter, &t, normal, visited, &nvisited,
                          detail::kMaxPathPolys);
    const dtPolyRef last = nvisited > 0 ? visited[nvisited - 1] : startRef;

    // getPolyHeight fails for a point that rounding puts just outside the polygon; the height of
    // the closest point on it serves instead.
    auto heightAt = [&](const float* p) {
        float h = 0.0f;
        if (dtStatusSucceed(impl_->query->getPolyHeight(last, p, &h))) return h;
        float closest[3];
        impl_->query->closestPointOnPoly(last, p, closest, nullptr);
        return closest[1];
    };

    if (t >= 1.0f) {
        // Reached the end point's column; it still has to be this level, not one above or below.
        const float floor = heightAt(end.data());
        const BuildSettings& s = impl_->settings;
        // With the defaults, the target may lie from 1.0 below to 3.3 above the floor that was
        // reached. One 4 m up, on the next storey, is reported as blocked at the floor underneath
        // it.
        const float below = s.agentMaxClimb + 0.55f;
        const float above = s.agentHeight + 1.5f;
        hit.point = to;
        if (end[1] < floor - below || end[1] > floor + above) {
            hit.blocked = true;
            hit.point = Vec3{to.x, floor, to.z};
        }
    } else {
        float p[3];
        dtVlerp(p, start, end.data(), t);
        // The interpolated height lies on the line between the two end points, not on the ground,
        // so it is replaced.
        p[1] = heightAt(p);
        hit.blocked = true;
        hit.point = ToVec(p);
        hit.normal = ToVec(normal);
    }
    // Measured horizontally from the snapped start, which can differ from `from`.
    const float dx = hit.point.x - start[0];
    const float dz = hit.point.z - start[2];
    hit.distance = std::sqrt(dx * dx + dz * dz);
    return hit;
}

// Picks a polygon in proportion to its area, then a point inside it. `uniform01` is called three
// times, or not at all when there is no walkable area.
std::optional<Vec3> NavMesh::RandomPoint(const std::function<float()>& uniform01) const {
    if (impl_->polyRefs.empty() || impl_->totalArea <= 0.0f) return std::nullopt;
    const float pick = std::clamp(uniform01(), 0.0f, 1.0f) * impl_->totalArea;
    // Takes the first running total above `pick`: with totals 2, 8 and 12, a draw of 0.5 gives 6
    // and selects the second polygon. A draw of exactly 1 gives 12, finds nothing and steps back
    // to the last.
    auto it = std::upper_bound(impl_->polyAreaPrefix.begin(), impl_->polyAreaPrefix.end(), pick);
    if (it == impl_->polyAreaPrefix.end()) --it;
    const dtPolyRef ref = impl_->polyRefs[static_cast<std::size_t>(it - impl_->polyAreaPrefix.begin())];

    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The unchecked lookup is enough because the reference was collected from this same mesh in
    // FromData.
    impl_->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    float verts[3 * DT_VERTS_PER_POLYGON];
    float weights[DT_VERTS_PER_POLYGON];
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    const float s = std::clamp(uniform01(), 0.0f, 1.0f);
    const float t = std::clamp(uniform01(), 0.0f, 1.0f);
    float p[3];
    dtRandomPointInConvexPoly(verts, poly->vertCount, weights, s, t, p);
    float h = 0.0f;
    // The random point lies on the coarse polygon; its height is refined from the detail mesh and
    // kept as it is if that fails.
    if (dtStatusSucceed(impl_->query->getPolyHeight(ref, p, &h))) p[1] = h;
    return ToVec(p);
}

}  // namespace engine::nav
