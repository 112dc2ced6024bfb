/*
 * Forwards the static query and settings calls to whichever world CurrentWorld() returns at that
 * moment. The settings live in one static object apart from the world, so they can be read and
 * changed while no world exists; an existing world is told after gravity or the matrix has been
 * changed. Without a world, queries find nothing and commands do nothing. The accessors of hits
 * and collisions look up object, transform and tag through the stored collider pointer when they
 * are called, not when the hit was made.
 */
#include "engine/physics/physics.h"

#include "engine/core/gameobject.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/world.h"

namespace engine {

namespace physics::detail {
// Built on first use, so it is ready even for calls made during static initialisation. Writing
// through the reference tells nobody: callers must notify the world themselves.
Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}
}  // namespace physics::detail

using physics::detail::CurrentSettings;
using physics::detail::CurrentWorld;

namespace {
// An explicit Ignore or Collide wins over the global setting, which is read anew for each query.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && CurrentSettings().queriesHitTriggers);
}
}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// For a collider on a child of its body's object this gives the body's transform, while
// gameObject() gives the child.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

// The result is a reference, so the fallback for a missing collider has to outlive the call.
const std::string& RaycastHit::tag() const {
    static const std::string none;
    return collider ? collider->tag() : none;
}

GameObject* Collision::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

// Relies on the rigidbody stored with the contact, where RaycastHit asks the collider.
Transform* Collision::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

Vector3 Physics::gravity() {
    return CurrentSettings().gravity;
}

// The setting must be stored first: RigidBodies::GravityChanged takes no argument and reads it
// from CurrentSettings().
void Physics::set_gravity(const Vector3& g) {
    CurrentSettings().gravity = g;
    if (auto* w = CurrentWorld()) w->GravityChanged();
}

bool Physics::queriesHitTriggers() {
    return CurrentSettings().queriesHitTriggers;
}
// The world needs no notice, because HitTriggers reads the flag at query time.
void Physics::set_queriesHitTriggers(bool hit) {
    CurrentSettings().queriesHitTriggers = hit;
}

// Keeps the matrix symmetric by writing both rows: ignoring layers 3 and 5 sets bit 5 in row 3 and
// bit 3 in row 5. The range check guards both the array index and the shift.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return;
    auto& m = CurrentSettings().ignoreMask;
    uint32_t before = m[layer1];
    if (ignore) {
        m[layer1] |= 1u << layer2;
        m[layer2] |= 1u << layer1;
    } else {
        m[layer1] &= ~(1u << layer2);
        m[layer2] &= ~(1u << layer1);
    }
    // With symmetric rows, one row is enough to detect a change. Repeating a setting therefore
    // does not disturb the world.
    if (m[layer1] != before)
        if (auto* w = CurrentWorld()) w->MatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return physics::detail::LayersIgnored(layer1, layer2);
}

void Physics::ResetSettings() {
    CurrentSettings() = physics::detail::Settings{};
    if (auto* w = CurrentWorld()) {
        w->GravityChanged();
        w->MatrixChanged();
    }
}

// The other Raycast overloads and both Linecasts end here. Some of them pass null for hitInfo, so
// it is optional.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      RaycastHit* hitInfo, QueryTriggerInteraction query) {
    auto* w = CurrentWorld();
    return w && w->queries().Raycast(origin, direction, maxDistance, layerMask, HitTriggers(query), hitInfo);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction query) {
    return Raycast(origin, direction, maxDistance, layerMask, &hitInfo, query);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
    return Raycast(origin, direction, maxDistance, layerMask, nullptr, query);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction query) {
    auto* w = CurrentWorld();
    return w ? w->queries().RaycastAll(origin, direction, maxDistance, layerMask, HitTriggers(query))
             : std::vector<RaycastHit>{};
}

// The difference serves as direction and its length as the limit: from (0,0,0) to (0,3,4) the
// limit is 5. This stops at the end point only while the query measures distance in world units,
// not in multiples of the direction.
bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction query) {
    Vector3 d = end - start;
    return Raycast(start, d, d.magnitude(), layerMask, &hitInfo, query);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       QueryTriggerInteraction query) {
    Vector3 d = end - start;
    return Raycast(start, d, d.magnitude(), layerMask, nullptr, query);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask, QueryTriggerInteraction query) {
    auto* w = CurrentWorld();
    return w && w->queries().SphereCast(origin, radius, direction, maxDistance, layerMask, HitTriggers(query),
                                        &hitInfo);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction query) {
    auto* w = CurrentWorld();
    return w ? w->queries().OverlapSphere(position, radius, layerMask, HitTriggers(query))
             : std::vector<Collider*>{};
}

// Gathers the full overlap list just to test whether it is empty, so it costs as much as
// OverlapSphere.
bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask,
                          QueryTriggerInteraction query) {
    return !OverlapSphere(position, radius, layerMask, query).empty();
}

std::vector<Collider*> Physics::Colliders() {
    std::vector<Collider*> out;
    if (auto* w = CurrentWorld()) w->ForEachCollider([&](Collider& c) { out.push_back(&c); });
    return out;
}

void Physics::SyncTransforms() {
    if (auto* w = CurrentWorld()) w->SyncTransforms();
}

// Takes the same World::Step path as PhysicsSystem::FixedStep, so it adds a step to those the
// engine runs.
void Physics::Simulate(float dt) {
    if (auto* w = CurrentWorld()) w->Step(dt);
}

}  // namespace engine
