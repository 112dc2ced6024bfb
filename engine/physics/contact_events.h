#pragma once
// Contact events and how they reach the components. A contact has two sides, `a` (the collider
// created first) and `b`; each side is every component of the collider's object, then, when the
// collider belongs to a rigid body on another object, every component of that object. Deliver
// calls side a, then side b, each with the other's collider. An event whose collider on either
// side is gone by then is dropped. Calls reach the components an object has when its turn
// comes, awake and not being destroyed, switched off or not; a callback that destroys the object
// or the other collider ends the calls. Inactive objects, and objects where no component
// overrides the callback, are skipped.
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
