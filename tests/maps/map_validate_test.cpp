/*
 * Feeds small JSON maps through parsing and then validation, and examines the list of problems
 * that comes back. The unchanged sample map must give an empty list. The table-driven test breaks
 * one thing at a time and looks for a matching text; the damaged maps still have to parse, so the
 * faults are ones validation finds.
 */
#include "match/maploader/map_validate.h"

#include <gtest/gtest.h>

#include "match/maploader/map_loader.h"
#include "tests/maps/map_fixture.h"

namespace {

using nlohmann::json;

// The parse check does not stop the test: after a failed parse the error is reported and
// validation still runs on whatever the map holds.
std::vector<std::string> Problems(const json& doc) {
    match::MapData map;
    std::string error;
    EXPECT_TRUE(match::ParseMap(doc.dump(), map, error)) << error;
    return match::ValidateMap(map);
}

bool Mentions(const std::vector<std::string>& problems, const std::string& fragment) {
    for (const auto& p : problems)
        if (p.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(ValidateMap, SmallMapIsFine) {
    const auto problems = Problems(maptest::SmallMap());
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(ValidateMap, ListsWhatIsWrong) {
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        const char* expected;
    };
    // Entry 0 of the geometry is the ground and entry 1 the wall, so the order of the sample map's
    // list matters to these cases.
    const std::vector<Case> cases = {
        {"seven spawns", [](json& m) { m["spawns"]["GR"].erase(7); }, "BirthPhint/GR has 7 points"},
        {"no BL spawns", [](json& m) { m["spawns"]["BL"] = json::array(); }, "BirthPhint/BL has 0 points"},
        {"no roam points", [](json& m) { m["roamPoints"] = json::array(); }, "MapRoamPoint has no points"},
        {"no bag zone", [](json& m) { m["bagZones"].erase("BL"); }, "TestingBAG_BL is missing"},
        {"bad tag", [](json& m) { m["geometry"][1]["tag"] = "Stone"; }, "Wall: tag \"Stone\""},
        {"soldier layer", [](json& m) { m["geometry"][1]["layer"] = 13; }, "layer 13 belongs to soldiers"},
        {"unknown material", [](json& m) { m["geometry"][1]["material"] = "gold"; },
         "unknown material \"gold\""},
        {"spawn in the air",
         [](json& m) {
             m["spawns"]["GR"][2]["position"] = {12, 2.5, -3};
         },
         "BirthPhint/GR/GR2 is not on"},
        {"spawn inside the wall",
         [](json& m) {
             // Height 0 is not enough: inside the wall the point gets the same message as one in
             // the air.
             m["spawns"]["BL"][0]["position"] = {0, 0, -2};
         },
         "BirthPhint/BL/BL0 is not on"},
        {"roam point off the floor",
         [](json& m) {
             m["roamPoints"][1] = {40, 0, 0};
         },
         "MapRoamPoint/RoamPoint1 is not on"},
        {"roam point cut off",
         [](json& m) {
             // A walled pen round the third roaming point.
             for (auto [x, z, sx, sz] : {std::array<double, 4>{0, 7, 4, 0.4},
                                         {0, 10, 4, 0.4},
                                         {-2, 8.5, 0.4, 3.4},
                                         {2, 8.5, 0.4, 3.4}}) {
                 // The long walls cover z 6.8 to 7.2 and 9.8 to 10.2, the short ones z 6.8 to 10.2
                 // at x -2 and 2, so the corners overlap and leave no gap.
                 m["geometry"].push_back({{"name", "Pen" + std::to_string(x) + std::to_string(z)},
                                          {"position", {x, 1.5, z}},
                                          {"size", {sx, 3, sz}}});
             }
         },
         "MapRoamPoint/RoamPoint2 cannot be reached"},
        {"nothing to stand on", [](json& m) { m["geometry"].erase(0); }, "no navigation mesh"},
    };
    for (const Case& c : cases) {
        // A fresh map per case keeps one case's damage out of the next.
        json doc = maptest::SmallMap();
        c.damage(doc);
        const auto problems = Problems(doc);
        EXPECT_TRUE(Mentions(problems, c.expected))
            << c.name << "; got " << ::testing::PrintToString(problems);
    }
}

}  // namespace
