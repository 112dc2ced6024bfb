#pragma once
// CharacterController::Move: an upright capsule moved through the Bullet world in whole sweeps.
//   First the controller is pushed out of whatever it starts inside. Then, in one attempt:
//   - it rises by the upward part of the motion, plus stepOffset when walking (to clear steps);
//   - it slides by the horizontal part along what it meets (slopes too steep to walk count as
//     walls);
//   - it lands: down by the downward part plus whatever the rise added for the step, onto what
//     is below; on ground too steep to stand on it slides down.
//   An attempt whose step lands on something too steep to stand on is taken back and made
//   again without the step. Every sweep stops skinWidth short of what it hits.
// The transform is moved by the result, the collider's Bullet object with it, and what the
// sweeps touched is recorded on the controller's record for the contact tracker.
// The controller is blocked by solid colliders that are not moving bodies' parts, not its own
// object's or its children's, and not on a layer the collision matrix keeps apart.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/collider_registry.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class KinematicMover {
  public:
    KinematicMover(btDiscreteDynamicsWorld& dynamics, ColliderRegistry& colliders)
        : dynamics_(dynamics), colliders_(colliders) {}

    CollisionFlags Move(CharacterController& cc, const Vector3& motion);

  private:
    struct MoveContext;
    struct SweepResult;
    struct MoveStep;
    struct Attempt;

    void MoveFreely(CharacterController& cc, const Vector3& motion) const;
    Attempt TryMove(MoveContext& ctx, const btVector3& begin, const Vector3& motion, bool useStep) const;
    btScalar Rise(MoveContext& ctx, Attempt& a, btScalar raise, bool byMotion) const;
    void Land(MoveContext& ctx, Attempt& a, btScalar drop) const;
    SweepResult Sweep(MoveContext& ctx, const btVector3& from, const btVector3& delta) const;
    MoveStep SweepMove(MoveContext& ctx, const btVector3& pos, const btVector3& disp, btScalar reach) const;
    bool WalkableEdge(MoveContext& ctx, const SweepResult& h) const;
    btVector3 Slide(MoveContext& ctx, btVector3 pos, btVector3 disp, bool sidePass,
                    CollisionFlags& flags) const;
    btVector3 Depenetrate(MoveContext& ctx, btVector3 pos);

    btDiscreteDynamicsWorld& dynamics_;
    ColliderRegistry& colliders_;
};

}  // namespace engine::physics::detail
