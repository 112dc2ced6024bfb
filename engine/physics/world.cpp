/*
 * Decides the order in which the parts of a physics world act on the one Bullet world they share.
 * Components enter and leave through Register, Unregister and Forget, and the record that Access
 * finds on a component tells whether it is in. Step takes those records through one tick, from
 * transforms to Bullet and back, and ends by handing out contact events.
 */
#include "engine/physics/world.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"

namespace engine::physics::detail {

World* CurrentWorld() {
    PhysicsSystem* s = PhysicsSystem::Instance();
    return s ? &s->world() : nullptr;
}

World::World()
    : bodies_(bullet_.dynamics()),
      colliders_(bullet_.dynamics(), bodies_),
      contacts_(colliders_, bullet_.dispatcher()),
      motion_(bullet_.dynamics(), bodies_),
      mover_(bullet_.dynamics(), colliders_),
      queries_(bullet_.broadphase(), bullet_.dynamics()) {
    bullet_.ReportTriggersTo(&contacts_);
}

void World::Register(Collider& c) {
    colliders_.Add(c);
}

void World::Unregister(Collider& c, bool destroying) {
    // No record means the collider is already out and has no contacts to end here. Exits may still
    // be queued for it, so destruction flushes them.
    if (!Access::State(c)) {
        if (destroying) contacts_.FlushQueuedExits(c);
        return;
    }
    // Contacts end while the record still exists, since Remove drops it; the survivors list
    // carries what the later exits need.
    std::vector<ContactTracker::Survivor> survivors = contacts_.EndContactsOf(c, destroying);
    colliders_.Remove(c);
    contacts_.DeliverExitsNow(c, survivors);
    if (destroying) contacts_.FlushQueuedExits(c);
}

void World::Forget(Collider& c) {
    // Called from a destructor: the object around the collider may be half gone, so touch
    // nothing but the world's own records.
    if (!Access::State(c)) return;
    contacts_.Forget(c.physicsId());
    colliders_.Forget(c);
}

void World::Register(Rigidbody& rb) {
    if (Access::State(rb) || !rb.gameObject()) return;
    bodies_.Add(rb);
    colliders_.ReattachSubtree(rb.gameObject());
}

void World::Unregister(Rigidbody& rb) {
    BodyState* b = Access::State(rb);
    if (!b) return;
    bodies_.LeaveWorld(*b, true);
    const std::vector<ColliderState*> attached = colliders_.DetachFrom(*b);
    bodies_.Remove(*b);
    colliders_.Rejoin(attached);
}

void World::Forget(Rigidbody& rb) {
    BodyState* b = Access::State(rb);
    if (!b) return;
    bodies_.LeaveWorld(*b, false);
    colliders_.OrphanFrom(*b);
    bodies_.Remove(*b);
}

void World::BodySettingsChanged(Rigidbody& rb) {
    BodyState* b = Access::State(rb);
    if (!b) return;
    // `moving` means not kinematic, so equal values show an outdated record: moving true while
    // isKinematic() is true is a body that has just become kinematic.
    if (b->moving == rb.isKinematic()) {
        // Kinematic switched: the body and its colliders change kind.
        Unregister(rb);
        Register(rb);
        return;
    }
    bodies_.Rebuild(*b);
}

void World::RegisterExisting(Scene& scene) {
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    for (Component* c : scene.components()) {
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(c)) bodies.push_back(rb);
        if (auto* col = dynamic_cast<Collider*>(c)) colliders.push_back(col);
    }
    // Bodies go first so that their records exist by the time the colliders are registered.
    for (Rigidbody* rb : bodies) Register(*rb);
    for (Collider* c : colliders) Register(*c);
}

void World::MatrixChanged() {
    colliders_.RefreshProxies();
    bodies_.RefreshProxies();
    bodies_.WakeMoving();
}

void World::SyncTransforms(bool boundsLater) {
    bodies_.SyncTeleports();
    colliders_.SyncTransforms(boundsLater);
}

void World::Step(float dt) {
    if (stepping_) {
        LogWarning("physics: a step was asked for from inside a contact callback and skipped");
        return;
    }
    stepping_ = true;
    SyncTransforms(dt > 0.0f);
    motion_.ApplyInputs(dt);
    if (dt > 0.0f) {
        contacts_.BeginNarrowPhase();
        // Zero substeps makes Bullet advance once by exactly dt instead of splitting it into fixed
        // steps.
        bullet_.dynamics().stepSimulation(dt, 0, dt);
    }
    ++steps_;
    motion_.StopFastBodiesAtWalls();
    motion_.WriteBack();
    colliders_.FollowBodies();
    // stepping_ is still true here, so a Step called from a callback returns early.
    DeliverEvents();
    stepping_ = false;
}

void World::DeliverEvents() {
    for (const ContactEvent& e : contacts_.CollectEvents(steps_)) Deliver(e);
}

}  // namespace engine::physics::detail
