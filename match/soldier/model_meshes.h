#pragma once
// The parts of each visible soldier model: the art library's body parts on their bones, the
// model's own headgear and kit, and the team's marks. Built once per model and team, shared by
// every copy.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/meshdata.h"

namespace soldier {

struct ModelPart {
    std::string name;                              // object name of the part
    std::string bone;                              // bone that carries it (its own name, e.g. "M-bone Head")
    std::shared_ptr<const engine::MeshData> mesh;  // in the bone's rest frame
};

// Team marks: GR olive green, BL blue.
engine::Color TeamAccent(std::string_view team);

// Parts of a model ("刀锋") for a team ("GR", "BL"). Unknown models get the default look.
const std::vector<ModelPart>& ModelParts(std::string_view model, std::string_view team);

}  // namespace soldier
