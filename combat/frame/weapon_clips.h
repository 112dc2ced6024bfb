#pragma once
// The clip states of the first-person model in hand, found once when the weapon is drawn, so the
// firing routines test and play them without looking names up every frame. A model without a clip
// of some name has a null state there: it never plays, and playing it does nothing.
#include "engine/anim/animation.h"

namespace combat {

struct WeaponClips {
    engine::anim::Animation* animation = nullptr;
    engine::anim::AnimationState *Idle = nullptr, *Run = nullptr, *Select = nullptr, *Reload = nullptr,
                                 *Prefire = nullptr, *Fire = nullptr, *Reload_1 = nullptr,
                                 *Reload_2 = nullptr, *Bigshot = nullptr, *Combo_1 = nullptr,
                                 *Combo_2 = nullptr;

    // The states of `animation` (null: every state null).
    void Find(engine::anim::Animation* on);

    static bool Playing(const engine::anim::AnimationState* s) { return s && s->enabled(); }
    static void Speed(engine::anim::AnimationState* s, float speed) {
        if (s) s->set_speed(speed);
    }
    // Plays at once (a state that already plays carries on).
    void Play(engine::anim::AnimationState* s) const;
    // Fades to `s` unless it already plays alone at full weight.
    void CrossFade(engine::anim::AnimationState* s) const;
};

}  // namespace combat
