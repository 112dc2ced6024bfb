/*
 * Keeps one animator and two bones in step with those of another skeleton. Start and SetSkeleton
 * both end in FindBones, so the skeleton may be given before or after Start; Update does the
 * copying and idles while there is none.
 */
#include "match/assists/animation_play.h"

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"

namespace match {

void AnimationPlay::Start() {
    if (!ThisAnimation) ThisAnimation = GetComponent<engine::anim::Animator>();
    FindBones();
}

void AnimationPlay::SetSkeleton(engine::anim::Animator* skeleton) {
    SkeletonAnimation = skeleton;
    FindBones();
}

void AnimationPlay::FindBones() {
    if (engine::anim::Animator* skeleton = SkeletonAnimation.get()) {
        SkeletonUp = skeleton->transform()->Find(kUpperBody);
        SkeletonDown = skeleton->transform()->Find(kLowerBody);
    }
    ThisUp = transform()->Find(kUpperBody);
    ThisDown = transform()->Find(kLowerBody);
}

// The timer restarts from zero and drops the excess: with frames of 0.04 s the copy runs every
// 0.12 s.
void AnimationPlay::Update() {
    _time += engine::Time::deltaTime;
    if (_time <= kPeriod || !SkeletonAnimation) return;
    if (engine::anim::Animator* own = ThisAnimation.get()) {
        for (int layer : {1, 2}) {
            auto clips = SkeletonAnimation->GetCurrentAnimatorClipInfo(layer);
            if (clips.empty() || !clips.front().clip) continue;
            // The clip's name serves as the state name, so a state must be named like its clip to
            // be followed; others are skipped.
            const std::string& state = clips.front().clip->name();
            if (own->HasState(layer, state)) own->Play(state, layer);
        }
    }
    if (SkeletonUp && ThisUp) ThisUp->set_rotation(SkeletonUp->rotation());
    if (SkeletonDown && ThisDown) ThisDown->set_rotation(SkeletonDown->rotation());
    _time = 0.0f;
}

void AnimationPlay::RemapReferences(const engine::CloneMap& map) {
    map.Remap(SkeletonAnimation);
    map.Remap(ThisAnimation);
    map.Remap(SkeletonUp);
    map.Remap(SkeletonDown);
    map.Remap(ThisUp);
    map.Remap(ThisDown);
}

}  // namespace match
