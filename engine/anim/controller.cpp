/*
 * Fills and searches an animator's authored description: the Add methods append to vectors and
 * hand back the new element, and the Find methods scan front to back for the first matching index,
 * or -1.
 */
#include "engine/anim/controller.h"

namespace engine::anim {

int AnimatorLayerDef::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// With states Idle and Run, a default of Run gives 1, an unknown name falls back to 0, and a layer
// without states gives -1.
int AnimatorLayerDef::DefaultStateIndex() const {
    if (!defaultState.empty())
        if (int i = FindState(defaultState); i >= 0) return i;
    return states.empty() ? -1 : 0;
}

AnimatorStateDef& AnimatorLayerDef::AddState(std::string stateName, ClipPtr clip, float speed) {
    AnimatorStateDef s;
    s.name = std::move(stateName);
    if (clip) s.clipName = clip->name();
    s.clip = std::move(clip);
    s.speed = speed;
    states.push_back(std::move(s));
    // The reference points into the vector, so it is good only until the next state is added.
    return states.back();
}

AnimatorLayerDef& AnimatorController::AddLayer(std::string layerName, float weight, LayerBlending blending) {
    AnimatorLayerDef l;
    l.name = std::move(layerName);
    l.defaultWeight = weight;
    l.blending = blending;
    layers.push_back(std::move(l));
    return layers.back();
}

int AnimatorController::FindLayer(std::string_view layerName) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

}  // namespace engine::anim
