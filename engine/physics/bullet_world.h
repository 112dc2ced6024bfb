#pragma once
// The Bullet objects of one physics world, and the two hooks through which Bullet asks about
// pairs of objects:
//   - the broadphase filter keeps apart what never meets (WantsPair below), so no pair is made
//     for it at all;
//   - the near callback, for every pair the broadphase keeps in a step, lets Bullet's own
//     dispatcher handle solid pairs (contact manifolds for the solver), and answers trigger pairs
//     itself: in closed form where it can, through the convex solver otherwise, and tells the
//     contact sink of each overlapping trigger pair instead of keeping a manifold for it.
// Gravity starts as the current settings say; bounds are recomputed by a step only for active
// objects (whoever moves a sleeping object updates its bounds).
#include <btBulletDynamicsCommon.h>

#include "engine/physics/split_broadphase.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class ContactTracker;

// Whether two Bullet objects may meet at all (never on layers the collision matrix keeps
// apart): two moving bodies; a moving body and a solid collider that is not a moving body's
// part; two colliders of which one is a trigger, unless both are static or both belong to one
// body. Moving bodies meet triggers through their colliders.
bool WantsPair(const Proxy& a, const Proxy& b);

class BulletWorld {
  public:
    BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Where the near callback reports overlapping trigger pairs.
    void ReportTriggersTo(ContactTracker* sink) { dispatcher_.sink = sink; }

    btDiscreteDynamicsWorld& dynamics() { return dynamics_; }
    const btDiscreteDynamicsWorld& dynamics() const { return dynamics_; }
    SplitBroadphase& broadphase() { return broadphase_; }
    const btCollisionDispatcher& dispatcher() const { return dispatcher_; }

  private:
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        ContactTracker* sink = nullptr;
    };
    // Bullet's world with a cheaper bounds pass: a quiet capsule (a hit box or a controller)
    // is bounded inline, and no rigid body is kinematic in Bullet's sense (a kinematic body's
    // colliders move as kinematic objects), so there is no kinematic state to keep.
    struct StepWorld : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void updateAabbs() override;
        void saveKinematicState(btScalar) override {}
        bool BoundQuietCapsule(btCollisionObject& o);
    };
    struct FilterCallback : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    btDefaultCollisionConfiguration config_;
    Dispatcher dispatcher_;
    SplitBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    StepWorld dynamics_;
    FilterCallback filter_;
};

}  // namespace engine::physics::detail
