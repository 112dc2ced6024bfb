#include "engine/physics/contact_events.h"

#include <algorithm>
#include <vector>

#include "engine/physics/world_state.h"

namespace engine::physics::detail {

namespace {

constexpr uint32_t kContactCallbacks = Component::kTriggerEnterCallback | Component::kTriggerStayCallback |
                                       Component::kTriggerExitCallback | Component::kCollisionEnterCallback;

// The object's contact listeners, found again only after a component came or went anywhere.
const ContactListeners& ListenersOf(const GameObject& target, ContactListeners& cache) {
    const uint64_t version = GameObject::componentsVersion();
    if (cache.known && cache.version == version) return cache;
    cache.entries.clear();
    const auto& components = target.components();
    for (size_t i = 0; i < components.size(); ++i)
        if (uint32_t callbacks = components[i]->OverriddenCallbacks() & kContactCallbacks)
            cache.entries.push_back({components[i].get(), callbacks, i});
    cache.known = true;
    cache.version = version;
    return cache;
}

// Calls `call` on every live, awake component the object has when the call starts. The object
// is held by a handle: a callback may destroy it at once, and then the rest are skipped.
// Components leave an object's list only when their destruction is processed, so a pointer
// still found in the list is still alive. Objects where no component overrides the callback
// (`callback`, a Component::k...Callback bit) are skipped, and so are the components that do
// not override it (theirs does nothing). `cache` keeps the object's listeners between calls
// (null: found for this call alone).
template <class F>
void SendToObject(GameObject* target, ContactListeners* cache, const Handle<Collider>& other,
                  uint32_t callback, F call) {
    if (!target || !target->IsAlive() || !(target->overriddenCallbacks() & callback) ||
        !target->activeInHierarchy())
        return;
    Handle<GameObject> keep(target);
    ContactListeners once;
    const ContactListeners& listeners = ListenersOf(*target, cache ? *cache : once);
    constexpr size_t kInline = 16;
    ContactListeners::Entry inlineList[kInline];
    std::vector<ContactListeners::Entry> heapList;
    ContactListeners::Entry* list = inlineList;
    if (listeners.entries.size() > kInline) {
        heapList.resize(listeners.entries.size());
        list = heapList.data();
    }
    size_t count = 0;
    for (const ContactListeners::Entry& e : listeners.entries)
        if (e.callbacks & callback) list[count++] = e;
    for (size_t i = 0; i < count; ++i) {
        if (!other) return;
        if (!keep) return;
        Component* c = list[i].component;
        const auto& now = target->components();
        if (list[i].index >= now.size() || now[list[i].index].get() != c) {
            auto still = std::find_if(now.begin(), now.end(), [c](const auto& p) { return p.get() == c; });
            if (still == now.end()) continue;
        }
        if (!c->lifeState().awoken || c->lifeState().destroying) continue;
        call(*c);
    }
}

uint32_t CallbackBit(ContactEvent::Type type) {
    switch (type) {
        case ContactEvent::Type::TriggerEnter:
            return Component::kTriggerEnterCallback;
        case ContactEvent::Type::TriggerStay:
            return Component::kTriggerStayCallback;
        case ContactEvent::Type::TriggerExit:
            return Component::kTriggerExitCallback;
        case ContactEvent::Type::CollisionEnter:
            return Component::kCollisionEnterCallback;
    }
    return Component::kAllCallbacks;
}

void Call(Component& c, ContactEvent::Type type, Collider* other, const Collision& collision) {
    switch (type) {
        case ContactEvent::Type::TriggerEnter:
            c.OnTriggerEnter(other);
            break;
        case ContactEvent::Type::TriggerStay:
            c.OnTriggerStay(other);
            break;
        case ContactEvent::Type::TriggerExit:
            c.OnTriggerExit(other);
            break;
        case ContactEvent::Type::CollisionEnter:
            c.OnCollisionEnter(collision);
            break;
    }
}

void DeliverToSide(const ContactEvent& e, const Handle<Collider>& self, const Handle<GameObject>& body,
                   const Handle<Collider>& other, const Collision& collision) {
    Collider* me = self.get();
    Collider* them = other.get();
    if (!me || !them) return;
    const uint32_t callback = CallbackBit(e.type);
    auto call = [&](Component& c) { Call(c, e.type, them, collision); };
    GameObject* own = me->gameObject();
    ColliderState* state = Access::State(*me);
    SendToObject(own, state ? &state->listeners : nullptr, other, callback, call);
    GameObject* b = body.get();
    if (!b || b == own || !self) return;
    // The callbacks may have taken the collider out of the world or out of its body: its
    // records are read again, and the body's listeners kept with the body it is still part of.
    state = Access::State(*me);
    BodyState* bodyState = state ? state->body : nullptr;
    const bool sameBody = bodyState && bodyState->owner->gameObject() == b;
    SendToObject(b, sameBody ? &bodyState->listeners : nullptr, other, callback, call);
}

}  // namespace

void Deliver(const ContactEvent& e) {
    DeliverToSide(e, e.a, e.aBody, e.b, e.forA);
    DeliverToSide(e, e.b, e.bBody, e.a, e.forB);
}

void DeliverExitNow(Collider& dying, Collider& survivor, GameObject* survivorBody) {
    Handle<Collider> dyingHandle(&dying);
    auto call = [&](Component& c) { c.OnTriggerExit(&dying); };
    GameObject* own = survivor.gameObject();
    SendToObject(own, nullptr, dyingHandle, Component::kTriggerExitCallback, call);
    if (survivorBody && survivorBody != own)
        SendToObject(survivorBody, nullptr, dyingHandle, Component::kTriggerExitCallback, call);
}

}  // namespace engine::physics::detail
