/*
 * Keeps an object's component list and active state, and passes changes of either to the scene
 * that holds it. SetActive flips the flag, then walks the object and its active descendants so the
 * scene can activate or deactivate their components. The static lookups ask the active scene first
 * and the persistent scene after it.
 */
#include "engine/core/gameobject.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    transform_->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // The list is freed after this body, so every component is marked before the first one is
    // destroyed.
    for (auto& c : components_) c->MarkDead();
}

void GameObject::SetLayerRecursively(int l) {
    set_layer(l);
    for (Transform* c : transform_->children()) c->gameObject()->SetLayerRecursively(l);
}

// Siblings share their parents' answer: a soldier's hit boxes walk its bone chain once.
bool GameObject::FindActiveInHierarchy() const {
    const Transform* parent = transform_->parent();
    activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy());
    activeKnownAt_ = activityVersion_;
    return activeInHierarchy_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
    activeSelf_ = value;
    NoteActivityChanged();
    // Under an inactive parent the object's effective state does not change, so only the flag is
    // stored and the scene is not told.
    if (parentActive) CollectActiveChange(value);
}

void GameObject::CollectActiveChange(bool becomingActive) {
    if (!scene_) return;
    // Components of this object first, then the children that are themselves active.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Fetched by index, with the size read anew on each pass, because callbacks may attach
        // components and move the vector.
        Component* c = components_[i].get();
        if (c == transform_ || c->lifeState().destroying) continue;
        if (becomingActive)
            scene_->ActivateComponent(c);
        else
            scene_->DeactivateComponent(c);
    }
    // Taken into a local first, since callbacks may reparent or add children during the loop.
    auto children = transform_->children();
    for (Transform* child : children) {
        GameObject* go = child->gameObject();
        // A child that is switched off itself was inactive before and stays so, and its whole
        // subtree is skipped with it.
        if (go->activeSelf_) go->CollectActiveChange(becomingActive);
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    // The owner is set before the scene hears of the component, so gameObject() already works
    // there.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    overriddenCallbacksKnown_ = false;
    ++componentsVersion_;
    if (scene_) scene_->OnComponentAttached(raw);
    return raw;
}

uint32_t GameObject::overriddenCallbacks() const {
    if (!overriddenCallbacksKnown_) {
        overriddenCallbacks_ = 0;
        // Bits are merged over the components: OnTriggerEnter (1) in one and Update (32) in
        // another give 33.
        for (auto& c : components_) overriddenCallbacks_ |= c->OverriddenCallbacks();
        overriddenCallbacksKnown_ = true;
    }
    return overriddenCallbacks_;
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->lifeState().destroying && c->TypeName() == typeName) return c.get();
    return nullptr;
}

bool GameObject::SendMessage(std::string_view method, const MessageArg& arg) {
    bool any = false;
    auto& reg = ComponentRegistry::Get();
    // A receiver may destroy components of this object (even the object itself): hold handles.
    std::vector<Handle<Component>> receivers;
    receivers.reserve(components_.size());
    // Components that a receiver attaches during the loop are not in this list and do not get the
    // message.
    for (auto& c : components_) receivers.emplace_back(c.get());
    for (auto& h : receivers) {
        Component* c = h.get();
        if (!c || c->lifeState().destroying) continue;
        if (reg.Call(*c, method, arg)) any = true;
    }
    return any;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine& e = Engine::Get();
    if (GameObject* go = e.activeScene().Find(nameOrPath)) return go;
    return e.persistentScene().Find(nameOrPath);
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Engine& e = Engine::Get();
    if (GameObject* go = e.activeScene().FindWithTag(tag)) return go;
    return e.persistentScene().FindWithTag(tag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    Engine& e = Engine::Get();
    auto out = e.activeScene().FindGameObjectsWithTag(tag);
    auto more = e.persistentScene().FindGameObjectsWithTag(tag);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

}  // namespace engine
