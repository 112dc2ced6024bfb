/*
 * Keeps the Bullet bodies of moving Rigidbody components matched to their settings, child
 * colliders and transforms. Add creates a state for any Rigidbody, but Rebuild creates a Bullet
 * body only for a moving one, and runs again when a child collider comes or goes. SyncTeleports
 * carries transform changes made outside the simulation into Bullet, and the wake methods
 * reactivate sleeping bodies whose surroundings changed. LeaveWorld belongs before Remove, which
 * erases the state without taking the body out of the dynamics world.
 */
#include "engine/physics/rigid_bodies.h"

#include <algorithm>

namespace engine::physics::detail {

namespace {
constexpr btScalar kFriction = 0.6;
}  // namespace

RigidBodies::~RigidBodies() {
    for (auto& [order, b] : bodies_) {
        // Bullet holds plain pointers to its bodies, so each must leave the world before its state
        // is freed. Clearing the component's state pointer keeps it from dangling.
        if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
        Access::SetState(*b->owner, nullptr);
    }
}

BodyState& RigidBodies::Add(Rigidbody& rb) {
    auto owned = std::make_unique<BodyState>();
    BodyState& b = *owned;
    b.owner = &rb;
    b.order = nextOrder_++;
    b.proxy.kind = Proxy::Kind::Body;
    b.proxy.body = &b;
    b.layer = rb.gameObject()->layer();
    b.moving = !rb.isKinematic();
    // The state is on the heap, so this pointer and the one in the proxy survive the move into
    // bodies_.
    Access::SetState(rb, &b);
    bodies_.insert(b.order, std::move(owned));
    if (b.moving) Rebuild(b);
    return b;
}

// Ends world membership but keeps the Bullet body. The saved velocities are what Rebuild gives to
// a newly created body.
void RigidBodies::LeaveWorld(BodyState& b, bool keepVelocities) {
    if (!b.body) return;
    if (keepVelocities) {
        Access::StoredVelocity(*b.owner) = ToEngine(b.body->getLinearVelocity());
        Access::StoredAngularVelocity(*b.owner) = ToEngine(b.body->getAngularVelocity());
    }
    if (b.inWorld) dynamics_.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void RigidBodies::Remove(BodyState& b) {
    Access::SetState(*b.owner, nullptr);
    bodies_.erase(b.order);
}

void RigidBodies::AddChild(BodyState& b, ColliderState& s) {
    // Children stay sorted by id, whatever order they join in: 5 added to 3 and 7 goes between
    // them. This makes the compound's child order repeatable.
    auto pos = std::lower_bound(b.children.begin(), b.children.end(), &s,
                                [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    b.children.insert(pos, &s);
    Rebuild(b);
}

void RigidBodies::RemoveChild(BodyState& b, ColliderState& s) {
    std::erase(b.children, &s);
    // For a moving body, Rebuild then renumbers the rest: without child 1, the former child 2
    // becomes 1.
    s.childIndex = -1;
    Rebuild(b);
}

btTransform RigidBodies::PoseFromTransform(const BodyState& b) {
    Transform* tr = b.owner->transform();
    return btTransform(ToBt(tr->rotation()), ToBt(tr->position()));
}

void RigidBodies::Rebuild(BodyState& b) {
    if (!b.moving) return;
    Rigidbody& rb = *b.owner;
    btTransform pose = b.body ? b.body->getWorldTransform() : PoseFromTransform(b);
    // The body leaves the world before its shape and mass change, so Bullet drops the contacts and
    // broadphase data based on the old ones.
    if (b.body && b.inWorld) {
        dynamics_.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderState* child = b.children[i];
        compound->addChildShape(child->childLocal, child->shape.get());
        child->childIndex = static_cast<int>(i);
    }
    // Bullet treats zero mass as static, so a moving body needs a mass above it.
    btScalar mass = std::max(rb.mass(), 1e-7f);
    // Without shapes there is nothing to compute from, and zero inertia would stop Bullet from
    // turning the body. A solid ball has 2/5 * m * r * r, which for r = 0.5 is 0.1 * m.
    btVector3 inertia(0, 0, 0);
    if (compound->getNumChildShapes() > 0)
        compound->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(0.1, 0.1, 0.1) * mass;  // a ball of half a unit
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        info.m_friction = kFriction;
        info.m_startWorldTransform = pose;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b.proxy);
        b.body->setLinearVelocity(ToBt(Access::StoredVelocity(rb)));
        b.body->setAngularVelocity(ToBt(Access::StoredAngularVelocity(rb)));
        Transform* tr = rb.transform();
        // Recorded so that the next SyncTeleports does not take the starting pose for a teleport.
        b.writtenPosition = tr->position();
        b.writtenRotation = tr->rotation();
    } else {
        b.body->setCollisionShape(compound.get());
        b.body->setMassProps(mass, inertia);
    }
    // Frees the previous compound, so it must follow setCollisionShape, while the body no longer
    // points to the old one.
    b.compound = std::move(compound);
    ApplySettings(b, rb);
    dynamics_.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Must follow addRigidBody, which can overwrite a body's gravity with the world's, and the
    // mass setup, since Bullet stores gravity as a force scaled by mass.
    b.body->setGravity(rb.useGravity() ? ToBt(CurrentSettings().gravity) : btVector3(0, 0, 0));
    b.body->activate(true);
    b.inWorld = true;
}

void RigidBodies::ApplySettings(BodyState& b, const Rigidbody& rb) {
    auto c = rb.constraints();
    using RC = RigidbodyConstraints;
    // A factor of 0 cancels motion on that world axis: FreezePositionY alone gives (1, 0, 1).
    b.body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1,
                                      HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                      HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
    b.body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                                       HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                       HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
    b.body->setDamping(0, 0);  // drag is applied by BodyMotion, with no upper limit
    int flags = b.body->getFlags();
    b.body->setFlags(rb.useGravity() ? (flags & ~BT_DISABLE_WORLD_GRAVITY)
                                     : (flags | BT_DISABLE_WORLD_GRAVITY));
    // Fast small bodies (thrown grenades) are swept by BodyMotion::StopFastBodiesAtWalls.
    b.sweepRadius = 0;
    b.sweepCenter.setZero();
    // A body without shapes keeps radius 0 and a centre at the origin.
    if (b.compound->getNumChildShapes() > 0) b.compound->getBoundingSphere(b.sweepCenter, b.sweepRadius);
    b.body->updateInertiaTensor();
}

void RigidBodies::SyncTeleports() {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld) continue;
        Transform* tr = b->owner->transform();
        int layer = b->owner->gameObject()->layer();
        if (layer != b->layer) {
            b->layer = layer;
            // Bullet keeps overlapping pairs it has already filtered; a new proxy makes it filter
            // them again for the new layer.
            dynamics_.refreshBroadphaseProxy(b->body.get());
        }
        Vector3 p = tr->position();
        Quaternion r = tr->rotation();
        // Compares with the pose last recorded, not with the body's current one, so only changes
        // made from outside count. The comparison is exact, so even a tiny change teleports.
        if (p == b->writtenPosition && r == b->writtenRotation) continue;
        // Moved by its transform: teleport, keeping the velocity.
        btTransform t(ToBt(r), ToBt(p));
        b->body->setWorldTransform(t);
        b->body->setInterpolationWorldTransform(t);
        b->body->activate(true);
        // Refreshes the broadphase box at once, so it does not stay at the old place until the
        // next step.
        dynamics_.updateSingleAabb(b->body.get());
        b->writtenPosition = p;
        b->writtenRotation = r;
    }
}

void RigidBodies::WakeMoving() {
    for (auto& [order, b] : bodies_)
        if (b->body && b->inWorld) b->body->activate(true);
}

void RigidBodies::WakeMovingWithin(const btVector3& lo, const btVector3& hi) {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld || b->body->isActive()) continue;
        const btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
        // A body without a proxy has no box to test and is woken in doubt. Touching counts: a box
        // ending at x = 2 wakes a body whose box starts there.
        if (!proxy || TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax))
            b->body->activate(true);
    }
}

// Tests all boxes in one pass over the bodies and stops at the first box that meets each.
void RigidBodies::WakeMovingWithin(const std::vector<std::pair<btVector3, btVector3>>& boxes) {
    if (boxes.empty()) return;
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld || b->body->isActive()) continue;
        const btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
        const bool meets = !proxy || std::any_of(boxes.begin(), boxes.end(), [proxy](const auto& box) {
            return TestAabbAgainstAabb2(box.first, box.second, proxy->m_aabbMin, proxy->m_aabbMax);
        });
        if (meets) b->body->activate(true);
    }
}

void RigidBodies::GravityChanged() {
    btVector3 g = ToBt(CurrentSettings().gravity);
    dynamics_.setGravity(g);
    // Bullet's world setGravity passes the value on only to active bodies in the world, so
    // sleeping and removed ones are covered here. Bodies that ignore gravity keep theirs but are
    // woken too.
    for (auto& [order, b] : bodies_) {
        if (!b->body) continue;
        if (b->owner->useGravity()) b->body->setGravity(g);
        b->body->activate(true);
    }
}

// Forces pairs to be filtered again for every body in the world, as a change that affects many
// layers at once requires.
void RigidBodies::RefreshProxies() {
    for (auto& [order, b] : bodies_)
        if (b->inWorld) dynamics_.refreshBroadphaseProxy(b->body.get());
}

}  // namespace engine::physics::detail
