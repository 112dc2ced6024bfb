/*
 * Checks how map text becomes MapData and how bad input is turned down. Most tests take the small
 * map, add or damage one entry and send it through Parse, which turns the document back into text
 * so that ParseMap does its whole job. The geometry tests then measure boxes or their corners
 * against figures worked out by hand. The failure tests look for a telling part of the error text,
 * and the damaged-file cases also check that the caller's map is left as it was.
 */
#include "match/maploader/map_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "match/maploader/map_geometry.h"
#include "tests/maps/map_fixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using nlohmann::json;

bool Parse(const json& doc, match::MapData& map, std::string& error) {
    return match::ParseMap(doc.dump(), map, error);
}

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MapLoader, ReadsEveryPartOfAMap) {
    match::MapData map;
    std::string error;
    ASSERT_TRUE(Parse(maptest::SmallMap(), map, error)) << error;
    EXPECT_EQ(map.name, "测试图");
    ASSERT_EQ(map.boxes.size(), 2u);
    const match::MapBox& wall = map.boxes[1];
    EXPECT_EQ(wall.name, "Wall");
    EXPECT_EQ(wall.tag, "Map_Wood");
    EXPECT_EQ(wall.layer, 10);
    EXPECT_TRUE(wall.is遁地墙体);
    // Colours are scaled from a byte to the range 0 to 1: A0 is 160, and 160 / 255 is about 0.627.
    EXPECT_NEAR(wall.colour.r, 0xA0 / 255.0f, 1e-6f);
    // The floor entry gives neither a tag nor the flag, so these two lines pin the defaults.
    EXPECT_EQ(map.boxes[0].tag, "Map");
    EXPECT_FALSE(map.boxes[0].is遁地墙体);
    EXPECT_EQ(map.spawnGR.size(), 8u);
    // Spawns have no name in the document; they are named by team and index from 0, so the fourth
    // is BL3. Roaming points are numbered the same way.
    EXPECT_EQ(map.spawnBL[3].name, "BL3");
    // A yaw of -90 turns forward from +z to -x, so a GR spawn at x = 12 looks toward the middle.
    ExpectNear(map.spawnGR[0].rotation * Vector3::forward(), {-1, 0, 0});
    EXPECT_EQ(map.roamPoints.size(), 3u);
    EXPECT_EQ(map.roamPoints[2].name, "RoamPoint2");
    ASSERT_TRUE(map.BagZone("GR") && map.BagZone("BL"));
    // The document holds one pad; the second comes from its mirror name, with x negated from 5 to
    // -5 and the same h.
    ASSERT_EQ(map.jumpPads.size(), 2u);
    EXPECT_FALSE(map.jumpPads[0].isUp);
    EXPECT_FLOAT_EQ(map.jumpPads[1].h, 12.0f);
    EXPECT_EQ(map.jumpPads[1].zone.name, "PadWest");
    EXPECT_FLOAT_EQ(map.jumpPads[1].zone.position.x, -5.0f);
    ASSERT_EQ(map.areas.size(), 2u);
    EXPECT_EQ(map.areas[1].name, "西区");
    EXPECT_FALSE(map.environment.fog);
}

TEST(MapLoader, StairsBecomeStepsThatClimbToTheirRise) {
    json doc = maptest::SmallMap();
    doc["geometry"].push_back({{"name", "Stairs"},
                               {"shape", "stairs"},
                               {"position", {0, 0, 0}},
                               {"size", {2, 2, 4}},
                               {"rotation", {0, 90, 0}},
                               {"steps", 8}});
    match::MapData map;
    std::string error;
    ASSERT_TRUE(Parse(doc, map, error)) << error;
    // The small map's own floor and wall come first, so the steps start at index 2.
    std::vector<match::MapBox> steps(map.boxes.begin() + 2, map.boxes.end());
    ASSERT_EQ(steps.size(), 8u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].group, "Stairs");
        EXPECT_EQ(steps[i].name, "Step" + std::to_string(i));
        // Bottoms on the floor, tops 0.25 apart, climbing toward +x (yaw 90).
        EXPECT_NEAR(steps[i].position.y - steps[i].size.y / 2, 0.0f, 1e-4f);
        // Each step is a solid box from the floor up, so heights differ: a rise of 2 over 8 steps
        // gives 0.25 for Step0 and the full 2.0 for Step7.
        EXPECT_NEAR(steps[i].position.y + steps[i].size.y / 2, 0.25f * (i + 1), 1e-4f);
        // A run of 4 over 8 steps makes each 0.5 deep. The run is centred on the position, so the
        // centres go from -1.75 for Step0 to 1.75 for Step7.
        EXPECT_NEAR(steps[i].position.x, -2.0f + 0.25f + 0.5f * i, 1e-4f);
    }
}

TEST(MapLoader, RampTopRunsFromTheFloorToItsRise) {
    json doc = maptest::SmallMap();
    doc["geometry"].push_back({{"name", "Ramp"},
                               {"shape", "ramp"},
                               {"position", {3, 0, 1}},
                               {"size", {2, 3, 6}},
                               {"rotation", {0, -90, 0}}});
    match::MapData map;
    std::string error;
    ASSERT_TRUE(Parse(doc, map, error)) << error;
    // The ramp was added last and becomes a single tilted box, so back() is the whole ramp.
    const auto corners = match::BoxCorners(map.boxes.back());
    // Top face corners (bit 1 set): two at the low end on the floor, two at the high end.
    // The ramp rises toward -x (yaw -90), so the low end is at x = 6 and the high end at x = 0.
    std::vector<Vector3> top;
    for (int i = 0; i < 8; ++i)
        if (i & 2) top.push_back(corners[static_cast<std::size_t>(i)]);
    // Sorting by x puts the two high corners at 0 and 1 and the two low ones at 2 and 3. With the
    // centre at x = 3 and a run of 6, the ends lie at 0 and 6.
    std::sort(top.begin(), top.end(), [](Vector3 a, Vector3 b) { return a.x < b.x; });
    EXPECT_NEAR(top[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(top[0].y, 3.0f, 1e-3f);
    EXPECT_NEAR(top[3].x, 6.0f, 1e-3f);
    EXPECT_NEAR(top[3].y, 0.0f, 1e-3f);
    // The order of two corners with nearly equal x is not fixed, so only the size of their
    // distance in z, the ramp's width of 2, can be checked.
    EXPECT_NEAR(std::fabs(top[0].z - top[1].z), 2.0f, 1e-3f);
}

TEST(MapLoader, MirrorReflectsThroughTheMiddle) {
    json doc = maptest::SmallMap();
    // Three different angles tilt the slab about all its axes, so a copy that only negated x and
    // kept the rotation would not match.
    doc["geometry"].push_back({{"name", "Slab"},
                               {"position", {6, 1, 2}},
                               {"size", {3, 0.5, 1}},
                               {"rotation", {10, 30, 20}},
                               {"mirror", "SlabWest"}});
    match::MapData map;
    std::string error;
    ASSERT_TRUE(Parse(doc, map, error)) << error;
    // The mirrored copy follows directly after its original, so the pair is the last two boxes.
    const auto& original = map.boxes[map.boxes.size() - 2];
    const auto& copy = map.boxes.back();
    EXPECT_EQ(copy.name, "SlabWest");
    // Every corner of the copy is a reflected corner of the original.
    const auto a = match::BoxCorners(original);
    const auto b = match::BoxCorners(copy);
    for (const Vector3& c : a) {
        const Vector3 reflected{-c.x, c.y, c.z};
        // A reflection can change which index a corner has, so each reflected corner is matched
        // with the nearest corner of the copy rather than with the one at the same index.
        float best = 1e9f;
        for (const Vector3& d : b) best = std::min(best, Vector3::Distance(reflected, d));
        EXPECT_LT(best, 1e-3f);
    }
}

TEST(MapLoader, DamagedFilesGiveAClearError) {
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        const char* expected;  // part of the error
    };
    // Each case changes one thing in a fresh small map, so the error can only come from that
    // change. The expected texts often name the field by its path, such as geometry[1].size for
    // the wall.
    const std::vector<Case> cases = {
        {"wrong format", [](json& m) { m["format"] = 2; }, "format"},
        {"no geometry", [](json& m) { m.erase("geometry"); }, "missing field \"geometry\""},
        {"geometry not a list", [](json& m) { m["geometry"] = 5; }, "geometry: expected a list"},
        {"zero size",
         [](json& m) {
             m["geometry"][1]["size"] = {0.4, 0, 16};
         },
         "geometry[1].size"},
        {"size of two",
         [](json& m) {
             m["geometry"][0]["size"] = {1, 2};
         },
         "expected 3 numbers"},
        {"text position", [](json& m) { m["geometry"][0]["position"][1] = "up"; },
         "position[1]: expected a number"},
        {"huge position", [](json& m) { m["geometry"][0]["position"][0] = 1e30; }, "must lie between"},
        {"unknown shape", [](json& m) { m["geometry"][0]["shape"] = "sphere"; }, "shape"},
        {"misspelt field",
         [](json& m) {
             // The correct position is still in the entry, so the map would load if unknown fields
             // were simply ignored.
             m["geometry"][0]["postion"] = {0, 0, 0};
         },
         "unknown field \"postion\""},
        {"same name twice", [](json& m) { m["geometry"][1]["name"] = "Floor"; }, "already named \"Floor\""},
        {"layer 40", [](json& m) { m["geometry"][1]["layer"] = 40; }, "layer"},
        {"no steps", [](json& m) { m["geometry"][1]["shape"] = "stairs"; }, "missing field \"steps\""},
        {"too many steps",
         [](json& m) {
             m["geometry"][1]["shape"] = "stairs";
             // The number is a valid integer, but each step would become a box of its own, so the
             // count has to be limited.
             m["geometry"][1]["steps"] = 100000;
         },
         "steps"},
        {"bad colour", [](json& m) { m["materials"]["wall"] = "#12345"; }, "materials.wall"},
        {"spawns not a list", [](json& m) { m["spawns"]["GR"] = "here"; }, "spawns.GR: expected a list"},
        {"flag not a bool", [](json& m) { m["geometry"][1]["遁地墙体"] = 1; }, "expected true or false"},
        {"area without name", [](json& m) { m["areas"][0].erase("name"); }, "areas[0]"},
        {"fog ends first",
         [](json& m) {
             m["environment"] = {{"fog", {{"colour", "#FFFFFF"}, {"start", 50}, {"end", 10}}}};
         },
         "fog.end"},
        {"not an object",
         [](json& m) {
             m = json::array({1, 2});
         },
         "expected an object"},
    };
    for (const Case& c : cases) {
        json doc = maptest::SmallMap();
        c.damage(doc);
        match::MapData map;
        // A marker that must survive: a failed parse may not leave a half-filled map with the
        // caller.
        map.name = "untouched";
        std::string error;
        EXPECT_FALSE(Parse(doc, map, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(map.name, "untouched") << c.name;
    }
}

TEST(MapLoader, BrokenTextNeverCrashes) {
    const std::string good = maptest::SmallMap().dump(1);
    match::MapData map;
    std::string error;
    EXPECT_FALSE(match::ParseMap("", map, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
    EXPECT_FALSE(match::ParseMap(good.substr(0, good.size() / 2), map, error));
    // A number too large for any type is an error of its own kind in the JSON reader.
    EXPECT_FALSE(match::ParseMap(R"({"format": 20E3030})", map, error));
    // This text differs from the "not valid JSON" of the empty input above, so the two kinds of
    // failure stay apart.
    EXPECT_NE(error.find("not readable JSON"), std::string::npos);

    // Random damage: every result is either a map or an error text.
    std::mt19937 gen(42);
    // The generator has a fixed seed, so the same 300 damaged texts come up in each run and a
    // failure can be repeated.
    for (int i = 0; i < 300; ++i) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(gen() % 4);
        for (int e = 0; e < edits; ++e) {
            // The text cannot become empty, which would make this a division by zero: a round has
            // at most 4 edits, and an edit removes at most 8 bytes.
            const std::size_t at = gen() % text.size();
            switch (gen() % 3) {
                case 0:
                    text[at] = static_cast<char>(gen() % 256);
                    break;
                case 1:
                    // Near the end of the text, erase stops at the last byte, so the count needs
                    // no check.
                    text.erase(at, 1 + gen() % 8);
                    break;
                default:
                    // The ten characters all have a meaning in JSON, which makes damage to the
                    // structure likelier than random bytes would.
                    text.insert(at, 1, "{}[],:\"0-e"[gen() % 10]);
                    break;
            }
        }
        // Without this, a message from an earlier round would satisfy the check for a non-empty
        // error.
        error.clear();
        if (!match::ParseMap(text, map, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(MapLoader, FilesThatCannotBeReadAreReportedByName) {
    const auto folder = std::filesystem::temp_directory_path() / "skirmish-unreadable-maps";
    // This makes the test folder as well as a folder with a map's file name, so it has to come
    // before broken.json is written.
    std::filesystem::create_directories(folder / "folder.json");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the loader opens it.
    std::ofstream(folder / "broken.json") << "{\"format\": 1, \"name\": ";
    // /dev/zero never ends, so it must be refused by its kind and not by reading it. Each error
    // has to start with the full path, then the reason.
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {folder / "missing.json", "no such file"},
        {folder / "folder.json", "is a folder"},
        {"/dev/zero", "is not a regular file"},
        {folder / "broken.json", "not valid JSON"},
    };
    for (const auto& c : cases) {
        match::MapData map;
        std::string error;
        EXPECT_FALSE(match::LoadMapFile(c.file, map, error));
        EXPECT_NE(error.find(c.file.string() + ": " + c.reason), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

// Nesting no map has is refused before the JSON parser builds it.
TEST(MapLoader, DeepNestingIsRefused) {
    for (const char* open : {"[", "{\"a\":"}) {
        std::string text;
        // The brackets are never closed, so the text is also invalid JSON; the expected error
        // shows that the depth was checked first.
        for (int i = 0; i < 100000; ++i) text += open;
        match::MapData map;
        std::string error;
        EXPECT_FALSE(match::ParseMap(text, map, error));
        EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    }
}

}  // namespace
