#include "engine/physics/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"

namespace engine::physics::detail {

namespace {

constexpr btScalar kFriction = 0.6;
// Solid contacts count from this separation on (the contact offset of the solid shapes).
constexpr btScalar kCollisionSlop = 0.01;
constexpr float kMinDimension = 1e-4f;

const Proxy* ProxyOf(const btCollisionObject* o) {
    return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
}

std::pair<uint64_t, uint64_t> MakeKey(uint64_t a, uint64_t b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

bool NearlySame(const btTransform& a, const btTransform& b) {
    const btScalar eps = 1e-5;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > eps * eps) return false;
    return true;
}

// The Bullet shape for a description at a lossy scale. Meshes also fill `triangles`.
std::unique_ptr<btCollisionShape> BuildShape(const Collider::ShapeDesc& d, const Vector3& scale,
                                             std::unique_ptr<btTriangleMesh>& triangles,
                                             const Collider& owner) {
    using Kind = Collider::ShapeDesc::Kind;
    triangles.reset();
    switch (d.kind) {
        case Kind::Box: {
            Vector3 half = Vector3::Scale(d.size, scale) * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(std::max(std::fabs(half.x), kMinDimension),
                                                          std::max(std::fabs(half.y), kMinDimension),
                                                          std::max(std::fabs(half.z), kMinDimension)));
        }
        case Kind::Sphere: {
            float s = std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
            return std::make_unique<btSphereShape>(std::max(std::fabs(d.radius) * s, kMinDimension));
        }
        case Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float along = std::fabs(scale[axis]);
            float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float r = std::max(std::fabs(d.radius) * across, kMinDimension);
            float cylinder = std::max(std::fabs(d.height) * along - 2.0f * r, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case Kind::Mesh: {
            if (!d.mesh || d.mesh->empty()) return nullptr;
            const MeshData& m = *d.mesh;
            auto tm = std::make_unique<btTriangleMesh>(true, false);
            size_t dropped = 0;
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                uint32_t i0 = m.indices[i], i1 = m.indices[i + 1], i2 = m.indices[i + 2];
                if (i0 >= m.positions.size() || i1 >= m.positions.size() || i2 >= m.positions.size()) {
                    ++dropped;
                    continue;
                }
                tm->addTriangle(ToBt(Vector3::Scale(m.positions[i0], scale)),
                                ToBt(Vector3::Scale(m.positions[i1], scale)),
                                ToBt(Vector3::Scale(m.positions[i2], scale)), false);
            }
            if (dropped > 0)
                LogWarning("MeshCollider on '" + owner.name() + "': " + std::to_string(dropped) +
                           " triangles name missing vertices and were left out");
            if (tm->getNumTriangles() == 0) return nullptr;
            auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true, true);
            triangles = std::move(tm);
            return shape;
        }
    }
    return nullptr;
}

// Calls `call` on every live, awake component the object has when the call starts. The object
// is held by a handle: a callback may destroy it at once, and then the rest are skipped.
// Components leave an object's list only when their destruction is processed, so a pointer
// still found in the list is still alive. Objects where no component overrides the callback
// (`callback`, a Component::k...Callback bit) are skipped.
template <class F>
void SendToObject(GameObject* target, const Handle<Collider>& other, uint32_t callback, F call) {
    if (!target || !target->IsAlive() || !(target->overriddenCallbacks() & callback) ||
        !target->activeInHierarchy())
        return;
    Handle<GameObject> keep(target);
    const auto& components = target->components();
    constexpr size_t kInline = 48;
    Component* inlineList[kInline];
    std::vector<Component*> heapList;
    Component** list = inlineList;
    const size_t count = components.size();
    if (count > kInline) {
        heapList.resize(count);
        list = heapList.data();
    }
    for (size_t i = 0; i < count; ++i) list[i] = components[i].get();
    for (size_t i = 0; i < count; ++i) {
        if (!other) return;
        if (!keep) return;
        Component* c = list[i];
        const auto& now = target->components();
        if (i >= now.size() || now[i].get() != c) {
            auto still = std::find_if(now.begin(), now.end(), [c](const auto& p) { return p.get() == c; });
            if (still == now.end()) continue;
        }
        if (!c->lifeState().awoken || c->lifeState().destroying) continue;
        call(*c);
    }
}


// Trigger contacts only need to know whether two shapes overlap, not where or how deep, so the
// common pairs (spheres and capsules, a sphere and a box) are answered in closed form instead of
// by the general convex solver. The answer is -1 for pairs left to the solver.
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
        if (qa > 0) best = std::min(best, distance2(btClamped<btScalar>(-qb / (2 * qa), cuts[k], cuts[k + 1])));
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

}  // namespace

int OverlapInClosedForm(const btCollisionObject& x, const btCollisionObject& y) {
    const int xt = x.getCollisionShape()->getShapeType(), yt = y.getCollisionShape()->getShapeType();
    if (xt == SPHERE_SHAPE_PROXYTYPE && yt == CAPSULE_SHAPE_PROXYTYPE) return SphereMeetsCapsule(x, y) ? 1 : 0;
    if (yt == SPHERE_SHAPE_PROXYTYPE && xt == CAPSULE_SHAPE_PROXYTYPE) return SphereMeetsCapsule(y, x) ? 1 : 0;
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

void World::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                         const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Proxy* p0 = ProxyOf(o0);
    const Proxy* p1 = ProxyOf(o1);
    const bool triggerPair = p0 && p1 && p0->kind == Proxy::Kind::Collider &&
                             p1->kind == Proxy::Kind::Collider &&
                             (p0->collider->trigger || p1->collider->trigger);
    if (!triggerPair) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // As the dispatcher's own test: one side awake, neither told to ignore the other.
    if ((!o0->isActive() && !o1->isActive()) || !o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
    World& world = *static_cast<Dispatcher&>(dispatcher).world;
    int overlap = OverlapInClosedForm(*o0, *o1);
    if (overlap < 0) {
        // Any other shapes: the general solver, and a contact of negative distance.
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        overlap = 0;
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size() && !overlap; ++i)
                for (int j = 0; j < manifolds[i]->getNumContacts() && !overlap; ++j)
                    overlap = manifolds[i]->getContactPoint(j).getDistance() < 0;
        }
    }
    if (overlap) world.NoteTriggerContact(*p0->collider, *p1->collider);
}

void World::NoteTriggerContact(const ColliderState& a, const ColliderState& b) {
    const ColliderState* lo = a.id < b.id ? &a : &b;
    const ColliderState* hi = a.id < b.id ? &b : &a;
    stepContacts_.push_back({PairKey{lo->id, hi->id}, lo, hi, static_cast<int>(stepContacts_.size())});
}

World* CurrentWorld() {
    PhysicsSystem* s = PhysicsSystem::Instance();
    return s ? &s->world() : nullptr;
}

Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}

btTransform ColliderPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                         const Vector3& center, bool upright) {
    if (upright)
        return btTransform(btQuaternion::getIdentity(), ToBt(position + Vector3::Scale(center, scale)));
    Vector3 origin = position + rotation * Vector3::Scale(center, scale);
    return btTransform(ToBt(rotation), ToBt(origin));
}

bool World::FilterCallback::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* a = ProxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = ProxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && world->WantsPair(*a, *b);
}

World::World() : dispatcher_(&config_), dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
    filter_.world = this;
    dispatcher_.world = this;
    dispatcher_.setNearCallback(&World::NearCallback);
    dynamics_.getPairCache()->setOverlapFilterCallback(&filter_);
    dynamics_.setForceUpdateAllAabbs(false);
    dynamics_.setGravity(ToBt(CurrentSettings().gravity));
}

World::~World() {
    for (auto& [t, w] : watched_)
        if (w->transform) w->transform->SetObserver(nullptr, nullptr);
    for (auto& [id, s] : colliders_) {
        if (s->inWorld) dynamics_.removeCollisionObject(s->object.get());
        s->owner->state_ = nullptr;
    }
    for (auto& [order, b] : bodies_) {
        if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
        b->owner->state_ = nullptr;
    }
}

bool World::WantsPair(const Proxy& a, const Proxy& b) const {
    using K = Proxy::Kind;
    if (a.kind == K::Body && b.kind == K::Body)
        return a.body != b.body && !Ignored(a.body->layer, b.body->layer);
    if (a.kind == K::Body || b.kind == K::Body) {
        const BodyState* body = a.kind == K::Body ? a.body : b.body;
        const ColliderState* c = a.kind == K::Body ? b.collider : a.collider;
        // Triggers meet the body's own colliders instead; parts of moving bodies meet as bodies.
        if (c->trigger || c->role == Role::Follower) return false;
        return !Ignored(body->layer, c->layer);
    }
    const ColliderState* x = a.collider;
    const ColliderState* y = b.collider;
    if (!x->trigger && !y->trigger) return false;
    if (x->body && x->body == y->body) return false;
    if (x->role == Role::Static && y->role == Role::Static) return false;
    return !Ignored(x->layer, y->layer);
}

// ---------------------------------------------------------------------------------------------
// Colliders

std::pair<BodyState*, Role> World::RoleFor(const ColliderState& s) const {
    if (s.controller) return {nullptr, Role::Kinematic};
    Rigidbody* rb = s.owner->GetComponentInParent<Rigidbody>();
    if (!rb || !rb->state_) return {nullptr, Role::Static};
    return {rb->state_, rb->state_->moving ? Role::Follower : Role::Kinematic};
}

void World::ResolveRole(ColliderState& s) const {
    std::tie(s.body, s.role) = RoleFor(s);
}

bool World::RoleChanged(const ColliderState& s) const {
    auto [body, role] = RoleFor(s);
    return body != s.body || role != s.role;
}

bool World::ReadPose(ColliderState& s) {
    // The world matrix carries position and rotation at once; the transform keeps it for the
    // renderer and the next read, and no second chain of rotations is walked for the collider.
    const Matrix4x4 m = s.transform->localToWorldMatrix();
    const Vector3 sc = s.transform->lossyScale();
    bool changed = !s.poseKnown || std::memcmp(m.m, s.world.m, sizeof m.m) != 0 || !(sc == s.scale);
    s.world = m;
    s.position = {m.m[12], m.m[13], m.m[14]};
    s.scale = sc;
    s.poseKnown = true;
    return changed;
}

btTransform World::ColliderWorld(const ColliderState& s) const {
    if (s.controller) return ColliderPose(s.position, Quaternion::identity(), s.scale, s.built.center, true);
    // The rotation is the matrix with the lossy scale taken out of its columns.
    const float* m = s.world.m;
    if (s.scale.x == 0.0f || s.scale.y == 0.0f || s.scale.z == 0.0f)
        return btTransform(btQuaternion::getIdentity(), ToBt(s.position));
    const float ix = 1.0f / s.scale.x, iy = 1.0f / s.scale.y, iz = 1.0f / s.scale.z;
    const btMatrix3x3 basis(m[0] * ix, m[4] * iy, m[8] * iz, m[1] * ix, m[5] * iy, m[9] * iz, m[2] * ix,
                            m[6] * iy, m[10] * iz);
    const btVector3 origin = ToBt(s.position) + basis * ToBt(Vector3::Scale(s.built.center, s.scale));
    return btTransform(basis, origin);
}

btTransform World::BodyWorldFromTransform(const BodyState& b) const {
    Transform* tr = b.owner->transform();
    return btTransform(ToBt(tr->rotation()), ToBt(tr->position()));
}

void World::RebuildShape(ColliderState& s) {
    s.built = s.owner->Describe();
    s.builtScale = s.scale;
    s.shapeDirty = false;
    // The old shape may still be referenced by a body's compound until the caller re-adds.
    s.shape = BuildShape(s.built, s.scale, s.triangles, *s.owner);
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserPointer(&s.proxy);
        s.object->setFriction(kFriction);
    }
    s.object->setCollisionShape(s.shape.get());
}

void World::Watch(ColliderState& s) {
    std::unique_ptr<Watched>& slot = watched_[s.transform];
    if (!slot) {
        slot = std::make_unique<Watched>();
        slot->transform = s.transform;
        s.transform->SetObserver(this, slot.get());
    }
    slot->states.push_back(&s);
    s.watched = slot.get();
}

void World::Unwatch(ColliderState& s) {
    Watched* w = s.watched;
    if (!w) return;
    s.watched = nullptr;
    std::erase(w->states, &s);
    if (!w->states.empty()) return;
    if (w->dirty) std::erase(moved_, w);
    if (w->transform) {
        w->transform->SetObserver(nullptr, nullptr);
        watched_.erase(w->transform);
    } else {
        std::erase_if(orphans_, [w](const std::unique_ptr<Watched>& o) { return o.get() == w; });
    }
}

void World::WorldPoseChanged(void* cookie) {
    auto* w = static_cast<Watched*>(cookie);
    if (w->dirty) return;
    w->dirty = true;
    moved_.push_back(w);
}

void World::TransformGone(void* cookie) {
    auto* w = static_cast<Watched*>(cookie);
    auto it = watched_.find(w->transform);
    w->transform = nullptr;
    if (it != watched_.end()) {
        orphans_.push_back(std::move(it->second));
        watched_.erase(it);
    }
}

void World::MarkMoved(ColliderState& s) {
    if (s.watched && s.watched->transform)
        WorldPoseChanged(s.watched);
    else
        fullSync_ = true;
}

void World::DropFromLists(ColliderState& s) {
    Unwatch(s);
    std::erase(followers_, &s);
    std::erase(controllers_, &s);
}

void World::AddToWorld(ColliderState& s) {
    if (s.inWorld || !s.shape) return;
    int flags = s.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |=
        s.role == Role::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger || s.role == Role::Follower) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    s.object->forceActivationState(s.role == Role::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    if (s.role == Role::Follower) {
        s.childLocal = BodyWorldFromTransform(*s.body).inverse() * ColliderWorld(s);
        btTransform bodyWorld =
            s.body->body ? s.body->body->getWorldTransform() : BodyWorldFromTransform(*s.body);
        s.object->setWorldTransform(bodyWorld * s.childLocal);
    } else {
        s.object->setWorldTransform(ColliderWorld(s));
    }
    dynamics_.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    ++membershipVersion_;
    if (s.role == Role::Follower && std::find(followers_.begin(), followers_.end(), &s) == followers_.end())
        followers_.push_back(&s);
    if (s.role == Role::Follower && !s.trigger) {
        if (s.built.kind != Collider::ShapeDesc::Kind::Mesh)
            AddChild(*s.body, s);
        else
            LogWarning("MeshCollider on '" + s.owner->name() +
                       "' moves with a rigid body; it answers queries but is left out of the body's shape");
    }
}

void World::RemoveFromWorld(ColliderState& s) {
    if (!s.inWorld) return;
    if (s.childIndex >= 0 && s.body) RemoveChild(*s.body, s);
    dynamics_.removeCollisionObject(s.object.get());
    s.inWorld = false;
    ++membershipVersion_;
    // Whatever rested on it must notice.
    if (s.role == Role::Static || s.role == Role::Kinematic) WakeMovingBodies();
}

void World::Rebind(ColliderState& s) {
    RemoveFromWorld(s);
    ResolveRole(s);
    s.trigger = s.owner->isTrigger() && !s.controller;
    s.layer = s.owner->gameObject()->layer();
    AddToWorld(s);
}

void World::Register(Collider& c) {
    if (c.state_ || !c.gameObject()) return;
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.owner = &c;
    s.transform = c.transform();
    s.controller = dynamic_cast<CharacterController*>(&c);
    s.id = c.id_;
    s.proxy.kind = Proxy::Kind::Collider;
    s.proxy.collider = &s;
    s.layer = c.gameObject()->layer();
    s.trigger = c.isTrigger() && !s.controller;
    ResolveRole(s);
    ReadPose(s);
    s.parent = c.transform()->parent();
    RebuildShape(s);
    c.state_ = &s;
    colliders_.insert(s.id, std::move(owned));
    Watch(s);
    if (s.controller) controllers_.push_back(&s);
    AddToWorld(s);
}

void World::Unregister(Collider& c, bool destroying) {
    ColliderState* s = c.state_;
    if (!s) {
        if (destroying) FlushQueuedExits(c);
        return;
    }
    const uint64_t id = s->id;
    Handle<Collider> self(&c);
    GameObject* selfBody = BodyObjectOf(*s);

    // Contacts it ends.
    std::vector<std::pair<Handle<Collider>, Handle<GameObject>>> survivors;
    std::vector<KeyedPair> ended;
    std::erase_if(triggerPairs_, [&](KeyedPair& kp) {
        if (kp.key.first != id && kp.key.second != id) return false;
        ended.push_back(std::move(kp));
        return true;
    });
    for (KeyedPair& kp : ended) {
        Handle<Collider> other = kp.pair.a.get() == &c ? kp.pair.b : kp.pair.a;
        Collider* o = other.get();
        if (!o || suppressEvents_) continue;
        Handle<GameObject> otherBody(o->state_ ? BodyObjectOf(*o->state_) : nullptr);
        if (destroying) {
            survivors.emplace_back(other, otherBody);
        } else {
            Event e{Event::Type::TriggerExit, {}, {}, {}, {}, {}, {}};
            bool selfLower = id < o->id_;
            e.a = selfLower ? self : other;
            e.b = selfLower ? other : self;
            e.aBody = selfLower ? Handle<GameObject>(selfBody) : otherBody;
            e.bBody = selfLower ? otherBody : Handle<GameObject>(selfBody);
            queuedExits_.push_back(std::move(e));
        }
    }
    for (auto it = collisionPairs_.begin(); it != collisionPairs_.end();)
        it = (it->first.first == id || it->first.second == id) ? collisionPairs_.erase(it) : std::next(it);
    std::erase_if(stepContacts_, [id](const SeenPair& p) { return p.key.first == id || p.key.second == id; });
    lastContactKeys_.clear();
    for (ColliderState* other : controllers_) {
        other->moveHits.erase(id);
        other->touching.erase(id);
    }

    RemoveFromWorld(*s);
    DropFromLists(*s);
    c.state_ = nullptr;
    colliders_.erase(id);

    for (auto& [other, body] : survivors)
        if (Collider* o = other.get()) DeliverExitNow(c, *o, body.get());
    if (destroying) FlushQueuedExits(c);
}

void World::FlushQueuedExits(Collider& dying) {
    // Exits queued when it was disabled must reach the other side while the pointer is good.
    std::vector<std::pair<Handle<Collider>, Handle<GameObject>>> survivors;
    for (auto it = queuedExits_.begin(); it != queuedExits_.end();) {
        if (it->a.get() != &dying && it->b.get() != &dying) {
            ++it;
            continue;
        }
        bool dyingIsA = it->a.get() == &dying;
        survivors.emplace_back(dyingIsA ? it->b : it->a, dyingIsA ? it->bBody : it->aBody);
        it = queuedExits_.erase(it);
    }
    if (suppressEvents_) return;
    for (auto& [other, body] : survivors)
        if (Collider* o = other.get()) DeliverExitNow(dying, *o, body.get());
}

void World::Forget(Collider& c) {
    // Called from a destructor: the object around the collider may be half gone, so touch
    // nothing but the world's own records.
    ColliderState* s = c.state_;
    if (!s) return;
    const uint64_t id = s->id;
    std::erase_if(triggerPairs_, [&](const KeyedPair& kp) { return kp.key.first == id || kp.key.second == id; });
    std::erase_if(collisionPairs_,
                  [&](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
    std::erase_if(stepContacts_, [id](const SeenPair& p) { return p.key.first == id || p.key.second == id; });
    lastContactKeys_.clear();
    for (ColliderState* other : controllers_) {
        other->moveHits.erase(id);
        other->touching.erase(id);
    }
    if (s->inWorld) {
        if (s->childIndex >= 0 && s->body) {
            std::erase(s->body->children, s);
            RebuildBody(*s->body);
        }
        dynamics_.removeCollisionObject(s->object.get());
    }
    ++membershipVersion_;
    DropFromLists(*s);
    c.state_ = nullptr;
    colliders_.erase(id);
}

void World::ShapeChanged(Collider& c) {
    ColliderState* s = c.state_;
    if (!s) return;
    // Set to what it already was (a controller's height set every step): nothing to rebuild.
    if (!s->shapeDirty && s->object && c.Describe() == s->built) return;
    ReadPose(*s);
    RemoveFromWorld(*s);
    RebuildShape(*s);
    AddToWorld(*s);
}

void World::TriggerChanged(Collider& c) {
    if (ColliderState* s = c.state_) Rebind(*s);
}

void World::SyncCollider(ColliderState& s, bool boundsLater) {
    const Transform* tr = s.transform;
    if (const Transform* parent = tr->parent(); parent != s.parent) {
        s.parent = parent;
        if (RoleChanged(s)) Rebind(s);
    }
    int layer = s.owner->gameObject()->layer();
    // Most colliders (the map's, soldiers standing still) have not moved since the last step.
    const uint32_t version = tr->worldVersion();
    if (version != 0 && version == s.poseVersion && layer == s.layer && !s.shapeDirty) return;
    bool moved = ReadPose(s);
    s.poseVersion = tr->worldVersion();
    if (s.shapeDirty || !(s.scale == s.builtScale)) {
        RemoveFromWorld(s);
        s.layer = layer;
        RebuildShape(s);
        AddToWorld(s);
        return;
    }
    if (layer != s.layer) {
        s.layer = layer;
        if (s.inWorld) dynamics_.refreshBroadphaseProxy(s.object.get());
    }
    if (!moved || !s.inWorld) return;
    if (s.role == Role::Follower) {
        BodyState& b = *s.body;
        btTransform local = BodyWorldFromTransform(b).inverse() * ColliderWorld(s);
        if (!NearlySame(local, s.childLocal)) {
            s.childLocal = local;
            if (s.childIndex >= 0 && b.compound) b.compound->updateChildTransform(s.childIndex, local);
        }
        s.object->setWorldTransform(b.body->getWorldTransform() * s.childLocal);
    } else {
        s.object->setWorldTransform(ColliderWorld(s));
        if (s.role == Role::Static) staticMoved_ = true;
    }
    // A step right after the sync bounds every active object anew.
    if (!boundsLater || !s.object->isActive()) dynamics_.updateSingleAabb(s.object.get());
}

Bounds World::BoundsOf(const Collider& c) const {
    btVector3 lo, hi;
    if (const ColliderState* s = c.state_; s && s->shape) {
        s->shape->getAabb(s->object->getWorldTransform(), lo, hi);
    } else {
        Transform* tr = c.transform();
        if (!tr) return {};
        std::unique_ptr<btTriangleMesh> tris;
        Collider::ShapeDesc d = c.Describe();
        auto shape = BuildShape(d, tr->lossyScale(), tris, c);
        if (!shape) return Bounds(tr->position(), Vector3::zero());
        bool upright = dynamic_cast<const CharacterController*>(&c) != nullptr;
        shape->getAabb(ColliderPose(tr->position(), tr->rotation(), tr->lossyScale(), d.center, upright), lo,
                       hi);
    }
    Bounds b;
    b.SetMinMax(ToEngine(lo), ToEngine(hi));
    return b;
}

// ---------------------------------------------------------------------------------------------
// Bodies

void World::Register(Rigidbody& rb) {
    if (rb.state_ || !rb.gameObject()) return;
    auto owned = std::make_unique<BodyState>();
    BodyState& b = *owned;
    b.owner = &rb;
    b.order = nextBodyOrder_++;
    b.proxy.kind = Proxy::Kind::Body;
    b.proxy.body = &b;
    b.layer = rb.gameObject()->layer();
    b.moving = !rb.isKinematic();
    rb.state_ = &b;
    bodies_.insert(b.order, std::move(owned));
    if (b.moving) RebuildBody(b);
    ReattachSubtree(rb.gameObject());
}

void World::Unregister(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    if (b->body) {
        rb.velocity_ = ToEngine(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToEngine(b->body->getAngularVelocity());
        if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    std::vector<ColliderState*> attached;
    for (auto& [id, s] : colliders_)
        if (s->body == b) attached.push_back(s.get());
    for (ColliderState* s : attached) {
        if (s->inWorld) dynamics_.removeCollisionObject(s->object.get());
        s->inWorld = false;
        ++membershipVersion_;
        s->childIndex = -1;
        s->body = nullptr;
    }
    rb.state_ = nullptr;
    bodies_.erase(b->order);
    for (ColliderState* s : attached) {
        ResolveRole(*s);
        AddToWorld(*s);
    }
}

void World::Forget(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    if (b->body && b->inWorld) dynamics_.removeRigidBody(b->body.get());
    for (auto& [id, s] : colliders_) {
        if (s->body != b) continue;
        if (s->inWorld) dynamics_.removeCollisionObject(s->object.get());
        s->inWorld = false;
        ++membershipVersion_;
        s->childIndex = -1;
        s->body = nullptr;
        s->role = Role::Static;
        s->shapeDirty = true;  // back into the world at the next sync, if it lives on
        MarkMoved(*s);
    }
    rb.state_ = nullptr;
    bodies_.erase(b->order);
}

void World::BodySettingsChanged(Rigidbody& rb) {
    BodyState* b = rb.state_;
    if (!b) return;
    if (b->moving == rb.isKinematic()) {
        // Kinematic switched: the body and its colliders change kind.
        Unregister(rb);
        Register(rb);
        return;
    }
    if (b->moving) RebuildBody(*b);
}

void World::ReattachSubtree(GameObject* root) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
        ColliderState* s = c->state_;
        if (s && RoleChanged(*s)) Rebind(*s);
    }
}

void World::AddChild(BodyState& b, ColliderState& s) {
    auto pos = std::lower_bound(b.children.begin(), b.children.end(), &s,
                                [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    b.children.insert(pos, &s);
    RebuildBody(b);
}

void World::RemoveChild(BodyState& b, ColliderState& s) {
    std::erase(b.children, &s);
    s.childIndex = -1;
    RebuildBody(b);
}

void World::RebuildBody(BodyState& b) {
    if (!b.moving) return;
    Rigidbody& rb = *b.owner;
    btTransform pose = b.body ? b.body->getWorldTransform() : BodyWorldFromTransform(b);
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
    btScalar mass = std::max(rb.mass_, 1e-7f);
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
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
        Transform* tr = rb.transform();
        b.writtenPosition = tr->position();
        b.writtenRotation = tr->rotation();
    } else {
        b.body->setCollisionShape(compound.get());
        b.body->setMassProps(mass, inertia);
    }
    b.compound = std::move(compound);

    auto c = rb.constraints_;
    using RC = RigidbodyConstraints;
    b.body->setLinearFactor(btVector3(HasFlag(c, RC::FreezePositionX) ? 0 : 1,
                                      HasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                      HasFlag(c, RC::FreezePositionZ) ? 0 : 1));
    b.body->setAngularFactor(btVector3(HasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                                       HasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                       HasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
    b.body->setDamping(0, 0);  // drag is applied by ApplyBodyInputs, with no upper limit
    int flags = b.body->getFlags();
    b.body->setFlags(rb.useGravity_ ? (flags & ~BT_DISABLE_WORLD_GRAVITY)
                                    : (flags | BT_DISABLE_WORLD_GRAVITY));
    // Fast small bodies (thrown grenades) are swept by StopFastBodiesAtWalls.
    b.sweepRadius = 0;
    b.sweepCenter.setZero();
    if (b.compound->getNumChildShapes() > 0) b.compound->getBoundingSphere(b.sweepCenter, b.sweepRadius);
    b.body->updateInertiaTensor();
    dynamics_.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.body->setGravity(rb.useGravity_ ? ToBt(CurrentSettings().gravity) : btVector3(0, 0, 0));
    b.body->activate(true);
    b.inWorld = true;
}

void World::WakeMovingBodies() {
    for (auto& [order, b] : bodies_)
        if (b->body && b->inWorld) b->body->activate(true);
}

void World::GravityChanged() {
    btVector3 g = ToBt(CurrentSettings().gravity);
    dynamics_.setGravity(g);
    for (auto& [order, b] : bodies_) {
        if (!b->body) continue;
        if (b->owner->useGravity_) b->body->setGravity(g);
        b->body->activate(true);
    }
}

void World::MatrixChanged() {
    for (auto& [id, s] : colliders_)
        if (s->inWorld) dynamics_.refreshBroadphaseProxy(s->object.get());
    for (auto& [order, b] : bodies_)
        if (b->inWorld) dynamics_.refreshBroadphaseProxy(b->body.get());
    WakeMovingBodies();
}

Vector3 World::Velocity(const Rigidbody& rb) const {
    return rb.state_ && rb.state_->body ? ToEngine(rb.state_->body->getLinearVelocity()) : rb.velocity_;
}

void World::SetVelocity(Rigidbody& rb, const Vector3& v) {
    if (rb.state_ && rb.state_->body) {
        rb.state_->body->setLinearVelocity(ToBt(v));
        rb.state_->body->activate(true);
    }
}

Vector3 World::AngularVelocity(const Rigidbody& rb) const {
    return rb.state_ && rb.state_->body ? ToEngine(rb.state_->body->getAngularVelocity())
                                        : rb.angularVelocity_;
}

void World::SetAngularVelocity(Rigidbody& rb, const Vector3& w) {
    if (rb.state_ && rb.state_->body) {
        rb.state_->body->setAngularVelocity(ToBt(w));
        rb.state_->body->activate(true);
    }
}

bool World::IsSleeping(const Rigidbody& rb) const {
    return rb.state_ && rb.state_->body && !rb.state_->body->isActive();
}

void World::WakeUp(Rigidbody& rb) {
    if (rb.state_ && rb.state_->body) rb.state_->body->activate(true);
}

void World::Sleep(Rigidbody& rb) {
    if (!rb.state_ || !rb.state_->body) return;
    btRigidBody& body = *rb.state_->body;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void World::RegisterExisting(Scene& scene) {
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    for (Component* c : scene.components()) {
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(c)) bodies.push_back(rb);
        if (auto* col = dynamic_cast<Collider*>(c)) colliders.push_back(col);
    }
    for (Rigidbody* rb : bodies) Register(*rb);
    for (Collider* c : colliders) Register(*c);
}

// ---------------------------------------------------------------------------------------------
// The step

void World::SyncTransforms(bool boundsLater) {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld) continue;
        Transform* tr = b->owner->transform();
        int layer = b->owner->gameObject()->layer();
        if (layer != b->layer) {
            b->layer = layer;
            dynamics_.refreshBroadphaseProxy(b->body.get());
        }
        Vector3 p = tr->position();
        Quaternion r = tr->rotation();
        if (p == b->writtenPosition && r == b->writtenRotation) continue;
        // Moved by its transform: teleport, keeping the velocity.
        btTransform t(ToBt(r), ToBt(p));
        b->body->setWorldTransform(t);
        b->body->setInterpolationWorldTransform(t);
        b->body->activate(true);
        dynamics_.updateSingleAabb(b->body.get());
        b->writtenPosition = p;
        b->writtenRotation = r;
    }
    // Only colliders whose transforms moved need a look, unless a layer changed somewhere.
    const uint64_t layers = GameObject::layersVersion();
    if (fullSync_ || layers != layersSynced_) {
        fullSync_ = false;
        layersSynced_ = layers;
        for (Watched* w : moved_) w->dirty = false;
        moved_.clear();
        for (auto& [id, s] : colliders_) SyncCollider(*s, boundsLater);
    } else {
        moving_.swap(moved_);
        for (Watched* w : moving_) {
            w->dirty = false;
            if (!w->transform) continue;
            for (ColliderState* s : w->states) SyncCollider(*s, boundsLater);
        }
        moving_.clear();
    }
    if (staticMoved_) {
        staticMoved_ = false;
        WakeMovingBodies();
    }
}

void World::ApplyBodyInputs(float dt) {
    for (auto& [order, b] : bodies_) {
        Rigidbody& rb = *b->owner;
        if (b->body && b->inWorld) {
            btRigidBody& body = *b->body;
            btScalar mass = std::max(rb.mass_, 1e-7f);
            btVector3 dv = ToBt(rb.pendingForce_) * (btScalar(dt) / mass) + ToBt(rb.pendingVelocity_);
            btVector3 dw = body.getInvInertiaTensorWorld() *
                               (ToBt(rb.pendingTorque_) * btScalar(dt) + ToBt(rb.pendingAngularImpulse_)) +
                           ToBt(rb.pendingAngularAccel_) * btScalar(dt) + ToBt(rb.pendingAngularVelocity_);
            dv *= body.getLinearFactor();
            dw *= body.getAngularFactor();
            if (!dv.fuzzyZero() || !dw.fuzzyZero()) body.activate(true);
            btVector3 v = body.getLinearVelocity() + dv;
            btVector3 w = body.getAngularVelocity() + dw;
            v *= std::max<btScalar>(0, 1 - btScalar(rb.drag_) * dt);
            w *= std::max<btScalar>(0, 1 - btScalar(rb.angularDrag_) * dt);
            if (body.isActive()) {
                body.setLinearVelocity(v);
                body.setAngularVelocity(w);
            }
            b->preStepVelocity = body.getLinearVelocity();
            b->preStep = body.getWorldTransform();
        }
        rb.pendingForce_ = rb.pendingVelocity_ = rb.pendingTorque_ = Vector3::zero();
        rb.pendingAngularAccel_ = rb.pendingAngularImpulse_ = rb.pendingAngularVelocity_ = Vector3::zero();
    }
}

void World::WriteBackBodies() {
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld) continue;
        Rigidbody& rb = *b->owner;
        rb.velocity_ = ToEngine(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToEngine(b->body->getAngularVelocity());
        if (!b->body->isActive()) continue;
        const btTransform& t = b->body->getWorldTransform();
        Transform* tr = rb.transform();
        tr->set_position(ToEngine(t.getOrigin()));
        tr->set_rotation(ToEngine(t.getRotation()));
        b->writtenPosition = tr->position();
        b->writtenRotation = tr->rotation();
    }
    for (ColliderState* s : followers_) {
        if (s->role != Role::Follower || !s->inWorld || !s->body || !s->body->body) continue;
        s->object->setWorldTransform(s->body->body->getWorldTransform() * s->childLocal);
        dynamics_.updateSingleAabb(s->object.get());
    }
}

void World::StopFastBodiesAtWalls() {
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        const World* world = nullptr;
        const Proxy* self = nullptr;
        btVector3 motion{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return p && p != self && world->WantsPair(*self, *p);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(motion) >= 0) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    for (auto& [order, b] : bodies_) {
        if (!b->body || !b->inWorld || !b->body->isActive() || b->sweepRadius <= 0) continue;
        btTransform now = b->body->getWorldTransform();
        btVector3 from = b->preStep * b->sweepCenter;
        btVector3 to = now * b->sweepCenter;
        btVector3 motion = to - from;
        if (motion.length2() <= b->sweepRadius * b->sweepRadius * 0.25) continue;
        btSphereShape probe(b->sweepRadius * 0.8);
        Sweep cb(from, to);
        cb.world = this;
        cb.self = &b->proxy;
        cb.motion = motion;
        dynamics_.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), cb);
        if (!cb.hasHit()) continue;
        // Back to where it met the wall; the contact is resolved in the next step.
        now.setOrigin(now.getOrigin() - motion * (1 - cb.m_closestHitFraction));
        b->body->setWorldTransform(now);
        b->body->setInterpolationWorldTransform(now);
    }
}

void World::Step(float dt) {
    if (stepping_) {
        LogWarning("physics: a step was asked for from inside a contact callback and skipped");
        return;
    }
    stepping_ = true;
    SyncTransforms(dt > 0.0f);
    ApplyBodyInputs(dt);
    if (dt > 0.0f) {
        stepContacts_.clear();
        dynamics_.stepSimulation(dt, 0, dt);
    }
    ++steps_;
    StopFastBodiesAtWalls();
    WriteBackBodies();

    std::vector<Event> events = std::move(queuedExits_);
    queuedExits_.clear();
    CollectTriggerEvents(events);
    CollectCollisionEvents(events);
    if (suppressEvents_) events.clear();
    Dispatch(events);
    stepping_ = false;
}

bool World::WantsStay(const Collider* c) const {
    if (!c) return false;
    ColliderState* s = c->state_;
    if (s && s->stayAsked == steps_) return s->wantsStay;  // once per collider and step
    bool wants = c->gameObject()->overriddenCallbacks() & Component::kTriggerStayCallback;
    if (!wants) {
        GameObject* body = s ? BodyObjectOf(*s) : nullptr;
        wants = body && (body->overriddenCallbacks() & Component::kTriggerStayCallback);
    }
    if (s) {
        s->stayAsked = steps_;
        s->wantsStay = wants;
    }
    return wants;
}

GameObject* World::BodyObjectOf(const ColliderState& s) const {
    if (!s.body) return nullptr;
    GameObject* go = s.body->owner->gameObject();
    return go == s.owner->gameObject() ? nullptr : go;
}

Vector3 World::VelocityOf(const ColliderState& s, bool preStep) const {
    if (s.controller) return s.controller->velocity_;
    if (s.role == Role::Follower && s.body->body)
        return ToEngine(preStep ? s.body->preStepVelocity : s.body->body->getLinearVelocity());
    return Vector3::zero();
}

void World::CollectTriggerEvents(std::vector<Event>& out) {
    std::vector<SeenPair>& now = seenPairs_;
    now.clear();
    for (const SeenPair& seen : stepContacts_) {
        // A collider may have left the world or changed layer after the narrow phase.
        if (!seen.a->inWorld || !seen.b->inWorld || Ignored(seen.a->layer, seen.b->layer)) continue;
        now.push_back(seen);
    }
    // Found in the same order as in the last step (the broadphase keeps its pairs in order while
    // they last): the same contacts, so nothing entered or left, and the list need not be sorted
    // and merged again.
    bool same = now.size() == lastContactKeys_.size() && now.size() == triggerPairs_.size();
    for (size_t i = 0; same && i < now.size(); ++i) same = now[i].key == lastContactKeys_[i];
    if (same) {
        if (AnyStayListener())
            for (const KeyedPair& kp : triggerPairs_) AddStay(kp.pair, out);
        return;
    }
    lastContactKeys_.clear();
    for (const SeenPair& seen : now) lastContactKeys_.push_back(seen.key);
    // One entry per pair, the first found.
    std::sort(now.begin(), now.end(), [](const SeenPair& x, const SeenPair& y) {
        return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
    });
    now.erase(std::unique(now.begin(), now.end(), [](const SeenPair& x, const SeenPair& y) { return x.key == y.key; }),
              now.end());

    auto make = [&](Event::Type type, const TriggerPair& p) {
        Event e{type, p.a, p.b, {}, {}, {}, {}};
        if (Collider* a = p.a.get(); a && a->state_) e.aBody = BodyObjectOf(*a->state_);
        if (Collider* b = p.b.get(); b && b->state_) e.bBody = BodyObjectOf(*b->state_);
        return e;
    };
    // Both lists are sorted by key: walk them together. Exits, then enters, then stays, each
    // in key order.
    std::vector<KeyedPair> next;
    next.reserve(now.size());
    std::vector<Event> exits, enters;
    std::vector<size_t> stays;  // indices into `next` of pairs that were touching before
    size_t o = 0;
    for (const SeenPair& seen : now) {
        for (; o < triggerPairs_.size() && triggerPairs_[o].key < seen.key; ++o)
            exits.push_back(make(Event::Type::TriggerExit, triggerPairs_[o].pair));
        if (o < triggerPairs_.size() && triggerPairs_[o].key == seen.key) {
            stays.push_back(next.size());
            next.push_back(std::move(triggerPairs_[o++]));
        } else {
            next.push_back({seen.key, TriggerPair{Handle<Collider>(seen.a->owner), Handle<Collider>(seen.b->owner)}});
            enters.push_back(make(Event::Type::TriggerEnter, next.back().pair));
        }
    }
    for (; o < triggerPairs_.size(); ++o) exits.push_back(make(Event::Type::TriggerExit, triggerPairs_[o].pair));
    out.reserve(out.size() + exits.size() + enters.size() + stays.size());
    for (Event& e : exits) out.push_back(std::move(e));
    for (Event& e : enters) out.push_back(std::move(e));
    for (size_t i : stays) AddStay(next[i].pair, out);
    triggerPairs_ = std::move(next);
}

bool World::AnyStayListener() {
    const uint64_t components = GameObject::componentsVersion();
    if (listenersKnown_ && listenersAt_ == std::pair{components, membershipVersion_}) return anyStayListener_;
    anyStayListener_ = false;
    for (auto& [id, s] : colliders_) {
        if (!s->inWorld) continue;
        anyStayListener_ = WantsStay(s->owner);
        if (anyStayListener_) break;
    }
    listenersKnown_ = true;
    listenersAt_ = {components, membershipVersion_};
    return anyStayListener_;
}

void World::AddStay(const TriggerPair& p, std::vector<Event>& out) {
    // Stays nobody listens to are dropped here, before any handle is made for them.
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!WantsStay(a) && !WantsStay(b)) return;
    Event e{Event::Type::TriggerStay, p.a, p.b, {}, {}, {}, {}};
    if (a && a->state_) e.aBody = BodyObjectOf(*a->state_);
    if (b && b->state_) e.bBody = BodyObjectOf(*b->state_);
    out.push_back(std::move(e));
}

void World::CollectCollisionEvents(std::vector<Event>& out) {
    struct Seen {
        ColliderState* a = nullptr;  // lower id
        ColliderState* b = nullptr;
        std::vector<ContactPoint> points;  // as seen from a
    };
    std::map<PairKey, Seen> now;
    auto colliderFor = [](const Proxy* p, int index) -> ColliderState* {
        if (p->kind == Proxy::Kind::Collider) return p->collider;
        const auto& kids = p->body->children;
        if (kids.empty()) return nullptr;
        return index >= 0 && index < static_cast<int>(kids.size()) ? kids[static_cast<size_t>(index)]
                                                                   : kids.front();
    };
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const Proxy* p0 = ProxyOf(m->getBody0());
        const Proxy* p1 = ProxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        if (p0->kind == Proxy::Kind::Collider && p1->kind == Proxy::Kind::Collider) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() >= kCollisionSlop) continue;
            ColliderState* c0 = colliderFor(p0, pt.m_index0);
            ColliderState* c1 = colliderFor(p1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || c0->trigger || c1->trigger || Ignored(c0->layer, c1->layer))
                continue;
            bool zeroIsA = c0->id < c1->id;
            Seen& seen = now[MakeKey(c0->id, c1->id)];
            seen.a = zeroIsA ? c0 : c1;
            seen.b = zeroIsA ? c1 : c0;
            // The normal on body 1 points from body 1 towards body 0.
            Vector3 n = ToEngine(pt.m_normalWorldOnB);
            ContactPoint cp;
            cp.point = ToEngine((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5);
            cp.normal = zeroIsA ? n : -n;
            cp.separation = static_cast<float>(pt.getDistance());
            cp.thisCollider = seen.a->owner;
            cp.otherCollider = seen.b->owner;
            seen.points.push_back(cp);
        }
    }

    std::map<PairKey, Event> enters;
    auto addEnter = [&](const PairKey& key, ColliderState& a, ColliderState& b,
                        std::vector<ContactPoint> points, Vector3 va, Vector3 vb) {
        if (enters.count(key)) return;
        Event e{Event::Type::CollisionEnter,
                Handle<Collider>(a.owner),
                Handle<Collider>(b.owner),
                {},
                {},
                {},
                {}};
        e.aBody = BodyObjectOf(a);
        e.bBody = BodyObjectOf(b);
        e.forA.collider = b.owner;
        e.forA.rigidbody = b.body ? b.body->owner : nullptr;
        e.forA.relativeVelocity = vb - va;
        e.forB.collider = a.owner;
        e.forB.rigidbody = a.body ? a.body->owner : nullptr;
        e.forB.relativeVelocity = va - vb;
        for (const ContactPoint& p : points) {
            e.forA.contacts.push_back(p);
            ContactPoint q = p;
            q.normal = -p.normal;
            std::swap(q.thisCollider, q.otherCollider);
            e.forB.contacts.push_back(q);
        }
        enters.emplace(key, std::move(e));
    };
    std::map<PairKey, TriggerPair> current;
    for (auto& [key, seen] : now) {
        if (!collisionPairs_.count(key))
            addEnter(key, *seen.a, *seen.b, seen.points, VelocityOf(*seen.a, true),
                     VelocityOf(*seen.b, true));
        current.emplace(key, TriggerPair{Handle<Collider>(seen.a->owner), Handle<Collider>(seen.b->owner)});
    }
    collisionPairs_ = std::move(current);

    // What character controllers ran into during their moves.
    for (ColliderState* s : controllers_) {
        if (!s->movedSinceStep) continue;
        std::map<uint64_t, Handle<Collider>> touching;
        for (auto& [otherId, hit] : s->moveHits) {
            Collider* other = hit.other.get();
            if (!other || !other->state_) continue;
            touching.emplace(otherId, hit.other);
            if (s->touching.count(otherId)) continue;
            ColliderState& o = *other->state_;
            bool selfIsA = s->id < o.id;
            ContactPoint cp;
            cp.point = hit.point;
            cp.normal = selfIsA ? hit.normal : -hit.normal;
            cp.thisCollider = selfIsA ? s->owner : other;
            cp.otherCollider = selfIsA ? other : s->owner;
            Vector3 vOther = VelocityOf(o, true);
            addEnter(MakeKey(s->id, o.id), selfIsA ? *s : o, selfIsA ? o : *s, {cp},
                     selfIsA ? hit.velocity : vOther, selfIsA ? vOther : hit.velocity);
        }
        s->touching = std::move(touching);
        s->moveHits.clear();
        s->movedSinceStep = false;
    }
    for (auto& [key, e] : enters) out.push_back(std::move(e));
}

void World::Dispatch(std::vector<Event>& events) {
    for (const Event& e : events) Deliver(e);
}

void World::Deliver(const Event& e) {
    uint32_t callback = Component::kCollisionEnterCallback;
    if (e.type == Event::Type::TriggerEnter) callback = Component::kTriggerEnterCallback;
    if (e.type == Event::Type::TriggerStay) callback = Component::kTriggerStayCallback;
    if (e.type == Event::Type::TriggerExit) callback = Component::kTriggerExitCallback;
    auto side = [&](const Handle<Collider>& self, const Handle<GameObject>& body,
                    const Handle<Collider>& other, const Collision* collision) {
        Collider* me = self.get();
        Collider* them = other.get();
        if (!me || !them) return;
        auto call = [&](Component& c) {
            switch (e.type) {
                case Event::Type::TriggerEnter:
                    c.OnTriggerEnter(them);
                    break;
                case Event::Type::TriggerStay:
                    c.OnTriggerStay(them);
                    break;
                case Event::Type::TriggerExit:
                    c.OnTriggerExit(them);
                    break;
                case Event::Type::CollisionEnter:
                    c.OnCollisionEnter(*collision);
                    break;
            }
        };
        GameObject* own = me->gameObject();
        SendToObject(own, other, callback, call);
        if (GameObject* b = body.get(); b && b != own && self) SendToObject(b, other, callback, call);
    };
    side(e.a, e.aBody, e.b, &e.forA);
    side(e.b, e.bBody, e.a, &e.forB);
}

void World::DeliverExitNow(Collider& dying, Collider& survivor, GameObject* survivorBody) {
    Handle<Collider> dyingHandle(&dying);
    auto call = [&](Component& c) { c.OnTriggerExit(&dying); };
    GameObject* own = survivor.gameObject();
    SendToObject(own, dyingHandle, Component::kTriggerExitCallback, call);
    if (survivorBody && survivorBody != own)
        SendToObject(survivorBody, dyingHandle, Component::kTriggerExitCallback, call);
}

}  // namespace engine::physics::detail
