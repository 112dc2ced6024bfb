/*
 * Turns a collider's description into a Bullet shape, with one builder for each kind, chosen by
 * BuildShape. The scale is worked into the dimensions or vertices themselves, so a change of scale
 * needs a new shape. Only the mesh builder can fail, and it is the only one that fills the
 * caller's triangle storage.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

namespace {

constexpr float kMinDimension = 1e-4f;

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Absolute values let a mirrored scale through: size (2, 1, 1) at scale (-1, 3, 0) gives half
// extents (1, 1.5, 0.0001). The minimum applies to each half extent.
std::unique_ptr<btCollisionShape> BuildBox(const Collider::ShapeDesc& d, const Vector3& scale) {
    Vector3 half = Vector3::Scale(d.size, scale) * 0.5f;
    return std::make_unique<btBoxShape>(btVector3(std::max(std::fabs(half.x), kMinDimension),
                                                  std::max(std::fabs(half.y), kMinDimension),
                                                  std::max(std::fabs(half.z), kMinDimension)));
}

std::unique_ptr<btCollisionShape> BuildSphere(const Collider::ShapeDesc& d, const Vector3& scale) {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) becomes
    // 1.5.
    float s = std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
    return std::make_unique<btSphereShape>(std::max(std::fabs(d.radius) * s, kMinDimension));
}

std::unique_ptr<btCollisionShape> BuildCapsule(const Collider::ShapeDesc& d, const Vector3& scale) {
    int axis = std::clamp(d.direction, 0, 2);
    float along = std::fabs(scale[axis]);
    float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    float r = std::max(std::fabs(d.radius) * across, kMinDimension);
    // The described height includes both caps, but Bullet wants only the part between them. Radius
    // 0.5 and height 2 along y at scale (1, 2, 1) give 4 - 1 = 3; a height under two radii gives
    // 0, which is a sphere.
    float cylinder = std::max(std::fabs(d.height) * along - 2.0f * r, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

std::unique_ptr<btCollisionShape> BuildMesh(const Collider::ShapeDesc& d, const Vector3& scale,
                                            std::unique_ptr<btTriangleMesh>& triangles,
                                            const Collider& owner) {
    if (!d.mesh || d.mesh->empty()) return nullptr;
    const MeshData& m = *d.mesh;
    // 32-bit indices, and vertices of three components.
    auto tm = std::make_unique<btTriangleMesh>(true, false);
    size_t dropped = 0;
    // Leftover indices that make no full triangle are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t i0 = m.indices[i], i1 = m.indices[i + 1], i2 = m.indices[i + 2];
        if (i0 >= m.positions.size() || i1 >= m.positions.size() || i2 >= m.positions.size()) {
            ++dropped;
            continue;
        }
        // The last argument turns off Bullet's search for duplicate vertices, which would scan the
        // earlier ones at every insertion.
        tm->addTriangle(ToBt(Vector3::Scale(m.positions[i0], scale)),
                        ToBt(Vector3::Scale(m.positions[i1], scale)),
                        ToBt(Vector3::Scale(m.positions[i2], scale)), false);
    }
    if (dropped > 0)
        LogWarning("MeshCollider on '" + owner.name() + "': " + std::to_string(dropped) +
                   " triangles name missing vertices and were left out");
    if (tm->getNumTriangles() == 0) return nullptr;
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true, true);
    // Only ownership moves; the mesh object keeps its address, so the shape's pointer to it stays
    // valid.
    triangles = std::move(tm);
    return shape;
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(const Collider::ShapeDesc& d, const Vector3& scale,
                                             std::unique_ptr<btTriangleMesh>& triangles,
                                             const Collider& owner) {
    using Kind = Collider::ShapeDesc::Kind;
    // Frees the triangles of an earlier build, so a mesh shape still referring to them must not be
    // used after this call.
    triangles.reset();
    switch (d.kind) {
        case Kind::Box:
            return BuildBox(d, scale);
        case Kind::Sphere:
            return BuildSphere(d, scale);
        case Kind::Capsule:
            return BuildCapsule(d, scale);
        case Kind::Mesh:
            return BuildMesh(d, scale, triangles, owner);
    }
    return nullptr;
}

}  // namespace engine::physics::detail
