#pragma once
// Inside of the physics layer: one physics world, the parts that keep it in step with the
// components, and the order in which they run. Only engine/physics includes this header.
//   Components come and go through the registries (colliders, rigid bodies). A collider that
//   leaves first ends its contacts with the contact tracker; a destroyed one then leaves the
//   registry, and only after that do the colliders it touched get their exits.
//   Step(dt):
//     - colliders and bodies are read from their transforms (SyncTransforms);
//     - the forces and velocity changes gathered on the bodies are applied (BodyMotion);
//     - Bullet steps, its near callback noting the trigger contacts it finds (dt > 0 only);
//     - fast bodies are stopped at walls, the bodies' poses written back to their transforms,
//       and their colliders moved with them;
//     - the contact tracker turns the step's pairs into events, delivered in the order that
//       physics.h gives. A step asked for from inside a contact callback is skipped.
//   Between steps, queries (WorldQueries) and controller moves (KinematicMover) see the
//   colliders where the last sync or move left them.
#include <vector>

#include "engine/physics/body_motion.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider_registry.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/kinematic_mover.h"
#include "engine/physics/rigid_bodies.h"
#include "engine/physics/world_queries.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class World {
  public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Register(Collider& c);
    void Unregister(Collider& c, bool destroying);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    // From a destructor without OnDisable: dropped without events.
    void Forget(Collider& c);
    void Forget(Rigidbody& rb);
    void ShapeChanged(Collider& c) { colliders_.ShapeChanged(c); }
    void TriggerChanged(Collider& c) { colliders_.TriggerChanged(c); }
    void BodySettingsChanged(Rigidbody& rb);
    // Picks up components that were enabled before the world existed.
    void RegisterExisting(Scene& scene);

    void GravityChanged() { bodies_.GravityChanged(); }
    void MatrixChanged();
    void SetSuppressEvents(bool suppress) { contacts_.SetSuppressEvents(suppress); }

    // `boundsLater`: a step follows at once, which bounds the moving objects itself.
    void SyncTransforms(bool boundsLater = false);
    void Step(float dt);

    WorldQueries& queries() { return queries_; }
    CollisionFlags Move(CharacterController& cc, const Vector3& motion) { return mover_.Move(cc, motion); }
    Bounds BoundsOf(const Collider& c) const { return colliders_.BoundsOf(c); }

    template <class F>
    void ForEachCollider(F&& f) const {
        for (const auto& [id, s] : colliders_.colliders()) f(*s->owner);
    }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    long stepCount() const { return steps_; }

  private:
    void DeliverEvents();

    // Declared in the order they depend on each other: each part is made after, and destroyed
    // before, what it refers to.
    BulletWorld bullet_;
    RigidBodies bodies_;
    ColliderRegistry colliders_;
    ContactTracker contacts_;
    BodyMotion motion_;
    KinematicMover mover_;
    WorldQueries queries_;
    bool stepping_ = false;
    long steps_ = 0;
};

// The installed system's world, or null.
World* CurrentWorld();

}  // namespace engine::physics::detail
