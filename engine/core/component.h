#pragma once
// Components: behaviour attached to a GameObject, called by the engine in a fixed order:
// Awake -> OnEnable -> Start -> FixedUpdate (every 0.02 s of game time) -> Update -> LateUpdate,
// OnDisable when disabled or deactivated, OnDestroy when destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;           // engine/physics
struct Collision;         // engine/physics
struct PointerEventData;  // engine/ui
class Task;               // engine/core/task.h
class SceneLoadContext;   // engine/core/serialize.h

// Argument of a call by method name (animation events, SendMessage).
using MessageArg = std::variant<std::monostate, int, float, std::string>;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Enabled switch (Unity's Behaviour.enabled). Transforms and colliders use it too.
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;

    // Registered type name ("GameStay"), or the C++ name when the type is not registered.
    std::string TypeName() const;

    // Lifecycle, all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics events, delivered between physics steps.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Which of the per-step and physics callbacks above the component's class overrides (bits
    // below), so that a caller may skip components and objects where nobody listens. Unknown
    // classes claim all of them.
    static constexpr uint32_t kTriggerEnterCallback = 1u << 0;
    static constexpr uint32_t kTriggerStayCallback = 1u << 1;
    static constexpr uint32_t kTriggerExitCallback = 1u << 2;
    static constexpr uint32_t kCollisionEnterCallback = 1u << 3;
    static constexpr uint32_t kFixedUpdateCallback = 1u << 4;
    static constexpr uint32_t kUpdateCallback = 1u << 5;
    static constexpr uint32_t kLateUpdateCallback = 1u << 6;
    static constexpr uint32_t kAllCallbacks = ~0u;
    virtual uint32_t OverriddenCallbacks() const { return kAllCallbacks; }

    // Pointer events for interface widgets.
    virtual void OnPointerEnter(const PointerEventData& /*e*/) {}
    virtual void OnPointerExit(const PointerEventData& /*e*/) {}
    virtual void OnPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnPointerUp(const PointerEventData& /*e*/) {}
    virtual void OnPointerClick(const PointerEventData& /*e*/) {}
    virtual void OnDrag(const PointerEventData& /*e*/) {}

    // Reads the component's fields from a scene or prefab file. References to other objects are
    // resolved through the context (paths relative to the file's root objects).
    virtual void Deserialize(const nlohmann::json& /*fields*/, SceneLoadContext& /*ctx*/) {}
    // Writes the fields back (for reports and round trips); optional.
    virtual void Serialize(nlohmann::json& /*fields*/) const {}

    // A copy for Instantiate of a live object. Implemented by ComponentT.
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    // After a clone of a whole hierarchy: point references into the original hierarchy at the copy.
    virtual void RemapReferences(const class CloneMap& /*map*/) {}

    // Calls a method registered by name (see registry.h) after `delay` seconds of game time.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float rate);
    void CancelInvoke(const std::string& method = "");
    bool IsInvoking(const std::string& method = "") const;

    // Runs a coroutine owned by this component; it stops when the component or its object is destroyed
    // or the object is deactivated.
    void StartCoroutine(Task task);
    void StopAllCoroutines();

    // Internal lifecycle state, driven by the scene.
    struct LifeState {
        bool awoken = false;
        bool started = false;
        bool enabledCalled = false;  // OnEnable ran and OnDisable has not
        bool destroying = false;
    };
    const LifeState& lifeState() const { return state_; }

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    LifeState state_;
    // Its places in the lists of the scene that tracks it: all components, then the fixed update,
    // update and late update phases it takes part in.
    size_t trackedAt_ = 0;
    size_t phaseAt_[3] = {};
};

// Base to derive components from: provides the copy used by Instantiate.
//   class Rotator : public engine::ComponentT<Rotator> { ... };
//   class BoxCollider : public engine::ComponentT<BoxCollider, Collider> { ... };
namespace detail {
// Whether T, or a class between it and Component, declares the callback. Names it cannot
// look at (overloaded, not public) count as declared.
#define SKIRMISH_DECLARES_CALLBACK(Name, Signature)                                   \
    template <class T>                                                                \
    constexpr bool Declares##Name() {                                                 \
        if constexpr (requires { &T::Name; })                                         \
            return !std::is_same_v<decltype(&T::Name), void(Component::*) Signature>; \
        else                                                                          \
            return true;                                                              \
    }
SKIRMISH_DECLARES_CALLBACK(OnTriggerEnter, (Collider*))
SKIRMISH_DECLARES_CALLBACK(OnTriggerStay, (Collider*))
SKIRMISH_DECLARES_CALLBACK(OnTriggerExit, (Collider*))
SKIRMISH_DECLARES_CALLBACK(OnCollisionEnter, (const Collision&))
SKIRMISH_DECLARES_CALLBACK(FixedUpdate, ())
SKIRMISH_DECLARES_CALLBACK(Update, ())
SKIRMISH_DECLARES_CALLBACK(LateUpdate, ())
#undef SKIRMISH_DECLARES_CALLBACK
}  // namespace detail

template <class Derived, class Base = Component>
class ComponentT : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    uint32_t OverriddenCallbacks() const override {
        // A class derived from Derived without its own ComponentT may override anything.
        if (typeid(*this) != typeid(Derived)) return Component::kAllCallbacks;
        return (detail::DeclaresOnTriggerEnter<Derived>() ? Component::kTriggerEnterCallback : 0u) |
               (detail::DeclaresOnTriggerStay<Derived>() ? Component::kTriggerStayCallback : 0u) |
               (detail::DeclaresOnTriggerExit<Derived>() ? Component::kTriggerExitCallback : 0u) |
               (detail::DeclaresOnCollisionEnter<Derived>() ? Component::kCollisionEnterCallback : 0u) |
               (detail::DeclaresFixedUpdate<Derived>() ? Component::kFixedUpdateCallback : 0u) |
               (detail::DeclaresUpdate<Derived>() ? Component::kUpdateCallback : 0u) |
               (detail::DeclaresLateUpdate<Derived>() ? Component::kLateUpdateCallback : 0u);
    }
};

}  // namespace engine
