#pragma once
// The physics layer as game code sees it: queries against the colliders of every loaded scene,
// the layer collision matrix and the world settings.
//
// Layers are the GameObject's layer (0-31); a layer mask has bit n set for layer n. Queries
// take a mask; contacts between colliders (solid and trigger) follow the collision matrix.
// Queries see colliders where their transforms were at the last sync: before every physics step
// and once per frame before Update (SyncTransforms() forces one).
//
// Contact events are delivered inside the physics step, after the world has moved, in this order:
//   1. exits of contacts ended by a collider being disabled since the last step;
//   2. OnTriggerExit, then OnTriggerEnter, then OnTriggerStay of every trigger contact;
//   3. OnCollisionEnter of every new solid contact: a moving rigid body touching anything solid,
//      or a character controller's Move running into something.
// Within each group contacts come in the order of their two colliders' creation (lower first,
// then higher), and each contact reaches the lower collider's side first. A side is every
// component of the collider's object, then, if the collider belongs to a rigid body on another
// object, every component of that object. A trigger contact needs a rigid body or a character
// controller on at least one side, and two colliders of one rigid body never touch each other.
// A collider that is destroyed ends its contacts at once: the colliders it touched get their
// exit right away, while the pointer they receive is still valid. Callbacks reach components
// that are switched off too (as a component engine does), but not objects that are inactive.
// Contacts are found where colliders stood at the start of the step, so a moving rigid body's
// trigger contacts are one step behind its motion.
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Physics {
  public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = 1e30f;

    static Vector3 gravity();
    static void set_gravity(const Vector3& g);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default: no).
    static bool queriesHitTriggers();
    static void set_queriesHitTriggers(bool hit);
    // Collision matrix: whether colliders on layers a and b never touch. Default: all touch.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Gravity, trigger queries and the matrix back to their defaults.
    static void ResetSettings();

    // The closest hit along the ray within maxDistance, on a layer of the mask.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                        RaycastHit* hitInfo,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // A ray from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along the ray; colliders it starts inside are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Every enabled collider of an active object in the world, in creation order.
    static std::vector<Collider*> Colliders();

    // Reads every collider's transform now.
    static void SyncTransforms();
    // Runs one physics step of `dt` seconds at once (sync, step, contact events).
    static void Simulate(float dt);
};

namespace physics {
// Adds the physics system to the engine (once; later calls return the same system) and
// registers "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody" and
// "CharacterController" with the component registry.
class PhysicsSystem;
PhysicsSystem& Install();
}  // namespace physics

}  // namespace engine
