#pragma once
// The match as the executable and the tests install it: every component type of the match
// (registered under its class name), the methods called by name, the scene source of every map,
// and the match's section of the run report.
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace match {

class GameStay;

// The maps that are match scenes.
const std::vector<std::string>& MatchMaps();

// Registers the components and methods, adds the physics, input and interface systems when they
// are missing, registers the map scene sources and the report section. Safe to call again (after
// engine::Engine::Reset too).
void Install();

// Component types and their methods only.
void RegisterComponents();

// The development scene where the user spawns facing an enemy's spawn 1.8 m ahead (--scene 靶场).
inline constexpr const char* kFiringRange = "靶场";
bool BuildFiringRangeScene(engine::Scene& scene);

// Builds the match scene of a map into `scene`: the map, the team lists, the pool, the soldier
// template and the session. False when the map cannot be read.
bool BuildMatchScene(const std::string& map, engine::Scene& scene);

// The match objects over a map already built into `scene` (BirthPhint, MapRoamPoint, Map, ...):
// the team lists with their placeholders, the pool, the soldier template (resource "Soldier",
// inactive) and the session, whose creation then builds the interface and the soldiers. Makes the
// service session and the device identifier when no start-up scene did, and fills absent records
// with EnsureMatchRecords.
GameStay* AssembleMatch(engine::Scene& scene);

// The collision matrix of a match: hit boxes meet neither each other nor the map's trigger zones.
void SetMatchCollisionLayers();

// Creates, where absent, the records a match reads with the values the lobby would give them, so
// that a match started without the lobby (a development run) always has its settings. Records
// that exist are left as they are.
void EnsureMatchRecords();

}  // namespace match
