#pragma once
// On the visible soldier model: ten times a second it plays what the hit-box skeleton plays on
// layers 1 and 2 and copies the skeleton's upper- and lower-body turn.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace match {

class AnimationPlay final : public engine::ComponentT<AnimationPlay> {
  public:
    static constexpr const char* kUpperBody = "Scene Root/M-bone/上半身BOX";
    static constexpr const char* kLowerBody = "Scene Root/M-bone/下半身BOX";
    static constexpr float kPeriod = 0.1f;

    engine::Handle<engine::anim::Animator> SkeletonAnimation;
    engine::Handle<engine::anim::Animator> ThisAnimation;
    engine::Handle<engine::Transform> SkeletonUp, SkeletonDown, ThisUp, ThisDown;
    float _time = 0.0f;

    void Start() override;
    void Update() override;
    // The skeleton to follow (the soldier's set-up names it); finds the bones again.
    void SetSkeleton(engine::anim::Animator* skeleton);
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void FindBones();
};

}  // namespace match
