/*
 * Carries motion between the engine's rigid bodies and their Bullet counterparts around a physics
 * step. ApplyInputs turns the gathered forces and impulses into velocities and records each body's
 * pose; StopFastBodiesAtWalls compares that pose with the one after the step, so it depends on
 * ApplyInputs having run before; WriteBack then copies the result to the engine's transforms. The
 * free functions at the end act on the Bullet body directly, and the velocity getters fall back to
 * the stored values when there is none.
 */
#include "engine/physics/body_motion.h"

#include <algorithm>

#include "engine/physics/bullet_world.h"

namespace engine::physics::detail {

namespace {

// The closest wall a body's sphere runs into along its motion (surfaces it moves along or away
// from do not count).
struct WallSweep : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    // Both fields must be set before the sweep: needsCollision dereferences self, and with a zero
    // motion every hit would be ignored.
    const Proxy* self = nullptr;
    btVector3 motion{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return p && p != self && WantsPair(*self, *p);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Returning the current closest fraction leaves the search as it was, so a wall farther
        // along can still be found.
        if (n.dot(motion) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// A body stopped at a wall keeps none of its speed into the wall, as after a contact: else it
// would run into it again at every step and never come to rest.
void StopAgainst(btRigidBody& body, const btVector3& wallNormal) {
    // A zero normal cannot be normalized; left as it is, it makes the speed into the wall 0 and
    // the body keeps its velocity. With velocity (3, -4, 0) and normal (0, 1, 0), into is -4 and
    // (3, 0, 0) remains.
    const btVector3 n = wallNormal.length2() > 0 ? wallNormal.normalized() : wallNormal;
    const btVector3 v = body.getLinearVelocity();
    const btScalar into = v.dot(n);
    if (into < 0) body.setLinearVelocity(v - n * into);
}

btRigidBody* BulletBody(const Rigidbody& rb) {
    BodyState* b = Access::State(rb);
    return b ? b->body.get() : nullptr;
}

}  // namespace

void BodyMotion::ApplyInputs(float dt) {
    for (auto& [order, b] : bodies_) {
        Rigidbody& rb = *b->owner;
        auto& in = Access::Pending(rb);
        // Inputs are cleared below even for a body outside the world, so they do not pile up and
        // hit it all at once later.
        if (b->body && b->inWorld) {
            btRigidBody& body = *b->body;
            btScalar mass = std::max(rb.mass(), 1e-7f);
            // A force of 10 on a mass of 2 over 0.02 s adds 0.1 to the speed. Velocity inputs are
            // added as they are, and the lower bound on the mass avoids a division by zero.
            btVector3 dv = ToBt(in.force) * (btScalar(dt) / mass) + ToBt(in.velocity);
            // Torque and angular impulse depend on the inertia; angular acceleration and velocity
            // changes bypass it.
            btVector3 dw =
                body.getInvInertiaTensorWorld() * (ToBt(in.torque) * btScalar(dt) + ToBt(in.angularImpulse)) +
                ToBt(in.angularAccel) * btScalar(dt) + ToBt(in.angularVelocity);
            dv *= body.getLinearFactor();
            dw *= body.getAngularFactor();
            // Only a real change wakes a body; waking it at every step would keep it from ever
            // falling asleep.
            if (!dv.fuzzyZero() || !dw.fuzzyZero()) body.activate(true);
            btVector3 v = body.getLinearVelocity() + dv;
            btVector3 w = body.getAngularVelocity() + dw;
            // Drag 2 at 0.02 s keeps 0.96 of the speed. The clamp matters for large drag: 100
            // would give a factor of -1 and reverse the motion, and stops it instead.
            v *= std::max<btScalar>(0, 1 - btScalar(rb.drag()) * dt);
            w *= std::max<btScalar>(0, 1 - btScalar(rb.angularDrag()) * dt);
            if (body.isActive()) {
                body.setLinearVelocity(v);
                body.setAngularVelocity(w);
            }
            b->preStepVelocity = body.getLinearVelocity();
            b->preStep = body.getWorldTransform();
        }
        in = {};
    }
}

void BodyMotion::StopFastBodiesAtWalls() {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld || !b->body->isActive() || b->sweepRadius <= 0) continue;
        btTransform now = b->body->getWorldTransform();
        btVector3 from = b->preStep * b->sweepCenter;
        btVector3 to = now * b->sweepCenter;
        btVector3 motion = to - from;
        // Sweeps only bodies that moved more than half their radius in the step: with a radius of
        // 0.5, more than 0.25.
        if (motion.length2() <= b->sweepRadius * b->sweepRadius * 0.25) continue;
        // The smaller probe leaves a gap to surfaces the body merely touches: with a radius of 0.5
        // it measures 0.4 and stays 0.1 away from them.
        btSphereShape probe(b->sweepRadius * 0.8);
        WallSweep cb(from, to);
        cb.self = &b->proxy;
        cb.motion = motion;
        dynamics_.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), cb);
        if (!cb.hasHit()) continue;
        // Takes back the part of the motion after the hit and keeps the step's rotation. With a
        // motion of 2 and a hit at 0.25, the body moves back by 1.5.
        now.setOrigin(now.getOrigin() - motion * (1 - cb.m_closestHitFraction));
        b->body->setWorldTransform(now);
        // Bullet feeds motion states from the interpolation transform, which would otherwise still
        // hold the place beyond the wall.
        b->body->setInterpolationWorldTransform(now);
        StopAgainst(*b->body, cb.m_hitNormalWorld);
    }
}

void BodyMotion::WriteBack() {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld) continue;
        Rigidbody& rb = *b->owner;
        Access::StoredVelocity(rb) = ToEngine(b->body->getLinearVelocity());
        Access::StoredAngularVelocity(rb) = ToEngine(b->body->getAngularVelocity());
        // Velocities are stored for sleeping bodies as well, but the transform of a sleeping body
        // is left alone, since the step did not move it.
        if (!b->body->isActive()) continue;
        const btTransform& t = b->body->getWorldTransform();
        Transform* tr = rb.transform();
        tr->set_position(ToEngine(t.getOrigin()));
        tr->set_rotation(ToEngine(t.getRotation()));
        // Read back from the transform rather than from Bullet, so that the record matches what
        // the transform itself reports.
        b->writtenPosition = tr->position();
        b->writtenRotation = tr->rotation();
    }
}

Vector3 Velocity(const Rigidbody& rb) {
    const btRigidBody* body = BulletBody(rb);
    return body ? ToEngine(body->getLinearVelocity()) : Access::StoredVelocity(rb);
}

void SetVelocity(Rigidbody& rb, const Vector3& v) {
    if (btRigidBody* body = BulletBody(rb)) {
        body->setLinearVelocity(ToBt(v));
        // A sleeping body is not simulated, so the new velocity would have no effect without
        // waking it.
        body->activate(true);
    }
}

Vector3 AngularVelocity(const Rigidbody& rb) {
    const btRigidBody* body = BulletBody(rb);
    return body ? ToEngine(body->getAngularVelocity()) : Access::StoredAngularVelocity(rb);
}

void SetAngularVelocity(Rigidbody& rb, const Vector3& w) {
    if (btRigidBody* body = BulletBody(rb)) {
        body->setAngularVelocity(ToBt(w));
        body->activate(true);
    }
}

// A rigid body without a Bullet body counts as awake.
bool IsSleeping(const Rigidbody& rb) {
    const btRigidBody* body = BulletBody(rb);
    return body && !body->isActive();
}

void WakeUp(Rigidbody& rb) {
    if (btRigidBody* body = BulletBody(rb)) body->activate(true);
}

void Sleep(Rigidbody& rb) {
    btRigidBody* body = BulletBody(rb);
    if (!body) return;
    // Cleared first, so that the body does not resume its old motion when something wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine::physics::detail
