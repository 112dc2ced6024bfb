#pragma once
// Contact events and how they reach the components. A contact has two sides, `a` (the collider
// created first) and `b`; each side is every component of the collider's object, then, when the
// collider belongs to a rigid body on another object, every component of that object. Deliver
// calls side a, then side b. An event whose colliders are gone by the time it is delivered is
// dropped; a callback that destroys an object stops the calls to it (see SendToObject in the
// source). Objects that are inactive, or where no component overrides the callback, are skipped.
#include "engine/core/gameobject.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"

namespace engine::physics::detail {

struct ContactEvent {
    enum class Type { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter } type;
    Handle<Collider> a, b;            // a has the lower id
    Handle<GameObject> aBody, bBody;  // rigid-body objects other than the colliders' own
    Collision forA, forB;             // collision events only
};

void Deliver(const ContactEvent& e);

// The exit of a trigger contact ended by `dying` being destroyed, to the collider that stays
// (and its rigid body's object), while the pointer it receives is still good.
void DeliverExitNow(Collider& dying, Collider& survivor, GameObject* survivorBody);

}  // namespace engine::physics::detail
