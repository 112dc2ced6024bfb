#pragma once
// Plain mesh data, shared by the procedural art, the renderer and the physics mesh colliders.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshData {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // empty or one per position
    std::vector<Vector2> uvs;       // empty or one per position
    std::vector<Color> colors;      // empty or one per position
    std::vector<uint32_t> indices;  // triangles; front faces wind clockwise seen from outside (left-handed)

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    bool empty() const { return positions.empty() || indices.empty(); }

    // Appends another mesh, optionally transformed.
    void Append(const MeshData& other, const Matrix4x4& transform = Matrix4x4::Identity());
    // Flat normals recomputed from the triangles.
    void RecalculateNormals();
    // Axis-aligned bounds of the positions.
    void Bounds(Vector3& min, Vector3& max) const;
};

}  // namespace engine
