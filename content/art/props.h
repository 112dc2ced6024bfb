#pragma once
// Map props, coloured per vertex. Each stands on y = 0 and is centred on the origin in X and Z.
//   "Crate"      1 m wooden crate
//   "Container"  20-foot shipping container, 2.44 x 2.59 x 6.06 m, long side along Z
//                (also "Container_Blue", "Container_Green")
//   "Barrel"     200-litre drum, 0.58 m across, 0.88 m high (also "Barrel_Red", "Barrel_Rust")
//   "Railing"    2 m of railing along X, 1 m high
//   "StairsStep" one step, 1.2 m wide (X), 0.18 m rise, 0.3 m run (Z)
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/meshdata.h"

namespace art {

const std::vector<std::string>& PropNames();
// An empty mesh for a name that is not a prop.
engine::MeshData BuildProp(std::string_view name);

}  // namespace art
