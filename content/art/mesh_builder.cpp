/*
 * Appends simple solids to a mesh as vertices with normals, texture coordinates and colours plus
 * triangle indices. Each shape is generated around its own origin in a scratch mesh and then
 * appended through the caller's matrix, so calls can be chained to build up a larger model.
 * Triangles are turned to agree with their vertex normals, which means the shape code must get the
 * normals right but need not care about winding. The two UV functions work on the finished mesh,
 * after the shapes have been added.
 */
#include "content/art/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float kTau = 2.0f * engine::Mathf::PI;

// Pushes to all four arrays together so that one index fits them all. Normals may be passed at any
// length, since they are normalised here. The returned index counts within m, which is the scratch
// mesh while a shape is being built.
uint32_t AddVertex(MeshData& m, Vector3 p, Vector3 n, Vector2 uv, Color c) {
    m.positions.push_back(p);
    m.normals.push_back(n.normalized());
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Adds a triangle facing the way its vertex normals point, whatever order it was given in.
void AddTri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    const Vector3 face = FaceNormal(m.positions[a], m.positions[b], m.positions[c]);
    if (face.sqrMagnitude() < 1e-20f) return;  // degenerate (pole of a sphere)
    // Only the sign of the dot product matters, so the sum of the three normals needs no scaling.
    const Vector3 wanted = m.normals[a] + m.normals[b] + m.normals[c];
    if (Vector3::Dot(face, wanted) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must follow one another around the edge, because the quad is split along a to c.
// Each half is turned on its own.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTri(m, a, b, c);
    AddTri(m, a, c, d);
}

// Builds into a scratch mesh and appends it transformed, so every primitive has one code path.
template <typename Build>
void Emit(MeshData& mesh, const Matrix4x4& at, Build build) {
    // Indices start at zero in here, so shape code can ignore what the target mesh already holds.
    MeshData local;
    build(local);
    mesh.Append(local, at);
}

// Positive for a counter-clockwise outline and negative for a clockwise one. The unit square
// (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; in reverse order it gives -1.
float SignedArea(const std::vector<Vector2>& pts) {
    float area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector2& p = pts[i];
        const Vector2& q = pts[(i + 1) % pts.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return area * 0.5f;
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, and zero when the three are in line.
float Cross2(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects a counter-clockwise triangle. Points on an edge count as inside, so a corner that
// touches a candidate ear blocks it.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vector2>& pts) {
    std::vector<uint32_t> out;
    // Holds the corners not yet cut off, as indices into pts. Each ear removes one, so a simple
    // polygon of n corners ends with n - 2 triangles.
    std::vector<uint32_t> left(pts.size());
    for (uint32_t i = 0; i < left.size(); ++i) left[i] = i;
    size_t guard = 0;
    // Each round either clips an ear or leaves the loop; the guard is a second limit on the number
    // of rounds.
    while (left.size() > 3 && guard++ < pts.size() * pts.size()) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            // The neighbours wrap around, so the first and last remaining corners are treated like
            // the others.
            const uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                           ic = left[(i + 1) % left.size()];
            const Vector2 a = pts[ia], b = pts[ib], c = pts[ic];
            if (Cross2(a, b, c) <= 1e-9f) continue;  // reflex or flat corner
            bool empty = true;
            for (uint32_t k : left) {
                if (k == ia || k == ib || k == ic) continue;
                if (InTriangle(pts[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            // Drops the tip of the ear. The search then starts over, because both neighbours now
            // have different angles.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest rather than loop
    }
    // The last three corners form the final triangle, and a plain triangle comes straight here.
    // After an early stop more than three are left, and that area stays unfilled.
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

}  // namespace

Matrix4x4 Place(Vector3 position, Vector3 eulerDeg, Vector3 scale) {
    return Matrix4x4::TRS(position, Quaternion::Euler(eulerDeg), scale);
}

// Centred on its origin. Each face has four vertices of its own, 24 in all, so edges stay sharp
// and every face spans the full 0 to 1 texture square.
void AddBox(MeshData& mesh, Vector3 size, Color color, const Matrix4x4& at) {
    Emit(mesh, at, [&](MeshData& m) {
        const Vector3 h = size * 0.5f;
        // For each face: normal, and two axes spanning it.
        const Vector3 faces[6][3] = {
            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        };
        for (const auto& f : faces) {
            const Vector3 n = f[0], u = f[1], v = f[2];
            // The products are taken per component. For size (2, 4, 6), h is (1, 2, 3), so the +x
            // face is centred at (1, 0, 0) with half axes (0, 0, 3) and (0, 2, 0).
            const Vector3 centre = Vector3::Scale(n, h);
            const Vector3 du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
            const uint32_t a = AddVertex(m, centre - du - dv, n, {0, 0}, color);
            const uint32_t b = AddVertex(m, centre + du - dv, n, {1, 0}, color);
            const uint32_t c = AddVertex(m, centre + du + dv, n, {1, 1}, color);
            const uint32_t d = AddVertex(m, centre - du + dv, n, {0, 1}, color);
            // Opposite faces use the same two axes, so their corners run in opposite directions as
            // seen from outside. AddTri evens this out.
            AddQuad(m, a, b, c, d);
        }
    });
}

// Stands on y = 0 and rises to height, unlike the box, which is centred. Different radii give a
// cone or a cut cone.
void AddCylinder(MeshData& mesh, float radiusBottom, float radiusTop, float height, int segments, Color color,
                 const Matrix4x4& at) {
    segments = std::max(3, segments);
    Emit(mesh, at, [&](MeshData& m) {
        // Tilts the side normals to stay at right angles to a sloping wall. With radii 1 and 0 and
        // height 2 the slope is 0.5, and (1, 0.5) dotted with the wall direction (-1, 2) is 0. The
        // lower limit avoids dividing by a zero height.
        const float slope = (radiusBottom - radiusTop) / std::max(1e-6f, height);
        std::vector<uint32_t> bottom, top;
        // One more column than segments: the last repeats the first position with u = 1, so the
        // texture does not run backwards across the seam.
        for (int i = 0; i <= segments; ++i) {
            const float t = static_cast<float>(i) / segments;
            const float a = t * kTau;
            const float cx = std::cos(a), sz = std::sin(a);
            const Vector3 n{cx, slope, sz};
            bottom.push_back(AddVertex(m, {cx * radiusBottom, 0, sz * radiusBottom}, n, {t, 0}, color));
            top.push_back(AddVertex(m, {cx * radiusTop, height, sz * radiusTop}, n, {t, 1}, color));
        }
        for (int i = 0; i < segments; ++i) {
            AddTri(m, bottom[i], bottom[i + 1], top[i + 1]);
            // With a top radius of zero both top corners coincide, and AddTri drops this triangle.
            AddTri(m, bottom[i], top[i + 1], top[i]);
        }
        // Caps get their own vertices because their normals point straight up or down, unlike
        // those of the wall. A radius of zero needs no cap.
        const auto cap = [&](float y, float r, Vector3 n) {
            if (r <= 0) return;
            const uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f}, color);
            std::vector<uint32_t> ring;
            for (int i = 0; i <= segments; ++i) {
                const float a = static_cast<float>(i) / segments * kTau;
                ring.push_back(AddVertex(m, {std::cos(a) * r, y, std::sin(a) * r}, n,
                                         {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}, color));
            }
            for (int i = 0; i < segments; ++i) AddTri(m, centre, ring[i], ring[i + 1]);
        };
        cap(0, radiusBottom, {0, -1, 0});
        cap(height, radiusTop, {0, 1, 0});
    });
}

namespace {

// Latitude-longitude sphere whose upper half is lifted by `lift` and lower half lowered by it; with
// a lift the equator is doubled and the band between the copies is the capsule's cylinder.
void StretchedSphere(MeshData& m, float radius, float lift, int segments, Color color) {
    segments = std::max(4, segments);
    int rings = std::max(2, segments / 2);
    // Rounds up to an even count so that one row lies exactly on the equator, where the halves can
    // be parted. With 10 segments, 5 rings become 6.
    rings += rings % 2;
    const bool split = lift > 0;
    std::vector<std::vector<uint32_t>> grid;
    // A split sphere has one more row. With 4 rings, k runs from 0 to 5 and the rows are 0, 1, 2,
    // 2, 3, 4.
    for (int k = 0; k <= rings + (split ? 1 : 0); ++k) {
        const bool upper = !split || k <= rings / 2;
        const int row = upper ? k : k - 1;
        const float phi = engine::Mathf::PI * static_cast<float>(row) / static_cast<float>(rings);
        const float y = std::cos(phi), s = std::sin(phi);
        const float offset = split ? (upper ? lift : -lift) : 0.0f;
        std::vector<uint32_t> line;
        for (int i = 0; i <= segments; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(segments);
            const float a = t * kTau;
            // The direction on the unit sphere serves as normal and, scaled, as position. The lift
            // moves only the position, so both equator rows keep level normals and the band
            // between them shades as a straight cylinder.
            const Vector3 n{std::cos(a) * s, y, std::sin(a) * s};
            line.push_back(AddVertex(m, n * radius + Vector3{0, offset, 0}, n,
                                     {t, 1.0f - static_cast<float>(row) / static_cast<float>(rings)}, color));
        }
        grid.push_back(line);
    }
    // In the top row all points fall together at the pole, so one of the two triangles per cell
    // has no area and is dropped.
    for (size_t r = 0; r + 1 < grid.size(); ++r) {
        for (int i = 0; i < segments; ++i) {
            AddTri(m, grid[r][i], grid[r][i + 1], grid[r + 1][i + 1]);
            AddTri(m, grid[r][i], grid[r + 1][i + 1], grid[r + 1][i]);
        }
    }
}

}  // namespace

void AddSphere(MeshData& mesh, float radius, int segments, Color color, const Matrix4x4& at) {
    Emit(mesh, at, [&](MeshData& m) { StretchedSphere(m, radius, 0, segments, color); });
}

void AddCapsule(MeshData& mesh, float radius, float height, int segments, Color color, const Matrix4x4& at) {
    // Height is the full height with both round ends. Radius 0.5 and height 2 give a lift of 0.5,
    // so the top is at 0.5 + 0.5 = 1. A height of twice the radius or less leaves a plain sphere,
    // which is then 2 * radius tall.
    const float lift = std::max(0.0f, height * 0.5f - radius);
    Emit(mesh, at, [&](MeshData& m) { StretchedSphere(m, radius, lift, segments, color); });
}

// The ring lies flat in the xz plane around the y axis. Radius runs to the middle of the tube, so
// the outer edge is at radius + tubeRadius.
void AddTorus(MeshData& mesh, float radius, float tubeRadius, int segments, int tubeSegments, Color color,
              const Matrix4x4& at) {
    segments = std::max(3, segments);
    tubeSegments = std::max(3, tubeSegments);
    Emit(mesh, at, [&](MeshData& m) {
        std::vector<std::vector<uint32_t>> grid;
        for (int i = 0; i <= segments; ++i) {
            const float a = static_cast<float>(i) / segments * kTau;
            const Vector3 dir{std::cos(a), 0, std::sin(a)};
            std::vector<uint32_t> line;
            // The seam is doubled around the tube as well as around the ring, so both texture
            // directions reach 1.
            for (int j = 0; j <= tubeSegments; ++j) {
                const float b = static_cast<float>(j) / tubeSegments * kTau;
                // Points from the middle of the tube to its surface: outward at b = 0 and straight
                // up after a quarter turn.
                const Vector3 n = dir * std::cos(b) + Vector3{0, std::sin(b), 0};
                line.push_back(AddVertex(
                    m, dir * radius + n * tubeRadius, n,
                    {static_cast<float>(i) / segments, static_cast<float>(j) / tubeSegments}, color));
            }
            grid.push_back(line);
        }
        for (int i = 0; i < segments; ++i) {
            for (int j = 0; j < tubeSegments; ++j) {
                AddQuad(m, grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]);
            }
        }
    });
}

void AddExtrusion(MeshData& mesh, const std::vector<Vector2>& outline, float thickness, Color color,
                  const Matrix4x4& at) {
    // Fewer than three points enclose no area, so nothing is added.
    if (outline.size() < 3) return;
    std::vector<Vector2> pts = outline;
    // The triangulation and the wall normals both need a counter-clockwise outline; the caller may
    // pass either direction.
    if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    const std::vector<uint32_t> tris = Triangulate(pts);
    const float hx = thickness * 0.5f;
    Emit(mesh, at, [&](MeshData& m) {
        // Outline x becomes z, y stays y, and the thickness runs along x, half to each side. Both
        // faces use the same triangles, and AddTri flips those of one side.
        for (const float side : {1.0f, -1.0f}) {
            const Vector3 n{side, 0, 0};
            const uint32_t base = static_cast<uint32_t>(m.positions.size());
            for (const Vector2& p : pts) AddVertex(m, {side * hx, p.y, p.x}, n, {p.x, p.y}, color);
            for (size_t t = 0; t + 2 < tris.size(); t += 3)
                AddTri(m, base + tris[t], base + tris[t + 1], base + tris[t + 2]);
        }
        // Walls have separate vertices for each edge, so corners stay hard even on a finely
        // stepped curve. A repeated outline point gives a wall without area, whose triangles
        // AddTri drops.
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vector2 p = pts[i], q = pts[(i + 1) % pts.size()];
            const Vector2 d = q - p;
            // Counter-clockwise outline in (z, y): the outside of edge d lies along (d.y, -d.x).
            const Vector3 n{0, -d.x, d.y};
            // Along the wall u is measured in outline units, while v always runs from 0 to 1
            // across the thickness.
            const float len = d.magnitude();
            const uint32_t a = AddVertex(m, {hx, p.y, p.x}, n, {0, 0}, color);
            const uint32_t b = AddVertex(m, {hx, q.y, q.x}, n, {len, 0}, color);
            const uint32_t c = AddVertex(m, {-hx, q.y, q.x}, n, {len, 1}, color);
            const uint32_t e = AddVertex(m, {-hx, p.y, p.x}, n, {0, 1}, color);
            AddQuad(m, a, b, c, e);
        }
    });
}

// Replaces texture coordinates by flat projection along the axis each normal is closest to. Tile
// is the length one repeat covers: with tile 2, a coordinate of 3 becomes 1.5. Passing the vertex
// count noted before adding a part limits the change to that part.
void ProjectUvs(MeshData& mesh, float tile, size_t firstVertex) {
    const float inv = 1.0f / std::max(1e-6f, tile);
    // Makes sure there is a slot for every vertex before the loop writes to it.
    mesh.uvs.resize(mesh.positions.size());
    for (size_t i = firstVertex; i < mesh.positions.size(); ++i) {
        const Vector3 p = mesh.positions[i];
        const Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        Vector2 uv;
        // Ties go to x first and then to y, so a normal at exactly 45 degrees still gets a
        // definite side.
        if (ax >= ay && ax >= az) {
            uv = {p.z, p.y};
        } else if (ay >= az) {
            uv = {p.z, p.x};
        } else {
            uv = {p.x, p.y};
        }
        mesh.uvs[i] = uv * inv;
    }
}

// Gives a range of vertices one shared coordinate, so their triangles sample a single point of the
// texture. The range excludes end, and an end past the last vertex is cut to fit.
void PinUvs(MeshData& mesh, Vector2 uv, size_t first, size_t end) {
    mesh.uvs.resize(mesh.positions.size());
    for (size_t i = first; i < std::min(end, mesh.uvs.size()); ++i) mesh.uvs[i] = uv;
}

}  // namespace art
