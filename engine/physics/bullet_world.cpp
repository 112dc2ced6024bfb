#include "engine/physics/bullet_world.h"

#include "engine/physics/closed_form_overlap.h"
#include "engine/physics/contact_tracker.h"

namespace engine::physics::detail {

namespace {

bool IsTriggerPair(const Proxy* p0, const Proxy* p1) {
    return p0 && p1 && p0->kind == Proxy::Kind::Collider && p1->kind == Proxy::Kind::Collider &&
           (p0->collider->trigger || p1->collider->trigger);
}

// Any shapes the closed form leaves alone: the general solver, and a contact of negative
// distance.
bool OverlapBySolver(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                     const btDispatcherInfo& info) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm) return false;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        for (int j = 0; j < manifolds[i]->getNumContacts(); ++j)
            if (manifolds[i]->getContactPoint(j).getDistance() < 0) return true;
    return false;
}

}  // namespace

bool WantsPair(const Proxy& a, const Proxy& b) {
    using K = Proxy::Kind;
    if (a.kind == K::Body && b.kind == K::Body)
        return a.body != b.body && !LayersIgnored(a.body->layer, b.body->layer);
    if (a.kind == K::Body || b.kind == K::Body) {
        const BodyState* body = a.kind == K::Body ? a.body : b.body;
        const ColliderState* c = a.kind == K::Body ? b.collider : a.collider;
        // Triggers meet the body's own colliders instead; parts of moving bodies meet as bodies.
        if (c->trigger || c->role == Role::Follower) return false;
        return !LayersIgnored(body->layer, c->layer);
    }
    const ColliderState* x = a.collider;
    const ColliderState* y = b.collider;
    if (!x->trigger && !y->trigger) return false;
    if (x->body && x->body == y->body) return false;
    if (x->role == Role::Static && y->role == Role::Static) return false;
    return !LayersIgnored(x->layer, y->layer);
}

BulletWorld::BulletWorld()
    : dispatcher_(&config_), dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
    dispatcher_.setNearCallback(&BulletWorld::NearCallback);
    dynamics_.getPairCache()->setOverlapFilterCallback(&filter_);
    dynamics_.setForceUpdateAllAabbs(false);
    dynamics_.setGravity(ToBt(CurrentSettings().gravity));
}

// As Bullet's own pass, in the same order (the order in which the broadphase makes new pairs),
// with the bounds of quiet capsules worked out here.
void BulletWorld::StepWorld::updateAabbs() {
    const bool all = getForceUpdateAllAabbs();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!all && !o->isActive()) continue;
        if (!BoundQuietCapsule(*o)) updateSingleAabb(o);
    }
}

// The capsule's bounds as its shape gives them (the same arithmetic, without the virtual
// call), widened by the contact threshold as updateSingleAabb widens them. False for any other
// object, and for bounds too large to be sane, which updateSingleAabb reports.
bool BulletWorld::StepWorld::BoundQuietCapsule(btCollisionObject& o) {
    const btCollisionShape* shape = o.getCollisionShape();
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (o.getInternalType() != btCollisionObject::CO_COLLISION_OBJECT || !proxy || !shape ||
        shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || !SplitBroadphase::IsQuiet(proxy))
        return false;
    btVector3 lo, hi;
    static_cast<const btCapsuleShape*>(shape)->btCapsuleShape::getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    if (!((hi - lo).length2() < btScalar(1e12))) return false;
    if (!SplitBroadphase::KeepQuietLeaf(proxy, lo, hi))
        getBroadphase()->setAabb(proxy, lo, hi, m_dispatcher1);
    return true;
}

bool BulletWorld::FilterCallback::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                          btBroadphaseProxy* p1) const {
    const Proxy* a = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && WantsPair(*a, *b);
}

void BulletWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Proxy* p0 = ProxyOf(o0);
    const Proxy* p1 = ProxyOf(o1);
    if (!IsTriggerPair(p0, p1)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // As the dispatcher's own test: one side awake, neither told to ignore the other.
    if ((!o0->isActive() && !o1->isActive()) || !o0->checkCollideWith(o1) || !o1->checkCollideWith(o0))
        return;
    int overlap = OverlapInClosedForm(*o0, *o1);
    if (overlap < 0) overlap = OverlapBySolver(pair, dispatcher, info) ? 1 : 0;
    ContactTracker* sink = static_cast<Dispatcher&>(dispatcher).sink;
    if (overlap && sink) sink->NoteTriggerContact(*p0->collider, *p1->collider);
}

}  // namespace engine::physics::detail
