/*
 * Builds the HUD's two animator controllers in code from scale keys alone. The strip controller
 * gets a selected and an unselected state for each of four slots, every state named like its clip;
 * the health controller has one looping state. The public functions build their controller on
 * first use and hand out the same one afterwards.
 */
#include "match/hud/hud_animation.h"

#include <memory>
#include <string>

namespace hud {

namespace {

using engine::Vector3;
using engine::anim::AnimationClip;
using engine::anim::Interp;
using engine::anim::WrapMode;

constexpr float kLift = 1.12f;
constexpr float kLiftTime = 0.12f;

// Over 0.12 seconds the slot grows to 1.12 while "Light" widens from zero width to full size.
// ClampForever then holds the last keys, so the slot stays lifted until another state plays.
engine::anim::ClipPtr Selected(const std::string& name) {
    auto clip = std::make_shared<AnimationClip>(name, kLiftTime, WrapMode::ClampForever);
    clip->AddScaleKey("", 0.0f, Vector3::one(), Interp::Smooth);
    clip->AddScaleKey("", kLiftTime, {kLift, kLift, 1.0f});
    clip->AddScaleKey("Light", 0.0f, {0.0f, 1.0f, 1.0f}, Interp::Smooth);
    clip->AddScaleKey("Light", kLiftTime, Vector3::one());
    return clip;
}

// A single key per path at time zero means there is no transition: the slot is back at normal size
// and the underline closed as soon as the state plays.
engine::anim::ClipPtr NotSelected(const std::string& name) {
    auto clip = std::make_shared<AnimationClip>(name, kLiftTime, WrapMode::ClampForever);
    clip->AddScaleKey("", 0.0f, Vector3::one());
    clip->AddScaleKey("Light", 0.0f, {0.0f, 1.0f, 1.0f});
    return clip;
}

engine::anim::ControllerPtr MakeSelectStrip() {
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->name = "HudSelectStrip";
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("Idle", nullptr);
    // The first slot's "true" state is spelt "ture" where the weapon frame plays it.
    const char* selected[] = {"Select001_ture", "Select002_true", "Select003_true", "Select004_true"};
    const char* unselected[] = {"Select001_false", "Select002_false", "Select003_false", "Select004_false"};
    for (int i = 0; i < 4; ++i) {
        layer.AddState(selected[i], Selected(selected[i]));
        layer.AddState(unselected[i], NotSelected(unselected[i]));
    }
    layer.defaultState = "Idle";
    return controller;
}

engine::anim::ControllerPtr MakeHealthFlash() {
    auto clip = std::make_shared<AnimationClip>("HudHealthFlash", 0.6f, WrapMode::Loop);
    // Step holds a key's value until the next key, so the picture switches between full and zero
    // scale at 0.3 seconds with no shrinking in between.
    clip->AddScaleKey("Flash", 0.0f, Vector3::one(), Interp::Step);
    clip->AddScaleKey("Flash", 0.3f, Vector3::zero(), Interp::Step);
    clip->AddScaleKey("Flash", 0.6f, Vector3::zero(), Interp::Step);
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->name = "HudHealthFlash";
    controller->AddLayer("Base Layer").AddState("Flash", clip);
    return controller;
}

}  // namespace

engine::anim::ControllerPtr SelectStripController() {
    // A function-local static is initialised once, on the first call. All callers share the
    // object, so a change made through one pointer shows everywhere.
    static const engine::anim::ControllerPtr controller = MakeSelectStrip();
    return controller;
}

engine::anim::ControllerPtr HealthFlashController() {
    static const engine::anim::ControllerPtr controller = MakeHealthFlash();
    return controller;
}

}  // namespace hud
