#pragma once
// The next corners of a corridor, found on the mesh's one tile without going through the query's
// reference lookups. The same arithmetic as Detour's own corridor corners, in the same order, so
// that both give the same points to the bit.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace engine::nav::detail {

// What an agent keeps of its last corners, since most of it holds from one step to the next.
struct CorridorEnd {
    static constexpr int kMaxPoints = 8;

    // Where the corridor ends: the target clamped into its last polygon.
    dtPolyRef poly = 0;
    float target[3] = {0, 0, 0};
    float clamped[3] = {0, 0, 0};

    // The funnel as it stood after its first corner, and all it found from there on: what follows
    // depends on nothing else, so the same state gives the same corners.
    bool funnel = false;
    float apex[3] = {0, 0, 0};
    float last[3] = {0, 0, 0};  // the point found last then
    float end[3] = {0, 0, 0};
    dtPolyRef leftRef = 0, rightRef = 0;
    int count = 0;                  // points found by then
    int limit = 0;                  // points the walk could find at most
    std::vector<dtPolyRef> suffix;  // the corridor's polygons from the apex on
    int total = 0;                  // points found in the end
    float verts[kMaxPoints * 3] = {};
    unsigned char flags[kMaxPoints] = {};
    dtPolyRef refs[kMaxPoints] = {};
};

class CornerFinder {
  public:
    // False for a mesh of several tiles, with off-mesh connections or links across tile borders,
    // which it does not walk.
    static bool Walks(const dtNavMesh& mesh);

    CornerFinder(const dtNavMesh& mesh, const dtQueryFilter& filter);

    // Up to `maxCorners` corners from `pos` along `path` to `target`, those closer to `pos` than
    // a centimetre dropped. Returns how many were written.
    int Find(const float* pos, const float* target, const dtPolyRef* path, int npath, float* verts,
             unsigned char* flags, dtPolyRef* refs, int maxCorners, CorridorEnd& end) const;

    // Whether `pos` lies inside `ref` seen from above, by Detour's own test.
    bool Contains(dtPolyRef ref, const float* pos) const;

    // Where a ray from `pos` towards `next`, stretched to `range`, runs over the mesh without
    // meeting a wall: the polygons it crosses from `path[0]` on, when it crosses more than one.
    // Returns how many (at most `max`), 0 when the corridor's start cannot be shortened.
    int VisiblePolys(const float* pos, const float* next, float range, dtPolyRef start, dtPolyRef* visited,
                     int max) const;

  private:
    const dtPoly* Poly(dtPolyRef ref) const { return &tile_->polys[mesh_.decodePolyIdPoly(ref)]; }
    void ClosestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    bool Portal(dtPolyRef from, dtPolyRef to, float* left, float* right) const;
    int Raycast(dtPolyRef start, const float* from, const float* to, dtPolyRef* visited, int max,
                float& t) const;
    int StraightPath(const float* start, const float* end, const dtPolyRef* path, int npath, float* verts,
                     unsigned char* flags, dtPolyRef* refs, int max, CorridorEnd& memo) const;

    const dtNavMesh& mesh_;
    const dtMeshTile* tile_;
    unsigned short include_;
    unsigned short exclude_;
};

}  // namespace engine::nav::detail
