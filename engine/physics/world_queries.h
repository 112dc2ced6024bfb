#pragma once
// Ray casts, sphere casts and overlap tests against the colliders where the last sync left
// them. A query sees colliders on the layers of its mask, triggers only when asked to, and
// moving bodies through their colliders. Rays against boxes, spheres and capsules are solved
// here exactly (meshes go through Bullet); a ray or sphere that starts inside a collider does
// not report it. Rays longer than a million units are cut there; a zero or non-finite
// direction, or a distance or radius that is not positive, finds nothing.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class WorldQueries {
  public:
    WorldQueries(btBroadphaseInterface& broadphase, btCollisionWorld& world)
        : broadphase_(broadphase), world_(world) {}

    // The closest hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 bool hitTriggers, RaycastHit* hit);
    // One hit per collider, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, bool hitTriggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    int layerMask, bool hitTriggers, RaycastHit* hit) const;
    // Colliders touching or inside the sphere, in creation order.
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask,
                                         bool hitTriggers);

  private:
    btBroadphaseInterface& broadphase_;
    btCollisionWorld& world_;
};

}  // namespace engine::physics::detail
