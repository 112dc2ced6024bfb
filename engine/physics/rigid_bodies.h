#pragma once
// The rigid bodies in the world. A kinematic body is a record only: its colliders enter the
// Bullet world as kinematic objects of their own. A moving body is one Bullet rigid body whose
// compound shape holds its solid colliders (children, in id order), rebuilt whenever a child
// comes or goes or the body's settings change; its mass, constraints and gravity are set at
// every rebuild, its drag is applied by the step (BodyMotion), not by Bullet.
// SyncTeleports, before every step and once a frame, moves a moving body whose transform was
// set from outside since the body last wrote it (keeping its velocity).
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class RigidBodies {
  public:
    explicit RigidBodies(btDiscreteDynamicsWorld& dynamics) : dynamics_(dynamics) {}
    ~RigidBodies();
    RigidBodies(const RigidBodies&) = delete;
    RigidBodies& operator=(const RigidBodies&) = delete;

    // A record for the component (a moving one enters the Bullet world at once, with no children).
    BodyState& Add(Rigidbody& rb);
    // Takes the Bullet body out of the world; `keepVelocities` stores them on the component.
    void LeaveWorld(BodyState& b, bool keepVelocities);
    // Drops the record (after LeaveWorld, and after its colliders were let go).
    void Remove(BodyState& b);

    void AddChild(BodyState& b, ColliderState& s);
    void RemoveChild(BodyState& b, ColliderState& s);
    // A new compound and mass properties from the children and the component's settings.
    void Rebuild(BodyState& b);

    // The body's pose as its transform has it now.
    static btTransform PoseFromTransform(const BodyState& b);

    void SyncTeleports();
    void WakeMoving();
    // Wakes the moving bodies whose bounds meet the box from `lo` to `hi`.
    void WakeMovingWithin(const btVector3& lo, const btVector3& hi);
    // The same for each box of the list, with one walk over the bodies.
    void WakeMovingWithin(const std::vector<std::pair<btVector3, btVector3>>& boxes);
    void GravityChanged();
    void RefreshProxies();

    auto begin() { return bodies_.begin(); }
    auto end() { return bodies_.end(); }
    size_t size() const { return bodies_.size(); }

  private:
    void ApplySettings(BodyState& b, const Rigidbody& rb);

    btDiscreteDynamicsWorld& dynamics_;
    IdMap<BodyState> bodies_;
    uint64_t nextOrder_ = 1;
};

}  // namespace engine::physics::detail
