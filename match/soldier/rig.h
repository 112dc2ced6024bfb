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

// Builds the bones of `model` below `root`, every object on `layer`. The root hangs from the
// soldier as an imported model does: lifted along y, tipped about x and scaled uniformly (the
// files give that pose); "Scene Root" cancels it, so the bones stand in metres with the feet at
// the soldier's origin.
RigBones BuildRig(engine::Scene& scene, engine::Transform* root, const art::SoldierModel& model, int layer);

}  // namespace soldier
