/*
 * Joins meshes and derives normals and bounds from their vertex and index arrays, keeping each
 * optional attribute array either empty or as long as the positions.
 */
#include "engine/core/meshdata.h"

namespace engine {

void MeshData::Append(const MeshData& other, const Matrix4x4& transform) {
    // Taken before any position is added, because the new indices are shifted by it: appended to a
    // mesh of 4 vertices, index 2 becomes 6.
    uint32_t base = static_cast<uint32_t>(positions.size());
    // These flags must also be read before the positions grow. An empty mesh accepts whatever
    // attributes the other one has; a filled mesh without normals stays without them.
    bool hadNormals = !normals.empty() || positions.empty();
    bool hadUvs = !uvs.empty() || positions.empty();
    bool hadColors = !colors.empty() || positions.empty();
    for (const Vector3& p : other.positions) positions.push_back(transform.MultiplyPoint3x4(p));
    auto fill = [&](auto& vec, auto value, size_t upto) {
        while (vec.size() < upto) vec.push_back(value);
    };
    if (!other.normals.empty() && hadNormals) {
        for (const Vector3& n : other.normals) normals.push_back(transform.MultiplyVector(n).normalized());
    } else if (!normals.empty()) {
        fill(normals, Vector3::up(), positions.size());
    }
    if (!other.uvs.empty() && hadUvs) {
        uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    } else if (!uvs.empty()) {
        fill(uvs, Vector2{}, positions.size());
    }
    if (!other.colors.empty() && hadColors) {
        colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    } else if (!colors.empty()) {
        fill(colors, Color::white(), positions.size());
    }
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vector3{});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise front faces in a left-handed world: Cross(b-a, c-a) points outward.
        Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is left unnormalised, so larger triangles weigh more in the average at
        // shared vertices.
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // Vertices that no triangle uses keep a zero normal.
    for (Vector3& n : normals) n = n.normalized();
}

void MeshData::Bounds(Vector3& mn, Vector3& mx) const {
    if (positions.empty()) {
        mn = mx = Vector3{};
        return;
    }
    mn = mx = positions[0];
    for (const Vector3& p : positions) {
        mn = Vector3::Min(mn, p);
        mx = Vector3::Max(mx, p);
    }
}

}  // namespace engine
