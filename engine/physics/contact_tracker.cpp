/*
 * Compares the contacts of the step just simulated with the pairs remembered from earlier steps
 * and turns the differences into events. Trigger pairs are filtered, checked against the last list
 * and, when something differs, sorted and merged with the remembered ones. Solid contacts are read
 * from Bullet's manifolds and grouped by pair, and controller hits come from what the moves
 * recorded. All three use one key, the two collider ids with the lower first, so a pair is the
 * same whichever side Bullet names first. When a collider leaves, its remembered pairs and the raw
 * pointers noted for it must go before its state does.
 */
#include "engine/physics/contact_tracker.h"

#include <algorithm>

namespace engine::physics::detail {

namespace {

// Solid contacts count from this separation on (the contact offset of the solid shapes).
constexpr btScalar kCollisionSlop = 0.01;

// Ids 7 and 3 give the key (3, 7) in either order.
std::pair<uint64_t, uint64_t> MakeKey(uint64_t a, uint64_t b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

// The collider a manifold point of a Bullet object stands for: a moving body answers through
// the child its compound index names.
ColliderState* ColliderFor(const Proxy* p, int index) {
    // A proxy of this kind stands for one collider, so the index does not matter.
    if (p->kind == Proxy::Kind::Collider) return p->collider;
    const auto& kids = p->body->children;
    if (kids.empty()) return nullptr;
    // With three children, index 2 gives the third one; -1 or 3 is outside the list and gives the
    // first.
    return index >= 0 && index < static_cast<int>(kids.size()) ? kids[static_cast<size_t>(index)]
                                                               : kids.front();
}

}  // namespace

const std::vector<ContactEvent>& ContactTracker::CollectEvents(long step) {
    // Set before anything is collected: WantsStay compares its cached answers with this number.
    step_ = step;
    events_.clear();
    // events_ is empty here, so the swap puts the queued exits in front of the new events and
    // leaves an empty queue.
    events_.swap(queuedExits_);
    CollectTriggerEvents(events_);
    CollectCollisionEvents(events_);
    // Collecting has still brought the remembered pairs up to date, so a contact that began while
    // events were suppressed is not told as an enter later.
    if (suppressEvents_) events_.clear();
    return events_;
}

// ---------------------------------------------------------------------------------------------
// Triggers

void ContactTracker::CollectTriggerEvents(std::vector<ContactEvent>& out) {
    // Fills seenPairs_, which both the comparison and the merge below read.
    KeepLiveContacts();
    // Found in the same order as in the last step (the broadphase keeps its pairs in order while
    // they last): the same contacts, so nothing entered or left, and the list need not be sorted
    // and merged again.
    if (SameContactsAsLastStep()) {
        if (AnyStayListener())
            for (const KeyedPair& kp : triggerPairs_) AddStay(kp.pair, out);
        return;
    }
    // The keys must be copied before the merge, which sorts seenPairs_ in place and so loses the
    // order found.
    lastContactKeys_.clear();
    for (const SeenPair& seen : seenPairs_) lastContactKeys_.push_back(seen.key);
    MergeTriggerContacts(out);
}

// Copies the usable contacts to seenPairs_ and leaves the noted list as it was, in the order
// found.
void ContactTracker::KeepLiveContacts() {
    seenPairs_.clear();
    for (const SeenPair& seen : stepContacts_) {
        // A collider may have left the world or changed layer after the narrow phase.
        if (!seen.a->inWorld || !seen.b->inWorld || LayersIgnored(seen.a->layer, seen.b->layer)) continue;
        seenPairs_.push_back(seen);
    }
}

bool ContactTracker::SameContactsAsLastStep() const {
    const std::vector<SeenPair>& now = seenPairs_;
    // The third size matters when one pair was noted twice: two keys match the last two, but only
    // one pair is remembered, so the merge runs. It also catches keys cleared by DropRecordsOf:
    // nothing found and no keys, but a remembered pair that still needs its exit.
    if (now.size() != lastContactKeys_.size() || now.size() != triggerPairs_.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].key != lastContactKeys_[i]) return false;
    return true;
}

// With (1,2) and (1,5) remembered and (1,5) and (3,4) found now, the walk gives an exit for (1,2),
// an enter for (3,4) and a stay for (1,5).
void ContactTracker::MergeTriggerContacts(std::vector<ContactEvent>& out) {
    std::vector<SeenPair>& now = seenPairs_;
    // One entry per pair, the first found.
    std::sort(now.begin(), now.end(), [](const SeenPair& x, const SeenPair& y) {
        // `manifold` is the position at which the pair was noted. As a tie-break it makes the
        // first one found come first among equal keys, and that is the one std::unique keeps.
        return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
    });
    now.erase(std::unique(now.begin(), now.end(),
                          [](const SeenPair& x, const SeenPair& y) { return x.key == y.key; }),
              now.end());
    // Both lists are sorted by key: walk them together. Exits, then enters, then stays, each
    // in key order.
    std::vector<KeyedPair> next;
    next.reserve(now.size());
    std::vector<ContactEvent> exits, enters;
    std::vector<size_t> stays;  // indices into `next` of pairs that were touching before
    size_t o = 0;
    for (const SeenPair& seen : now) {
        // Both lists ascend, so a remembered key below the current one cannot turn up later: that
        // contact has ended.
        for (; o < triggerPairs_.size() && triggerPairs_[o].key < seen.key; ++o)
            exits.push_back(TriggerEvent(ContactEvent::Type::TriggerExit, triggerPairs_[o].pair));
        if (o < triggerPairs_.size() && triggerPairs_[o].key == seen.key) {
            // The index is taken before the push, so it names the entry about to be added.
            stays.push_back(next.size());
            next.push_back(std::move(triggerPairs_[o++]));
        } else {
            // New pairs are remembered by handle, because the raw state pointers may not outlive
            // the colliders.
            next.push_back(
                {seen.key, TriggerPair{Handle<Collider>(seen.a->owner), Handle<Collider>(seen.b->owner)}});
            enters.push_back(TriggerEvent(ContactEvent::Type::TriggerEnter, next.back().pair));
        }
    }
    // Remembered pairs above the highest key found now have ended too.
    for (; o < triggerPairs_.size(); ++o)
        exits.push_back(TriggerEvent(ContactEvent::Type::TriggerExit, triggerPairs_[o].pair));
    out.reserve(out.size() + exits.size() + enters.size() + stays.size());
    for (ContactEvent& e : exits) out.push_back(std::move(e));
    for (ContactEvent& e : enters) out.push_back(std::move(e));
    // Reads `next`, so it has to come before the list is moved away.
    for (size_t i : stays) AddStay(next[i].pair, out);
    triggerPairs_ = std::move(next);
}

// The collider of an exit may be gone or without state by now; its body handle then stays empty.
ContactEvent ContactTracker::TriggerEvent(ContactEvent::Type type, const TriggerPair& p) const {
    ContactEvent e{type, p.a, p.b, {}, {}, {}, {}};
    if (Collider* a = p.a.get(); a && Access::State(*a)) e.aBody = BodyObjectOf(*Access::State(*a));
    if (Collider* b = p.b.get(); b && Access::State(*b)) e.bBody = BodyObjectOf(*Access::State(*b));
    return e;
}

// One listening side is enough, and the event then names both.
void ContactTracker::AddStay(const TriggerPair& p, std::vector<ContactEvent>& out) {
    // Stays nobody listens to are dropped here, before any handle is made for them.
    if (!WantsStay(p.a.get()) && !WantsStay(p.b.get())) return;
    out.push_back(TriggerEvent(ContactEvent::Type::TriggerStay, p));
}

bool ContactTracker::WantsStay(const Collider* c) {
    if (!c) return false;
    ColliderState* s = Access::State(*c);
    // A collider in many pairs is asked once; AnyStayListener's scan fills the same cache.
    if (s && s->stayAsked == step_) return s->wantsStay;  // once per collider and step
    bool wants = c->gameObject()->overriddenCallbacks() & Component::kTriggerStayCallback;
    if (!wants) {
        // BodyObjectOf gives null when the body sits on the collider's own object, whose callbacks
        // were tested above.
        GameObject* body = s ? BodyObjectOf(*s) : nullptr;
        wants = body && (body->overriddenCallbacks() & Component::kTriggerStayCallback);
    }
    if (s) {
        s->stayAsked = step_;
        s->wantsStay = wants;
    }
    return wants;
}

bool ContactTracker::AnyStayListener() {
    // The scan is repeated when either counter has changed since the last answer.
    const std::pair<uint64_t, uint64_t> now{GameObject::componentsVersion(), colliders_.membershipVersion()};
    if (listenersKnown_ && listenersAt_ == now) return anyStayListener_;
    anyStayListener_ = false;
    for (auto& [id, s] : colliders_.colliders()) {
        if (!s->inWorld) continue;
        anyStayListener_ = WantsStay(s->owner);
        // One listener settles the question, so the rest of the colliders are not asked.
        if (anyStayListener_) break;
    }
    listenersKnown_ = true;
    listenersAt_ = now;
    return anyStayListener_;
}

// ---------------------------------------------------------------------------------------------
// Collisions

void ContactTracker::CollectCollisionEvents(std::vector<ContactEvent>& out) {
    // A map, so that controller hits added later fall into key order among the solid contacts.
    Enters enters;
    std::map<PairKey, TriggerPair> current;
    const std::vector<SolidPoint>& points = SolidContactsOfStep();
    // The points are sorted by key, so those of one pair lie side by side; each round handles the
    // run from i up to end.
    for (size_t i = 0; i < points.size();) {
        size_t end = i + 1;
        while (end < points.size() && points[end].key == points[i].key) ++end;
        const SolidPoint& seen = points[i];
        // A pair that goes on keeps its record; only a new one is told, with its points.
        if (auto node = collisionPairs_.extract(seen.key)) {
            // Moves the map node over without copying it. Keys arrive in ascending order, so the
            // end is the right hint.
            current.insert(current.end(), std::move(node));
        } else {
            AddEnter(enters, seen.key, *seen.a, *seen.b, PointsOf(&points[i], points.data() + end),
                     VelocityOf(*seen.a), VelocityOf(*seen.b));
            current.emplace_hint(
                current.end(), seen.key,
                TriggerPair{Handle<Collider>(seen.a->owner), Handle<Collider>(seen.b->owner)});
        }
        i = end;
    }
    // What is left in the old map are pairs that no longer touch. They are dropped without an
    // event, and touching again makes a new enter.
    collisionPairs_ = std::move(current);
    // Runs after the solid contacts, so for a pair found by both the solid contact's event stands.
    CollectControllerHits(enters);
    for (auto& [key, e] : enters) out.push_back(std::move(e));
}

const std::vector<ContactTracker::SolidPoint>& ContactTracker::SolidContactsOfStep() {
    std::vector<SolidPoint>& now = solidPoints_;
    now.clear();
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const Proxy* p0 = ProxyOf(m->getBody0());
        const Proxy* p1 = ProxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        // At least one side must be a moving body.
        if (p0->kind == Proxy::Kind::Collider && p1->kind == Proxy::Kind::Collider) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // The distance is negative when the shapes overlap: -0.02 and 0.005 count, 0.01 does
            // not.
            if (pt.getDistance() >= kCollisionSlop) continue;
            ColliderState* c0 = ColliderFor(p0, pt.m_index0);
            ColliderState* c1 = ColliderFor(p1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || c0->trigger || c1->trigger || LayersIgnored(c0->layer, c1->layer))
                continue;
            const bool zeroIsA = c0->id < c1->id;
            // Keeps a pointer into Bullet's manifold, so the list is good only until the manifolds
            // change.
            now.push_back({MakeKey(c0->id, c1->id), zeroIsA ? c0 : c1, zeroIsA ? c1 : c0, &pt, zeroIsA});
        }
    }
    // Has to be stable: points with equal keys keep the order in which the manifolds gave them.
    std::stable_sort(now.begin(), now.end(),
                     [](const SolidPoint& x, const SolidPoint& y) { return x.key < y.key; });
    return now;
}

std::vector<ContactPoint> ContactTracker::PointsOf(const SolidPoint* first, const SolidPoint* end) {
    std::vector<ContactPoint> out;
    for (const SolidPoint* p = first; p != end; ++p) {
        const btManifoldPoint& pt = *p->point;
        // The normal on body 1 points from body 1 towards body 0.
        const Vector3 n = ToEngine(pt.m_normalWorldOnB);
        ContactPoint cp;
        // Halfway between the two surfaces: heights 0 and 0.01 give 0.005.
        cp.point = ToEngine((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5);
        // The result points towards a in both cases: as it is when body 0 is a, turned round when
        // body 1 is.
        cp.normal = p->zeroIsA ? n : -n;
        cp.separation = static_cast<float>(pt.getDistance());
        cp.thisCollider = p->a->owner;
        cp.otherCollider = p->b->owner;
        out.push_back(cp);
    }
    return out;
}

void ContactTracker::CollectControllerHits(Enters& enters) {
    for (ColliderState* s : colliders_.controllers()) {
        // A controller that has not moved keeps its touching list, so standing still neither ends
        // nor restarts a contact.
        if (!s->movedSinceStep) continue;
        std::map<uint64_t, Handle<Collider>> touching;
        for (auto& [otherId, hit] : s->moveHits) {
            Collider* other = hit.other.get();
            if (!other || !Access::State(*other)) continue;
            // Noted before the check for an old contact; otherwise a lasting one would be
            // forgotten and told as an enter every other time.
            touching.emplace(otherId, hit.other);
            if (s->touching.count(otherId)) continue;
            ColliderState& o = *Access::State(*other);
            bool selfIsA = s->id < o.id;
            ContactPoint cp;
            cp.point = hit.point;
            // The recorded normal faces the controller, so this makes it point towards a, as in
            // PointsOf.
            cp.normal = selfIsA ? hit.normal : -hit.normal;
            cp.thisCollider = selfIsA ? s->owner : other;
            cp.otherCollider = selfIsA ? other : s->owner;
            Vector3 vOther = VelocityOf(o);
            // The controller's side uses the velocity stored with the hit, which is that of the
            // move that ran into the other collider.
            AddEnter(enters, MakeKey(s->id, o.id), selfIsA ? *s : o, selfIsA ? o : *s, {cp},
                     selfIsA ? hit.velocity : vOther, selfIsA ? vOther : hit.velocity);
        }
        // After a move without hits this is empty, so the next touch of the same collider is an
        // enter again.
        s->touching = std::move(touching);
        s->moveHits.clear();
        s->movedSinceStep = false;
    }
}

void ContactTracker::AddEnter(Enters& enters, const PairKey& key, ColliderState& a, ColliderState& b,
                              const std::vector<ContactPoint>& points, Vector3 va, Vector3 vb) {
    // The first event made for a pair wins.
    if (enters.count(key)) return;
    ContactEvent e{ContactEvent::Type::CollisionEnter,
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
    // The other side's velocity seen from this one: with a at 3 and b at -1 along an axis, a gets
    // -4 and b gets 4.
    e.forA.relativeVelocity = vb - va;
    e.forB.collider = a.owner;
    e.forB.rigidbody = a.body ? a.body->owner : nullptr;
    e.forB.relativeVelocity = va - vb;
    for (const ContactPoint& p : points) {
        e.forA.contacts.push_back(p);
        // Side b gets the same point with the normal and the colliders swapped, so each side sees
        // a normal that points towards itself.
        ContactPoint q = p;
        q.normal = -p.normal;
        std::swap(q.thisCollider, q.otherCollider);
        e.forB.contacts.push_back(q);
    }
    enters.emplace(key, std::move(e));
}

// ---------------------------------------------------------------------------------------------
// Colliders that leave

std::vector<ContactTracker::Survivor> ContactTracker::EndContactsOf(Collider& c, bool destroying) {
    // The state is used without a check, so the collider must still have it.
    ColliderState& s = *Access::State(c);
    const uint64_t id = s.id;
    Handle<Collider> self(&c);
    GameObject* selfBody = BodyObjectOf(s);
    std::vector<Survivor> survivors;
    std::vector<KeyedPair> ended;
    // The pairs are taken out first, and their other sides are looked up afterwards.
    std::erase_if(triggerPairs_, [&](KeyedPair& kp) {
        if (kp.key.first != id && kp.key.second != id) return false;
        ended.push_back(std::move(kp));
        return true;
    });
    for (KeyedPair& kp : ended) {
        Handle<Collider> other = kp.pair.a.get() == &c ? kp.pair.b : kp.pair.a;
        Collider* o = other.get();
        // Only the event is skipped; the pair has already been removed.
        if (!o || suppressEvents_) continue;
        Handle<GameObject> otherBody(Access::State(*o) ? BodyObjectOf(*Access::State(*o)) : nullptr);
        if (destroying) {
            // Nothing is queued for a destroyed collider, since its handle would be dead by the
            // next step.
            survivors.push_back({other, otherBody});
            continue;
        }
        ContactEvent e{ContactEvent::Type::TriggerExit, {}, {}, {}, {}, {}, {}};
        // Puts the lower id on side a again, and the body handles have to follow the same choice.
        bool selfLower = id < o->physicsId();
        e.a = selfLower ? self : other;
        e.b = selfLower ? other : self;
        e.aBody = selfLower ? Handle<GameObject>(selfBody) : otherBody;
        e.bBody = selfLower ? otherBody : Handle<GameObject>(selfBody);
        queuedExits_.push_back(std::move(e));
    }
    DropRecordsOf(id);
    return survivors;
}

// An earlier exit callback may have destroyed a later survivor, so every handle is resolved just
// before its call.
void ContactTracker::DeliverExitsNow(Collider& dying, const std::vector<Survivor>& survivors) const {
    for (const Survivor& s : survivors)
        if (Collider* o = s.collider.get()) DeliverExitNow(dying, *o, s.body.get());
}

void ContactTracker::FlushQueuedExits(Collider& dying) {
    // Collected first and delivered after the loop: a callback that disables a collider can add to
    // queuedExits_, which would break the iterator.
    std::vector<Survivor> survivors;
    for (auto it = queuedExits_.begin(); it != queuedExits_.end();) {
        if (it->a.get() != &dying && it->b.get() != &dying) {
            ++it;
            continue;
        }
        bool dyingIsA = it->a.get() == &dying;
        survivors.push_back({dyingIsA ? it->b : it->a, dyingIsA ? it->bBody : it->aBody});
        it = queuedExits_.erase(it);
    }
    // The queued exits have been removed by now, so they are not told later either.
    if (suppressEvents_) return;
    DeliverExitsNow(dying, survivors);
}

// Trigger pairs are erased here because DropRecordsOf leaves them alone; EndContactsOf takes them
// out itself.
void ContactTracker::Forget(uint64_t id) {
    std::erase_if(triggerPairs_,
                  [&](const KeyedPair& kp) { return kp.key.first == id || kp.key.second == id; });
    DropRecordsOf(id);
}

void ContactTracker::DropRecordsOf(uint64_t id) {
    std::erase_if(collisionPairs_,
                  [&](const auto& kv) { return kv.first.first == id || kv.first.second == id; });
    // These entries hold raw pointers to the collider's state, which the next collection would
    // read.
    std::erase_if(stepContacts_, [id](const SeenPair& p) { return p.key.first == id || p.key.second == id; });
    // The remembered pairs may have changed, so the old keys must not let the shortcut skip the
    // merge.
    lastContactKeys_.clear();
    for (ColliderState* other : colliders_.controllers()) {
        other->moveHits.erase(id);
        other->touching.erase(id);
    }
}

// Null also when body and collider share an object, so that object is not called twice for one
// contact.
GameObject* ContactTracker::BodyObjectOf(const ColliderState& s) {
    if (!s.body) return nullptr;
    GameObject* go = s.body->owner->gameObject();
    return go == s.owner->gameObject() ? nullptr : go;
}

Vector3 ContactTracker::VelocityOf(const ColliderState& s) {
    if (s.controller) return s.controller->velocity();
    // The velocity kept from before the step is used, because the solver may already have changed
    // the live one in answering this contact.
    if (s.role == Role::Follower && s.body->body) return ToEngine(s.body->preStepVelocity);
    return Vector3::zero();
}

}  // namespace engine::physics::detail
