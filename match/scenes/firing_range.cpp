// The firing range "靶场": a development scene (started with --scene 靶场) where the user spawns
// facing the enemy's spawn a short step ahead, close enough for a blade, on a floor with a metal
// wall behind the enemy to take the bullet holes. The lobby never offers it.
#include "engine/config/paths.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/navmesh.h"
#include "match/maploader/map_geometry.h"
#include "match/maploader/map_scene.h"
#include "match/maploader/map_validate.h"
#include "match/mapvisuals/map_visuals.h"
#include "match/scenes/match_install.h"

namespace match {

namespace {

using engine::Quaternion;
using engine::Vector3;

// How far ahead of the user the enemy stands, and how far behind it the wall.
constexpr float kEnemyDistance = 1.8f;
constexpr float kWallDistance = 6.0f;

MapBox Box(const std::string& name, const Vector3& position, const Vector3& size, const std::string& tag,
           const engine::Color& colour) {
    MapBox box;
    box.name = name;
    box.position = position;
    box.size = size;
    box.tag = tag;
    box.colour = colour;
    return box;
}

MapPoint Point(const std::string& name, const Vector3& position, float yaw) {
    return {name, position, Quaternion::Euler(0, yaw, 0)};
}

MapZone Zone(const std::string& name, const Vector3& position, const Vector3& size) {
    MapZone zone;
    zone.name = name;
    zone.position = position;
    zone.size = size;
    return zone;
}

MapData FiringRange() {
    MapData map;
    map.name = kFiringRange;
    map.boxes.push_back(
        Box("Floor", {0, -0.25f, 0}, {40, 0.5f, 40}, "Map", engine::Color::FromHex(0x7A7A72)));
    map.boxes.push_back(
        Box("Backstop", {0, 2, kWallDistance}, {12, 4, 0.6f}, "Map_Metal", engine::Color::FromHex(0x5E666E)));
    map.boxes.push_back(
        Box("Crate", {4, 0.6f, 3}, {1.2f, 1.2f, 1.2f}, "Map_Wood", engine::Color::FromHex(0x8B6A3E)));
    // Every spawn of a team is the same spot, so each life starts in the same place.
    for (int i = 0; i < kSpawnPointsPerTeam; ++i) {
        map.spawnGR.push_back(Point("GR" + std::to_string(i), {0, 0, 0}, 0));
        map.spawnBL.push_back(Point("BL" + std::to_string(i), {0, 0, kEnemyDistance}, 180));
    }
    for (const Vector3& p : {Vector3{-8, 0, -8}, Vector3{8, 0, -8}, Vector3{-8, 0, 8}, Vector3{8, 0, 8}})
        map.roamPoints.push_back(Point("RoamPoint", p, 0));
    map.bagZones.push_back(Zone("TestingBAG_GR", {0, 1.5f, -1}, {4, 3, 4}));
    map.bagZones.push_back(Zone("TestingBAG_BL", {0, 1.5f, kEnemyDistance + 1}, {4, 3, 4}));
    map.areas.push_back(Zone("靶场", {0, 1.5f, 0}, {40, 3, 40}));
    return map;
}

}  // namespace

bool BuildFiringRangeScene(engine::Scene& scene) {
    const MapData map = FiringRange();
    std::string error;
    auto mesh = engine::nav::NavMesh::LoadOrBuild(NavGeometry(map), MapNavSettings(),
                                                  engine::config::CacheDir() / "navmesh", &error);
    if (!mesh) {
        engine::LogError(std::string(kFiringRange) + " has no navigation mesh: " + error);
        return false;
    }
    RegisterMapComponents();
    BuildMapScene(map, scene);
    if (engine::nav::NavSystem* nav = engine::nav::NavSystem::Get()) nav->SetNavMesh(std::move(mesh));
    AddMapVisuals(scene);
    AssembleMatch(scene);
    return true;
}

}  // namespace match
