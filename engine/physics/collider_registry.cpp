/*
 * Keeps one record per registered collider and mirrors it as a Bullet collision object whose
 * flags, activation state and placement follow from the collider's role. Registration resolves the
 * role, reads the transform, builds the shape and then enters the world, and later changes go
 * through the same steps: out of the world with the old role, update, back in with the new one.
 * Syncing carries transform changes to Bullet before a step, and following carries simulated body
 * poses to the followers after it. The component's state pointer, the transform watch and the
 * follower and controller lists all point at a record without owning it, so they are cleared
 * before the record is erased.
 */
#include "engine/physics/collider_registry.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "engine/core/log.h"
#include "engine/physics/shapes.h"

namespace engine::physics::detail {

namespace {

constexpr btScalar kFriction = 0.6;

// Compares squared distances with the squared tolerance, so no square root is needed: origins
// 0.00002 apart give 4e-10 against 1e-10 and count as different. The tolerance absorbs the
// rounding left by multiplying with an inverse pose.
bool NearlySame(const btTransform& a, const btTransform& b) {
    const btScalar eps = 1e-5;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    for (int r = 0; r < 3; ++r)
        if ((a.getBasis()[r] - b.getBasis()[r]).length2() > eps * eps) return false;
    return true;
}

// The pose of a collider's Bullet object for a transform's world pose and lossy scale.
// Controllers stay upright whatever their rotation.
btTransform ColliderPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                         const Vector3& center, bool upright) {
    // The rotation is left out of the centre offset as well as the basis. With centre (0, 1, 0)
    // and scale (1, 2, 1) the origin lies 2 above the position, even when the transform is tilted.
    if (upright)
        return btTransform(btQuaternion::getIdentity(), ToBt(position + Vector3::Scale(center, scale)));
    Vector3 origin = position + rotation * Vector3::Scale(center, scale);
    return btTransform(ToBt(rotation), ToBt(origin));
}

}  // namespace

// Clears the components' state pointers, because the colliders can outlive the registry and would
// otherwise keep pointers to freed records.
ColliderRegistry::~ColliderRegistry() {
    for (auto& [id, s] : colliders_) {
        if (s->inWorld) dynamics_.removeCollisionObject(s->object.get());
        Access::SetState(*s->owner, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Coming and going

void ColliderRegistry::Add(Collider& c) {
    // A second Add for the same collider does nothing, and neither does one for a collider without
    // an object.
    if (Access::State(c) || !c.gameObject()) return;
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.owner = &c;
    s.transform = c.transform();
    s.controller = dynamic_cast<CharacterController*>(&c);
    s.id = c.physicsId();
    s.proxy.kind = Proxy::Kind::Collider;
    s.proxy.collider = &s;
    s.layer = c.gameObject()->layer();
    s.trigger = c.isTrigger() && !s.controller;
    // The order matters: the shape is built with the scale ReadPose stores, and AddToWorld needs
    // the role, the pose and the shape.
    ResolveRole(s);
    ReadPose(s);
    s.parent = c.transform()->parent();
    RebuildShape(s);
    Access::SetState(c, &s);
    // Moving the unique_ptr into the map leaves the record at its address, so `s` and the pointer
    // given to the component stay valid.
    colliders_.insert(s.id, std::move(owned));
    watch_.Watch(s);
    if (s.controller) controllers_.push_back(&s);
    AddToWorld(s);
}

void ColliderRegistry::Remove(Collider& c) {
    ColliderState* s = Access::State(c);
    if (!s) return;
    RemoveFromWorld(*s);
    DropFromLists(*s);
    Access::SetState(c, nullptr);
    colliders_.erase(c.physicsId());
}

// Works from the stored record instead of going through RemoveFromWorld, so it takes the object
// out without waking the bodies nearby.
void ColliderRegistry::Forget(Collider& c) {
    ColliderState* s = Access::State(c);
    if (!s) return;
    if (s->inWorld) {
        if (s->childIndex >= 0 && s->body) bodies_.RemoveChild(*s->body, *s);
        dynamics_.removeCollisionObject(s->object.get());
    }
    ++membershipVersion_;
    DropFromLists(*s);
    Access::SetState(c, nullptr);
    colliders_.erase(c.physicsId());
}

void ColliderRegistry::ShapeChanged(Collider& c) {
    ColliderState* s = Access::State(c);
    if (!s) return;
    // Set to what it already was (a controller's height set every step): nothing to rebuild.
    if (!s->shapeDirty && s->object && c.Describe() == s->built) return;
    // The pose is read first because the rebuild uses the stored scale, and AddToWorld places the
    // object from the stored pose.
    ReadPose(*s);
    RebuildInPlace(*s);
}

void ColliderRegistry::TriggerChanged(Collider& c) {
    // A full rebind is needed because the trigger setting decides both the contact response flag
    // and whether a follower is a child of the body's compound.
    if (ColliderState* s = Access::State(c)) Rebind(*s);
}

void ColliderRegistry::ReattachSubtree(GameObject* root) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
        ColliderState* s = Access::State(*c);
        if (s && RoleChanged(*s)) Rebind(*s);
    }
}

// Matches by body and not by world membership, so colliders with an empty shape are returned too.
// The pointers are good until one of these colliders is removed or forgotten.
std::vector<ColliderState*> ColliderRegistry::DetachFrom(const BodyState& b) {
    std::vector<ColliderState*> attached;
    for (auto& [id, s] : colliders_)
        if (s->body == &b) attached.push_back(s.get());
    for (ColliderState* s : attached) TakeOutOfBody(*s);
    return attached;
}

void ColliderRegistry::Rejoin(const std::vector<ColliderState*>& colliders) {
    for (ColliderState* s : colliders) {
        // The role is looked up afresh, so the body's state must already be what the colliders are
        // to join.
        ResolveRole(*s);
        AddToWorld(*s);
    }
}

void ColliderRegistry::OrphanFrom(const BodyState& b) {
    for (auto& [id, s] : colliders_) {
        if (s->body != &b) continue;
        TakeOutOfBody(*s);
        s->role = Role::Static;
        // The dirty flag gets the record past the early return in SyncCollider, and marking it as
        // moved makes the next sync visit it. The rebuild there puts it back into the world.
        s->shapeDirty = true;
        watch_.MarkMoved(*s);
    }
}

// Resets the record's side of the tie only: the body's compound is not touched, and no bodies are
// woken.
void ColliderRegistry::TakeOutOfBody(ColliderState& s) {
    if (s.inWorld) dynamics_.removeCollisionObject(s.object.get());
    s.inWorld = false;
    ++membershipVersion_;
    s.childIndex = -1;
    s.body = nullptr;
}

// These lists hold plain pointers, so this must run before the record is erased.
void ColliderRegistry::DropFromLists(ColliderState& s) {
    watch_.Unwatch(s);
    std::erase(followers_, &s);
    std::erase(controllers_, &s);
}

// ---------------------------------------------------------------------------------------------
// In and out of the Bullet world

void ColliderRegistry::AddToWorld(ColliderState& s) {
    if (s.inWorld || !s.shape) return;
    // The Bullet object is reused when a collider changes role, so the flags of the former role
    // are cleared before the new ones are set.
    int flags = s.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |=
        s.role == Role::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    // A solid follower gets this flag too: its contacts are resolved through the body's compound,
    // and a response from its own object would count them twice.
    if (s.trigger || s.role == Role::Follower) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    s.object->forceActivationState(s.role == Role::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    if (s.role == Role::Follower) {
        // The offset comes from the two transforms, but the object is placed at the simulated
        // body. With the body's transform at x = 2 and the collider at x = 3 the offset is 1; if
        // the simulated body is at 2.5, the object goes to 3.5.
        s.childLocal = RigidBodies::PoseFromTransform(*s.body).inverse() * ColliderWorld(s);
        btTransform bodyWorld =
            s.body->body ? s.body->body->getWorldTransform() : RigidBodies::PoseFromTransform(*s.body);
        s.object->setWorldTransform(bodyWorld * s.childLocal);
    } else {
        s.object->setWorldTransform(ColliderWorld(s));
    }
    dynamics_.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    ++membershipVersion_;
    // Leaving the world does not take a record off this list, so one that comes back may still be
    // on it and must not be added twice.
    if (s.role == Role::Follower && std::find(followers_.begin(), followers_.end(), &s) == followers_.end())
        followers_.push_back(&s);
    if (s.role == Role::Follower && !s.trigger) {
        if (s.built.kind != Collider::ShapeDesc::Kind::Mesh)
            bodies_.AddChild(*s.body, s);
        else
            LogWarning("MeshCollider on '" + s.owner->name() +
                       "' moves with a rigid body; it answers queries but is left out of the body's shape");
    }
}

void ColliderRegistry::RemoveFromWorld(ColliderState& s) {
    if (!s.inWorld) return;
    if (s.childIndex >= 0 && s.body) bodies_.RemoveChild(*s.body, s);
    // Whatever rested on it must notice.
    const bool supports = s.role == Role::Static || s.role == Role::Kinematic;
    // The bounds are read before the removal, since Bullet destroys the broadphase proxy that
    // holds them.
    btVector3 lo, hi;
    if (supports) BoundsWithReach(s, lo, hi);
    dynamics_.removeCollisionObject(s.object.get());
    s.inWorld = false;
    ++membershipVersion_;
    if (supports) bodies_.WakeMovingWithin(lo, hi);
}

// The object must be in the world, as the bounds come from its proxy. A proxy spanning 0 to 1 on
// an axis gives -0.1 to 1.1.
void ColliderRegistry::BoundsWithReach(const ColliderState& s, btVector3& lo, btVector3& hi) const {
    constexpr btScalar kReach = 0.1;
    const btVector3 reach(kReach, kReach, kReach);
    const btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
    lo = proxy->m_aabbMin - reach;
    hi = proxy->m_aabbMax + reach;
}

// Removal comes first because it needs the old role and body: they decide which compound loses a
// child and whether bodies nearby are woken.
void ColliderRegistry::Rebind(ColliderState& s) {
    RemoveFromWorld(s);
    ResolveRole(s);
    s.trigger = s.owner->isTrigger() && !s.controller;
    s.layer = s.owner->gameObject()->layer();
    AddToWorld(s);
}

// A controller ignores any rigid body above it. A Rigidbody that has no physics state counts as
// none, which makes the collider static.
std::pair<BodyState*, Role> ColliderRegistry::RoleFor(const ColliderState& s) const {
    if (s.controller) return {nullptr, Role::Kinematic};
    Rigidbody* rb = s.owner->GetComponentInParent<Rigidbody>();
    BodyState* b = rb ? Access::State(*rb) : nullptr;
    if (!b) return {nullptr, Role::Static};
    return {b, b->moving ? Role::Follower : Role::Kinematic};
}

void ColliderRegistry::ResolveRole(ColliderState& s) const {
    std::tie(s.body, s.role) = RoleFor(s);
}

bool ColliderRegistry::RoleChanged(const ColliderState& s) const {
    auto [body, role] = RoleFor(s);
    return body != s.body || role != s.role;
}

void ColliderRegistry::RebuildShape(ColliderState& s) {
    s.built = s.owner->Describe();
    // Kept apart from the current scale because ReadPose overwrites that one. A rescale read
    // outside a sync is still noticed by comparing the two.
    s.builtScale = s.scale;
    s.shapeDirty = false;
    // The old shape may still be referenced by a body's compound until the caller re-adds.
    s.shape = BuildShape(s.built, s.scale, s.triangles, *s.owner);
    // The object is made once and kept across rebuilds, so its user pointer keeps leading back to
    // this record.
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserPointer(&s.proxy);
        s.object->setFriction(kFriction);
    }
    // The shape is null when there is nothing to build, and AddToWorld then leaves the object out.
    s.object->setCollisionShape(s.shape.get());
}

void ColliderRegistry::RebuildInPlace(ColliderState& s) {
    RemoveFromWorld(s);
    RebuildShape(s);
    AddToWorld(s);
}

// ---------------------------------------------------------------------------------------------
// Poses

bool ColliderRegistry::ReadPose(ColliderState& s) {
    // The world matrix carries position and rotation at once; the transform keeps it for the
    // renderer and the next read, and no second chain of rotations is walked for the collider.
    const Matrix4x4 m = s.transform->localToWorldMatrix();
    const Vector3 sc = s.transform->lossyScale();
    // The bytes are compared exactly, so the smallest change counts as a move. The first read
    // always does.
    bool changed = !s.poseKnown || std::memcmp(m.m, s.world.m, sizeof m.m) != 0 || !(sc == s.scale);
    s.world = m;
    s.position = {m.m[12], m.m[13], m.m[14]};
    s.scale = sc;
    s.poseKnown = true;
    return changed;
}

btTransform ColliderRegistry::ColliderWorld(const ColliderState& s) const {
    if (s.controller) return ColliderPose(s.position, Quaternion::identity(), s.scale, s.built.center, true);
    // The rotation is the matrix with the lossy scale taken out of its columns.
    const float* m = s.world.m;
    if (s.scale == Vector3::one()) {
        // Most colliders (every hit box) are unscaled: the columns are the rotation as they are.
        const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
        return btTransform(basis, ToBt(s.position) + basis * ToBt(s.built.center));
    }
    // A zero scale has no inverse and the rotation can't be recovered from the matrix, so the
    // object sits unrotated at the position.
    if (s.scale.x == 0.0f || s.scale.y == 0.0f || s.scale.z == 0.0f)
        return btTransform(btQuaternion::getIdentity(), ToBt(s.position));
    const float ix = 1.0f / s.scale.x, iy = 1.0f / s.scale.y, iz = 1.0f / s.scale.z;
    // The matrix is stored by columns and btMatrix3x3 takes rows, hence the order of the indices.
    // With an x scale of 2, a first column of (2, 0, 0) becomes (1, 0, 0).
    const btMatrix3x3 basis(m[0] * ix, m[4] * iy, m[8] * iz, m[1] * ix, m[5] * iy, m[9] * iz, m[2] * ix,
                            m[6] * iy, m[10] * iz);
    const btVector3 origin = ToBt(s.position) + basis * ToBt(Vector3::Scale(s.built.center, s.scale));
    return btTransform(basis, origin);
}

void ColliderRegistry::SyncTransforms(bool boundsLater) {
    // Only colliders whose transforms moved need a look, unless a layer changed somewhere.
    if (watch_.TakeFullSync()) {
        for (auto& [id, s] : colliders_) SyncCollider(*s, boundsLater);
    } else {
        watch_.ForEachMoved([&](ColliderState& s) { SyncCollider(s, boundsLater); });
    }
    // Waking waits until all moved colliders are in place, and handles their swept boxes in one
    // call.
    bodies_.WakeMovingWithin(staticSweeps_);
    staticSweeps_.clear();
}

void ColliderRegistry::SyncCollider(ColliderState& s, bool boundsLater) {
    // Runs before the early return, so a changed parent is handled whatever the transform's
    // version says.
    CheckParent(s);
    int layer = s.owner->gameObject()->layer();
    // Most colliders (the map's, soldiers standing still) have not moved since the last step.
    const uint32_t version = s.transform->worldVersion();
    // Version 0 is never taken as unchanged, so such a transform is read again.
    if (version != 0 && version == s.poseVersion && layer == s.layer && !s.shapeDirty) return;
    bool moved = ReadPose(s);
    s.poseVersion = s.transform->worldVersion();
    if (s.shapeDirty || !(s.scale == s.builtScale)) {
        s.layer = layer;
        // Re-entering the world sets the pose, the bounds and the proxy, so none of the steps
        // below are needed.
        RebuildInPlace(s);
        return;
    }
    if (layer != s.layer) {
        s.layer = layer;
        // Bullet makes a new proxy, which drops the overlapping pairs found under the old layer.
        if (s.inWorld) dynamics_.refreshBroadphaseProxy(s.object.get());
    }
    if (!moved || !s.inWorld) return;
    MoveObject(s);
    if (s.role == Role::Static) {
        SweepStatic(s);
        return;
    }
    // A step right after the sync bounds every active object anew.
    if (!boundsLater || !s.object->isActive()) dynamics_.updateSingleAabb(s.object.get());
}

// Static objects sleep: their bounds are set here, and the span from the old bounds to the new
// ones (and a contact's reach around it) is noted for waking the bodies there.
void ColliderRegistry::SweepStatic(ColliderState& s) {
    btVector3 lo, hi, newLo, newHi;
    // The object already has its new pose, but its proxy holds the old bounds until
    // updateSingleAabb runs. Proxy bounds going from 0..1 to 3..4 on an axis give a sweep of -0.1
    // to 4.1.
    BoundsWithReach(s, lo, hi);
    dynamics_.updateSingleAabb(s.object.get());
    BoundsWithReach(s, newLo, newHi);
    lo.setMin(newLo);
    hi.setMax(newHi);
    staticSweeps_.emplace_back(lo, hi);
}

// Finding the role means searching the parents for a rigid body, so it is done here only when the
// direct parent differs from the one last seen.
void ColliderRegistry::CheckParent(ColliderState& s) {
    const Transform* parent = s.transform->parent();
    if (parent == s.parent) return;
    s.parent = parent;
    if (RoleChanged(s)) Rebind(s);
}

void ColliderRegistry::MoveObject(ColliderState& s) {
    if (s.role == Role::Follower) {
        MoveFollower(s);
        return;
    }
    s.object->setWorldTransform(ColliderWorld(s));
}

void ColliderRegistry::MoveFollower(ColliderState& s) {
    BodyState& b = *s.body;
    btTransform local = RigidBodies::PoseFromTransform(b).inverse() * ColliderWorld(s);
    // When the body carries the collider along, both transforms move together and the offset stays
    // the same, so the compound is updated only for a real shift against the body.
    if (!NearlySame(local, s.childLocal)) {
        s.childLocal = local;
        if (s.childIndex >= 0 && b.compound) b.compound->updateChildTransform(s.childIndex, local);
    }
    s.object->setWorldTransform(b.body->getWorldTransform() * s.childLocal);
}

void ColliderRegistry::PlaceMoved(ColliderState& s) {
    // The pose version is not updated here: the next sync reads the transform once more and finds
    // the same matrix.
    ReadPose(s);
    s.object->setWorldTransform(ColliderWorld(s));
    dynamics_.updateSingleAabb(s.object.get());
}

void ColliderRegistry::FollowBodies() {
    for (ColliderState* s : followers_) {
        // The list can hold records that have since changed role or left the world; they are
        // passed over here.
        if (s->role != Role::Follower || !s->inWorld || !s->body || !s->body->body) continue;
        s->object->setWorldTransform(s->body->body->getWorldTransform() * s->childLocal);
        dynamics_.updateSingleAabb(s->object.get());
    }
}

void ColliderRegistry::RefreshProxies() {
    for (auto& [id, s] : colliders_)
        if (s->inWorld) dynamics_.refreshBroadphaseProxy(s->object.get());
}

Bounds ColliderRegistry::BoundsOf(const Collider& c) const {
    btVector3 lo, hi;
    // A registered collider answers with its Bullet object's pose, which may lag behind the
    // transform until the next sync. The others get a temporary shape at the transform's present
    // pose.
    if (const ColliderState* s = Access::State(c); s && s->shape) {
        s->shape->getAabb(s->object->getWorldTransform(), lo, hi);
    } else {
        Transform* tr = c.transform();
        if (!tr) return {};
        // Declared before the shape so that it is destroyed after it, since a Bullet mesh shape
        // refers to its triangles without owning them.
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

}  // namespace engine::physics::detail
