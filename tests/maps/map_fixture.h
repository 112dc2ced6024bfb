/*
 * Builds a complete map document in memory and returns it by value, so each test can damage or
 * extend its own copy. Tests address the geometry by index, floor first and wall second, and count
 * on new entries coming after these two. The pad and the area each carry a mirror name, so one
 * entry here becomes two objects once parsed.
 */
#pragma once
// A small, valid map to break in tests: a 30 x 20 m floor, a wall down the middle with a gap,
// eight spawns a side.
#include <nlohmann/json.hpp>

namespace maptest {

inline nlohmann::json SmallMap() {
    using nlohmann::json;
    json m;
    m["format"] = 1;
    m["name"] = "测试图";
    m["materials"] = {{"floor", "#808080"}, {"wall", "#A05050"}};
    // The floor's top lies at y = 0 (-0.25 plus half of 0.5). The wall covers z from -10 to 6,
    // which leaves the gap between 6 and 10.
    m["geometry"] = json::array({
        {{"name", "Floor"}, {"position", {0, -0.25, 0}}, {"size", {30, 0.5, 20}}, {"material", "floor"}},
        {{"name", "Wall"},
         {"position", {0, 1.5, -2}},
         {"size", {0.4, 3, 16}},
         {"tag", "Map_Wood"},
         {"layer", 10},
         {"material", "wall"},
         {"遁地墙体", true}},
    });
    json gr = json::array();
    json bl = json::array();
    // The spawns stand 2 m apart from z = -7 to z = 7, inside the bag zones, which reach to 9 on
    // either side.
    for (int i = 0; i < 8; ++i) {
        const double z = -7 + 2 * i;
        gr.push_back({{"position", {12, 0, z}}, {"rotation", {0, -90, 0}}});
        bl.push_back({{"position", {-12, 0, z}}, {"rotation", {0, 90, 0}}});
    }
    m["spawns"] = {{"GR", gr}, {"BL", bl}};
    m["roamPoints"] =
        json::array({json::array({5, 0, 5}), json::array({-5, 0, 5}), json::array({0, 0, 8.5})});
    m["bagZones"] = {{"GR", {{"position", {12, 1.5, 0}}, {"size", {4, 3, 18}}}},
                     {"BL", {{"position", {-12, 1.5, 0}}, {"size", {4, 3, 18}}}}};
    m["jumpPads"] = json::array({{{"name", "Pad"},
                                  {"position", {5, 0.1, -5}},
                                  {"size", {1, 0.2, 1}},
                                  {"h", 12},
                                  {"isUp", false},
                                  {"mirror", "PadWest"}}});
    m["areas"] = json::array(
        {{{"name", "东区"}, {"position", {7.5, 1.5, 0}}, {"size", {15, 3, 20}}, {"mirror", "西区"}}});
    return m;
}

}  // namespace maptest
