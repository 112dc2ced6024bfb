#include "engine/anim/anim_system.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine::anim {

namespace {

// Enabled tickers in the order they were enabled. A ticker that stops leaves a hole, filled in at the
// start of the next step, so a step may enable and disable tickers safely.
std::vector<Ticker*>& Tickers() {
    static std::vector<Ticker*> list;
    return list;
}

void RegisterComponents() {
    auto& reg = ComponentRegistry::Get();
    if (reg.Has("Animator")) return;
    reg.Register<Animator>("Animator");
    reg.RegisterMethod<Animator>("Play", &Animator::PlayByName);
    reg.RegisterMethod<Animator>("SetTrigger", &Animator::SetTriggerByName);
    reg.RegisterMethod<Animator>("ResetTrigger", &Animator::ResetTriggerByName);
    reg.Register<Animation>("Animation");
    reg.RegisterMethod<Animation>("Play", &Animation::PlayByName);
    reg.RegisterMethod<Animation>("CrossFade", &Animation::CrossFadeByName);
    reg.RegisterMethod<Animation>("Stop", &Animation::StopAll);
}

}  // namespace

void Install() {
    RegisterComponents();
    Engine& engine = Engine::Get();
    if (!engine.GetSystem<AnimationSystem>()) engine.AddSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::PostUpdate() {
    auto& list = Tickers();
    std::erase(list, nullptr);
    // Tickers enabled during the step are stepped too (index loop: the list may grow).
    for (size_t i = 0; i < list.size(); ++i)
        if (Ticker* t = list[i]) t->TickFrame();
}

Ticker::~Ticker() {
    StopTicking();
}

void Ticker::StartTicking() {
    if (listed_) return;
    listed_ = true;
    Tickers().push_back(this);
}

void Ticker::StopTicking() {
    if (!listed_) return;
    listed_ = false;
    auto& list = Tickers();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) *it = nullptr;
}

namespace {
VisibilityProbe& Probe() {
    static VisibilityProbe probe = nullptr;
    return probe;
}
}  // namespace

void SetVisibilityProbe(VisibilityProbe probe) {
    Probe() = probe;
}

bool SeenLastFrame(const GameObject* root) {
    return Probe() && root && Probe()(root);
}

float FrameTime(UpdateMode mode) {
    return mode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
}

void DispatchEvents(Component& self, std::vector<PendingEvent>& events,
                    std::unordered_set<std::string>& warned) {
    Handle<Component> alive(&self);
    for (const PendingEvent& e : events) {
        // A receiver may destroy or hide the object; what was left of the step is then dropped.
        if (!alive || self.lifeState().destroying || !self.isActiveAndEnabled()) return;
        GameObject* go = self.gameObject();
        if (!go) return;
        const auto& list = e.clip->events();
        if (e.index < 0 || e.index >= static_cast<int>(list.size())) continue;
        const AnimationEvent& ev = list[e.index];
        if (!go->SendMessage(ev.functionName, ev.argument) &&
            warned.insert("event:" + ev.functionName).second)
            LogWarning("AnimationEvent \"" + ev.functionName + "\" on clip \"" + e.clip->name() + "\" of \"" +
                       go->name() + "\" has no receiver");
    }
}

}  // namespace engine::anim
