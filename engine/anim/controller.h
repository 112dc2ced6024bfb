#pragma once
// The authored side of a state-based animator: layers of named states, each playing a clip, with
// parameters and conditional transitions. One controller is shared by every Animator that uses it;
// the playing state lives in the Animator.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"

namespace engine::anim {

struct AnimatorStateDef {
    std::string name;
    std::string clipName;  // looked up in the AnimationLibrary when `clip` is not set
    ClipPtr clip;
    float speed = 1.0f;
    // Unset: the clip's own wrap mode decides. A state that does not loop holds its last frame.
    enum class Loop { FromClip, Yes, No } loop = Loop::FromClip;
    std::string tag;
};

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;  // bools and triggers: non-zero is set
};

struct AnimatorConditionDef {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

// A transition from `from` ("" = from any state) to `to`, taken when every condition holds and, with
// an exit time, once the source state's normalized time has reached `exitTime`.
struct AnimatorTransitionDef {
    std::string from;
    std::string to;
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.1f;  // seconds
    float offset = 0.0f;    // normalized start time in the destination
};

enum class LayerBlending { Override, Additive };

struct AnimatorLayerDef {
    std::string name;
    float defaultWeight = 1.0f;
    LayerBlending blending = LayerBlending::Override;
    // Bone paths (and everything below them) this layer may move; empty: every bone.
    std::vector<std::string> mask;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;

    int FindState(std::string_view stateName) const;
    int DefaultStateIndex() const;
    AnimatorStateDef& AddState(std::string stateName, ClipPtr clip, float speed = 1.0f);
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorLayerDef> layers;
    std::vector<AnimatorParameterDef> parameters;

    AnimatorLayerDef& AddLayer(std::string layerName, float weight = 1.0f,
                               LayerBlending blending = LayerBlending::Override);
    int FindLayer(std::string_view layerName) const;
    int FindParameter(std::string_view parameterName) const;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace engine::anim
