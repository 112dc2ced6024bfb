/*
 * Implements small HUD components that each work on their own object and share no state with one
 * another. They are driven by the engine's callbacks: effects and held buttons act in Update,
 * while stacking and the return to rest wait for LateUpdate. RegisterHudComponents makes them
 * available by name.
 */
#include "match/hud/hud_components.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace hud {

// ---- HudEffect ----

void HudEffect::OnEnable() {
    time_ = 0.0f;
    done_ = false;
    // Applying at once puts the start values in place on enable, so the end values of an earlier
    // run do not linger until the next Update.
    Apply();
}

void HudEffect::Update() {
    if (done_) return;
    // Unscaled time keeps the effect running when the game's time scale is zero.
    time_ += engine::Time::unscaledDeltaTime;
    Apply();
    if (time_ >= delay + duration) {
        done_ = true;
        if (hideAtEnd) gameObject()->SetActive(false);
    }
}

void HudEffect::Apply() {
    // A zero duration would divide by zero, so it jumps from start to end once the delay is over.
    // With delay 0.2 and duration 0.5, time 0.45 gives t = 0.5 and an eased value of 0.75.
    float t =
        duration > 0.0f ? std::clamp((time_ - delay) / duration, 0.0f, 1.0f) : (time_ >= delay ? 1.0f : 0.0f);
    float eased = 1.0f - (1.0f - t) * (1.0f - t);  // fast out, soft landing
    transform()->set_localScale(engine::Vector3::Lerp(fromScale, toScale, eased));
    auto* group = GetComponent<engine::ui::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::ui::CanvasGroup>();
    group->alpha = fromAlpha + (toAlpha - fromAlpha) * eased;
    // The effect must not catch touches meant for the controls beneath it.
    group->blocksRaycasts = false;
}

void HudEffect::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    // The current value is passed as the fallback, so a missing field keeps its default.
    delay = engine::ReadFloat(f, "delay", delay);
    duration = engine::ReadFloat(f, "duration", duration);
    fromScale = engine::ReadVector3(f, "fromScale", fromScale);
    toScale = engine::ReadVector3(f, "toScale", toScale);
    fromAlpha = engine::ReadFloat(f, "fromAlpha", fromAlpha);
    toAlpha = engine::ReadFloat(f, "toAlpha", toAlpha);
    hideAtEnd = engine::ReadBool(f, "hideAtEnd", hideAtEnd);
}

// ---- HudStack ----

void HudStack::LateUpdate() {
    Arrange();
}

void HudStack::Arrange() {
    std::vector<engine::ui::RectTransform*> items;
    for (engine::Transform* child : transform()->children()) {
        // Inactive children take no room, so the rest close up.
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* r = child->gameObject()->GetComponent<engine::ui::RectTransform>()) items.push_back(r);
    }
    auto extent = [&](engine::ui::RectTransform* r) {
        // Size counts after scaling, and the absolute value keeps a mirrored child from giving a
        // negative extent.
        engine::Vector3 s = r->transform()->localScale();
        return vertical ? r->rect().height * std::abs(s.y) : r->rect().width * std::abs(s.x);
    };
    float total = 0.0f;
    for (auto* r : items) total += extent(r);
    if (!items.empty()) total += spacing * static_cast<float>(items.size() - 1);

    float offset = 0.0f;
    for (auto* r : items) {
        if (vertical) {
            // Anchor and pivot both sit on the top edge, so the offset is the distance from the
            // parent's top to the child's top.
            r->set_anchorMin({cross, 1});
            r->set_anchorMax({cross, 1});
            r->set_pivot({cross, 1});
            r->set_anchoredPosition({0, -offset});
        } else {
            float start = centre ? 0.5f : 0.0f;
            r->set_anchorMin({start, cross});
            r->set_anchorMax({start, cross});
            r->set_pivot({0, cross});
            // When centred, the run starts half its total length left of the middle. Widths 100
            // and 50 with spacing 6 total 156, so the left edges land at -78 and 28.
            r->set_anchoredPosition({centre ? offset - total * 0.5f : offset, 0});
        }
        offset += extent(r) + spacing;
    }
}

void HudStack::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    vertical = engine::ReadBool(f, "vertical", vertical);
    spacing = engine::ReadFloat(f, "spacing", spacing);
    cross = engine::ReadFloat(f, "cross", cross);
    centre = engine::ReadBool(f, "centre", centre);
}

// ---- HudHoldRepeat ----

void HudHoldRepeat::Update() {
    auto* button = GetComponent<engine::ui::Button>();
    // The calls run once per frame, so the amount changed per second follows the frame rate.
    if (button && button->IsInteractable() && button->isPointerDown())
        engine::ui::InvokePersistent(whileHeld, {});
}

void HudHoldRepeat::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    whileHeld = engine::ui::ReadPersistentCalls(f, "whileHeld", ctx, gameObject());
}

void HudHoldRepeat::RemapReferences(const engine::CloneMap& map) {
    // After cloning, the calls are passed through the clone map so that their references can
    // follow the copied objects.
    engine::ui::RemapCalls(whileHeld, map);
}

// ---- HudAnimatorRest ----

void HudAnimatorRest::Awake() {
    rest_.clear();
    // Scales are stored by child index. LateUpdate pairs them the same way, so reordering the
    // children after Awake would give them each other's scales.
    for (engine::Transform* child : transform()->children()) rest_.push_back(child->localScale());
}

void HudAnimatorRest::LateUpdate() {
    auto* animator = GetComponent<engine::anim::Animator>();
    bool running = animator && animator->enabled();
    if (running) {
        atRest_ = false;
        return;
    }
    // Written once per stop, so other code may scale the children while the animator stays off. A
    // missing animator counts as off.
    if (atRest_) return;
    const auto& children = transform()->children();
    for (size_t i = 0; i < children.size() && i < rest_.size(); ++i) children[i]->set_localScale(rest_[i]);
    atRest_ = true;
}

// ---- HudFpsLabel ----

void HudFpsLabel::Update() {
    elapsed_ += engine::Time::unscaledDeltaTime;
    ++frames_;
    if (elapsed_ < 0.5f) return;
    // The figure is an average over the window: 30 frames in 0.5 seconds show as 60. The counters
    // restart even when there is no text to write to.
    if (auto* text = GetComponent<engine::ui::Text>())
        text->text = "FPS " + std::to_string(static_cast<int>(std::lround(frames_ / elapsed_)));
    elapsed_ = 0.0f;
    frames_ = 0;
}

void RegisterHudComponents() {
    auto& reg = engine::ComponentRegistry::Get();
    reg.Register<HudEffect>("HudEffect");
    reg.Register<HudStack>("HudStack");
    reg.Register<HudHoldRepeat>("HudHoldRepeat");
    reg.Register<HudAnimatorRest>("HudAnimatorRest");
    reg.Register<HudFpsLabel>("HudFpsLabel");
}

}  // namespace hud
