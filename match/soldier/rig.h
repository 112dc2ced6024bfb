#pragma once
// The bone tree shared by the hit-box skeleton and the visible models (layout in soldier_layout.h).
#include <map>
#include <string>

#include "content/art/model.h"
#include "engine/core/scene.h"

namespace soldier {

struct RigBones {
    engine::Transform* sceneRoot = nullptr;
    std::map<std::string, engine::Transform*, std::less<>> byName;  // every bone by its own name
    engine::Transform* Bone(std::string_view name) const;
};

// The local pose every skeleton root is given: (0, kModelHeight, 0), tipped by kModelTiltX about
// x, uniform scale kModelScale.
void PoseSkeletonRoot(engine::Transform* root);

// Builds the bones of `model` below `root` (which is posed as above), every object on `layer`.
// "Scene Root" cancels the root's pose, so the bones stand in metres with the feet at the
// soldier's origin.
RigBones BuildRig(engine::Scene& scene, engine::Transform* root, const art::SoldierModel& model, int layer);

}  // namespace soldier
