/*
 * Runs agents and obstacles inside a live engine to check that the navigation components, their
 * objects and the shared crowd stay in step. Before each test the engine is reset, installed and
 * given a mesh of the fixture's walled floor. Objects then go into the active scene, and walking
 * happens only as frames of a fixed length are run. Results are read back from transforms, from
 * the agent itself or from the crowd's counts.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_system.h"
#include "tests/engine/nav/nav_fixture.h"

namespace engine::nav {
namespace {

constexpr float kFrame = 0.02f;

class NavComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        Install();
        std::string error;
        auto mesh = NavMesh::Build(navtest::FloorWithWall(), BuildSettings{}, &error);
        ASSERT_TRUE(mesh) << error;
        NavSystem::Get()->SetNavMesh(std::move(mesh));
    }
    void TearDown() override { Engine::Reset(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kFrame);
    }
    // The position is set before the component is added, so the agent is placed at `at` and not at
    // the new object's default position.
    static NavMeshAgent* Soldier(const Vector3& at, const char* name = "Bot") {
        GameObject* go = ActiveScene().CreateGameObject(name);
        go->transform()->set_position(at);
        return go->AddComponent<NavMeshAgent>();
    }
};

TEST_F(NavComponentTest, AgentWalksItsObjectBehindTheWall) {
    NavMeshAgent* agent = Soldier({-5, 0, -5});
    agent->set_speed(4.0f);
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({-5, 0, 5}));
    // The straight line to the goal is only 10 long. Going round the wall's end at x = 6 costs at
    // least 11 along x each way, so more than 20 shows that the distance follows the path.
    EXPECT_GT(agent->remainingDistance(), 20.0f);
    Frames(50);
    // Heading for the gap at +x, and facing the way it walks.
    const Transform* t = agent->transform();
    EXPECT_GT(t->position().x, -5.0f);
    EXPECT_GT(agent->velocity().x, 1.0f);
    EXPECT_GT(t->forward().x, 0.7f);
    // With the first 50 this makes 550 frames of 0.02, or 11 seconds: up to 44 units at speed 4,
    // against a route of about 26.
    Frames(500);
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    EXPECT_NEAR(t->position().x, -5.0f, 0.2f);
    EXPECT_NEAR(t->position().z, 5.0f, 0.2f);
}

TEST_F(NavComponentTest, BaseOffsetAndTeleportsAreFollowed) {
    NavMeshAgent* agent = Soldier({-8, 1, -8});
    agent->set_baseOffset(1.0f);
    agent->Warp({-8, 1, -8});
    EXPECT_NEAR(agent->transform()->position().y, 1.0f, 0.15f);
    ASSERT_TRUE(agent->SetDestination({8, 0, -8}));
    Frames(20);
    // A respawn moves the object; the agent goes with it and keeps walking to its goal.
    agent->transform()->set_position({-8, 1, 8});
    // Five frames cover a tenth of a second, so z is still close to 8. Had the agent pulled the
    // object back to its old track, z would be near -8.
    Frames(5);
    EXPECT_GT(agent->transform()->position().z, 7.0f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->destination().x, 8.0f, 0.1f);
    EXPECT_NEAR(agent->transform()->position().y, 1.0f, 0.15f);
}

TEST_F(NavComponentTest, DisabledAgentLeavesTheCrowdAndIsPlacedAgainWhenEnabled) {
    NavMeshAgent* agent = Soldier({-5, 0, -5});
    Crowd* crowd = NavSystem::Get()->crowd();
    EXPECT_EQ(crowd->AgentCount(), 1);
    agent->set_enabled(false);
    EXPECT_EQ(crowd->AgentCount(), 0);
    EXPECT_FALSE(agent->SetDestination({5, 0, -5}));
    agent->transform()->set_position({5, 0, 5});
    agent->set_enabled(true);
    EXPECT_EQ(crowd->AgentCount(), 1);
    // The object was moved while its agent was out of the crowd. An x near 5 and not -5 shows that
    // enabling reads the object's present position.
    EXPECT_NEAR(agent->nextPosition().x, 5.0f, 0.05f);
    EXPECT_TRUE(agent->SetDestination({5, 0, -5}));
}

TEST_F(NavComponentTest, AgentsWaitForAMeshAndLoseItWithTheScene) {
    NavSystem::Get()->SetNavMesh(nullptr);
    NavMeshAgent* agent = Soldier({-5, 0, -5});
    EXPECT_FALSE(agent->isOnNavMesh());
    {
        LogCapture log;
        EXPECT_FALSE(agent->SetDestination({5, 0, -5}));
        EXPECT_TRUE(log.Contains("not on a navigation mesh"));
    }
    // True means that the way is blocked, and without a mesh that is the answer even along this
    // open stretch of floor.
    EXPECT_TRUE(NavMeshRaycast({-5, 0, -5}, {5, 0, -5}));

    std::string error;
    NavSystem::Get()->SetNavMesh(NavMesh::Build(navtest::FloorWithWall(), BuildSettings{}, &error));
    // The agent was added before this mesh was set and is on it at once, with no frame run in
    // between.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->Raycast({5, 1, -5}));
    EXPECT_TRUE(agent->Raycast({-5, 1, 5}));
    Vector3 onFloor;
    EXPECT_TRUE(SamplePosition({3, 0.6f, 3}, 1.0f, &onFloor));
    EXPECT_NEAR(onFloor.y, 0.0f, 0.15f);
    EXPECT_FALSE(SamplePosition({3, 5, 3}, 1.0f, &onFloor));

    Engine::Get().RegisterSceneSource("Empty", [](Scene&) { return true; });
    Engine::Get().SetBuildList({"Empty"});
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Empty"));
    EXPECT_EQ(NavSystem::Get()->navMesh(), nullptr);
}

TEST_F(NavComponentTest, ObstacleFollowsItsObjectAndIsWalkedRound) {
    GameObject* player = ActiveScene().CreateGameObject("Player");
    player->transform()->set_position({0, 1, -5});
    auto* obstacle = player->AddComponent<NavMeshObstacle>();
    obstacle->set_radius(0.6f);
    EXPECT_EQ(NavSystem::Get()->crowd()->ObstacleCount(), 1);

    NavMeshAgent* agent = Soldier({-6, 0, -5});
    ASSERT_TRUE(agent->SetDestination({6, 0, -5}));
    float nearest = 1e9f;
    // The cap of 400 frames, 8 seconds, ends the loop for an agent that never arrives, and the
    // distance check below then fails.
    for (int i = 0; i < 400 && agent->remainingDistance() > 0.1f; ++i) {
        Frames(1);
        const Vector3 p = agent->transform()->position();
        nearest = std::min(nearest, std::hypot(p.x, p.z + 5.0f));
    }
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    // Distances are taken on the ground from the obstacle's centre at (0, -5). The limit is its
    // radius of 0.6 plus 0.4 for the agent, less 0.05 of slack: 0.95.
    EXPECT_GT(nearest, 0.6f + 0.4f - 0.05f);

    player->SetActive(false);
    EXPECT_EQ(NavSystem::Get()->crowd()->ObstacleCount(), 0);
}

TEST_F(NavComponentTest, ReadsItsFieldsFromSceneFiles) {
    auto& reg = ComponentRegistry::Get();
    ASSERT_TRUE(reg.Has("NavMeshAgent"));
    ASSERT_TRUE(reg.Has("NavMeshObstacle"));
    GameObject* go = ActiveScene().CreateGameObject("Bot");
    SceneLoadContext ctx(ActiveScene());
    auto agent = reg.Create("NavMeshAgent");
    agent->Deserialize(
        nlohmann::json{{"speed", 5.5}, {"baseOffset", 1.0}, {"angularSpeed", 360}, {"radius", -3}}, ctx);
    // Attaching takes over ownership and leaves `agent` empty, so the later checks go through `a`.
    auto* a = static_cast<NavMeshAgent*>(go->AttachComponent(std::move(agent)));
    EXPECT_FLOAT_EQ(a->speed(), 5.5f);
    EXPECT_FLOAT_EQ(a->baseOffset(), 1.0f);
    EXPECT_FLOAT_EQ(a->angularSpeed(), 360.0f);
    EXPECT_FLOAT_EQ(a->radius(), 0.0f);  // a negative size is no size
    nlohmann::json out;
    a->Serialize(out);
    EXPECT_FLOAT_EQ(out["speed"].get<float>(), 5.5f);

    auto obstacle = reg.Create("NavMeshObstacle");
    LogCapture log;
    obstacle->Deserialize(nlohmann::json{{"shape", "Sphere"}, {"radius", 0.7}}, ctx);
    EXPECT_TRUE(log.Contains("unknown shape"));
    EXPECT_FLOAT_EQ(static_cast<NavMeshObstacle*>(obstacle.get())->radius(), 0.7f);
}

}  // namespace
}  // namespace engine::nav
