#pragma once
// Shared checks of mesh soundness for the art tests.
#include <gtest/gtest.h>

#include <string>

#include "content/art/mesh_builder.h"

namespace art_test {

// Indices in range and whole triangles; one normal, UV and colour per vertex; every triangle facing
// the way its vertex normals point (so the winding and the normals tell the same story).
inline ::testing::AssertionResult IsSound(const engine::MeshData& m) {
    if (m.positions.empty() || m.indices.empty()) return ::testing::AssertionFailure() << "empty";
    if (m.indices.size() % 3 != 0) return ::testing::AssertionFailure() << "partial triangle";
    if (m.normals.size() != m.positions.size() || m.uvs.size() != m.positions.size() ||
        m.colors.size() != m.positions.size())
        return ::testing::AssertionFailure() << "attribute counts differ";
    for (uint32_t i : m.indices) {
        if (i >= m.positions.size()) return ::testing::AssertionFailure() << "index " << i << " out of range";
    }
    for (const auto& n : m.normals) {
        if (std::fabs(n.magnitude() - 1) > 1e-3f)
            return ::testing::AssertionFailure() << "normal not of unit length";
    }
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.positions[m.indices[t]];
        const auto& b = m.positions[m.indices[t + 1]];
        const auto& c = m.positions[m.indices[t + 2]];
        const engine::Vector3 face = art::FaceNormal(a, b, c);
        for (int k = 0; k < 3; ++k) {
            if (engine::Vector3::Dot(face, m.normals[m.indices[t + k]]) <= 0)
                return ::testing::AssertionFailure() << "triangle " << t / 3 << " faces against its normals";
        }
    }
    return ::testing::AssertionSuccess();
}

// Volume by the divergence theorem: positive when a closed mesh's triangles face outward.
inline float SignedVolume(const engine::MeshData& m) {
    double v = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto& a = m.positions[m.indices[t]];
        const auto& b = m.positions[m.indices[t + 1]];
        const auto& c = m.positions[m.indices[t + 2]];
        v += engine::Vector3::Dot(a, engine::Vector3::Cross(b, c));
    }
    return static_cast<float>(v / 6.0);
}

}  // namespace art_test
