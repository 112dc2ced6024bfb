#pragma once
// Checks that a map can be played: what the match, the soldiers and the bots look up is
// there, and every point they are placed on or sent to stands on the navigation mesh.
#include <string>
#include <vector>

#include "engine/nav/navmesh.h"
#include "match/maploader/map_data.h"

namespace match {

// Settings the map navigation mesh is built with (a soldier on foot).
engine::nav::BuildSettings MapNavSettings();

// How far a spawn or roaming point may lie from the mesh.
inline constexpr float kPointOnMeshHorizontal = 0.5f;
inline constexpr float kPointOnMeshVertical = 1.0f;

// Every problem found, one line each; empty when the map is fine. Builds the navigation
// mesh itself unless one (built from this map) is given.
std::vector<std::string> ValidateMap(const MapData& map, const engine::nav::NavMesh* mesh = nullptr);

}  // namespace match
