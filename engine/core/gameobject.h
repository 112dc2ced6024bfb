#pragma once
// Scene objects: name, tag, layer, active flag, a Transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) {
        const int clamped = l < 0 ? 0 : (l > 31 ? 31 : l);
        if (clamped != layer_) ++layersVersion_;
        layer_ = clamped;
    }
    // Moves on whenever any object changes its layer.
    static uint64_t layersVersion() { return layersVersion_; }
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int l);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Kept per object until any object's flag or parent changes (see NoteActivityChanged).
    bool activeInHierarchy() const {
        return activeKnownAt_ == activityVersion_ ? activeInHierarchy_ : FindActiveInHierarchy();
    }
    // Runs OnEnable/OnDisable through the hierarchy (and a pending Awake on first activation).
    void SetActive(bool value);
    // Sets the flag without callbacks; only for objects being built, before any component woke.
    void InitActiveSelf(bool value) {
        activeSelf_ = value;
        NoteActivityChanged();
    }
    // Forgets every object's kept activeInHierarchy: an active flag or a parent changed.
    static void NoteActivityChanged() { ++activityVersion_; }
    // Runs the activation callbacks of this subtree as if it had just become active.
    void ActivateBuilt() {
        if (activeInHierarchy()) CollectActiveChange(true);
    }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Adds a component created elsewhere (registry, clone).
    Component* AttachComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->lifeState().destroying)
                if (auto* t = As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->lifeState().destroying)
                if (auto* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // By registered type name.
    Component* GetComponentByName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Union of the components' OverriddenCallbacks(): when a bit is clear, no component here
    // listens to that callback.
    uint32_t overriddenCallbacks() const;
    // Moves on whenever a component is added to or removed from any object.
    static uint64_t componentsVersion() { return componentsVersion_; }

    // Calls a registered method by name on every component of this object that has it.
    // Returns whether any component received it.
    bool SendMessage(std::string_view method, const MessageArg& arg = {});

    // Lookup in all loaded scenes. Find takes a name or a path ("UI/Android/FireButton"); only active
    // objects are found, as in the component engine.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  private:
    // The component as a T, or null. No class derives from a final T, so comparing types answers
    // as the cast would, for less than a cast costs on every component of a large object.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    friend class Scene;
    friend class Component;
    friend class Transform;
    void CollectActiveChange(bool becomingActive);
    bool FindActiveInHierarchy() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    mutable bool activeInHierarchy_ = true;
    mutable uint64_t activeKnownAt_ = 0;  // activityVersion_ when activeInHierarchy_ was found
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    mutable uint32_t overriddenCallbacks_ = 0;
    mutable bool overriddenCallbacksKnown_ = false;  // cleared whenever the component list changes
    static inline uint64_t componentsVersion_ = 0;
    static inline uint64_t layersVersion_ = 0;
    static inline uint64_t activityVersion_ = 1;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children()) {
        auto sub = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
