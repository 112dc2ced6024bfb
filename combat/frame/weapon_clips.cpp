/*
 * Looks up a model's animation states by clip name and plays or fades them on request. Find must
 * run again for each new model, because the states belong to the animation it was given.
 */
#include "combat/frame/weapon_clips.h"

namespace combat {

void WeaponClips::Find(engine::anim::Animation* on) {
    animation = on;
    auto state = [on](const char* name) { return on ? on->GetState(name) : nullptr; };
    Idle = state("Idle");
    Run = state("Run");
    Select = state("Select");
    Reload = state("Reload");
    Prefire = state("Prefire");
    Fire = state("Fire");
    Reload_1 = state("Reload_1");
    Reload_2 = state("Reload_2");
    Bigshot = state("Bigshot");
    Combo_1 = state("Combo_1");
    Combo_2 = state("Combo_2");
}

void WeaponClips::Play(engine::anim::AnimationState* s) const {
    if (animation && s) animation->Play(s->name());
}

void WeaponClips::CrossFade(engine::anim::AnimationState* s) const {
    if (!animation || !s) return;
    // A repeated fade request is dropped when the state has full weight and no other enabled state
    // shares its layer.
    if (s->enabled() && s->weight() >= 1.0f) {
        bool alone = true;
        for (const auto& other : animation->states())
            if (other.get() != s && other->enabled() && other->layer() == s->layer()) alone = false;
        if (alone) return;
    }
    animation->CrossFade(s->name());
}

}  // namespace combat
