#pragma once
// Turning a map into scene objects, and the small components that carry what the renderer
// and the match need to know about them.
//
// Objects made, at the root of the scene:
//   "Map"            the level; one child per box (tag and layer as authored; a flight of
//                    stairs is a child with its steps under it), each with a MapGeometry
//   "BirthPhint"     children "GR" and "BL", each with the spawn points "GR0"... / "BL0"...
//   "MapRoamPoint"   the roaming points "RoamPoint0"...
//   "TestingBAG_GR", "TestingBAG_BL"   bag zones
//   jump pads and area triggers, named as in the map file
//   "MapEnvironment" sky, light and fog (MapLighting)
// Every box gets a BoxCollider of its size, except the 遁地墙体 walls, which get a box-shaped
// MeshCollider (the assist switches mesh colliders). Zones get trigger BoxColliders on
// layer 2, out of the way of shots. When the match has registered its
// components "Testing", "JumpTesting" and "MapPointName", the bag zones, pads and area
// triggers get them (a pad with its "isUp" and "h").
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "match/maploader/map_data.h"

namespace match {

// What a level box looks like: its full size (in the object's own space, unscaled), colour
// and material name.
class MapGeometry final : public engine::ComponentT<MapGeometry> {
  public:
    engine::Vector3 size{1, 1, 1};
    engine::Color colour = engine::Color::white();
    std::string material;
    bool is遁地墙体 = false;

    // Fields: "size", "colour", "material", "遁地墙体".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;
};

// The map's sky, light and fog, for the renderer.
class MapLighting final : public engine::ComponentT<MapLighting> {
  public:
    MapEnvironment environment;
};

// Registers "MapGeometry" and "MapLighting" with the component registry.
void RegisterMapComponents();

struct MapSceneObjects {
    engine::GameObject* map = nullptr;
    engine::GameObject* birthPhint = nullptr;
    engine::GameObject* roamPoints = nullptr;
    engine::GameObject* environment = nullptr;
    std::vector<engine::GameObject*> boxes;     // every level box, steps included
    std::vector<engine::GameObject*> 遁地墙体;  // the walls the walk-through assist switches off
    std::vector<engine::GameObject*> bagZones;
    std::vector<engine::GameObject*> jumpPads;
    std::vector<engine::GameObject*> areas;
};

// Creates the map's objects in `scene`.
MapSceneObjects BuildMapScene(const MapData& map, engine::Scene& scene);

// Reads content/maps/<name>.json, builds its objects into `scene` and makes its navigation
// mesh the one agents walk on (read from, or written to, `navCacheDir`). False, with the
// reason logged, when the map cannot be read or has no navigation mesh; nothing is built then.
bool LoadMapScene(const std::string& name, engine::Scene& scene, const std::filesystem::path& navCacheDir);

}  // namespace match
