#include "engine/physics/closed_form_overlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::physics::detail {

namespace {

struct Segment {
    btVector3 a, b;
    btScalar radius;
};

bool AsSegment(const btCollisionObject& o, Segment& out) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.a = out.b = t.getOrigin();
            out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
            out.a = t.getOrigin() - axis;
            out.b = t.getOrigin() + axis;
            out.radius = c->getRadius();
            return true;
        }
        default:
            return false;
    }
}

// Squared distance between two segments (both may be points).
btScalar SegmentDistance2(const Segment& s, const Segment& t) {
    const btVector3 d1 = s.b - s.a, d2 = t.b - t.a, r = s.a - t.a;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    const btScalar eps = 1e-12;
    btScalar u = 0, v = 0;
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        v = btClamped<btScalar>(f / e, 0, 1);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            u = btClamped<btScalar>(-c / a, 0, 1);
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            u = denom > eps ? btClamped<btScalar>((b * f - c * e) / denom, 0, 1) : 0;
            v = (b * u + f) / e;
            if (v < 0) {
                v = 0;
                u = btClamped<btScalar>(-c / a, 0, 1);
            } else if (v > 1) {
                v = 1;
                u = btClamped<btScalar>((b - c) / a, 0, 1);
            }
        }
    }
    return ((s.a + d1 * u) - (t.a + d2 * v)).length2();
}

// Whether a segment swept by a radius (a sphere or a capsule) reaches into a box. The squared
// distance from the segment's points to the box is convex along the segment and quadratic
// between the points where the segment crosses a face plane, so its least value is at one of
// those points, an end, or the vertex of one of the pieces.
bool SegmentInBox(const Segment& seg, const btCollisionObject& box) {
    const auto* shape = static_cast<const btBoxShape*>(box.getCollisionShape());
    const btVector3 half = shape->getHalfExtentsWithMargin();
    const btTransform& t = box.getWorldTransform();
    const btVector3 a = t.invXform(seg.a);
    const btVector3 d = t.invXform(seg.b) - a;
    auto distance2 = [&](btScalar u) {
        btScalar sum = 0;
        for (int i = 0; i < 3; ++i) {
            btScalar p = a[i] + d[i] * u;
            btScalar out = std::max<btScalar>(std::fabs(p) - half[i], 0);
            sum += out * out;
        }
        return sum;
    };
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar face : {-half[i], half[i]}) {
            btScalar u = (face - a[i]) / d[i];
            if (u > 0 && u < 1) cuts[n++] = u;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight: in place
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    const btScalar reach = seg.radius * seg.radius;
    btScalar best = distance2(0);
    for (int k = 0; k + 1 < n; ++k) {
        best = std::min(best, distance2(cuts[k + 1]));
        // The piece's quadratic: the axes outside the box in the middle of the piece.
        const btScalar mid = (cuts[k] + cuts[k + 1]) * 0.5;
        btScalar qa = 0, qb = 0;
        for (int i = 0; i < 3; ++i) {
            btScalar p = a[i] + d[i] * mid;
            if (std::fabs(p) <= half[i]) continue;
            btScalar face = p > 0 ? half[i] : -half[i];
            qa += d[i] * d[i];
            qb += 2 * d[i] * (a[i] - face);
        }
        if (qa > 0)
            best = std::min(best, distance2(btClamped<btScalar>(-qb / (2 * qa), cuts[k], cuts[k + 1])));
        if (best < reach) return true;
    }
    return best < reach;
}

// The most common pair (a soldier's noticing sphere and a hit box): the sphere's centre against
// the capsule's core segment.
bool SphereMeetsCapsule(const btCollisionObject& sphere, const btCollisionObject& capsule) {
    const btScalar r = static_cast<const btSphereShape*>(sphere.getCollisionShape())->getRadius();
    const auto* c = static_cast<const btCapsuleShape*>(capsule.getCollisionShape());
    const btTransform& t = capsule.getWorldTransform();
    const btVector3 half = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
    const btVector3 d = sphere.getWorldTransform().getOrigin() - t.getOrigin();
    const btScalar len2 = half.length2();
    const btScalar u = len2 > 1e-12 ? btClamped<btScalar>(d.dot(half) / len2, -1, 1) : 0;
    const btScalar reach = r + c->getRadius();
    return (d - half * u).length2() < reach * reach;
}

bool Round(int shapeType) {
    return shapeType == SPHERE_SHAPE_PROXYTYPE || shapeType == CAPSULE_SHAPE_PROXYTYPE;
}

// Whether the broadphase's exact bounds of the two (each shape's with the contact threshold
// around it) miss each other: then the shapes cannot overlap.
bool BoundsApart(const btCollisionObject& x, const btCollisionObject& y) {
    const btBroadphaseProxy* px = x.getBroadphaseHandle();
    const btBroadphaseProxy* py = y.getBroadphaseHandle();
    return px && py && !TestAabbAgainstAabb2(px->m_aabbMin, px->m_aabbMax, py->m_aabbMin, py->m_aabbMax);
}

}  // namespace

int OverlapInClosedForm(const btCollisionObject& x, const btCollisionObject& y) {
    const int xt = x.getCollisionShape()->getShapeType(), yt = y.getCollisionShape()->getShapeType();
    const bool xr = Round(xt), yr = Round(yt);
    if (!(xr && (yr || yt == BOX_SHAPE_PROXYTYPE)) && !(yr && xt == BOX_SHAPE_PROXYTYPE)) return -1;
    if (BoundsApart(x, y)) return 0;
    if (xt == SPHERE_SHAPE_PROXYTYPE && yt == CAPSULE_SHAPE_PROXYTYPE)
        return SphereMeetsCapsule(x, y) ? 1 : 0;
    if (yt == SPHERE_SHAPE_PROXYTYPE && xt == CAPSULE_SHAPE_PROXYTYPE)
        return SphereMeetsCapsule(y, x) ? 1 : 0;
    Segment s, t;
    const bool xs = AsSegment(x, s), ys = AsSegment(y, t);
    if (xs && ys) {
        const btScalar reach = s.radius + t.radius;
        return SegmentDistance2(s, t) < reach * reach ? 1 : 0;
    }
    if (xs && yt == BOX_SHAPE_PROXYTYPE) return SegmentInBox(s, y) ? 1 : 0;
    if (ys && xt == BOX_SHAPE_PROXYTYPE) return SegmentInBox(t, x) ? 1 : 0;
    return -1;
}

}  // namespace engine::physics::detail
