#pragma once
// The next corners of a corridor, found on the mesh's one tile without going through the query's
// reference lookups. The same arithmetic as Detour's own corridor corners, in the same order, so
// that both give the same points to the bit.
#include <DetourNavMesh.h>

namespace engine::nav::detail {

// Where a corridor ends: the target clamped into the corridor's last polygon. Kept by the agent,
// since neither changes from one step to the next while it walks.
struct CorridorEnd {
    dtPolyRef poly = 0;
    float target[3] = {0, 0, 0};
    float clamped[3] = {0, 0, 0};
};

class CornerFinder {
  public:
    // False for a mesh of several tiles or with off-mesh connections, which it does not walk.
    static bool Walks(const dtNavMesh& mesh);

    explicit CornerFinder(const dtNavMesh& mesh);

    // Up to `maxCorners` corners from `pos` along `path` to `target`, those closer to `pos` than
    // a centimetre dropped. Returns how many were written.
    int Find(const float* pos, const float* target, const dtPolyRef* path, int npath, float* verts,
             unsigned char* flags, dtPolyRef* refs, int maxCorners, CorridorEnd& end) const;

  private:
    const dtPoly* Poly(dtPolyRef ref) const { return &tile_->polys[mesh_.decodePolyIdPoly(ref)]; }
    void ClosestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    bool Portal(dtPolyRef from, dtPolyRef to, float* left, float* right) const;
    int StraightPath(const float* start, const float* end, const dtPolyRef* path, int npath, float* verts,
                     unsigned char* flags, dtPolyRef* refs, int max) const;

    const dtNavMesh& mesh_;
    const dtMeshTile* tile_;
};

}  // namespace engine::nav::detail
