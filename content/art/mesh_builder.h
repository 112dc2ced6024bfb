#pragma once
// Solid primitives for the procedural models, appended into an engine::MeshData.
//
// Winding: as everywhere in the engine (engine/core/meshdata.h), a triangle (a, b, c) faces the side
// that Cross(b - a, c - a) points to. In our left-handed, Y-up, Z-forward world that is the side from
// which the triangle is seen clockwise; by the right-hand rule on the raw coordinates it is
// counter-clockwise about its normal. Every primitive is closed, its normals point outward and
// agree with the winding.
//
// Each primitive is built around its own origin and placed with `at` (a TRS matrix). Vertices carry
// the given colour; UVs are per face (0..1) until a model projects its own.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/meshdata.h"

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshData;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Translation, rotation (Euler degrees, Z then X then Y) and scale.
Matrix4x4 Place(Vector3 position, Vector3 eulerDeg = {}, Vector3 scale = {1, 1, 1});

// Box centred on the origin.
void AddBox(MeshData& mesh, Vector3 size, Color color, const Matrix4x4& at = Matrix4x4::Identity());
// Cylinder along +Y from y = 0 to y = height, radii at the bottom and top (a cone when one is 0).
void AddCylinder(MeshData& mesh, float radiusBottom, float radiusTop, float height, int segments, Color color,
                 const Matrix4x4& at = Matrix4x4::Identity());
// Capsule along +Y centred on the origin; `height` includes both caps.
void AddCapsule(MeshData& mesh, float radius, float height, int segments, Color color,
                const Matrix4x4& at = Matrix4x4::Identity());
// UV sphere; scale it in `at` for an ellipsoid.
void AddSphere(MeshData& mesh, float radius, int segments, Color color,
               const Matrix4x4& at = Matrix4x4::Identity());
// Ring in the XZ plane around +Y.
void AddTorus(MeshData& mesh, float radius, float tubeRadius, int segments, int tubeSegments, Color color,
              const Matrix4x4& at = Matrix4x4::Identity());
// A flat outline (in the YZ plane: x of each point is z, y is y) extruded across X from -thickness/2
// to +thickness/2. The outline is a simple polygon (no self-crossing) in either turning direction.
void AddExtrusion(MeshData& mesh, const std::vector<Vector2>& outline, float thickness, Color color,
                  const Matrix4x4& at = Matrix4x4::Identity());

// Outward normal of the triangle by the engine's winding.
inline Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Vector3::Cross(b - a, c - a);
}

// Replaces every UV by a box projection of the position (the axis of the normal chooses the plane),
// `tile` world units per texture repeat.
void ProjectUvs(MeshData& mesh, float tile, size_t firstVertex = 0);
// Points the UVs of vertices [first, end) at one texel.
void PinUvs(MeshData& mesh, Vector2 uv, size_t first, size_t end);

}  // namespace art
