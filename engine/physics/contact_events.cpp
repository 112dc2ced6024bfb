#include "engine/physics/contact_events.h"

#include <algorithm>
#include <vector>

namespace engine::physics::detail {

namespace {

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
    SendToObject(own, other, callback, call);
    if (GameObject* b = body.get(); b && b != own && self) SendToObject(b, other, callback, call);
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
    SendToObject(own, dyingHandle, Component::kTriggerExitCallback, call);
    if (survivorBody && survivorBody != own)
        SendToObject(survivorBody, dyingHandle, Component::kTriggerExitCallback, call);
}

}  // namespace engine::physics::detail
