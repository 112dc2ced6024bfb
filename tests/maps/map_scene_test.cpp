/*
 * Builds scenes from map data and then uses them as a match would: finding objects by path,
 * casting rays, walking a soldier and sending a bot along the navigation mesh. The tests that
 * parse the small map know its exact measures, while those calling LoadMapScene read shipped maps
 * by name and pass the cache folder. The fixture resets the engine around each test and installs
 * navigation only; a test that needs physics installs it before it builds the map.
 */
#include "match/maploader/map_scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "match/maploader/map_loader.h"
#include "tests/maps/map_fixture.h"

namespace {

using engine::ActiveScene;
using engine::Engine;
using engine::GameObject;
using nlohmann::json;

// Stands in for the match's jump pad so the test can see what the map gives it.
class FakeJumpTesting final : public engine::ComponentT<FakeJumpTesting> {
  public:
    // Both defaults differ from the map's pad, which has isUp false and h 12, so the test can tell
    // values that arrived from values that were never set.
    bool isUp = true;
    float h = 10.0f;
    // Each field's current value is passed as the fallback for a field that is absent.
    void Deserialize(const json& fields, engine::SceneLoadContext&) override {
        isUp = engine::ReadBool(fields, "isUp", isUp);
        h = engine::ReadFloat(fields, "h", h);
    }
};

class MapSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        engine::nav::Install();
        // The test's name is part of the folder, so tests running side by side do not share a
        // cache.
        cache_ = std::filesystem::temp_directory_path() /
                 ("skirmish-mapscene-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that broke off may have left files here; clearing them lets a test take any file
        // it finds as written by its own load.
        std::filesystem::remove_all(cache_);
    }
    void TearDown() override {
        Engine::Reset();
        std::filesystem::remove_all(cache_);
    }

    std::filesystem::path cache_;
};

TEST_F(MapSceneTest, ObjectsCarryTheNamesTheMatchLooksUp) {
    json doc = maptest::SmallMap();
    doc["geometry"].push_back({{"name", "Stairs"},
                               {"shape", "stairs"},
                               {"position", {8, 0, 6}},
                               {"size", {2, 1, 2}},
                               {"steps", 4},
                               {"tag", "Map_Metal"}});
    match::MapData map;
    std::string error;
    ASSERT_TRUE(match::ParseMap(doc.dump(), map, error)) << error;
    // The type must be registered before BuildMapScene, as the pads get it under this name. The
    // check avoids a second registration under a name already taken.
    if (!engine::ComponentRegistry::Get().Has("JumpTesting"))
        engine::ComponentRegistry::Get().Register<FakeJumpTesting>("JumpTesting");

    engine::Scene& scene = ActiveScene();
    const match::MapSceneObjects objects = match::BuildMapScene(map, scene);

    GameObject* gr = scene.Find("BirthPhint/GR");
    GameObject* bl = scene.Find("BirthPhint/BL");
    ASSERT_TRUE(gr && bl);
    ASSERT_EQ(gr->transform()->childCount(), 8);
    EXPECT_EQ(bl->transform()->GetChild(7)->gameObject()->name(), "BL7");
    EXPECT_NEAR(gr->transform()->GetChild(0)->position().x, 12.0f, 1e-5f);
    EXPECT_NEAR(gr->transform()->GetChild(0)->forward().x, -1.0f, 1e-5f);
    ASSERT_TRUE(scene.Find("MapRoamPoint"));
    EXPECT_EQ(scene.Find("MapRoamPoint")->transform()->childCount(), 3);

    GameObject* wall = scene.Find("Map/Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->tag(), "Map_Wood");
    EXPECT_EQ(wall->layer(), 10);
    const auto* shape = wall->GetComponent<match::MapGeometry>();
    ASSERT_TRUE(shape);
    EXPECT_FLOAT_EQ(shape->size.y, 3.0f);
    EXPECT_EQ(shape->material, "wall");
    // Only the wall carries the flag in the document, so the list holds that one object.
    ASSERT_EQ(objects.遁地墙体.size(), 1u);
    EXPECT_EQ(objects.遁地墙体[0], wall);

    GameObject* step = scene.Find("Map/Stairs/Step3");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->tag(), "Map_Metal");
    // A rise of 1 over 4 steps makes Step3 a box 1 m high standing on the floor, so its centre is
    // at 0.5.
    EXPECT_NEAR(step->transform()->position().y, 0.5f, 1e-5f);

    for (const char* bag : {"TestingBAG_GR", "TestingBAG_BL"}) {
        GameObject* zone = scene.Find(bag);
        ASSERT_TRUE(zone) << bag;
        EXPECT_EQ(zone->layer(), combat::kTriggerLayer);
    }
    GameObject* pad = scene.Find("PadWest");
    ASSERT_TRUE(pad);
    const auto* jump = pad->GetComponent<FakeJumpTesting>();
    ASSERT_TRUE(jump);
    EXPECT_FALSE(jump->isUp);
    EXPECT_FLOAT_EQ(jump->h, 12.0f);
    EXPECT_TRUE(scene.Find("东区"));
    ASSERT_TRUE(scene.Find("MapEnvironment"));
    EXPECT_TRUE(scene.Find("MapEnvironment")->GetComponent<match::MapLighting>());
}

TEST_F(MapSceneTest, ShotsHitTheLevelByItsSurfaceAndLayer) {
    engine::physics::Install();
    match::MapData map;
    std::string error;
    ASSERT_TRUE(match::ParseMap(maptest::SmallMap().dump(), map, error)) << error;
    const match::MapSceneObjects objects = match::BuildMapScene(map, ActiveScene());
    // No frame runs in this test, so the new objects' places are passed to physics by hand before
    // the first ray.
    engine::Physics::SyncTransforms();

    const engine::Vector3 from{5, 1.5f, -2};
    const engine::Vector3 west{-1, 0, 0};
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(from, west, hit, 20.0f));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    EXPECT_EQ(hit.tag(), "Map_Wood");
    // The wall is centred on x = 0 and 0.4 thick, so a shot from the east meets its face at 0.2.
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-3f);
    // With the thin-wall layer taken out of the mask the shot passes.
    EXPECT_FALSE(engine::Physics::Raycast(from, west, 20.0f, ~(1 << combat::kWallLayer)));
    // The walk-through assist switches the wall's mesh collider off.
    auto* wallCollider = objects.遁地墙体.at(0)->GetComponent<engine::MeshCollider>();
    ASSERT_TRUE(wallCollider);
    wallCollider->set_enabled(false);
    engine::Physics::SyncTransforms();
    // The ray runs from x = 5 to x = -15 and crosses the BL bag zone between -10 and -14 at height
    // 1.5, so the miss also shows that the zone does not stop a shot.
    EXPECT_FALSE(engine::Physics::Raycast(from, west, 20.0f));

    // The floor stops a shot downward; the bag zone, a trigger on layer 2, does not.
    ASSERT_TRUE(engine::Physics::Raycast({12, 2, 0}, {0, -1, 0}, hit, 5.0f));
    // The ray starts inside the GR bag zone, which spans x from 10 to 14 and y from 0 to 3, and
    // still reports the floor.
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
    auto* bag = ActiveScene().Find("TestingBAG_GR")->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(bag);
    EXPECT_TRUE(bag->isTrigger());
}

// The user's soldier walks the levels by its character controller: up the castle ramp and
// stairs of the transport ship onto the roof.
TEST_F(MapSceneTest, SoldierClimbsTheShipsRampAndStairs) {
    engine::physics::Install();
    engine::Scene& scene = ActiveScene();
    ASSERT_TRUE(match::LoadMapScene("运输船", scene, cache_));
    struct Climb {
        const char* name;
        engine::Vector3 start;
    };
    // Both climbs start near x = 38 and head toward -x. They are 14 m apart in z, so the first
    // soldier, who stays in the scene, is not in the second one's way.
    for (const Climb& climb : {Climb{"ramp", {38.6f, 0.05f, 7.0f}}, Climb{"stairs", {37.4f, 0.05f, -7.0f}}}) {
        GameObject* soldier = scene.CreateGameObject(std::string("Soldier ") + climb.name);
        soldier->transform()->set_position(climb.start);
        auto* body = soldier->AddComponent<engine::CharacterController>();
        body->set_height(2.05f);
        body->set_radius(0.4f);
        // Half the height as centre puts the capsule's feet at the object's position, so a start
        // at y = 0.05 is just above the deck.
        body->set_center({0, 1.025f, 0});
        engine::Physics::SyncTransforms();
        // 200 moves of 0.08 m allow at most 16 m of travel. The downward part of each move keeps
        // the body on the slope and the steps.
        for (int i = 0; i < 200; ++i)
            body->Move({-4.0f * 0.02f, -0.2f, 0});  // toward the bow's castle, pressed down
        const engine::Vector3 at = soldier->transform()->position();
        // Both checks are needed: the height shows that the soldier got up, and x that he went on
        // past the climb instead of stopping on it.
        EXPECT_GT(at.y, 3.9f) << climb.name;
        EXPECT_LT(at.x, 32.0f) << climb.name;
    }
}

TEST_F(MapSceneTest, LoadingAMapGivesBotsItsNavigationMesh) {
    engine::Scene& scene = ActiveScene();
    ASSERT_TRUE(match::LoadMapScene("竞技场", scene, cache_));
    const engine::nav::NavMesh* mesh = engine::nav::NavSystem::Get()->navMesh();
    ASSERT_TRUE(mesh);
    // SetUp removed the folder, so its contents come from this load.
    EXPECT_FALSE(std::filesystem::is_empty(cache_));

    // A bot at the GR spawn walks to a roaming point on the far side.
    GameObject* spawn = scene.Find("BirthPhint/GR/GR0");
    GameObject* target = scene.Find("MapRoamPoint/RoamPoint7");
    ASSERT_TRUE(spawn && target);
    GameObject* bot = scene.CreateGameObject("Bot");
    bot->transform()->set_position(spawn->transform()->position());
    auto* agent = bot->AddComponent<engine::nav::NavMeshAgent>();
    agent->set_speed(5.0f);
    ASSERT_TRUE(agent->SetDestination(target->transform()->position()));
    // The limit of 1000 frames is 20 s of game time, enough for 100 m at speed 5, and ends the
    // loop if the bot gets stuck.
    for (int i = 0; i < 1000 && agent->remainingDistance() > 0.5f; ++i) Engine::Get().Frame(0.02f);
    EXPECT_LE(agent->remainingDistance(), 0.5f);
}

TEST_F(MapSceneTest, UnknownOrOddMapNamesBuildNothing) {
    engine::Scene& scene = ActiveScene();
    // The second name would lead back to a real map if it were simply joined to the maps folder,
    // so the name itself has to be turned down.
    for (const char* name : {"没有这个地图", "../maps/竞技场", "", "README"}) {
        // A new capture for each name keeps one name's message from passing the check for the
        // next.
        engine::LogCapture log;
        EXPECT_FALSE(match::LoadMapScene(name, scene, cache_)) << name;
        EXPECT_TRUE(log.Contains("not found")) << name;
    }
    // Checked after all the names: a refused load may leave neither objects nor a navigation mesh
    // behind.
    EXPECT_EQ(scene.objectCount(), 0u);
    EXPECT_EQ(engine::nav::NavSystem::Get()->navMesh(), nullptr);
}

}  // namespace
