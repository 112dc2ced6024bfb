// Every map shipped in content/maps, checked the way a match uses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_validate.h"

namespace {

using engine::Vector3;

std::filesystem::path MapsFolder() {
    const char* content = std::getenv("SKIRMISH_CONTENT_DIR");
    return std::filesystem::path(content ? content : "content") / "maps";
}

std::vector<std::string> MapFileNames() {
    std::vector<std::string> names;
    for (const auto& p : match::ListMapFiles(MapsFolder())) names.push_back(p.filename().string());
    return names;
}

class ContentMap : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        RecordProperty("map", GetParam());
        std::string error;
        ASSERT_TRUE(match::LoadMapFile(MapsFolder() / GetParam(), map_, error)) << error;
        mesh_ = engine::nav::NavMesh::Build(match::NavGeometry(map_), match::MapNavSettings(), &error);
        ASSERT_TRUE(mesh_) << error;
    }

    match::MapData map_;
    std::unique_ptr<engine::nav::NavMesh> mesh_;
};

TEST_P(ContentMap, PassesValidation) {
    EXPECT_EQ(map_.name + ".json", GetParam());
    for (const std::string& problem : match::ValidateMap(map_, mesh_.get()))
        ADD_FAILURE() << GetParam() << ": " << problem;
}

TEST_P(ContentMap, RoamPointsCoverTheMap) {
    ASSERT_GE(map_.roamPoints.size(), 20u);
    // Every quarter of the map (split at its centre in x and z) has roaming points.
    std::map<int, int> quarters;
    for (const auto& p : map_.roamPoints) quarters[(p.position.x > 0 ? 1 : 0) + (p.position.z > 0 ? 2 : 0)]++;
    for (int q = 0; q < 4; ++q) EXPECT_GE(quarters[q], 3) << "quarter " << q;
}

TEST_P(ContentMap, SpawnsAreShelteredFromTheOtherTeam) {
    const Vector3 eye{0, 1.6f, 0};
    for (const auto& gr : map_.spawnGR) {
        for (const auto& bl : map_.spawnBL) {
            EXPECT_TRUE(match::SegmentBlocked(map_, gr.position + eye, bl.position + eye))
                << gr.name << " sees " << bl.name;
        }
    }
}

TEST_P(ContentMap, SpawnsStandInTheirTeamsBagZone) {
    const match::MapZone* gr = map_.BagZone("GR");
    const match::MapZone* bl = map_.BagZone("BL");
    ASSERT_TRUE(gr && bl);
    for (const auto& p : map_.spawnGR)
        EXPECT_TRUE(match::ZoneContains(*gr, p.position + Vector3(0, 0.5f, 0))) << p.name;
    for (const auto& p : map_.spawnBL)
        EXPECT_TRUE(match::ZoneContains(*bl, p.position + Vector3(0, 0.5f, 0))) << p.name;
}

// Neither team walks further to the places bots roam to than the other.
TEST_P(ContentMap, BothTeamsWalkAsFar) {
    auto walk = [&](const std::vector<match::MapPoint>& spawns) {
        float total = 0.0f;
        for (const auto& s : spawns) {
            for (const auto& r : map_.roamPoints) {
                const auto path = mesh_->FindPath(s.position, r.position);
                EXPECT_EQ(path.status, engine::nav::PathStatus::Complete) << s.name << " to " << r.name;
                Vector3 from = s.position;
                for (const Vector3& c : path.corners) {
                    total += Vector3::Distance(from, c);
                    from = c;
                }
            }
        }
        return total / static_cast<float>(spawns.size() * map_.roamPoints.size());
    };
    const float gr = walk(map_.spawnGR);
    const float bl = walk(map_.spawnBL);
    EXPECT_GT(gr, 8.0f);
    EXPECT_NEAR(gr, bl, 0.03f * gr);
}

TEST_P(ContentMap, HasAreaNamesAndSurfaces) {
    EXPECT_FALSE(map_.areas.empty());
    bool metalOrWood = false;
    for (const auto& b : map_.boxes) metalOrWood |= b.tag != "Map";
    EXPECT_TRUE(metalOrWood);
    bool thinWalls = false;
    for (const auto& b : map_.boxes) thinWalls |= b.layer == combat::kWallLayer;
    EXPECT_TRUE(thinWalls);
}

// Metres of straight running a spawn must leave: about a second at full speed.
constexpr float kRunRoom = 6.0f;
// Half the soldier's width: the lane must fit the body, not just a line.
constexpr float kHalfWidth = 0.4f;

// Every spawn faces into the map: a soldier who walks straight ahead has room to run before a
// wall, and heads toward the other team's side.
TEST_P(ContentMap, WalkingForwardFromASpawnMeetsNoWallAtOnce) {
    for (int team = 0; team < 2; ++team) {
        const auto& spawns = team == 0 ? map_.spawnGR : map_.spawnBL;
        // GR starts at +x and BL at -x: forward must lead toward the other end.
        const float towardEnemy = team == 0 ? -1.0f : 1.0f;
        for (const auto& spawn : spawns) {
            Vector3 forward = spawn.rotation * Vector3{0, 0, 1};
            forward.y = 0;
            ASSERT_GT(forward.magnitude(), 0.5f) << spawn.name << " looks up or down";
            forward = forward.normalized();
            EXPECT_GT(forward.x * towardEnemy, 0.0f)
                << GetParam() << " " << spawn.name << " faces its own end";
            const Vector3 side{forward.z, 0, -forward.x};
            for (float height : {0.5f, 1.5f}) {
                for (float lateral : {-kHalfWidth, 0.0f, kHalfWidth}) {
                    Vector3 from = spawn.position + Vector3{0, height, 0} + side * lateral;
                    EXPECT_FALSE(match::SegmentBlocked(map_, from, from + forward * kRunRoom))
                        << GetParam() << " " << spawn.name << " at height " << height << ", offset "
                        << lateral;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ContentMap, ::testing::ValuesIn(MapFileNames()), [](const auto& info) {
    // Test names must be plain identifiers; number the files instead.
    return "map" + std::to_string(info.index);
});

TEST(ContentMaps, TheThreeMapsAreThere) {
    const auto names = MapFileNames();
    for (const char* expected : {"运输船.json", "新运输船.json", "竞技场.json"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

}  // namespace
