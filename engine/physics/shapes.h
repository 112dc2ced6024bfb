#pragma once
// Bullet shapes for what a collider describes, at its transform's lossy scale. A box, sphere or
// capsule never shrinks below a tenth of a millimetre; a mesh keeps its triangles in
// `triangles` (the shape refers to them) and leaves out triangles that name missing vertices,
// with a warning. An empty mesh has no shape (null).
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/physics/collider.h"

namespace engine::physics::detail {

std::unique_ptr<btCollisionShape> BuildShape(const Collider::ShapeDesc& d, const Vector3& scale,
                                             std::unique_ptr<btTriangleMesh>& triangles,
                                             const Collider& owner);

}  // namespace engine::physics::detail
