#pragma once
// Turns what Bullet found in a step into the ordered contact events of physics.h.
//   During the step's narrow phase the near callback notes every overlapping trigger pair
//   (NoteTriggerContact); solid contacts stay in Bullet's manifolds.
//   CollectEvents, after the step, returns in this order:
//     1. the exits queued since the last step by colliders that were disabled;
//     2. trigger exits, enters and stays, each in key order (the two colliders' ids, lower
//        first): the pairs noted now against those of the last step. Stays are made only for
//        colliders with a listener, and only while some collider in the world has one;
//     3. collision enters in key order: new solid contacts of moving bodies (closer than the
//        contact offset) and what character controllers ran into during their Moves.
//   A collider that leaves ends its contacts at once (EndContactsOf): a disabled one queues
//   its exits for the next step; a destroyed one hands back the colliders that must get their
//   exit right away, once it is out of the registry (DeliverExitsNow). While events are
//   suppressed (a scene unloading) nothing is queued, handed back or collected.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/physics/collider_registry.h"
#include "engine/physics/contact_events.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class ContactTracker {
  public:
    // Who must hear of a contact ended by a destroyed collider.
    struct Survivor {
        Handle<Collider> collider;
        Handle<GameObject> body;
    };

    ContactTracker(ColliderRegistry& colliders, const btCollisionDispatcher& dispatcher)
        : colliders_(colliders), dispatcher_(dispatcher) {}

    void SetSuppressEvents(bool suppress) { suppressEvents_ = suppress; }

    void BeginNarrowPhase() { stepContacts_.clear(); }
    void NoteTriggerContact(const ColliderState& a, const ColliderState& b) {
        const ColliderState* lo = a.id < b.id ? &a : &b;
        const ColliderState* hi = a.id < b.id ? &b : &a;
        stepContacts_.push_back({PairKey{lo->id, hi->id}, lo, hi, static_cast<int>(stepContacts_.size())});
    }

    // The events of step number `step`, in delivery order, good until the next call.
    const std::vector<ContactEvent>& CollectEvents(long step);

    // `c` still has its record.
    std::vector<Survivor> EndContactsOf(Collider& c, bool destroying);
    void DeliverExitsNow(Collider& dying, const std::vector<Survivor>& survivors) const;
    // Exits queued when `dying` was disabled reach the other side while the pointer is good.
    void FlushQueuedExits(Collider& dying);
    // Drops every record of the collider's contacts, without events.
    void Forget(uint64_t id);

  private:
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
    // A point of a solid contact of this step: a has the lower id.
    struct SolidPoint {
        PairKey key;
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        const btManifoldPoint* point = nullptr;
        bool zeroIsA = true;  // whether the manifold's body 0 is a
    };
    using Enters = std::map<PairKey, ContactEvent>;

    void CollectTriggerEvents(std::vector<ContactEvent>& out);
    void KeepLiveContacts();
    bool SameContactsAsLastStep() const;
    void MergeTriggerContacts(std::vector<ContactEvent>& out);
    ContactEvent TriggerEvent(ContactEvent::Type type, const TriggerPair& p) const;
    void AddStay(const TriggerPair& p, std::vector<ContactEvent>& out);
    bool WantsStay(const Collider* c);
    // Whether any collider in the world has a listener for trigger stays (kept until a
    // component or a collider comes or goes).
    bool AnyStayListener();

    void CollectCollisionEvents(std::vector<ContactEvent>& out);
    // In key order, each pair's points in the order the manifolds have them.
    const std::vector<SolidPoint>& SolidContactsOfStep();
    static std::vector<ContactPoint> PointsOf(const SolidPoint* first, const SolidPoint* end);
    void CollectControllerHits(Enters& enters);
    static void AddEnter(Enters& enters, const PairKey& key, ColliderState& a, ColliderState& b,
                         const std::vector<ContactPoint>& points, Vector3 va, Vector3 vb);

    void DropRecordsOf(uint64_t id);
    static GameObject* BodyObjectOf(const ColliderState& s);
    static Vector3 VelocityOf(const ColliderState& s);

    ColliderRegistry& colliders_;
    const btCollisionDispatcher& dispatcher_;
    long step_ = 0;
    std::vector<KeyedPair> triggerPairs_;
    std::vector<SeenPair> seenPairs_;       // scratch of CollectTriggerEvents
    std::vector<SeenPair> stepContacts_;    // trigger contacts of the last step's narrow phase
    std::vector<PairKey> lastContactKeys_;  // their keys in the order found, as of the last change
    bool listenersKnown_ = false, anyStayListener_ = false;
    std::pair<uint64_t, uint64_t> listenersAt_;
    std::map<PairKey, TriggerPair> collisionPairs_;
    std::vector<SolidPoint> solidPoints_;  // scratch of CollectCollisionEvents
    std::vector<ContactEvent> queuedExits_;
    std::vector<ContactEvent> events_;  // of the last CollectEvents, kept for its room
    bool suppressEvents_ = false;
};

}  // namespace engine::physics::detail
