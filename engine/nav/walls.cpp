/*
 * Lists the solid edges of the mesh around a point, nearest first, starting from the polygon the
 * point stands on. Gather walks outward from that polygon with Neighbourhood, takes the solid
 * edges of what it returns from WallSegments, and inserts those in range into a list sorted by
 * distance. The constructor sizes scratch arrays by the polygons of tile 0, and a query writes to
 * them and to a cache of overlap results, so one finder cannot serve two threads at once. The
 * filter's flags and the polygon bounds are copied at construction; later changes to either go
 * unnoticed.
 */
#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/nav/detail/walls.h"

namespace engine::nav::detail {

namespace {

// As many polygons as the walk may look at, and wait to expand, at once.
constexpr int kMaxLooked = 64;
// When the queue is full a polygon is still kept in the result, but the walk does not go on from
// it.
constexpr int kMaxWaiting = 48;
constexpr int kMaxSegmentsPerPoly = DT_VERTS_PER_POLYGON * 3;
constexpr int kMaxIntervals = 16;
// Detour gives this side to links inside a tile; the others cross a border and may cover part of
// an edge.
constexpr unsigned char kNoLinkSide = 0xff;
// Polygons further apart than this seen from above cannot overlap, whatever rounding the full
// test meets.
constexpr float kApart = 0.1f;

struct Interval {
    short tmin, tmax;
};

// Keeps the list in order along the edge, measured in 255ths of its length; once it is full,
// further stretches are dropped.
void InsertInterval(Interval* ints, int& count, short tmin, short tmax) {
    if (count + 1 > kMaxIntervals) return;
    int at = 0;
    while (at < count && tmax > ints[at].tmin) ++at;
    std::memmove(ints + at + 1, ints + at, sizeof(Interval) * static_cast<std::size_t>(count - at));
    ints[at] = {tmin, tmax};
    ++count;
}

void CopyVerts(const dtMeshTile& tile, const dtPoly& poly, float* out) {
    for (int k = 0; k < poly.vertCount; ++k) dtVcopy(&out[k * 3], &tile.verts[poly.verts[k] * 3]);
}

}  // namespace

void WallFinder::Walls::Reset() {
    dtVset(center, FLT_MAX, FLT_MAX, FLT_MAX);
    count = 0;
}

WallFinder::WallFinder(const dtNavMesh& mesh, const dtQueryFilter& filter)
    : mesh_(mesh),
      tile_(mesh.getTile(0)),
      base_(mesh.getPolyRefBase(tile_)),
      include_(filter.getIncludeFlags()),
      exclude_(filter.getExcludeFlags()) {
    const int count = tile_->header->polyCount;
    seen_.assign(static_cast<std::size_t>(count), 0);
    closed_.assign(static_cast<std::size_t>(count), 0);
    linked_.assign(static_cast<std::size_t>(count), 0);
    // Four floats per polygon: lowest x, lowest z, highest x, highest z.
    bounds_.resize(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const dtPoly& poly = tile_->polys[i];
        float* b = &bounds_[static_cast<std::size_t>(i) * 4];
        b[0] = b[1] = FLT_MAX;
        b[2] = b[3] = -FLT_MAX;
        for (int k = 0; k < poly.vertCount; ++k) {
            const float* v = &tile_->verts[poly.verts[k] * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
    }
}

bool WallFinder::Passes(const dtPoly& poly) const {
    return (poly.flags & include_) != 0 && (poly.flags & exclude_) == 0;
}

bool WallFinder::Overlaps(dtPolyRef a, dtPolyRef b) {
    const float* ba = &bounds_[mesh_.decodePolyIdPoly(a) * 4];
    const float* bb = &bounds_[mesh_.decodePolyIdPoly(b) * 4];
    if (ba[0] > bb[2] + kApart || bb[0] > ba[2] + kApart || ba[1] > bb[3] + kApart || bb[1] > ba[3] + kApart)
        return false;
    // The pair packs into one number only while references fit in 32 bits. Order counts: (a, b)
    // and (b, a) are stored apart.
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    if (auto it = overlaps_.find(key); it != overlaps_.end()) return it->second;
    float pa[DT_VERTS_PER_POLYGON * 3];
    float pb[DT_VERTS_PER_POLYGON * 3];
    const dtPoly& polyA = *Poly(a);
    const dtPoly& polyB = *Poly(b);
    CopyVerts(*tile_, polyA, pa);
    CopyVerts(*tile_, polyB, pb);
    const bool overlap = dtOverlapPolyPoly2D(pa, polyA.vertCount, pb, polyB.vertCount);
    overlaps_.emplace(key, overlap);
    return overlap;
}

// Breadth first from `start` through the portals the circle reaches, keeping each polygon that
// overlaps none kept before (on a mesh of several floors, one floor's polygons, not those above).
int WallFinder::Neighbourhood(dtPolyRef start, const float* pos, float radius, dtPolyRef* result) {
    // A new stamp outdates the marks of earlier queries without clearing the arrays. When the
    // counter wraps to 0 they are cleared, or marks from long ago could match again.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    int looked = 0;
    // False means the budget of kMaxLooked is spent; polygons already seen cost nothing more.
    // `closed_` is reset here, so it holds meaning just for polygons seen under the current stamp.
    auto look = [&](dtPolyRef ref) -> bool {
        const unsigned i = mesh_.decodePolyIdPoly(ref);
        if (seen_[i] == stamp_) return true;
        if (looked >= kMaxLooked) return false;
        ++looked;
        seen_[i] = stamp_;
        closed_[i] = 0;
        return true;
    };
    look(start);
    closed_[mesh_.decodePolyIdPoly(start)] = 1;
    dtPolyRef waiting[kMaxWaiting];
    int nwaiting = 0;
    waiting[nwaiting++] = start;
    int n = 0;
    result[n++] = start;
    const float radiusSqr = dtSqr(radius);

    while (nwaiting) {
        const dtPolyRef cur = waiting[0];
        std::memmove(waiting, waiting + 1, sizeof(dtPolyRef) * static_cast<std::size_t>(nwaiting - 1));
        --nwaiting;
        const dtPoly& curPoly = *Poly(cur);
        // Polygons joined to this one by a link never overlap it.
        if (++linkStamp_ == 0) {
            std::fill(linked_.begin(), linked_.end(), 0);
            linkStamp_ = 1;
        }
        for (unsigned int k = curPoly.firstLink; k != DT_NULL_LINK; k = tile_->links[k].next) {
            if (tile_->links[k].ref) linked_[mesh_.decodePolyIdPoly(tile_->links[k].ref)] = linkStamp_;
        }
        for (unsigned int i = curPoly.firstLink; i != DT_NULL_LINK; i = tile_->links[i].next) {
            const dtLink& link = tile_->links[i];
            const dtPolyRef nei = link.ref;
            if (!nei || !look(nei)) continue;
            const unsigned neiIndex = mesh_.decodePolyIdPoly(nei);
            if (closed_[neiIndex]) continue;
            const dtPoly& neiPoly = tile_->polys[neiIndex];
            if (neiPoly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !Passes(neiPoly)) continue;

            // The portal's ends, by the first link from the current polygon to this neighbour.
            const dtLink* portal = &link;
            for (unsigned int k = curPoly.firstLink; k != DT_NULL_LINK; k = tile_->links[k].next) {
                if (tile_->links[k].ref == nei) {
                    portal = &tile_->links[k];
                    break;
                }
            }
            const float* v0 = &tile_->verts[curPoly.verts[portal->edge] * 3];
            const float* v1 = &tile_->verts[curPoly.verts[(portal->edge + 1) % curPoly.vertCount] * 3];
            float va[3], vb[3];
            dtVcopy(va, v0);
            dtVcopy(vb, v1);
            // A border link covers part of the edge in 255ths: bmin 51 and bmax 204 shrink the
            // portal to the stretch from 0.2 to 0.8.
            if (portal->side != kNoLinkSide && (portal->bmin != 0 || portal->bmax != 255)) {
                const float s = 1.0f / 255.0f;
                dtVlerp(va, v0, v1, portal->bmin * s);
                dtVlerp(vb, v0, v1, portal->bmax * s);
            }
            float t;
            // Too far from the circle's centre, yet left open: a nearer portal from another
            // polygon may still lead there.
            if (dtDistancePtSegSqr2D(pos, va, vb, t) > radiusSqr) continue;
            // Closed before the overlap test, so a polygon refused for overlap is not tried again
            // in this query.
            closed_[neiIndex] = 1;

            bool overlap = false;
            for (int j = 0; j < n && !overlap; ++j) {
                // The marks are those of the current polygon: a kept polygon linked to it skips
                // the overlap test.
                const bool connected = linked_[mesh_.decodePolyIdPoly(result[j])] == linkStamp_;
                overlap = !connected && Overlaps(nei, result[j]);
            }
            if (overlap) continue;
            // A full result does not end the walk; further polygons are expanded but not returned.
            if (n < kMaxPolys) result[n++] = nei;
            if (nwaiting < kMaxWaiting) waiting[nwaiting++] = nei;
        }
    }
    return n;
}

// The solid edges of a polygon: those with no passable neighbour, and the stretches of a tile
// border edge that no link covers.
int WallFinder::WallSegments(dtPolyRef ref, float* segs, int max) const {
    const dtPoly& poly = *Poly(ref);
    int n = 0;
    // j trails i by one, so the first edge runs from the last corner to the first, and neis[j] is
    // the neighbour across the edge from j to i.
    for (int i = 0, j = poly.vertCount - 1; i < poly.vertCount; j = i++) {
        const float* vj = &tile_->verts[poly.verts[j] * 3];
        const float* vi = &tile_->verts[poly.verts[i] * 3];
        if (!(poly.neis[j] & DT_EXT_LINK)) {
            if (poly.neis[j] && Passes(tile_->polys[poly.neis[j] - 1])) continue;
            if (n < max) {
                dtVcopy(&segs[n * 6], vj);
                dtVcopy(&segs[n * 6 + 3], vi);
                ++n;
            }
            continue;
        }
        Interval ints[kMaxIntervals];
        int nints = 0;
        for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile_->links[k].next) {
            const dtLink& link = tile_->links[k];
            if (link.edge == j && link.ref != 0 && Passes(*Poly(link.ref)))
                InsertInterval(ints, nints, link.bmin, link.bmax);
        }
        // Markers just outside both ends turn uncovered ends into ordinary gaps. With one link
        // over 0 to 127 the list is (-1,0), (0,127), (255,256): the first pair touches, the second
        // leaves a wall from 127 to 255. With no links the whole edge is a wall.
        InsertInterval(ints, nints, -1, 0);
        InsertInterval(ints, nints, 255, 256);
        for (int k = 1; k < nints; ++k) {
            const int imin = ints[k - 1].tmax;
            const int imax = ints[k].tmin;
            if (imin == imax || n >= max) continue;
            dtVlerp(&segs[n * 6], vj, vi, imin / 255.0f);
            dtVlerp(&segs[n * 6 + 3], vj, vi, imax / 255.0f);
            ++n;
        }
    }
    return n;
}

void WallFinder::Gather(dtPolyRef ref, const float* pos, float range, Walls& walls) {
    if (!ref) {
        walls.Reset();
        return;
    }
    dtVcopy(walls.center, pos);
    dtPolyRef polys[kMaxPolys];
    const int npolys = Neighbourhood(ref, pos, range, polys);
    walls.count = 0;
    float segs[kMaxSegmentsPerPoly * 6];
    for (int p = 0; p < npolys; ++p) {
        const int nsegs = WallSegments(polys[p], segs, kMaxSegmentsPerPoly);
        for (int k = 0; k < nsegs; ++k) {
            const float* s = &segs[k * 6];
            float t;
            const float d = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            // Distances are squared, here and in `walls.dist`, which saves the roots.
            if (d > dtSqr(range)) continue;
            // Nearest first; past a full list only what is nearer than its last gets in.
            int at = walls.count;
            if (walls.count > 0 && d < walls.dist[walls.count - 1]) {
                at = 0;
                while (at < walls.count && d > walls.dist[at]) ++at;
            } else if (walls.count >= kMaxSegments) {
                continue;
            }
            // Entries from `at` on move down one place. In a full list one fewer moves, so the
            // farthest is overwritten and drops out. With room left, distances 1, 4, 9 and a new 5
            // give an `at` of 2, and the 9 moves to place 3.
            const int moved = std::min(walls.count - at, kMaxSegments - (at + 1));
            if (moved > 0) {
                std::memmove(walls.segs[at + 1], walls.segs[at],
                             sizeof(walls.segs[0]) * static_cast<std::size_t>(moved));
                std::memmove(&walls.dist[at + 1], &walls.dist[at],
                             sizeof(float) * static_cast<std::size_t>(moved));
            }
            walls.dist[at] = d;
            std::memcpy(walls.segs[at], s, sizeof(walls.segs[0]));
            if (walls.count < kMaxSegments) ++walls.count;
        }
    }
}

}  // namespace engine::nav::detail
