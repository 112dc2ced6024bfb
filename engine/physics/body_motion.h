#pragma once
// What a physics step does to the moving rigid bodies, around Bullet's own step:
//   ApplyInputs, before it: the forces, impulses and velocity changes gathered on each
//     component since the last step are added to its body's velocities, then drag scales them
//     down (linearly in the step time, never below zero); every body's velocity and pose before
//     the step are kept.
//   StopFastBodiesAtWalls, after it: a body that moved more than half its bounding sphere's
//     radius is swept along its motion, and put back where the sweep met a wall it was moving
//     into (the contact is resolved in the next step).
//   WriteBack: velocities go to the components, poses of awake bodies to their transforms.
// Velocities of a body outside the simulation are read from and written to its component.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/rigid_bodies.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class BodyMotion {
  public:
    BodyMotion(btDiscreteDynamicsWorld& dynamics, RigidBodies& bodies)
        : dynamics_(dynamics), bodies_(bodies) {}

    void ApplyInputs(float dt);
    void StopFastBodiesAtWalls();
    void WriteBack();

  private:
    btDiscreteDynamicsWorld& dynamics_;
    RigidBodies& bodies_;
};

// The velocities and sleep of a component's Bullet body (a body without one reads as at rest
// where noted by the component).
Vector3 Velocity(const Rigidbody& rb);
void SetVelocity(Rigidbody& rb, const Vector3& v);
Vector3 AngularVelocity(const Rigidbody& rb);
void SetAngularVelocity(Rigidbody& rb, const Vector3& w);
bool IsSleeping(const Rigidbody& rb);
void WakeUp(Rigidbody& rb);
void Sleep(Rigidbody& rb);

}  // namespace engine::physics::detail
