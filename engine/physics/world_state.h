#pragma once
// Inside of the physics layer: the records the world keeps for each collider and rigid body,
// shared by the world's parts, and the conversions between Bullet's types and ours. Only
// engine/physics includes this header.
//
// A collider's record is made by the collider registry when the collider is enabled and lives
// until it is disabled or destroyed. Its Bullet object points back at the record through a
// Proxy (the object's user pointer), which is how every Bullet callback finds its collider. A
// moving rigid body's record carries one Bullet rigid body with a compound of its solid
// colliders; a kinematic body's record carries none (its colliders move as kinematic objects).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics::detail {

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 ToEngine(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion ToEngine(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

struct ColliderState;
struct BodyState;

// A transform that colliders follow, and whether it moved since the last sync.
struct Watched {
    Transform* transform = nullptr;  // null once the transform is gone
    std::vector<ColliderState*> states;
    bool dirty = false;
};

// Owned states keyed by id, kept in id order in one vector: the step walks them several times,
// and a walk over a vector costs a fraction of a walk over a tree.
template <class T>
class IdMap {
  public:
    using Entry = std::pair<uint64_t, std::unique_ptr<T>>;
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    void insert(uint64_t id, std::unique_ptr<T> value) {
        auto it = Lower(id);
        if (it != entries_.end() && it->first == id)
            it->second = std::move(value);
        else
            entries_.emplace(it, id, std::move(value));
    }
    void erase(uint64_t id) {
        auto it = Lower(id);
        if (it != entries_.end() && it->first == id) entries_.erase(it);
    }

  private:
    typename std::vector<Entry>::iterator Lower(uint64_t id) {
        return std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const Entry& e, uint64_t key) { return e.first < key; });
    }
    std::vector<Entry> entries_;
};

// What a Bullet object stands for (its user pointer).
struct Proxy {
    enum class Kind : uint8_t { Collider, Body } kind = Kind::Collider;
    ColliderState* collider = nullptr;
    BodyState* body = nullptr;
};

inline const Proxy* ProxyOf(const btCollisionObject* o) {
    return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
}

// Whether the object's exact bounds (its broadphase proxy's, with the contact threshold around
// its shape) meet the box from `lo` to `hi`. The broadphase trees hand out objects whose
// fattened bounds meet a query's; a shape test with one whose exact bounds do not can find no
// contact, so a query asks this first.
inline bool ExactBoundsMeet(const btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi) {
    return TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax);
}

// How a collider takes part in the world.
enum class Role : uint8_t {
    Static,     // no rigid body: does not move by itself (may be moved by its transform)
    Kinematic,  // a kinematic rigid body's collider, or a character controller
    Follower,   // part of a moving rigid body: its own object only serves queries and triggers
};

// The components of an object that take contact callbacks, each with the callbacks it takes and
// its place in the object's list, as of GameObject::componentsVersion() `version`.
struct ContactListeners {
    struct Entry {
        Component* component = nullptr;
        uint32_t callbacks = 0;
        size_t index = 0;
    };
    bool known = false;
    uint64_t version = 0;
    std::vector<Entry> entries;
};

struct ControllerHit {
    Handle<Collider> other;
    Vector3 point;
    Vector3 normal;    // from the other collider towards the controller
    Vector3 velocity;  // the controller's, as asked for by the move
};

struct ColliderState {
    Collider* owner = nullptr;
    Transform* transform = nullptr;  // the owner's, which never changes
    Watched* watched = nullptr;
    CharacterController* controller = nullptr;
    uint64_t id = 0;
    Proxy proxy;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;  // null for an empty mesh
    std::unique_ptr<btTriangleMesh> triangles;
    Collider::ShapeDesc built;
    Vector3 builtScale;
    bool shapeDirty = true;
    bool inWorld = false;
    BodyState* body = nullptr;
    Role role = Role::Static;
    bool trigger = false;
    int layer = 0;
    // Transform as last read.
    Matrix4x4 world;
    Vector3 position;
    Vector3 scale = Vector3::one();
    bool poseKnown = false;
    const Transform* parent = nullptr;  // as last seen: a new parent may bring a new rigid body
    // Pose relative to a moving body (followers).
    btTransform childLocal = btTransform::getIdentity();
    int childIndex = -1;
    // Controllers (written by the kinematic mover, read by the contact tracker): what Moves
    // touched since the last step, and what was touching before.
    std::map<uint64_t, ControllerHit> moveHits;
    std::map<uint64_t, Handle<Collider>> touching;
    bool movedSinceStep = false;
    // The transform's world version when the pose was last read (0: read it again).
    uint32_t poseVersion = 0;
    // The contact tracker's: whether a component on its object (or its body's) listens to
    // trigger stays, as asked in step `stayAsked`.
    long stayAsked = -1;
    bool wantsStay = false;
    ContactListeners listeners;  // of the collider's object
};

struct BodyState {
    Rigidbody* owner = nullptr;
    uint64_t order = 0;
    Proxy proxy;
    int layer = 0;
    bool moving = false;  // not kinematic
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;  // by id; compound child i is children[i]
    bool inWorld = false;
    Vector3 writtenPosition;
    Quaternion writtenRotation;
    btVector3 preStepVelocity{0, 0, 0};
    btTransform preStep = btTransform::getIdentity();
    // Sphere swept along each step's motion so fast bodies cannot pass through thin walls.
    btVector3 sweepCenter{0, 0, 0};  // in the body's frame
    btScalar sweepRadius = 0;
    ContactListeners listeners;  // of the body's object
};

// The components' bookkeeping that only the world's parts touch (the components name this as
// their friend).
struct Access {
    static ColliderState* State(const Collider& c) { return c.state_; }
    static void SetState(Collider& c, ColliderState* s) { c.state_ = s; }
    static BodyState* State(const Rigidbody& rb) { return rb.state_; }
    static void SetState(Rigidbody& rb, BodyState* b) { rb.state_ = b; }
    // A body's velocities as kept while no Bullet body stands for it.
    static Vector3& StoredVelocity(Rigidbody& rb) { return rb.velocity_; }
    static const Vector3& StoredVelocity(const Rigidbody& rb) { return rb.velocity_; }
    static Vector3& StoredAngularVelocity(Rigidbody& rb) { return rb.angularVelocity_; }
    static const Vector3& StoredAngularVelocity(const Rigidbody& rb) { return rb.angularVelocity_; }
    // Forces, impulses and velocity changes gathered since the last step.
    static Rigidbody::PendingInputs& Pending(Rigidbody& rb) { return rb.pending_; }
    static void SetMoveResult(CharacterController& cc, CollisionFlags flags, const Vector3& velocity) {
        cc.collisionFlags_ = flags;
        cc.velocity_ = velocity;
    }
};

// Settings shared by every world (they outlive scene loads and the system itself).
struct Settings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = false;
    uint32_t ignoreMask[32] = {};  // bit b of entry a: layers a and b never touch
};
Settings& CurrentSettings();

// Whether the collision matrix keeps the two layers apart.
inline bool LayersIgnored(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (CurrentSettings().ignoreMask[a] >> b) & 1u;
}

}  // namespace engine::physics::detail
