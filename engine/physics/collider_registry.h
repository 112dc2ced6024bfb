#pragma once
// The colliders in the world and the Bullet objects that stand for them.
//   Add: a collider gets its record, reads its transform, builds its shape and finds its role:
//     static without a rigid body, kinematic on a kinematic body or as a character controller,
//     a follower on a moving body (a solid follower also becomes a child of the body's compound).
//     Then it enters the Bullet world, unless its shape is empty.
//   SyncTransforms, before every step and once a frame: every collider whose transform moved
//     since the last sync (all of them after a layer change anywhere) is read: a new parent may
//     bring a new role, a new scale or shape is rebuilt, a new layer refreshes its broadphase
//     proxy, a new pose moves its Bullet object (a follower's pose relative to its body) and its
//     bounds. When a static collider moved, the moving bodies its bounds met before or after the
//     move are woken (one may rest on it, or have to meet it as a trigger).
//   FollowBodies, after a step: followers take their bodies' new poses.
//   Remove and Forget: the record leaves the Bullet world and the lists. The contacts it ends
//     are not the registry's business: the world hands them to the contact tracker first.
// Taking a static or kinematic collider out of the world wakes the moving bodies its bounds meet.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/rigid_bodies.h"
#include "engine/physics/transform_watch.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class ColliderRegistry {
  public:
    ColliderRegistry(btDiscreteDynamicsWorld& dynamics, RigidBodies& bodies)
        : dynamics_(dynamics), bodies_(bodies) {}
    ~ColliderRegistry();
    ColliderRegistry(const ColliderRegistry&) = delete;
    ColliderRegistry& operator=(const ColliderRegistry&) = delete;

    void Add(Collider& c);
    void Remove(Collider& c);
    // From a destructor: the object around the collider may be half gone.
    void Forget(Collider& c);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);

    // Colliders below `root` whose rigid body changed find their role again.
    void ReattachSubtree(GameObject* root);
    // The body's colliders leave the world and the body; Rejoin puts them back with new roles.
    std::vector<ColliderState*> DetachFrom(const BodyState& b);
    void Rejoin(const std::vector<ColliderState*>& colliders);
    // The body's colliders leave it for good; those that live on come back at the next sync.
    void OrphanFrom(const BodyState& b);

    void SyncTransforms(bool boundsLater);
    // Reads one collider's transform now (`boundsLater`: a step follows that bounds it).
    void SyncCollider(ColliderState& s, bool boundsLater);
    // A controller's transform was moved by its Move: its Bullet object goes along.
    void PlaceMoved(ColliderState& s);
    void FollowBodies();
    void RefreshProxies();

    Bounds BoundsOf(const Collider& c) const;

    const IdMap<ColliderState>& colliders() const { return colliders_; }
    const std::vector<ColliderState*>& controllers() const { return controllers_; }
    size_t size() const { return colliders_.size(); }
    // Counts colliders entering or leaving the Bullet world.
    uint64_t membershipVersion() const { return membershipVersion_; }

  private:
    void AddToWorld(ColliderState& s);
    void RemoveFromWorld(ColliderState& s);
    void TakeOutOfBody(ColliderState& s);
    void DropFromLists(ColliderState& s);
    void Rebind(ColliderState& s);  // role, body or trigger may have changed
    std::pair<BodyState*, Role> RoleFor(const ColliderState& s) const;
    void ResolveRole(ColliderState& s) const;
    bool RoleChanged(const ColliderState& s) const;
    void RebuildShape(ColliderState& s);
    void RebuildInPlace(ColliderState& s);
    bool ReadPose(ColliderState& s);  // true when the transform moved or rescaled
    btTransform ColliderWorld(const ColliderState& s) const;
    void CheckParent(ColliderState& s);
    void MoveObject(ColliderState& s);
    void SweepStatic(ColliderState& s);
    // The collider's broadphase bounds and a contact's reach around them.
    void BoundsWithReach(const ColliderState& s, btVector3& lo, btVector3& hi) const;
    void MoveFollower(ColliderState& s);

    btDiscreteDynamicsWorld& dynamics_;
    RigidBodies& bodies_;
    IdMap<ColliderState> colliders_;
    TransformWatch watch_;
    std::vector<ColliderState*> followers_;    // colliders of moving rigid bodies
    std::vector<ColliderState*> controllers_;  // character controllers
    uint64_t membershipVersion_ = 0;
    // Where static colliders were and went since the last sync: the bodies there wake.
    std::vector<std::pair<btVector3, btVector3>> staticSweeps_;
};

}  // namespace engine::physics::detail
