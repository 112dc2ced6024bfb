/*
 * Gathers a map's faults as lines of text and goes on after each one, so that a single run reports
 * as many as it can. The checks on the data alone come first: name, boxes, materials, point counts
 * and bag zones. The checks on the navigation mesh follow, and with no boxes or no mesh to work on
 * the list is returned before them. There, points are tested for lying on the mesh, and paths are
 * asked for from the first GR spawn point.
 */
#include "match/maploader/map_validate.h"

#include <set>

#include "match/maploader/map_geometry.h"

namespace match {

namespace {

bool ValidTag(const std::string& tag) {
    return tag == "Map" || tag == "Map_Wood" || tag == "Map_Metal";
}

// Layers that belong to soldiers: visible models and the hit boxes of each team.
bool SoldierLayer(int layer) {
    return layer == 9 || layer == 13 || layer == 14;
}

// The slash is added only when there is a group: group "A" and name "b" give "A/b", an empty group
// gives "b".
std::string Where(const MapBox& box) {
    return box.group.empty() ? box.name : box.group + "/" + box.name;
}

}  // namespace

engine::nav::BuildSettings MapNavSettings() {
    return engine::nav::BuildSettings{};
}

std::vector<std::string> ValidateMap(const MapData& map, const engine::nav::NavMesh* mesh) {
    std::vector<std::string> problems;
    auto problem = [&](std::string text) { problems.push_back(std::move(text)); };

    if (map.name.empty()) problem("the map has no name");
    if (map.boxes.empty()) problem("the map has no geometry");

    std::set<std::string> materials;
    for (const MapMaterial& m : map.materials) materials.insert(m.name);
    for (const MapBox& box : map.boxes) {
        if (!ValidTag(box.tag))
            problem(Where(box) + ": tag \"" + box.tag + "\" is not Map, Map_Wood or Map_Metal");
        if (SoldierLayer(box.layer))
            problem(Where(box) + ": layer " + std::to_string(box.layer) + " belongs to soldiers");
        // A box may leave its material empty; only a name missing from the map's list is reported.
        if (!box.material.empty() && !materials.count(box.material))
            problem(Where(box) + ": unknown material \"" + box.material + "\"");
    }

    if (map.spawnGR.size() < kSpawnPointsPerTeam)
        problem("BirthPhint/GR has " + std::to_string(map.spawnGR.size()) + " points, 8 are needed");
    if (map.spawnBL.size() < kSpawnPointsPerTeam)
        problem("BirthPhint/BL has " + std::to_string(map.spawnBL.size()) + " points, 8 are needed");
    if (map.roamPoints.empty()) problem("MapRoamPoint has no points");
    for (const char* team : {"GR", "BL"}) {
        if (!map.BagZone(team)) problem(std::string("TestingBAG_") + team + " is missing");
    }
    if (map.boxes.empty()) return problems;

    std::unique_ptr<engine::nav::NavMesh> built;
    // `built` owns a mesh made here and has to live as long as `mesh` points to it; a mesh passed
    // in stays the caller's.
    if (!mesh) {
        std::string error;
        built = engine::nav::NavMesh::Build(NavGeometry(map), MapNavSettings(), &error);
        if (!built) {
            problem("no navigation mesh: " + error);
            return problems;
        }
        mesh = built.get();
    }

    auto checkPoint = [&](const MapPoint& p, const std::string& where) {
        if (!mesh->IsOnMesh(p.position, kPointOnMeshHorizontal, kPointOnMeshVertical)) {
            problem(where + " is not on the navigation mesh");
            return false;
        }
        return true;
    };
    for (const MapPoint& p : map.spawnGR) checkPoint(p, "BirthPhint/GR/" + p.name);
    for (const MapPoint& p : map.spawnBL) checkPoint(p, "BirthPhint/BL/" + p.name);

    // Bots walk from their spawn to every roaming point, so each must be reachable.
    const MapPoint* from = map.spawnGR.empty() ? nullptr : &map.spawnGR.front();
    for (const MapPoint& p : map.roamPoints) {
        // A point off the mesh is reported once and gets no path search. Without a GR spawn point
        // there is no start for a path, yet the test against the mesh still runs.
        if (!checkPoint(p, "MapRoamPoint/" + p.name) || !from) continue;
        if (mesh->FindPath(from->position, p.position).status != engine::nav::PathStatus::Complete)
            problem("MapRoamPoint/" + p.name + " cannot be reached from BirthPhint/GR/" + from->name);
    }
    // One path between the first points of both teams stands for the whole way between them; the
    // other spawn points are only tested for lying on the mesh.
    if (from && !map.spawnBL.empty() &&
        mesh->FindPath(from->position, map.spawnBL.front().position).status !=
            engine::nav::PathStatus::Complete)
        problem("BirthPhint/BL cannot be reached from BirthPhint/GR");
    return problems;
}

}  // namespace match
