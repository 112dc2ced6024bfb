/*
 * Passes most calls on to the owning GameObject, the registry or the engine and keeps little state
 * itself. Owner lookups fall back to null, an empty name or "Untagged" while the component is
 * unattached. Delayed calls and coroutines are held by the Engine singleton, which finds them by
 * this component.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

// Of this class's own fields only the enabled switch carries over; the owner pointer and life
// state keep their defaults, so a copy starts unattached and not yet awoken.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string empty;
    return gameObject_ ? gameObject_->name() : empty;
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(std::string_view t) const {
    return tag() == t;
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->scene() || state_.destroying) return;
    if (value) {
        gameObject_->scene()->ActivateComponent(this);
    } else if (state_.enabledCalled) {
        // The flag drops before the callback, so code run from OnDisable already sees the
        // component as disabled.
        state_.enabledCalled = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !state_.destroying;
}

std::string Component::TypeName() const {
    return ComponentRegistry::Get().NameOf(*this);
}

void Component::Invoke(const std::string& method, float delay) {
    Engine::Get().ScheduleInvoke(this, method, delay, -1.0f);
}

void Component::InvokeRepeating(const std::string& method, float delay, float rate) {
    // Zero still means repeat, since only a negative value marks a single call: a rate of -2
    // becomes 0 and repeats.
    Engine::Get().ScheduleInvoke(this, method, delay, rate > 0.0f ? rate : 0.0f);
}

void Component::CancelInvoke(const std::string& method) {
    Engine::Get().CancelInvoke(this, method);
}

bool Component::IsInvoking(const std::string& method) const {
    return Engine::Get().IsInvoking(this, method);
}

void Component::StartCoroutine(Task task) {
    Engine::Get().StartTask(this, std::move(task));
}

void Component::StopAllCoroutines() {
    Engine::Get().StopTasks(this);
}

}  // namespace engine
