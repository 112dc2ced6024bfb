// Every spawn point of every shipped map faces into the map: a soldier who walks straight ahead
// from it has room to run before meeting a wall, and heads toward the other team's side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"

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

// Metres of straight running a spawn must leave: about a second at full speed.
constexpr float kRunRoom = 6.0f;
// Half the soldier's width: the lane must fit the body, not just a line.
constexpr float kHalfWidth = 0.4f;

class SpawnFacing : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(match::LoadMapFile(MapsFolder() / GetParam(), map_, error)) << error;
    }
    match::MapData map_;
};

TEST_P(SpawnFacing, WalkingForwardFromASpawnMeetsNoWallAtOnce) {
    for (int team = 0; team < 2; ++team) {
        const auto& spawns = team == 0 ? map_.spawnGR : map_.spawnBL;
        // GR starts at +x and BL at -x: forward must lead toward the other end.
        const float towardEnemy = team == 0 ? -1.0f : 1.0f;
        for (const auto& spawn : spawns) {
            Vector3 forward = spawn.rotation * Vector3{0, 0, 1};
            forward.y = 0;
            ASSERT_GT(forward.magnitude(), 0.5f) << spawn.name << " looks up or down";
            forward = forward.normalized();
            EXPECT_GT(forward.x * towardEnemy, 0.0f) << GetParam() << " " << spawn.name << " faces its own end";
            const Vector3 side{forward.z, 0, -forward.x};
            for (float height : {0.5f, 1.5f}) {
                for (float lateral : {-kHalfWidth, 0.0f, kHalfWidth}) {
                    Vector3 from = spawn.position + Vector3{0, height, 0} + side * lateral;
                    EXPECT_FALSE(match::SegmentBlocked(map_, from, from + forward * kRunRoom))
                        << GetParam() << " " << spawn.name << " at height " << height << ", offset " << lateral;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, SpawnFacing, ::testing::ValuesIn(MapFileNames()), [](const auto& info) {
    return "map" + std::to_string(info.index);
});

}  // namespace
