// Ray casts, sphere casts and overlap tests.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/physics/world.h"

namespace engine::physics::detail {

namespace {

constexpr double kMaxQueryDistance = 1e6;

const Proxy* ProxyOf(const btCollisionObject* o) { return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr; }

// Which colliders a query may report.
struct QueryFilter {
    uint32_t mask = 0xFFFFFFFFu;
    bool triggers = false;

    const ColliderState* Accept(const btCollisionObject* o) const {
        const Proxy* p = ProxyOf(o);
        if (!p || p->kind != Proxy::Kind::Collider) return nullptr;  // moving bodies answer through their colliders
        const ColliderState* s = p->collider;
        if (s->trigger && !triggers) return nullptr;
        int layer = s->owner->gameObject()->layer();
        return (mask >> layer) & 1u ? s : nullptr;
    }
};

// A ray that starts inside a solid convex shape does not see that shape.
bool StartsInside(const btCollisionObject& o, const btVector3& worldPoint) {
    const btCollisionShape* shape = o.getCollisionShape();
    btVector3 p = o.getWorldTransform().invXform(worldPoint);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() < static_cast<const btSphereShape*>(shape)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            int axis = c->getUpAxis();
            btScalar half = c->getHalfHeight();
            btVector3 q(0, 0, 0);  // nearest point of the capsule's core segment
            q[axis] = std::clamp(p[axis], -half, half);
            return (p - q).length() < c->getRadius();
        }
        default:
            return false;
    }
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from;
    const ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ColliderState* s = filter.Accept(r.m_collisionObject);
        if (!s || StartsInside(*r.m_collisionObject, from)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo && s->built.kind == Collider::ShapeDesc::Kind::Mesh
                       ? r.m_localShapeInfo->m_triangleIndex
                       : -1;
        best = s;
        return r.m_hitFraction;
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    struct Hit {
        const ColliderState* collider;
        btScalar fraction;
        btVector3 normal;
        int triangle;
    };
    QueryFilter filter;
    btVector3 from;
    std::map<uint64_t, Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ColliderState* s = filter.Accept(r.m_collisionObject);
        if (!s || StartsInside(*r.m_collisionObject, from)) return m_closestHitFraction;
        auto it = hits.find(s->id);
        if (it != hits.end() && it->second.fraction <= r.m_hitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        int tri = r.m_localShapeInfo && s->built.kind == Collider::ShapeDesc::Kind::Mesh
                      ? r.m_localShapeInfo->m_triangleIndex
                      : -1;
        hits[s->id] = Hit{s, r.m_hitFraction, n, tri};
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep going: every collider along the ray
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    const ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ColliderState* s = filter.Accept(r.m_hitCollisionObject);
        // A shape the sphere already touches at the start is not a hit.
        if (!s || r.m_hitFraction <= btScalar(1e-9)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        best = s;
        return r.m_hitFraction;
    }
};

struct OverlapCollect : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::map<uint64_t, Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* other =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        if (const ColliderState* s = filter.Accept(other)) found.emplace(s->id, s->owner);
        return 0;
    }
};

bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
             double& length) {
    float m = direction.magnitude();
    if (!(m > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(m)) return false;
    length = std::min<double>(maxDistance, kMaxQueryDistance);
    from = ToBt(origin);
    to = from + ToBt(direction / m) * length;
    return true;
}

RaycastHit MakeHit(const btVector3& from, const btVector3& to, double length, btScalar fraction, const btVector3& normal,
                   const ColliderState* s, int triangle) {
    RaycastHit hit;
    hit.point = ToEngine(from.lerp(to, fraction));
    hit.normal = ToEngine(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = static_cast<float>(fraction * length);
    hit.collider = s->owner;
    hit.triangleIndex = triangle;
    return hit;
}

}  // namespace

bool World::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    bool hitTriggers, RaycastHit* hit) const {
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length)) return false;
    ClosestRay cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    cb.from = from;
    dynamics_.rayTest(from, to, cb);
    if (!cb.best) return false;
    if (hit) *hit = MakeHit(from, to, length, cb.m_closestHitFraction, cb.normal, cb.best, cb.triangle);
    return true;
}

std::vector<RaycastHit> World::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                          int layerMask, bool hitTriggers) const {
    std::vector<RaycastHit> out;
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length)) return out;
    AllRays cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    cb.from = from;
    dynamics_.rayTest(from, to, cb);
    for (auto& [id, h] : cb.hits) out.push_back(MakeHit(from, to, length, h.fraction, h.normal, h.collider, h.triangle));
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

bool World::SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                       int layerMask, bool hitTriggers, RaycastHit* hit) const {
    btVector3 from, to;
    double length = 0;
    if (!RayEnds(origin, direction, maxDistance, from, to, length) || !(radius > 0.0f)) return false;
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    dynamics_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.best) return false;
    if (hit) {
        *hit = MakeHit(from, to, length, cb.m_closestHitFraction, cb.normal, cb.best, -1);
        hit->point = ToEngine(cb.point);
    }
    return true;
}

std::vector<Collider*> World::OverlapSphere(const Vector3& position, float radius, int layerMask, bool hitTriggers) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f)) return out;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    OverlapCollect cb;
    cb.filter = {static_cast<uint32_t>(layerMask), hitTriggers};
    cb.probe = &probe;
    dynamics_.contactTest(&probe, cb);
    for (auto& [id, c] : cb.found) out.push_back(c);
    return out;
}

}  // namespace engine::physics::detail
