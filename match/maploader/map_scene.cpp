/*
 * Builds the objects of a scene from a parsed map. LoadMapScene finds and parses the file, obtains
 * the navigation mesh, and only then calls BuildMapScene, so a failure at any earlier step leaves
 * the scene as it was. BuildMapScene creates boxes, points, zones and environment through the
 * helpers above it, and returns pointers to the objects it made. Components that belong to the
 * match are looked up by name in the registry, so the map can be built whether or not they exist.
 */
#include "match/maploader/map_scene.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_validate.h"

namespace match {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::Transform;

// Position and rotation are set after the object has its parent, and are world values as stored in
// the map. A null parent puts the object at the root.
GameObject* Place(Scene& scene, const std::string& name, Transform* parent, const engine::Vector3& position,
                  const engine::Quaternion& rotation) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->transform()->set_position(position);
    go->transform()->set_rotation(rotation);
    return go;
}

// Adds a component the match registered under `type`, when it did; the map works without.
void AddMatchComponent(GameObject* go, const std::string& type, const nlohmann::json& fields, Scene& scene) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(type)) return;
    auto component = registry.Create(type);
    if (!component) return;
    engine::SceneLoadContext ctx(scene);
    // The fields are filled in before attaching, so the component already holds its values when
    // the object receives it.
    component->Deserialize(fields, ctx);
    go->AttachComponent(std::move(component));
}

// A box of `size` around the origin as a triangle mesh, for the walls that the walk-through
// assist switches off by their mesh colliders.
std::shared_ptr<const engine::MeshData> BoxMesh(const std::string& name, const engine::Vector3& size) {
    auto mesh = std::make_shared<engine::MeshData>();
    mesh->name = name;
    MapBox box;
    box.size = size;
    for (const engine::Vector3& c : BoxCorners(box)) mesh->positions.push_back(c);
    // Wraps the single box in a map of its own so that NavGeometry can supply the triangles. Only
    // the indices are taken from the result while the positions come from BoxCorners, so both must
    // number the corners in the same order.
    const engine::nav::TriangleSoup soup = [&] {
        MapData one;
        one.boxes.push_back(box);
        return NavGeometry(one);
    }();
    mesh->indices = soup.indices;
    return mesh;
}

// The size goes into the collider itself; the object is not scaled in either case.
void AddCollider(GameObject* go, const MapBox& box) {
    if (box.is遁地墙体) {
        go->AddComponent<engine::MeshCollider>()->set_sharedMesh(BoxMesh(box.name, box.size));
    } else {
        go->AddComponent<engine::BoxCollider>()->set_size(box.size);
    }
}

GameObject* Trigger(Scene& scene, const MapZone& zone) {
    GameObject* go = Place(scene, zone.name, nullptr, zone.position, zone.rotation);
    go->set_layer(combat::kTriggerLayer);
    auto* shape = go->AddComponent<MapGeometry>();
    shape->size = zone.size;
    // The zone carries a MapGeometry with its size like a level box, but a fully transparent
    // colour.
    shape->colour = engine::Color::clear();
    auto* collider = go->AddComponent<engine::BoxCollider>();
    collider->set_isTrigger(true);
    collider->set_size(zone.size);
    return go;
}

void AddPoints(Scene& scene, GameObject* parent, const std::vector<MapPoint>& points) {
    for (const MapPoint& p : points) Place(scene, p.name, parent->transform(), p.position, p.rotation);
}

}  // namespace

void MapGeometry::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& /*ctx*/) {
    // The current value is passed as the fallback for each field, so a partial object changes only
    // what it names.
    size = engine::ReadVector3(fields, "size", size);
    colour = engine::ReadColor(fields, "colour", colour);
    material = engine::ReadString(fields, "material", material);
    is遁地墙体 = engine::ReadBool(fields, "遁地墙体", is遁地墙体);
}

// Uses the same keys as Deserialize; a field added to one must be added to the other.
void MapGeometry::Serialize(nlohmann::json& fields) const {
    fields["size"] = engine::ToJson(size);
    fields["colour"] = engine::ToJson(colour);
    fields["material"] = material;
    fields["遁地墙体"] = is遁地墙体;
}

void RegisterMapComponents() {
    auto& registry = engine::ComponentRegistry::Get();
    // LoadMapScene calls this for every map, so a type that is already registered is left alone.
    if (!registry.Has("MapGeometry")) registry.Register<MapGeometry>("MapGeometry");
    if (!registry.Has("MapLighting")) registry.Register<MapLighting>("MapLighting");
}

MapSceneObjects BuildMapScene(const MapData& map, Scene& scene) {
    MapSceneObjects out;
    out.map = scene.CreateGameObject("Map");
    // The parent of the flight being built. It relies on the steps of a flight standing next to
    // each other in map.boxes, which is how the loader stores them.
    GameObject* group = nullptr;
    for (const MapBox& box : map.boxes) {
        Transform* parent = out.map->transform();
        if (!box.group.empty()) {
            // A new group starts when the name changes, so a mirrored flight following its
            // original gets its own parent. Steps 1 and up find the name unchanged and reuse it.
            if (!group || group->name() != box.group) {
                // The flight's own object sits at its first step; the steps keep world places.
                group = Place(scene, box.group, parent, box.position, box.rotation);
                group->set_tag(box.tag);
                group->set_layer(box.layer);
            }
            parent = group->transform();
        } else {
            // A plain box ends the flight, so the next step met starts a new parent.
            group = nullptr;
        }
        GameObject* go = Place(scene, box.name, parent, box.position, box.rotation);
        go->set_tag(box.tag);
        go->set_layer(box.layer);
        auto* shape = go->AddComponent<MapGeometry>();
        shape->size = box.size;
        shape->colour = box.colour;
        shape->material = box.material;
        shape->is遁地墙体 = box.is遁地墙体;
        AddCollider(go, box);
        // Follows the order of map.boxes, one object for each box; the parents of flights are not
        // in this list.
        out.boxes.push_back(go);
        if (box.is遁地墙体) out.遁地墙体.push_back(go);
    }

    out.birthPhint = scene.CreateGameObject("BirthPhint");
    AddPoints(scene, scene.CreateGameObject("GR", out.birthPhint->transform()), map.spawnGR);
    AddPoints(scene, scene.CreateGameObject("BL", out.birthPhint->transform()), map.spawnBL);
    out.roamPoints = scene.CreateGameObject("MapRoamPoint");
    AddPoints(scene, out.roamPoints, map.roamPoints);

    for (const MapZone& zone : map.bagZones) {
        GameObject* go = Trigger(scene, zone);
        // No fields to hand over, unlike the jump pads below.
        AddMatchComponent(go, "Testing", nlohmann::json::object(), scene);
        out.bagZones.push_back(go);
    }
    for (const JumpPad& pad : map.jumpPads) {
        GameObject* go = Trigger(scene, pad.zone);
        // The keys must match the names the registered component reads.
        AddMatchComponent(go, "JumpTesting", {{"isUp", pad.isUp}, {"h", pad.h}}, scene);
        out.jumpPads.push_back(go);
    }
    for (const MapZone& area : map.areas) {
        GameObject* go = Trigger(scene, area);
        AddMatchComponent(go, "MapPointName", nlohmann::json::object(), scene);
        out.areas.push_back(go);
    }

    out.environment = scene.CreateGameObject("MapEnvironment");
    out.environment->AddComponent<MapLighting>()->environment = map.environment;
    return out;
}

bool LoadMapScene(const std::string& name, Scene& scene, const std::filesystem::path& navCacheDir) {
    // Only maps that are actually in the folder; the name never becomes a path by itself.
    const std::filesystem::path folder = std::filesystem::path(engine::Engine::ContentDir()) / "maps";
    std::filesystem::path file;
    for (const auto& candidate : ListMapFiles(folder)) {
        // Compares the whole file name without its extension, so the name must match exactly, and
        // one containing a folder part matches nothing.
        if (candidate.stem().string() == name) file = candidate;
    }
    if (file.empty()) {
        engine::LogError("map " + name + " not found");
        return false;
    }
    MapData map;
    std::string error;
    if (!LoadMapFile(file, map, error)) {
        engine::LogError("map " + name + ": " + error);
        return false;
    }
    // Done before any object is created, because a map without a mesh is refused. `error` is
    // reused to receive the reason.
    auto mesh = engine::nav::NavMesh::LoadOrBuild(NavGeometry(map), MapNavSettings(), navCacheDir, &error);
    if (!mesh) {
        engine::LogError("map " + name + " has no navigation mesh: " + error);
        return false;
    }
    RegisterMapComponents();
    // The returned pointers are not needed here; the scene holds the objects.
    BuildMapScene(map, scene);
    if (engine::nav::NavSystem* nav = engine::nav::NavSystem::Get()) {
        nav->SetNavMesh(std::move(mesh));
    } else {
        engine::LogWarning("map " + name + ": navigation is not installed; bots will not walk");
    }
    return true;
}

}  // namespace match
