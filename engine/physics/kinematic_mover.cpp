/*
 * Moves a character controller by sweeping its shape through the world and placing it where the
 * sweeps end, without the solver. A move first pushes the shape out of what it overlaps, then goes
 * up, sideways and down, stopping short of surfaces by a gap and spending what is left of the
 * motion along them. A context built for each move carries the filter, the limits and the velocity
 * through these parts. Blocking colliders met on the way are recorded in the controller's state,
 * where the contact tracker picks them up after the next step. Transform and collider are updated
 * once, at the end.
 */
#include "engine/physics/kinematic_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine::physics::detail {

namespace {

// What blocks a controller.
struct BlockFilter {
    const ColliderState* self = nullptr;
    const Transform* root = nullptr;
    int layer = 0;

    // Null means the object does not block. The sweeps, the overlap test and the edge ray all ask
    // here, so they agree on what is solid.
    const ColliderState* Accept(const btCollisionObject* o) const {
        const Proxy* p = ProxyOf(o);
        if (!p || p->kind != Proxy::Kind::Collider) return nullptr;
        const ColliderState* s = p->collider;
        if (s == self || s->trigger || s->role == Role::Follower) return nullptr;
        if (LayersIgnored(layer, s->layer)) return nullptr;
        // Without this, colliders on the controller's own children would stop it.
        if (s->owner->transform()->IsChildOf(root)) return nullptr;
        return s;
    }
};

struct BlockSweep : btCollisionWorld::ConvexResultCallback {
    BlockFilter filter;
    btVector3 dir{0, 0, 0};
    btVector3 sweptLo{0, 0, 0}, sweptHi{0, 0, 0};  // bounds of the whole sweep
    const ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    // Turns objects away by bounds and filter before Bullet does the costly shape test.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ExactBoundsMeet(proxy, sweptLo, sweptHi) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ColliderState* s = filter.Accept(r.m_hitCollisionObject);
        // Returning the present fraction leaves the search as if this hit had not been found.
        if (!s) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Moving along or away from a surface is never blocked by it.
        if (n.dot(dir) > btScalar(-1e-4)) return m_closestHitFraction;
        // Lowering the fraction makes Bullet pass over farther hits, so the one left at the end is
        // the nearest that opposes the motion.
        m_closestHitFraction = r.m_hitFraction;
        hit = s;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Keeps the deepest overlap found and the direction that leads out of it.
struct BlockOverlap : btCollisionWorld::ContactResultCallback {
    BlockFilter filter;
    const btCollisionObject* selfObject = nullptr;
    btVector3 selfLo{0, 0, 0}, selfHi{0, 0, 0};  // the controller's bounds
    btScalar depth = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ExactBoundsMeet(proxy, selfLo, selfHi) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may report the controller as either object of the pair.
        bool selfIsA = w0->getCollisionObject() == selfObject;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        if (!filter.Accept(other)) return 0;
        btScalar d = cp.getDistance();
        // Overlaps up to 0.001 are left alone. A distance of -0.03 is a depth of 0.03 and replaces
        // a smaller one.
        if (d >= btScalar(-1e-3) || -d <= depth) return 0;
        depth = -d;
        // The normal on B points from B towards A.
        push = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

// Gives zero when no time passes, instead of dividing by zero.
Vector3 PerSecond(const Vector3& moved) {
    return Time::deltaTime > 0.0f ? moved / Time::deltaTime : Vector3::zero();
}

}  // namespace

struct KinematicMover::SweepResult {
    bool hit = false;
    btScalar distance = 0;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    const ColliderState* other = nullptr;
};

// `touched` can be true although the whole way was covered, because the sweep looks past the end
// of the move.
struct KinematicMover::MoveStep {
    btVector3 pos{0, 0, 0};
    SweepResult hit;
    bool touched = false;  // something lies within reach
    btScalar advanced = 0;
};

struct KinematicMover::MoveContext {
    ColliderState* self = nullptr;
    const btConvexShape* shape = nullptr;
    BlockFilter filter;
    btScalar gap = 0.08;
    btScalar cosSlope = 0.7071;
    Vector3 velocity;
    btScalar stepOffset = 0;
    btScalar stepTop = 0;  // highest edge the move may step onto
    // The first hit on a collider is kept until the tracker empties the list, so several moves
    // between two steps give one contact with the velocity of the first.
    void Record(const SweepResult& h) {
        if (!h.hit || !h.other) return;
        self->moveHits.try_emplace(
            h.other->id,
            ControllerHit{Handle<Collider>(h.other->owner), ToEngine(h.point), ToEngine(h.normal), velocity});
    }
};

KinematicMover::SweepResult KinematicMover::Sweep(MoveContext& ctx, const btVector3& from,
                                                  const btVector3& delta) const {
    SweepResult out;
    btScalar len = delta.length();
    // Too short to give a direction; counts as nothing hit.
    if (len < btScalar(1e-7)) return out;
    BlockSweep cb;
    cb.filter = ctx.filter;
    cb.dir = delta / len;
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), from + delta);
    // The shape only moves along a line: the sweep's bounds are those of its two ends.
    btVector3 endLo, endHi;
    ctx.shape->getAabb(start, cb.sweptLo, cb.sweptHi);
    ctx.shape->getAabb(end, endLo, endHi);
    cb.sweptLo.setMin(endLo);
    cb.sweptHi.setMax(endHi);
    dynamics_.convexSweepTest(ctx.shape, start, end, cb);
    if (!cb.hit) return out;
    out.hit = true;
    // The fraction is of the whole sweep: 0.25 of a length of 2 is 0.5.
    out.distance = cb.m_closestHitFraction * len;
    out.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : -cb.dir;
    out.point = cb.point;
    out.other = cb.hit;
    return out;
}

KinematicMover::MoveStep KinematicMover::SweepMove(MoveContext& ctx, const btVector3& pos,
                                                   const btVector3& disp, btScalar reach) const {
    MoveStep out;
    out.pos = pos;
    btScalar len = disp.length();
    if (len < btScalar(1e-7)) return out;
    btVector3 dir = disp / len;
    // Sweeps `reach` farther than the move, so that a surface just beyond its end is seen too.
    SweepResult h = Sweep(ctx, pos, dir * (len + reach));
    if (!h.hit) {
        out.pos = pos + disp;
        out.advanced = len;
        return out;
    }
    // Stop where the surface is skinWidth away, measured along its normal.
    btScalar facing = std::max<btScalar>(-dir.dot(h.normal), 0.05);
    // With a gap of 0.08 and a hit at 0.5, a head-on move stops at 0.42. At a slant with facing
    // 0.5 it stops at 0.34, which is again 0.08 from the surface. The floor of 0.05 on facing
    // limits the retreat to 20 gaps. The clamp keeps a shape already inside the gap from moving
    // backwards, and a hit in the extra reach from lengthening the move.
    out.advanced = std::clamp(h.distance - ctx.gap / facing, btScalar(0), len);
    out.pos = pos + dir * out.advanced;
    out.hit = h;
    out.touched = true;
    return out;
}

bool KinematicMover::WalkableEdge(MoveContext& ctx, const SweepResult& h) const {
    // Resting on an edge low enough to step onto: look at the surface just past it.
    if (h.point.y() > ctx.stepTop) return false;
    // The normal faces the controller, so its reversed horizontal part leads onto the obstacle.
    btVector3 inward(-h.normal.x(), 0, -h.normal.z());
    // A vertical normal gives no direction in which to look past the edge.
    if (inward.length2() < btScalar(1e-10)) return false;
    inward.normalize();
    // The ray starts 0.02 past the edge and 0.05 above it, and ends 0.05 below it, so it finds a
    // top surface close to the height of the edge.
    btVector3 from = h.point + inward * btScalar(0.02) + btVector3(0, 0.05, 0);
    btVector3 to = from - btVector3(0, 0.1, 0);
    struct EdgeRay : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        BlockFilter filter;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
        }
    } ray(from, to);
    ray.filter = ctx.filter;
    dynamics_.rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= ctx.cosSlope;
}

btVector3 KinematicMover::Slide(MoveContext& ctx, btVector3 pos, btVector3 disp, bool sidePass,
                                CollisionFlags& flags) const {
    // Kept to notice when sliding would turn the move back on itself.
    const btVector3 original = disp;
    btVector3 planes[3];
    int planeCount = 0;
    // At most four sweeps; motion still left after them is dropped.
    for (int iteration = 0; iteration < 4; ++iteration) {
        btScalar len = disp.length();
        if (len < btScalar(1e-6)) break;
        btVector3 dir = disp / len;
        MoveStep m = SweepMove(ctx, pos, disp, ctx.gap);
        pos = m.pos;
        if (!m.touched) break;
        ctx.Record(m.hit);
        btVector3 n = m.hit.normal;
        // A slope limit of 45 degrees gives a cosine of about 0.707, so a normal with y of 0.8 is
        // walkable and one with 0.6 is not.
        bool walkable = n.y() >= ctx.cosSlope;
        // Only the sideways part sets flags here; Land has set its own before it slides.
        if (sidePass) flags |= walkable ? CollisionFlags::Below : CollisionFlags::Sides;
        if (!walkable && n.y() > 0) {
            // Too steep to climb: push back only sideways.
            n.setY(0);
            if (n.length2() < btScalar(1e-10)) break;
            n.normalize();
        }
        btVector3 rest = dir * (len - m.advanced);
        // Takes out the part that goes into the surface: a rest of (1, 0, 0) against the normal
        // (-0.707, 0, 0.707) becomes (0.5, 0, 0.5).
        rest -= n * rest.dot(n);
        for (int k = 0; k < planeCount; ++k) {
            // Sliding along the new surface may lead back into one met earlier; those it does not
            // run into are passed over.
            if (rest.dot(planes[k]) >= btScalar(-1e-7)) continue;
            // Into a crease between two surfaces: follow the line they share.
            btVector3 crease = planes[k].cross(n);
            // Parallel surfaces share no line, so there is nowhere left to slide.
            if (crease.length2() < btScalar(1e-10)) {
                rest.setZero();
            } else {
                crease.normalize();
                rest = crease * rest.dot(crease);
            }
            break;
        }
        if (planeCount < 3) planes[planeCount++] = n;
        // Stops when the rest is zero or leads against the wanted motion, which would make the
        // controller shake in a corner.
        if (rest.dot(original) <= 0) break;
        disp = rest;
    }
    return pos;
}

// Each round moves out of the deepest overlap only, then tests again, since that push may uncover
// or cause another; four rounds at most.
btVector3 KinematicMover::Depenetrate(MoveContext& ctx, btVector3 pos) {
    btCollisionObject* self = ctx.self->object.get();
    for (int iteration = 0; iteration < 4; ++iteration) {
        // contactTest uses the object's own transform, so it has to be moved to the position being
        // tested.
        self->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        BlockOverlap cb;
        cb.filter = ctx.filter;
        cb.selfObject = self;
        self->getCollisionShape()->getAabb(self->getWorldTransform(), cb.selfLo, cb.selfHi);
        dynamics_.contactTest(self, cb);
        if (cb.depth <= 0) break;
        // The small extra keeps the surfaces from ending exactly in contact: a depth of 0.03 moves
        // the shape by 0.0301.
        pos += cb.push * (cb.depth + btScalar(1e-4));
    }
    return pos;
}

// Filled in as the parts of a move run, and held apart from the transform so that a result can be
// thrown away and tried again.
struct KinematicMover::Attempt {
    btVector3 pos;
    CollisionFlags flags = CollisionFlags::None;
    bool landed = false;
    bool landedWalkable = false;
};

// Returns how far it really got, so that a step lift can be taken back. A ceiling met during the
// lift alone is neither flagged nor recorded, since the caller did not ask to go up.
btScalar KinematicMover::Rise(MoveContext& ctx, Attempt& a, btScalar raise, bool byMotion) const {
    MoveStep m = SweepMove(ctx, a.pos, btVector3(0, 1, 0) * raise, ctx.gap);
    a.pos = m.pos;
    if (m.touched && byMotion) {
        a.flags |= CollisionFlags::Above;
        ctx.Record(m.hit);
    }
    return m.advanced;
}

void KinematicMover::Land(MoveContext& ctx, Attempt& a, btScalar drop) const {
    const btVector3 up(0, 1, 0);
    // Reach past the move, so resting on the ground (or on a slope) counts as touching it.
    MoveStep m = SweepMove(ctx, a.pos, -up * drop, ctx.gap * 2);
    a.pos = m.pos;
    if (!m.touched) return;
    a.flags |= CollisionFlags::Below;
    a.landed = true;
    // On the rim of a step the sweep's normal may be too steep although the top is flat, so the
    // edge is looked at as well.
    a.landedWalkable = m.hit.normal.y() >= ctx.cosSlope || WalkableEdge(ctx, m.hit);
    ctx.Record(m.hit);
    if (!a.landedWalkable && drop - m.advanced > btScalar(1e-6)) {
        // Too steep to stand on: slide down along it.
        btVector3 rest = -up * (drop - m.advanced);
        // With 1 left to drop and the normal (0.8, 0.6, 0), the slide becomes (0.48, -0.64, 0),
        // down along the slope.
        rest -= m.hit.normal * rest.dot(m.hit.normal);
        a.pos = Slide(ctx, a.pos, rest, false, a.flags);
    }
}

KinematicMover::Attempt KinematicMover::TryMove(MoveContext& ctx, const btVector3& begin,
                                                const Vector3& motion, bool useStep) const {
    const btScalar vertical = motion.y;
    const btVector3 side(motion.x, 0, motion.z);
    Attempt a;
    a.pos = begin;
    // Lifting for a step needs sideways motion and no upward motion.
    btScalar stepUp = useStep && side.length2() > btScalar(1e-12) && vertical <= 0 ? ctx.stepOffset : 0;
    btScalar raise = std::max<btScalar>(vertical, 0) + stepUp;
    btScalar raised = raise > 0 ? Rise(ctx, a, raise, vertical > 0) : 0;
    a.pos = Slide(ctx, a.pos, side, true, a.flags);
    // Takes back the lift actually reached: going down 0.1 after rising 0.2 of a 0.3 step gives a
    // drop of 0.3.
    btScalar drop = std::max<btScalar>(-vertical, 0) + (stepUp > 0 ? raised : 0);
    // Without a drop the ground is not looked for, so a level move with no step lift does not
    // report landing.
    if (drop > 0) Land(ctx, a, drop);
    return a;
}

// With nothing to sweep, the whole motion is applied and no flags are set.
void KinematicMover::MoveFreely(CharacterController& cc, const Vector3& motion) const {
    Transform* tr = cc.transform();
    tr->set_position(tr->position() + motion);
    Access::SetMoveResult(cc, CollisionFlags::None, PerSecond(motion));
}

CollisionFlags KinematicMover::Move(CharacterController& cc, const Vector3& motion) {
    ColliderState* s = Access::State(cc);
    Transform* tr = cc.transform();
    if (!s || !tr) return CollisionFlags::None;
    // Brings the collider up to date first; its shape and position are used below.
    colliders_.SyncCollider(*s, false);
    if (!s->shape || !s->inWorld) {
        MoveFreely(cc, motion);
        return CollisionFlags::None;
    }

    MoveContext ctx;
    ctx.self = s;
    ctx.shape = static_cast<const btConvexShape*>(s->shape.get());
    ctx.filter.self = s;
    ctx.filter.root = tr;
    ctx.filter.layer = s->layer;
    // Never below 0.001, so sweeps do not end right on a surface.
    ctx.gap = std::max<btScalar>(cc.skinWidth(), 1e-3);
    ctx.cosSlope = std::cos(std::clamp(cc.slopeLimit(), 0.0f, 90.0f) * Mathf::Deg2Rad);
    ctx.velocity = PerSecond(motion);
    ctx.stepOffset = std::clamp<btScalar>(cc.stepOffset(), 0, std::max(cc.height(), 0.0f));

    // Taken before the overlap is resolved, so the final delta includes that push.
    const btVector3 start = s->object->getWorldTransform().getOrigin();
    const btVector3 begin = Depenetrate(ctx, start);
    const auto* capsule = static_cast<const btCapsuleShape*>(s->shape.get());
    // The capsule's bottom plus the step and the gap: a centre at 1, half height 0.5 and radius
    // 0.5 put the bottom at 0, and a step of 0.3 with a gap of 0.08 allows edges up to 0.38.
    ctx.stepTop = begin.y() - capsule->getHalfHeight() - capsule->getRadius() + ctx.stepOffset + ctx.gap;

    Attempt result = TryMove(ctx, begin, motion, true);
    // The step lift carried the controller up onto ground too steep to stand on. The move is done
    // again from `begin` without the lift, so that steps cannot be used to climb such slopes.
    if (ctx.stepOffset > 0 && result.landed && !result.landedWalkable &&
        result.pos.y() > begin.y() + btScalar(1e-4))
        result = TryMove(ctx, begin, motion, false);

    btVector3 delta = result.pos - start;
    // Added as an offset, because the collider's centre need not lie at the transform's position.
    tr->set_position(tr->position() + ToEngine(delta));
    colliders_.PlaceMoved(*s);
    // Set even when nothing was hit, so that the tracker notices that earlier contacts have ended.
    s->movedSinceStep = true;
    // The velocity comes from the distance really covered, not from the motion asked for.
    Access::SetMoveResult(cc, result.flags, PerSecond(ToEngine(delta)));
    return result.flags;
}

}  // namespace engine::physics::detail
