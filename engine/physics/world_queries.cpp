/*
 * Answers ray, sphere-sweep and overlap queries by handing Bullet a callback object that filters
 * candidates and gathers results. A ray query turns its input into a segment with RayEnds, walks
 * the broadphase with RayWalk and tests each candidate through RayObject; sweeps and overlaps let
 * Bullet's collision world do the shape tests. Ray and sweep hits are measured as a fraction of
 * the segment, 0 at the start and 1 at the end, until MakeHit converts them to engine units.
 * QueryFilter is shared by all of them, so a collider is accepted by the same rule everywhere.
 */
#include "engine/physics/world_queries.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine::physics::detail {

namespace {

constexpr double kMaxQueryDistance = 1e6;

// Which colliders a query may report.
struct QueryFilter {
    uint32_t mask = 0xFFFFFFFFu;
    bool triggers = false;

    const ColliderState* Accept(const btCollisionObject* o) const {
        const Proxy* p = ProxyOf(o);
        if (!p || p->kind != Proxy::Kind::Collider)
            return nullptr;  // moving bodies answer through their colliders
        const ColliderState* s = p->collider;
        if (s->trigger && !triggers) return nullptr;
        int layer = s->owner->gameObject()->layer();
        // Bit n of the mask admits layer n. With mask 5 (bits 0 and 2), layer 2 passes because 5
        // >> 2 is 1, while layer 1 fails because 5 >> 1 is 2, whose lowest bit is 0.
        return (mask >> layer) & 1u ? s : nullptr;
    }
};

// Ray against one Bullet object, as a fraction of the segment from..to. Boxes, spheres and
// capsules are solved exactly here (Bullet's general convex cast is many times slower); a ray that
// starts inside one of them does not see it. Anything else goes through Bullet.
struct RayResult {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// Solves |a + d*s| = r for the smaller root, with `a` the start relative to the centre and `d` the
// whole segment. For a = (-3,0,0), d = (4,0,0), r = 1: A = 16, B = -24, C = 8, disc = 64, so s =
// (24 - 8) / 32 = 0.5, which is x = -1. `s` is meaningful only when the result is true.
bool RaySphere(const btVector3& a, const btVector3& d, btScalar r, btScalar& s) {
    btScalar A = d.dot(d), B = 2 * a.dot(d), C = a.dot(a) - r * r;
    if (C <= 0) return false;  // starts inside
    btScalar disc = B * B - 4 * A * C;
    // A is zero when the segment has no length, as happens for a capsule's side when the ray runs
    // along its axis; the check avoids dividing by zero.
    if (disc < 0 || A <= 0) return false;
    s = (-B - std::sqrt(disc)) / (2 * A);
    return s >= 0 && s <= 1;
}

// Works in the shape's own frame, which keeps fractions unchanged because the transform has no
// scale. `handled` separates a miss, which is final, from a shape type this function does not
// solve.
bool RayPrimitive(const btCollisionObject& o, const btVector3& from, const btVector3& to, btScalar limit,
                  RayResult& out, bool& handled) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    btVector3 a = t.invXform(from);
    btVector3 d = t.invXform(to) - a;
    btVector3 n(0, 0, 0);
    btScalar s = 0;
    handled = true;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // The segment is cut against one pair of faces per axis, and what remains between
            // enter and leave is inside the box. For half extents of 1, a = (-3,0,0) and d =
            // (4,0,0), x gives 0.5 to 1 and the other axes cut nothing, so the hit is at 0.5 with
            // normal -x.
            btScalar enter = 0, leave = 1;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to these faces would divide by zero. It either misses the box
                // outright or is not limited by this axis.
                if (std::fabs(d[i]) < btScalar(1e-12)) {
                    if (std::fabs(a[i]) > h[i]) return false;
                    continue;
                }
                btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > enter) {
                    enter = t1;
                    axis = i;
                }
                leave = std::min(leave, t2);
                // A box behind the start makes leave negative and one past the end makes enter
                // exceed 1, so both are rejected here.
                if (enter > leave) return false;
            }
            if (axis < 0) return false;  // starts inside
            s = enter;
            // The normal points back against the ray, out of the face it came in through.
            n[axis] = d[axis] > 0 ? -1 : 1;
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            if (!RaySphere(a, d, r, s)) return false;
            n = (a + d * s) / r;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            const int k = c->getUpAxis();
            const btScalar half = c->getHalfHeight(), r = c->getRadius();
            btVector3 core(0, 0, 0);
            // The point of the capsule's core segment nearest to the start; being within r of it
            // means being inside the capsule.
            core[k] = std::clamp(a[k], -half, half);
            if ((a - core).length2() <= r * r) return false;  // starts inside
            bool found = false;
            // The side: the ray against the infinite cylinder, kept where it lies between the caps.
            btVector3 ap = a, dp = d;
            // Dropping the axis component turns the cylinder into a circle test. A start inside
            // the endless cylinder but beyond a cap fails it, which is right, as such a ray can
            // enter only through a cap.
            ap[k] = 0;
            dp[k] = 0;
            btScalar side = 0;
            if (RaySphere(ap, dp, r, side)) {
                btScalar along = a[k] + d[k] * side;
                if (along >= -half && along <= half) {
                    s = side;
                    found = true;
                }
            }
            // Whole spheres are tested at both ends. Their inner halves lie within the capsule, so
            // a ray from outside reaches them no sooner than the true surface, and the smallest
            // fraction is the right one.
            for (btScalar cap : {-half, half}) {
                btVector3 centre(0, 0, 0);
                centre[k] = cap;
                btScalar sc = 0;
                if (RaySphere(a - centre, d, r, sc) && (!found || sc < s)) {
                    s = sc;
                    found = true;
                }
            }
            if (!found) return false;
            btVector3 p = a + d * s;
            core.setZero();
            // Clamping gives the right normal for both parts: with half 1, r 0.5 and y up, a hit
            // at (0.5, 0.3, 0) has core (0, 0.3, 0) and normal +x, while a hit above y = 1 is
            // measured from the cap's centre.
            core[k] = std::clamp(p[k], -half, half);
            n = (p - core) / r;
            break;
        }
        default:
            handled = false;
            return false;
    }
    // `handled` stays true, so a hit that is too far is not tried again through Bullet. The
    // comparison also drops a hit exactly at the limit, so on a tie the earlier hit stays.
    if (s >= limit) return false;
    out.hit = true;
    out.fraction = s;
    out.normal = t.getBasis() * n;
    out.triangle = -1;
    return true;
}

// Bullet's own ray test, for meshes.
struct SingleRay : btCollisionWorld::RayResultCallback {
    RayResult result;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Shrinking this limit makes Bullet pass over triangles farther away than the hit just
        // taken.
        m_closestHitFraction = r.m_hitFraction;
        result.hit = true;
        result.fraction = r.m_hitFraction;
        result.normal = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        result.triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// `out` must arrive fresh: after a handled miss its hit flag is returned as it stands.
bool RayObject(btCollisionObject& o, const btVector3& from, const btVector3& to, btScalar limit,
               RayResult& out) {
    bool handled = false;
    if (RayPrimitive(o, from, to, limit, out, handled) || handled) return out.hit;
    SingleRay single;
    single.m_closestHitFraction = limit;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &o, o.getCollisionShape(),
                                    o.getWorldTransform(), single);
    if (!single.result.hit || single.result.fraction >= limit) return false;
    out = single.result;
    return true;
}

// Walks the broadphase along the ray and tests each collider the filter lets through.
struct RayWalk : btBroadphaseRayCallback {
    QueryFilter filter;
    btVector3 from, to;
    bool all = false;
    // Closest hit.
    const ColliderState* best = nullptr;
    RayResult bestResult;
    // Every hit, by collider.
    std::map<uint64_t, std::pair<const ColliderState*, RayResult>> hits;

    // Fills in the fields Bullet's broadphase reads for its ray-against-bounds tests. The ends
    // must differ, or the direction cannot be normalized; RayEnds sees to that.
    RayWalk(const btVector3& f, const btVector3& t) : from(f), to(t) {
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse in place of a division by zero.
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(t - f);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ColliderState* s = filter.Accept(o);
        if (!s) return true;
        RayResult r;
        // When looking for the closest hit, each one found shortens the limit for the objects
        // after it. Collecting every hit needs the full length each time.
        if (!RayObject(*o, from, to, all || !best ? btScalar(1) : bestResult.fraction, r)) return true;
        if (s->built.kind != Collider::ShapeDesc::Kind::Mesh) r.triangle = -1;
        if (all) {
            hits.emplace(s->id, std::pair{s, r});
        } else if (!best || r.fraction < bestResult.fraction) {
            best = s;
            bestResult = r;
        }
        return true;
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 sweptLo{0, 0, 0}, sweptHi{0, 0, 0};  // bounds of the whole sweep
    const ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ExactBoundsMeet(proxy, sweptLo, sweptHi) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ColliderState* s = filter.Accept(r.m_hitCollisionObject);
        // A shape the sphere already touches at the start is not a hit.
        if (!s || r.m_hitFraction <= btScalar(1e-9)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        best = s;
        return r.m_hitFraction;
    }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    btVector3 probeLo{0, 0, 0}, probeHi{0, 0, 0};
    std::map<uint64_t, Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ExactBoundsMeet(proxy, probeLo, probeHi) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points where the shapes are close but still apart; a positive
        // distance is such a gap.
        if (cp.getDistance() > 0) return 0;
        // The probe may be on either side of the pair, so the other object is found by comparison.
        const btCollisionObject* other =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        // One collider can yield several contact points; keying by id keeps it once.
        if (const ColliderState* s = filter.Accept(other)) found.emplace(s->id, s->owner);
        return 0;
    }
};

bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from,
             btVector3& to, double& length) {
    float m = direction.magnitude();
    // The comparisons are negated so that NaN fails them too, and isfinite then rejects an
    // infinite direction.
    if (!(m > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(m)) return false;
    // An infinite maxDistance is cut here as well, which keeps the segment's end finite.
    length = std::min<double>(maxDistance, kMaxQueryDistance);
    from = ToBt(origin);
    // The direction's own length does not count: (0,0,2) with maxDistance 10 ends 10 units away,
    // not 20.
    to = from + ToBt(direction / m) * length;
    return true;
}

RaycastHit MakeHit(const btVector3& from, const btVector3& to, double length, btScalar fraction,
                   const btVector3& normal, const ColliderState* s, int triangle) {
    RaycastHit hit;
    hit.point = ToEngine(from.lerp(to, fraction));
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    hit.normal = ToEngine(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = static_cast<float>(fraction * length);
    hit.collider = s->owner;
    hit.triangleIndex = triangle;
    return hit;
}

}  // namespace

bool WorldQueries::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit* hit) {
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length)) return false;
    RayWalk walk(from, to);
    walk.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    broadphase_.rayTest(from, to, walk);
    if (!walk.best) return false;
    const RayResult& r = walk.bestResult;
    if (hit) *hit = MakeHit(from, to, length, r.fraction, r.normal, walk.best, r.triangle);
    return true;
}

std::vector<RaycastHit> WorldQueries::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask, bool hitTriggers) {
    std::vector<RaycastHit> out;
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length)) return out;
    RayWalk walk(from, to);
    walk.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    walk.all = true;
    broadphase_.rayTest(from, to, walk);
    for (auto& [id, h] : walk.hits)
        out.push_back(
            MakeHit(from, to, length, h.second.fraction, h.second.normal, h.first, h.second.triangle));
    // The map hands over hits in id order, and the stable sort keeps that order among equal
    // distances, so results are repeatable.
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

bool WorldQueries::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance, int layerMask, bool hitTriggers, RaycastHit* hit) const {
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length) || !(radius > 0.0f)) return false;
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    const btVector3 reach(radius, radius, radius);
    // The box must enclose the sphere at both ends, whichever way it travels: radius 1 from x = 0
    // to x = 10 gives -1 to 11.
    cb.sweptLo = from - reach;
    cb.sweptHi = from + reach;
    cb.sweptLo.setMin(to - reach);
    cb.sweptHi.setMax(to + reach);
    world_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.best) return false;
    if (hit) {
        *hit = MakeHit(from, to, length, cb.m_closestHitFraction, cb.normal, cb.best, -1);
        // MakeHit put the sphere's centre at impact here; the contact point replaces it, while
        // distance remains the centre's travel. A sphere of radius 1 going from x = 0 to a wall at
        // x = 5 reports distance 4 and a point at x = 5.
        hit->point = ToEngine(cb.point);
    }
    return true;
}

std::vector<Collider*> WorldQueries::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                                   bool hitTriggers) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f)) return out;
    btSphereShape sphere(radius);
    // The probe is not added to the world and lives on the stack, so it and its shape need to last
    // only through contactTest.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    OverlapCollect cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    cb.probe = &probe;
    sphere.getAabb(probe.getWorldTransform(), cb.probeLo, cb.probeHi);
    world_.contactTest(&probe, cb);
    for (auto& [id, c] : cb.found) out.push_back(c);
    return out;
}

}  // namespace engine::physics::detail
