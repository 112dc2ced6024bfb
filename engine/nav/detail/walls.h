#pragma once
// The walls near an agent, gathered on the mesh's one tile (a NavMesh never has more) without going through
// the query's reference lookups. The same walk and arithmetic as Detour's local boundary, in the same order,
// so that both keep the same segments to the bit.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine::nav::detail {

// Looks the polygons around a point up on one tile; shared by the agents, used one at a time.
class WallFinder {
  public:
    static constexpr int kMaxSegments = 8;

    // The nearest walls, kept by an agent.
    struct Walls {
        float center[3];
        float segs[kMaxSegments][6];
        float dist[kMaxSegments];
        int count = 0;

        Walls() { Reset(); }
        void Reset();
        const float* Segment(int i) const { return segs[i]; }
    };

    WallFinder(const dtNavMesh& mesh, const dtQueryFilter& filter);

    // Gathers the walls within `range` of `pos` on the polygons around `ref` that do not overlap
    // one another, nearest first.
    void Gather(dtPolyRef ref, const float* pos, float range, Walls& walls);

  private:
    static constexpr int kMaxPolys = 16;

    const dtPoly* Poly(dtPolyRef ref) const { return &tile_->polys[mesh_.decodePolyIdPoly(ref)]; }
    bool Passes(const dtPoly& poly) const;
    int Neighbourhood(dtPolyRef start, const float* pos, float radius, dtPolyRef* result);
    bool Overlaps(dtPolyRef a, dtPolyRef b);
    int WallSegments(dtPolyRef ref, float* segs, int max) const;

    const dtNavMesh& mesh_;
    const dtMeshTile* tile_;
    dtPolyRef base_;
    unsigned short include_;
    unsigned short exclude_;
    // The walk's visited polygons: a stamp a polygon, and whether the walk closed it.
    std::vector<unsigned> seen_;
    std::vector<unsigned char> closed_;
    unsigned stamp_ = 0;
    // The polygons linked to the one the walk expands: a stamp a polygon.
    std::vector<unsigned> linked_;
    unsigned linkStamp_ = 0;
    // Each polygon's extent seen from above: min x, min z, max x, max z.
    std::vector<float> bounds_;
    // The full overlap tests made so far, by the two polygons' references (the mesh never
    // changes, nor do their answers).
    std::unordered_map<std::uint64_t, bool> overlaps_;
};

}  // namespace engine::nav::detail
