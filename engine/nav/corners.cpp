#include "engine/nav/detail/corners.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace engine::nav::detail {

namespace {

constexpr float kMinCornerDistance = 0.01f;
constexpr unsigned char kNoLinkSide = 0xff;

// Appends `pos` unless it is the last point again, which then takes the new flags and polygon.
// False once the path is full or has reached its end.
bool Append(const float* pos, unsigned char flag, dtPolyRef ref, float* verts, unsigned char* flags,
            dtPolyRef* refs, int& count, int max) {
    if (count > 0 && dtVequal(&verts[(count - 1) * 3], pos)) {
        flags[count - 1] = flag;
        refs[count - 1] = ref;
        return true;
    }
    dtVcopy(&verts[count * 3], pos);
    flags[count] = flag;
    refs[count] = ref;
    ++count;
    return count < max && flag != DT_STRAIGHTPATH_END;
}

// The crossing test of Detour's distance to a polygon's edges, alone.
bool Inside(const float* pt, const float* verts, int nverts) {
    bool c = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++) {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            c = !c;
    }
    return c;
}

}  // namespace

bool CornerFinder::Walks(const dtNavMesh& mesh) {
    if (mesh.getMaxTiles() != 1) return false;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header || tile->header->offMeshConCount != 0) return false;
    for (int i = 0; i < tile->header->maxLinkCount; ++i) {
        if (tile->links[i].ref != 0 && tile->links[i].side != kNoLinkSide) return false;
    }
    return true;
}

CornerFinder::CornerFinder(const dtNavMesh& mesh, const dtQueryFilter& filter)
    : mesh_(mesh),
      tile_(mesh.getTile(0)),
      include_(filter.getIncludeFlags()),
      exclude_(filter.getExcludeFlags()) {}

void CornerFinder::ClosestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const {
    const dtPoly* poly = Poly(ref);
    float verts[DT_VERTS_PER_POLYGON * 3] = {};
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile_->verts[poly->verts[i] * 3]);
    // Mostly the point is inside, and then the edges' distances are not needed.
    if (Inside(pos, verts, nv) || dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget)) {
        dtVcopy(closest, pos);
        return;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i) {
        if (edged[i] < dmin) {
            dmin = edged[i];
            imin = i;
        }
    }
    dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
}

bool CornerFinder::Portal(dtPolyRef from, dtPolyRef to, float* left, float* right) const {
    const dtPoly* poly = Poly(from);
    const dtLink* link = nullptr;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile_->links[i].next) {
        if (tile_->links[i].ref == to) {
            link = &tile_->links[i];
            break;
        }
    }
    if (!link) return false;
    const float* v0 = &tile_->verts[poly->verts[link->edge] * 3];
    const float* v1 = &tile_->verts[poly->verts[(link->edge + 1) % static_cast<int>(poly->vertCount)] * 3];
    dtVcopy(left, v0);
    dtVcopy(right, v1);
    if (link->side != kNoLinkSide && (link->bmin != 0 || link->bmax != 255)) {
        const float s = 1.0f / 255.0f;
        dtVlerp(left, v0, v1, link->bmin * s);
        dtVlerp(right, v0, v1, link->bmax * s);
    }
    return true;
}

// The funnel: the apex moves to a portal's side once the other side crosses it, and each such
// move is a corner. After the first, the walk depends only on the funnel's state and the
// polygons still ahead; when both are as at the last walk, its points are taken again.
int CornerFinder::StraightPath(const float* start, const float* end, const dtPolyRef* path, int npath,
                               float* verts, unsigned char* flags, dtPolyRef* refs, int max,
                               CorridorEnd& memo) const {
    int count = 0;
    if (!Append(start, DT_STRAIGHTPATH_START, path[0], verts, flags, refs, count, max)) return count;
    float apex[3], portalLeft[3], portalRight[3];
    dtVcopy(apex, start);
    dtVcopy(portalLeft, apex);
    dtVcopy(portalRight, apex);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    dtPolyRef leftRef = path[0], rightRef = path[0];
    const bool memoable = max <= CorridorEnd::kMaxPoints;
    bool restarted = false;
    int checkpoint = 0;  // points found at the first corner, when this walk is to be kept

    // At the first corner: the last walk's points when it stood the same, else note the state.
    auto firstCorner = [&]() -> bool {
        restarted = true;
        if (!memoable) return false;
        const int ahead = npath - apexIndex;
        if (memo.funnel && memo.count == count && memo.limit == max && memo.leftRef == leftRef &&
            memo.rightRef == rightRef && std::memcmp(memo.apex, apex, sizeof memo.apex) == 0 &&
            std::memcmp(memo.last, &verts[(count - 1) * 3], sizeof memo.last) == 0 &&
            std::memcmp(memo.end, end, sizeof memo.end) == 0 &&
            static_cast<int>(memo.suffix.size()) == ahead &&
            std::equal(path + apexIndex, path + npath, memo.suffix.begin())) {
            for (int k = count - 1; k < memo.total; ++k) {
                if (k >= count) dtVcopy(&verts[k * 3], &memo.verts[k * 3]);
                flags[k] = memo.flags[k];
                refs[k] = memo.refs[k];
            }
            count = memo.total;
            return true;
        }
        memo.funnel = false;
        memo.count = count;
        memo.limit = max;
        memo.leftRef = leftRef;
        memo.rightRef = rightRef;
        dtVcopy(memo.apex, apex);
        dtVcopy(memo.last, &verts[(count - 1) * 3]);
        dtVcopy(memo.end, end);
        memo.suffix.assign(path + apexIndex, path + npath);
        checkpoint = count;
        return false;
    };
    // Keeps this walk's points for the next, once it noted its first corner.
    auto done = [&]() -> int {
        if (checkpoint > 0) {
            memo.funnel = true;
            memo.total = count;
            std::memcpy(memo.verts, verts, sizeof(float) * 3 * static_cast<std::size_t>(count));
            std::memcpy(memo.flags, flags, static_cast<std::size_t>(count));
            std::memcpy(memo.refs, refs, sizeof(dtPolyRef) * static_cast<std::size_t>(count));
        }
        return count;
    };

    // The apex moves to a side of the funnel: a corner. The walk's point count when it ends there,
    // else -1 and the walk goes on from the new apex.
    auto cornerAt = [&](const float* side, int sideIndex, dtPolyRef sideRef, int& i) -> int {
        dtVcopy(apex, side);
        apexIndex = sideIndex;
        if (!Append(apex, sideRef ? 0 : DT_STRAIGHTPATH_END, sideRef, verts, flags, refs, count, max))
            return done();
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        leftIndex = rightIndex = apexIndex;
        i = apexIndex;
        if (!restarted && firstCorner()) return count;
        return -1;
    };

    for (int i = 0; npath > 1 && i < npath; ++i) {
        float left[3], right[3];
        if (i + 1 < npath) {
            if (!Portal(path[i], path[i + 1], left, right)) {
                float clamped[3];
                ClosestOnBoundary(path[i], end, clamped);
                Append(clamped, 0, path[i], verts, flags, refs, count, max);
                return done();
            }
            float t;
            if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
        } else {
            dtVcopy(left, end);
            dtVcopy(right, end);
        }

        if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
            if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                dtVcopy(portalRight, right);
                rightRef = i + 1 < npath ? path[i + 1] : 0;
                rightIndex = i;
            } else {
                if (const int walked = cornerAt(portalLeft, leftIndex, leftRef, i); walked >= 0)
                    return walked;
                continue;
            }
        }

        if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
            if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                dtVcopy(portalLeft, left);
                leftRef = i + 1 < npath ? path[i + 1] : 0;
                leftIndex = i;
            } else {
                if (const int walked = cornerAt(portalRight, rightIndex, rightRef, i); walked >= 0)
                    return walked;
                continue;
            }
        }
    }
    Append(end, DT_STRAIGHTPATH_END, 0, verts, flags, refs, count, max);
    return done();
}

bool CornerFinder::Contains(dtPolyRef ref, const float* pos) const {
    const dtPoly* poly = Poly(ref);
    float verts[DT_VERTS_PER_POLYGON * 3] = {};
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile_->verts[poly->verts[i] * 3]);
    return dtPointInPolygon(pos, verts, poly->vertCount);
}

// Walks the ray from polygon to polygon through the edges it leaves by. `t` is how far along the
// ray the furthest crossed edge lies; FLT_MAX when the ray ends inside a polygon.
int CornerFinder::Raycast(dtPolyRef start, const float* from, const float* to, dtPolyRef* visited, int max,
                          float& t) const {
    t = 0.0f;
    int n = 0;
    float verts[DT_VERTS_PER_POLYGON * 3 + 3];
    for (dtPolyRef cur = start; cur;) {
        const dtPoly& poly = *Poly(cur);
        const int nv = poly.vertCount;
        for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile_->verts[poly.verts[i] * 3]);
        float tmin, tmax;
        int segMin, segMax;
        if (!dtIntersectSegmentPoly2D(from, to, verts, nv, tmin, tmax, segMin, segMax)) return n;
        if (tmax > t) t = tmax;
        if (n < max) visited[n++] = cur;
        if (segMax == -1) {
            t = FLT_MAX;
            return n;
        }
        dtPolyRef next = 0;
        for (unsigned int i = poly.firstLink; i != DT_NULL_LINK; i = tile_->links[i].next) {
            const dtLink& link = tile_->links[i];
            if (static_cast<int>(link.edge) != segMax) continue;
            const dtPoly& nextPoly = *Poly(link.ref);
            if (nextPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            if ((nextPoly.flags & include_) == 0 || (nextPoly.flags & exclude_) != 0) continue;
            next = link.ref;
            break;
        }
        cur = next;
    }
    return n;
}

int CornerFinder::VisiblePolys(const float* pos, const float* next, float range, dtPolyRef start,
                               dtPolyRef* visited, int max) const {
    float goal[3];
    dtVcopy(goal, next);
    float dist = dtVdist2D(pos, goal);
    if (dist < 0.01f) return 0;
    // A little further than the corner, which helps across open ground.
    dist = dtMin(dist + 0.01f, range);
    float delta[3];
    dtVsub(delta, goal, pos);
    dtVmad(goal, pos, delta, range / dist);
    float t;
    const int n = Raycast(start, pos, goal, visited, max, t);
    return n > 1 && t > 0.99f ? n : 0;
}

int CornerFinder::Find(const float* pos, const float* target, const dtPolyRef* path, int npath, float* verts,
                       unsigned char* flags, dtPolyRef* refs, int maxCorners, CorridorEnd& end) const {
    if (npath <= 0 || maxCorners <= 0) return 0;
    const dtPolyRef last = path[npath - 1];
    if (end.poly != last || std::memcmp(end.target, target, sizeof end.target) != 0) {
        ClosestOnBoundary(last, target, end.clamped);
        end.poly = last;
        dtVcopy(end.target, target);
    }
    float start[3];
    ClosestOnBoundary(path[0], pos, start);
    int count = StraightPath(start, end.clamped, path, npath, verts, flags, refs, maxCorners, end);
    int first = 0;
    while (first < count && dtVdist2DSqr(&verts[first * 3], pos) <= dtSqr(kMinCornerDistance)) ++first;
    if (first > 0) {
        count -= first;
        std::memmove(verts, verts + first * 3, sizeof(float) * 3 * count);
        std::memmove(flags, flags + first, sizeof(unsigned char) * count);
        std::memmove(refs, refs + first, sizeof(dtPolyRef) * count);
    }
    return count;
}

}  // namespace engine::nav::detail
