#pragma once
// Inside of the physics layer: the Bullet world and the bookkeeping that ties its objects to the
// components. Only engine/physics includes this header.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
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

// How a collider takes part in the world.
enum class Role : uint8_t {
    Static,     // no rigid body: does not move by itself (may be moved by its transform)
    Kinematic,  // a kinematic rigid body's collider, or a character controller
    Follower,   // part of a moving rigid body: its own object only serves queries and triggers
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
    // Controllers: what Moves touched since the last step, and what was touching before.
    std::map<uint64_t, ControllerHit> moveHits;
    std::map<uint64_t, Handle<Collider>> touching;
    bool movedSinceStep = false;
    // The transform's world version when the pose was last read (0: read it again).
    uint32_t poseVersion = 0;
    // Whether a component on its object (or its body's) listens to trigger stays, as asked in
    // step `stayAsked`.
    long stayAsked = -1;
    bool wantsStay = false;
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

// The pose of a collider's Bullet object for a transform's world pose and lossy scale.
// Controllers stay upright whatever their rotation.
btTransform ColliderPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                         const Vector3& center, bool upright);

class World final : public TransformObserver {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Components come and go.
    void Register(Collider& c);
    void Unregister(Collider& c, bool destroying);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void ShapeChanged(Collider& c);
    void TriggerChanged(Collider& c);
    void BodySettingsChanged(Rigidbody& rb);
    // Picks up components that were enabled before the world existed.
    void RegisterExisting(Scene& scene);
    void Forget(Collider& c);  // destructor without OnDisable: drop without events
    void Forget(Rigidbody& rb);

    // Settings.
    void GravityChanged();
    void MatrixChanged();
    void SetSuppressEvents(bool suppress) { suppressEvents_ = suppress; }

    // The frame.
    // Reads every collider's transform. `boundsLater`: a step follows at once, which bounds the
    // moving objects itself.
    void SyncTransforms(bool boundsLater = false);
    void Step(float dt);

    // Queries.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 bool hitTriggers, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, bool hitTriggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                    int layerMask, bool hitTriggers, RaycastHit* hit) const;
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask,
                                         bool hitTriggers);
    Bounds BoundsOf(const Collider& c) const;

    // Controllers.
    CollisionFlags Move(CharacterController& cc, const Vector3& motion);

    // Bodies.
    Vector3 Velocity(const Rigidbody& rb) const;
    void SetVelocity(Rigidbody& rb, const Vector3& v);
    Vector3 AngularVelocity(const Rigidbody& rb) const;
    void SetAngularVelocity(Rigidbody& rb, const Vector3& w);
    bool IsSleeping(const Rigidbody& rb) const;
    void WakeUp(Rigidbody& rb);
    void Sleep(Rigidbody& rb);

    // The collision filter asks this.
    bool WantsPair(const Proxy& a, const Proxy& b) const;

    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    long stepCount() const { return steps_; }

    // Transforms of colliders tell the world when they move.
    void WorldPoseChanged(void* cookie) override;
    void TransformGone(void* cookie) override;

    // Trigger contacts found by the narrow phase of a step (the dispatcher's near callback).
    void NoteTriggerContact(const ColliderState& a, const ColliderState& b);

  private:
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        World* world = nullptr;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    struct FilterCallback : btOverlapFilterCallback {
        const World* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct TriggerPair {
        Handle<Collider> a, b;
    };
    // Trigger contacts in the order of their keys (lower id first).
    struct KeyedPair {
        PairKey key;
        TriggerPair pair;
    };
    struct SeenPair {
        PairKey key;
        const ColliderState* a;
        const ColliderState* b;
        int manifold;
    };
    struct Event {
        enum class Type { TriggerExit, TriggerEnter, TriggerStay, CollisionEnter } type;
        Handle<Collider> a, b;            // a has the lower id
        Handle<GameObject> aBody, bBody;  // rigid-body objects other than the colliders' own
        Collision forA, forB;             // collision events only
    };

    // Collider plumbing.
    void Watch(ColliderState& s);
    void Unwatch(ColliderState& s);
    void MarkMoved(ColliderState& s);
    void DropFromLists(ColliderState& s);  // before a state is deleted
    void AddToWorld(ColliderState& s);
    void RemoveFromWorld(ColliderState& s);
    void Rebind(ColliderState& s);  // role, body or trigger may have changed
    std::pair<BodyState*, Role> RoleFor(const ColliderState& s) const;
    void ResolveRole(ColliderState& s) const;
    bool RoleChanged(const ColliderState& s) const;
    void RebuildShape(ColliderState& s);
    bool ReadPose(ColliderState& s);  // true when the transform moved or rescaled
    btTransform ColliderWorld(const ColliderState& s) const;
    void SyncCollider(ColliderState& s, bool boundsLater);
    // Body plumbing.
    void AddChild(BodyState& b, ColliderState& s);
    void RemoveChild(BodyState& b, ColliderState& s);
    void RebuildBody(BodyState& b);
    btTransform BodyWorldFromTransform(const BodyState& b) const;
    void ReattachSubtree(GameObject* root);
    void WakeMovingBodies();
    // Step parts.
    void ApplyBodyInputs(float dt);
    void WriteBackBodies();
    void StopFastBodiesAtWalls();
    void CollectTriggerEvents(std::vector<Event>& out);
    void CollectCollisionEvents(std::vector<Event>& out);
    void CollectControllerEvents(std::vector<Event>& out);
    void Dispatch(std::vector<Event>& events);
    void Deliver(const Event& e);
    void FlushQueuedExits(Collider& dying);
    void DeliverExitNow(Collider& dying, Collider& survivor, GameObject* survivorBody);
    GameObject* BodyObjectOf(const ColliderState& s) const;
    bool WantsStay(const Collider* c) const;
    void AddStay(const TriggerPair& p, std::vector<Event>& out);
    // Whether any collider in the world has a listener for trigger stays (kept until a component
    // or a collider comes or goes).
    bool AnyStayListener();
    Vector3 VelocityOf(const ColliderState& s, bool preStep) const;
    bool Ignored(int layerA, int layerB) const { return LayersIgnored(layerA, layerB); }
    struct MoveContext;
    struct SweepResult;
    struct MoveStep;
    SweepResult Sweep(MoveContext& ctx, const btVector3& from, const btVector3& delta) const;
    MoveStep SweepMove(MoveContext& ctx, const btVector3& pos, const btVector3& disp, btScalar reach) const;
    bool WalkableEdge(MoveContext& ctx, const SweepResult& h) const;
    btVector3 Slide(MoveContext& ctx, btVector3 pos, btVector3 disp, bool sidePass,
                    CollisionFlags& flags) const;
    btVector3 Depenetrate(MoveContext& ctx, btVector3 pos);

    btDefaultCollisionConfiguration config_;
    Dispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld dynamics_;
    FilterCallback filter_;

    IdMap<ColliderState> colliders_;
    IdMap<BodyState> bodies_;
    // Followed transforms; those that moved since the last sync; the state of the last full
    // sync (every collider read, after a layer change anywhere).
    std::unordered_map<const Transform*, std::unique_ptr<Watched>> watched_;
    std::vector<std::unique_ptr<Watched>> orphans_;  // transforms gone before their colliders
    std::vector<Watched*> moved_, moving_;
    bool fullSync_ = true;
    uint64_t layersSynced_ = 0;
    std::vector<ColliderState*> followers_;    // colliders of moving rigid bodies
    std::vector<ColliderState*> controllers_;  // character controllers
    uint64_t nextBodyOrder_ = 1;
    std::vector<KeyedPair> triggerPairs_;
    std::vector<SeenPair> seenPairs_;  // scratch of CollectTriggerEvents
    std::vector<SeenPair> stepContacts_;  // trigger contacts of the last step's narrow phase
    std::vector<PairKey> lastContactKeys_;  // their keys in the order found, as of the last change
    uint64_t membershipVersion_ = 0;          // colliders entering or leaving the world
    bool listenersKnown_ = false, anyStayListener_ = false;
    std::pair<uint64_t, uint64_t> listenersAt_;
    std::map<PairKey, TriggerPair> collisionPairs_;
    std::vector<Event> queuedExits_;
    bool suppressEvents_ = false;
    bool stepping_ = false;
    bool staticMoved_ = false;
    long steps_ = 0;
};

// Whether the shapes of two objects, where they stand, overlap: 1 or 0 for spheres, capsules and
// boxes (not two boxes), -1 for pairs it leaves to Bullet's solver. Trigger contacts use it.
int OverlapInClosedForm(const btCollisionObject& x, const btCollisionObject& y);

// The installed system's world, or null.
World* CurrentWorld();

}  // namespace engine::physics::detail
