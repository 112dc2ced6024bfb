#pragma once
// A map as read from content/maps/<name>.json: level boxes, spawn and roaming points,
// trigger zones and the look of the sky. Ramps and stairs of the file arrive here already
// expanded into boxes.
#include <string>
#include <vector>

#include "combat/seam/teams_and_layers.h"
#include "engine/core/math.h"

namespace match {

inline constexpr int kSpawnPointsPerTeam = 8;

// One solid box of the level, centred on `position`. Rotations in the file are Euler
// degrees (Z, then X, then Y) as for any scene object; here they are already combined.
struct MapBox {
    std::string name;
    std::string group;  // parent object of an expanded ramp or flight of stairs; empty otherwise
    engine::Vector3 position;
    engine::Vector3 size{1, 1, 1};
    engine::Quaternion rotation;
    std::string tag = "Map";  // "Map", "Map_Wood" or "Map_Metal": the surface struck
    int layer = 0;
    std::string material;
    engine::Color colour = engine::Color::white();
    bool is遁地墙体 = false;  // switched off by the walk-through-walls assist
};

struct MapPoint {
    std::string name;
    engine::Vector3 position;  // on the floor
    engine::Quaternion rotation;
};

// A trigger box.
struct MapZone {
    std::string name;
    engine::Vector3 position;
    engine::Vector3 size{1, 1, 1};
    engine::Quaternion rotation;
};

struct JumpPad {
    MapZone zone;
    bool isUp = true;  // false also launches forward at full speed
    float h = 10.0f;   // vertical launch velocity
};

struct MapEnvironment {
    engine::Color sky = engine::Color::FromHex(0x87A8C8);
    engine::Color ambient = engine::Color::FromHex(0x606870);
    engine::Color sunColour = engine::Color::FromHex(0xFFF4E0);
    float sunIntensity = 1.0f;
    engine::Vector3 sunRotation{50, -30, 0};
    bool fog = false;
    engine::Color fogColour = engine::Color::FromHex(0xA0B0C0);
    float fogStart = 30.0f;
    float fogEnd = 150.0f;
};

struct MapMaterial {
    std::string name;
    engine::Color colour = engine::Color::white();
};

struct MapData {
    std::string name;  // the map scene's name, e.g. "运输船"
    MapEnvironment environment;
    std::vector<MapMaterial> materials;
    std::vector<MapBox> boxes;
    std::vector<MapPoint> spawnGR;     // children of "BirthPhint/GR"
    std::vector<MapPoint> spawnBL;     // children of "BirthPhint/BL"
    std::vector<MapPoint> roamPoints;  // children of "MapRoamPoint"
    std::vector<MapZone> bagZones;     // "TestingBAG_GR" and "TestingBAG_BL"
    std::vector<JumpPad> jumpPads;
    std::vector<MapZone> areas;  // named by the area shown on entry ("甲板", "货舱", ...)

    const MapZone* BagZone(const std::string& team) const {
        for (const MapZone& z : bagZones)
            if (z.name == "TestingBAG_" + team) return &z;
        return nullptr;
    }
};

}  // namespace match
