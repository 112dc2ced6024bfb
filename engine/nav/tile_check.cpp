/*
 * Decides whether a block of bytes can be handed to Detour as the single tile of a level,
 * answering with an empty string or the reason it cannot. CheckTileData copies the header out and
 * bounds its counts, derives from them where the arrays lie, and requires the result to match the
 * size of the data. Later checks read through those offsets without testing them again, so the
 * order matters: header, size, coordinates, polygons, then the detail meshes and bounding volumes
 * that refer to polygons. The first failure ends the run.
 */
#include "engine/nav/detail/tile_check.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::nav::detail {

namespace {

// Bounds a single tile of a level never comes near; they keep every sum below in range.
constexpr int kMaxPolys = 0xffff;
// Polygons name their corners with unsigned shorts, so indices up to 0xfffe cover the largest tile
// accepted.
constexpr int kMaxVerts = 0xffff;
constexpr int kMaxDetailItems = 1 << 22;
constexpr float kMaxExtent = 1.0e6f;

std::uint64_t Align4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

// Where each array of the tile starts, as dtNavMesh::addTile lays them out.
struct Layout {
    // Byte offsets from the start of the data; `end` is the size the whole tile must have.
    std::uint64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMesh, end;
};

// Expects counts that passed CheckHeader: a negative one would turn into a huge unsigned number
// here. The products are taken in 64 bits, and an empty array simply starts where the next one
// does.
Layout LayoutOf(const dtMeshHeader& h) {
    Layout l{};
    l.verts = Align4(sizeof(dtMeshHeader));
    l.polys = l.verts + Align4(sizeof(float) * 3 * static_cast<std::uint64_t>(h.vertCount));
    l.links = l.polys + Align4(sizeof(dtPoly) * static_cast<std::uint64_t>(h.polyCount));
    l.detailMeshes = l.links + Align4(sizeof(dtLink) * static_cast<std::uint64_t>(h.maxLinkCount));
    l.detailVerts =
        l.detailMeshes + Align4(sizeof(dtPolyDetail) * static_cast<std::uint64_t>(h.detailMeshCount));
    l.detailTris = l.detailVerts + Align4(sizeof(float) * 3 * static_cast<std::uint64_t>(h.detailVertCount));
    l.bvTree = l.detailTris + Align4(4 * static_cast<std::uint64_t>(h.detailTriCount));
    l.offMesh = l.bvTree + Align4(sizeof(dtBVNode) * static_cast<std::uint64_t>(h.bvNodeCount));
    l.end = l.offMesh + Align4(sizeof(dtOffMeshConnection) * static_cast<std::uint64_t>(h.offMeshConCount));
    return l;
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool Finite(const float* v, int n) {
    for (int i = 0; i < n; ++i) {
        // The test for NaN has to be separate, since a comparison with NaN is false and would let
        // it through.
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > kMaxExtent) return false;
    }
    return true;
}

// Copies one element out of the data: the bytes carry no alignment promise.
template <typename T>
T At(const unsigned char* data, std::uint64_t offset, int index) {
    T value;
    std::memcpy(&value, data + offset + sizeof(T) * static_cast<std::uint64_t>(index), sizeof(T));
    return value;
}

std::string CheckHeader(const dtMeshHeader& h) {
    if (h.magic != DT_NAVMESH_MAGIC) return "not navigation data";
    if (h.version != DT_NAVMESH_VERSION) return "navigation data of another version";
    if (h.x != 0 || h.y != 0 || h.layer != 0) return "navigation data of another tile";
    if (!InRange(h.polyCount, 1, kMaxPolys) || !InRange(h.vertCount, 3, kMaxVerts))
        return "bad polygon or vertex count";
    // Eighteen links per polygon at the most, as Detour's polygons have up to six corners: 10
    // polygons allow 180.
    if (!InRange(h.maxLinkCount, 1, h.polyCount * DT_VERTS_PER_POLYGON * 3)) return "bad link count";
    // One detail mesh per polygon lets CheckDetail use the same index for both.
    if (h.detailMeshCount != h.polyCount || !InRange(h.detailVertCount, 0, kMaxDetailItems) ||
        !InRange(h.detailTriCount, 1, kMaxDetailItems))
        return "bad detail mesh counts";
    if (!InRange(h.bvNodeCount, 0, h.polyCount * 2)) return "bad bounding volume count";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "unexpected off-mesh connections";
    const float agent[3] = {h.walkableHeight, h.walkableRadius, h.walkableClimb};
    if (!Finite(agent, 3) || !Finite(h.bmin, 3) || !Finite(h.bmax, 3)) return "bad agent size or bounds";
    // A level may be perfectly flat, so equal heights pass, but it must have some extent in x and
    // z.
    if (!(h.bmax[0] > h.bmin[0]) || !(h.bmax[1] >= h.bmin[1]) || !(h.bmax[2] > h.bmin[2]))
        return "empty or inverted bounds";
    if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0.0f) return "bad bounding volume scale";
    return {};
}

// Twice the signed area of a polygon in the ground plane, and whether every corner turns
// the same way as the whole (straight corners allowed).
struct Shape {
    double area = 0.0;
    bool convex = true;
};

// Reads through the polygon's corner indices, so these must have been checked. For the unit square
// (0,0), (1,0), (1,1), (0,1) in x and z the area sums to 2 and each turn is 1, hence convex; a
// corner bending inward would give a turn of the opposite sign.
Shape ShapeOf(const unsigned char* data, const Layout& l, const dtPoly& poly) {
    double x[DT_VERTS_PER_POLYGON];
    double z[DT_VERTS_PER_POLYGON];
    for (int j = 0; j < poly.vertCount; ++j) {
        x[j] = At<float>(data, l.verts, poly.verts[j] * 3);
        z[j] = At<float>(data, l.verts, poly.verts[j] * 3 + 2);
    }
    Shape shape;
    double turns[DT_VERTS_PER_POLYGON];
    for (int j = 0; j < poly.vertCount; ++j) {
        const int k = (j + 1) % poly.vertCount;
        const int m = (j + 2) % poly.vertCount;
        shape.area += x[j] * z[k] - x[k] * z[j];
        turns[j] = (x[k] - x[j]) * (z[m] - z[k]) - (z[k] - z[j]) * (x[m] - x[k]);
    }
    for (int j = 0; j < poly.vertCount; ++j) {
        if (turns[j] * shape.area < 0.0) shape.convex = false;
    }
    return shape;
}

// The neighbour across edge `edge` of polygon `index` names it back across the same two
// corners, as polygons of one surface do.
bool NamesBack(const unsigned char* data, const Layout& l, int index, int edge, const dtPoly& poly) {
    // Neighbours are stored as index plus one, leaving 0 for none.
    const int other = poly.neis[edge] - 1;
    if (other == index) return false;
    const auto neighbour = At<dtPoly>(data, l.polys, other);
    const unsigned short a = poly.verts[edge];
    const unsigned short b = poly.verts[(edge + 1) % poly.vertCount];
    // Two polygons wound alike run along their common edge in opposite directions, so a to b here
    // must be b to a there.
    for (int k = 0; k < neighbour.vertCount; ++k) {
        if (neighbour.verts[k] == b && neighbour.verts[(k + 1) % neighbour.vertCount] == a)
            return neighbour.neis[k] == index + 1;
    }
    return false;
}

// Polygons must be convex, wound alike and joined edge to edge: Detour's ray walk from one
// polygon to the next only ends when each step moves forward, which nothing else promises.
std::string CheckPolys(const unsigned char* data, const Layout& l, const dtMeshHeader& h) {
    // A full pass over the indices comes first: the second pass reads corners and also other
    // polygons, which may lie later in the array.
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = At<dtPoly>(data, l.polys, i);
        const std::string which = "polygon " + std::to_string(i);
        if (poly.getType() != DT_POLYTYPE_GROUND) return which + " has an unknown type";
        if (!InRange(poly.vertCount, 3, DT_VERTS_PER_POLYGON)) return which + " has a bad vertex count";
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return which + " names a missing vertex";
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount)
                return which + " names a missing neighbour";
        }
    }
    double winding = 0.0;
    for (int i = 0; i < h.polyCount; ++i) {
        const auto poly = At<dtPoly>(data, l.polys, i);
        const std::string which = "polygon " + std::to_string(i);
        const Shape shape = ShapeOf(data, l, poly);
        if (!shape.convex || std::fabs(shape.area) < 1e-6) return which + " is not a convex polygon";
        // The first polygon sets the winding the rest must follow; it cannot be zero after that,
        // as near-zero areas were refused above.
        if (winding == 0.0) winding = shape.area;
        if (winding * shape.area < 0.0) return which + " is wound the other way";
        for (int j = 0; j < poly.vertCount; ++j) {
            const unsigned short nei = poly.neis[j];
            if (nei != 0 && !(nei & DT_EXT_LINK) && !NamesBack(data, l, i, j, poly))
                return which + " and its neighbour do not share an edge";
        }
    }
    return {};
}

std::string CheckDetail(const unsigned char* data, const Layout& l, const dtMeshHeader& h) {
    for (int i = 0; i < h.detailMeshCount; ++i) {
        const auto detail = At<dtPolyDetail>(data, l.detailMeshes, i);
        const auto poly = At<dtPoly>(data, l.polys, i);
        const std::string which = "detail mesh " + std::to_string(i);
        // Added in 64 bits because a base near the 32-bit limit plus a count could wrap round to a
        // small number and pass.
        if (std::uint64_t{detail.vertBase} + detail.vertCount >
                static_cast<std::uint64_t>(h.detailVertCount) ||
            std::uint64_t{detail.triBase} + detail.triCount > static_cast<std::uint64_t>(h.detailTriCount))
            return which + " reaches past its arrays";
        // Detour finds the nearest edge among these triangles and takes there being one.
        if (detail.triCount == 0) return which + " has no triangles";
        // Indices below the polygon's corner count mean its corners and the rest its detail
        // vertices: 4 corners and 2 detail vertices allow 0 to 5.
        const int corners = poly.vertCount + detail.vertCount;
        for (int t = 0; t < detail.triCount; ++t) {
            // Four bytes a triangle: three corner indices, then flags that are not checked here.
            const std::uint64_t tri = l.detailTris + 4 * (std::uint64_t{detail.triBase} + t);
            for (int k = 0; k < 3; ++k) {
                if (data[tri + k] >= corners) return which + " names a missing vertex";
            }
        }
    }
    return {};
}

std::string CheckBvTree(const unsigned char* data, const Layout& l, const dtMeshHeader& h) {
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto node = At<dtBVNode>(data, l.bvTree, i);
        if (node.i >= 0 && node.i >= h.polyCount) return "bounding volume names a missing polygon";
        // A negative value tells the search how many nodes to skip. In a tree of 8, node 3 may
        // hold -5 and land on 8, the end, but not -6. Testing the lower bound first keeps the
        // subtraction from overflowing.
        if (node.i < 0 && (node.i < -h.bvNodeCount || i - node.i > h.bvNodeCount))
            return "bounding volume skips past the tree";
    }
    return {};
}

std::string CheckFloats(const unsigned char* data, std::uint64_t offset, int count, const char* what) {
    for (int i = 0; i < count; ++i) {
        const auto v = At<float>(data, offset, i);
        if (!Finite(&v, 1)) return std::string(what) + " are not finite numbers";
    }
    return {};
}

}  // namespace

std::string CheckTileData(const unsigned char* data, std::size_t size) {
    if (size < sizeof(dtMeshHeader)) return "navigation data is truncated";
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (std::string why = CheckHeader(h); !why.empty()) return why;
    const Layout l = LayoutOf(h);
    // An exact match: with it, the arrays lie inside the data, and neither missing nor surplus
    // bytes get through.
    if (l.end != size) return "navigation data does not match its counts";
    if (std::string why = CheckFloats(data, l.verts, h.vertCount * 3, "vertices"); !why.empty()) return why;
    if (std::string why = CheckFloats(data, l.detailVerts, h.detailVertCount * 3, "detail vertices");
        !why.empty())
        return why;
    if (std::string why = CheckPolys(data, l, h); !why.empty()) return why;
    if (std::string why = CheckDetail(data, l, h); !why.empty()) return why;
    return CheckBvTree(data, l, h);
}

}  // namespace engine::nav::detail
