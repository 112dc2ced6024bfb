/*
 * Steps agents over a small floor with a wall and checks how they travel, stop, avoid things and
 * replan. The fixture builds the mesh first and then a crowd on top of it, and agents and
 * obstacles are added by each test and addressed through the ids the crowd returns. Nothing moves
 * until Update is called, which RunUntil does in fixed steps while a condition samples positions
 * and distances. Limits on time and distance are loose on purpose, since the exact route is not
 * what is being checked.
 */
#include "engine/nav/crowd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/nav/nav_fixture.h"

namespace {

using engine::nav::AgentParams;
using engine::nav::BuildSettings;
using engine::nav::Crowd;
using engine::nav::NavMesh;
using engine::nav::Vec3;

// Seconds per update, so 50 updates make one second of simulated time.
constexpr float kStep = 0.02f;

// Distance on the ground plane only. Height is left out because an agent's height is only close to
// the floor's; the tests check it separately with a tolerance of 0.15.
float Flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class CrowdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        mesh_ = NavMesh::Build(navtest::FloorWithWall(), BuildSettings{}, &error);
        ASSERT_TRUE(mesh_) << error;
        crowd_ = std::make_unique<Crowd>(*mesh_);
    }

    // Runs until `done` holds or `seconds` pass; returns the time it took (or `seconds`).
    template <typename F>
    float RunUntil(float seconds, F done) {
        // The condition is called once before every update, including the first, so tests also use
        // it to collect minima and maxima along the way. When time runs out, the state after the
        // last update has not been sampled.
        float t = 0.0f;
        while (t < seconds && !done()) {
            crowd_->Update(kStep);
            t += kStep;
        }
        return t;
    }

    // Declared before the crowd so that it is destroyed after it, since the crowd is built on this
    // mesh.
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
};

TEST_F(CrowdTest, AgentReachesAPointBehindTheWall) {
    AgentParams params;
    params.speed = 4.0f;
    const auto id = crowd_->AddAgent({-5, 0, -5}, params);
    ASSERT_TRUE(crowd_->IsOnMesh(id));
    const Vec3 goal{-5, 0, 5};
    ASSERT_TRUE(crowd_->SetDestination(id, goal));
    const float start = crowd_->RemainingDistance(id);
    // The straight line would be 10 long, from z = -5 to z = 5. More than 20 can only be a detour.
    EXPECT_GT(start, 20.0f);  // round the end of the wall, not through it

    float maxSpeed = 0.0f;
    float closest = 1e9f;
    const float took = RunUntil(20.0f, [&] {
        maxSpeed = std::max(maxSpeed, crowd_->CurrentSpeed(id));
        closest = std::min(closest, std::fabs(crowd_->Position(id).z));
        return crowd_->RemainingDistance(id) < 0.1f;
    });
    EXPECT_LT(took, 20.0f);
    EXPECT_LT(Flat(crowd_->Position(id), goal), 0.2f);
    EXPECT_LE(maxSpeed, params.speed + 0.01f);
    EXPECT_GT(maxSpeed, params.speed * 0.9f);
    EXPECT_NEAR(crowd_->Position(id).y, 0.0f, 0.15f);
    // It never cut through the wall's footprint.
    EXPECT_GT(took, start / params.speed * 0.9f);

    // The condition is never true, so this simply lets a full second pass.
    RunUntil(1.0f, [] { return false; });
    EXPECT_LT(crowd_->CurrentSpeed(id), 0.05f);  // stands at the goal
}

TEST_F(CrowdTest, StoppedSlowAndDisabledAgentsStayPut) {
    const auto stopped = crowd_->AddAgent({-8, 0, -8});
    const auto slow = crowd_->AddAgent({-8, 0, -4});
    const auto off = crowd_->AddAgent({-4, 0, -8});
    // Destinations are set before the agents are held back, so each has a path and stays put only
    // because of its flag or speed.
    for (auto id : {stopped, slow, off}) ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, -8}));
    crowd_->SetStopped(stopped, true);
    crowd_->SetSpeed(slow, 0.0f);
    crowd_->SetEnabled(off, false);
    EXPECT_FALSE(crowd_->SetDestination(off, {8, 0, -8}));

    const Vec3 before[3] = {crowd_->Position(stopped), crowd_->Position(slow), crowd_->Position(off)};
    RunUntil(2.0f, [] { return false; });
    EXPECT_LT(Flat(crowd_->Position(stopped), before[0]), 0.01f);
    EXPECT_LT(Flat(crowd_->Position(slow), before[1]), 0.01f);
    EXPECT_LT(Flat(crowd_->Position(off), before[2]), 0.01f);
    EXPECT_EQ(crowd_->CurrentSpeed(stopped), 0.0f);

    // No new destination is given: stopping keeps the path, and the agent goes on along it.
    crowd_->SetStopped(stopped, false);
    RunUntil(1.0f, [] { return false; });
    EXPECT_GT(Flat(crowd_->Position(stopped), before[0]), 1.0f);
}

// A standing agent's path dropped and planned again to the same goal, from the same spot, has
// its way ahead again: nothing kept from before the drop stands in for it.
TEST_F(CrowdTest, PathPlannedAgainWhileStandingLeadsOn) {
    const auto id = crowd_->AddAgent({-8, 0, -8});
    const Vec3 goal{8, 0, -8};
    ASSERT_TRUE(crowd_->SetDestination(id, goal));
    crowd_->SetStopped(id, true);
    RunUntil(1.0f, [] { return false; });
    const float ahead = crowd_->RemainingDistance(id);
    EXPECT_GT(ahead, 10.0f);

    crowd_->ResetPath(id);
    // Without a path the remaining distance is 0, which looks the same as having arrived. A wait
    // for a small distance is only meaningful after SetDestination has succeeded.
    EXPECT_EQ(crowd_->RemainingDistance(id), 0.0f);
    ASSERT_TRUE(crowd_->SetDestination(id, goal));
    // Checked before any update, so the distance must be right as soon as the path is planned, and
    // again below after a few updates.
    EXPECT_FLOAT_EQ(crowd_->RemainingDistance(id), ahead);
    RunUntil(0.1f, [] { return false; });
    EXPECT_FLOAT_EQ(crowd_->RemainingDistance(id), ahead);

    crowd_->SetStopped(id, false);
    EXPECT_LT(RunUntil(10.0f, [&] { return crowd_->RemainingDistance(id) < 0.1f; }), 10.0f);
    EXPECT_LT(Flat(crowd_->Position(id), goal), 0.2f);
}

TEST_F(CrowdTest, AgentOffTheMeshWaitsForAWarp) {
    // An agent placed off the floor still gets an id, but it has no place on the mesh and cannot
    // be sent anywhere until a warp succeeds.
    const auto id = crowd_->AddAgent({40, 0, 40});
    EXPECT_FALSE(crowd_->IsOnMesh(id));
    EXPECT_FALSE(crowd_->SetDestination(id, {0, 0, -5}));
    // The target is half a unit above the floor; the agent is expected to land on the floor
    // itself.
    EXPECT_TRUE(crowd_->Warp(id, {-3, 0.5f, -3}));
    EXPECT_NEAR(crowd_->Position(id).y, 0.0f, 0.15f);
    EXPECT_TRUE(crowd_->SetDestination(id, {0, 0, -5}));
    // A destination far from any floor is refused.
    EXPECT_FALSE(crowd_->SetDestination(id, {0, 30, -5}));
}

TEST_F(CrowdTest, AgentsWalkAroundObstacles) {
    const auto cylinder = crowd_->AddCylinderObstacle({0, 0, -5}, 0.8f, 2.0f);
    // The sizes are half extents: a centre at height 1 with a half height of 1 makes the box stand
    // on the floor and reach up to 2.
    const auto box = crowd_->AddBoxObstacle({0, 1, -8}, {0.5f, 1, 1.0f}, 30.0f);
    const auto a = crowd_->AddAgent({-6, 0, -5});
    const auto b = crowd_->AddAgent({-6, 0, -8});
    ASSERT_TRUE(crowd_->SetDestination(a, {6, 0, -5}));
    ASSERT_TRUE(crowd_->SetDestination(b, {6, 0, -8}));
    float nearCylinder = 1e9f;
    float nearBox = 1e9f;
    RunUntil(15.0f, [&] {
        nearCylinder = std::min(nearCylinder, Flat(crowd_->Position(a), {0, 0, -5}));
        nearBox = std::min(nearBox, Flat(crowd_->Position(b), {0, 0, -8}));
        return crowd_->RemainingDistance(a) < 0.1f && crowd_->RemainingDistance(b) < 0.1f;
    });
    EXPECT_LT(crowd_->RemainingDistance(a), 0.1f);
    EXPECT_LT(crowd_->RemainingDistance(b), 0.1f);
    // Centre to centre, the agent must keep the cylinder's radius plus 0.4 for its own body, less
    // a small slack: 0.8 + 0.4 - 0.05 = 1.15.
    EXPECT_GE(nearCylinder, 0.8f + 0.4f - 0.05f);
    EXPECT_GE(nearBox, 0.5f + 0.4f - 0.05f);  // at least the box's narrow half width clear

    // Once removed, the way is straight again.
    crowd_->RemoveObstacle(cylinder);
    crowd_->RemoveObstacle(box);
    EXPECT_EQ(crowd_->ObstacleCount(), 0);
    ASSERT_TRUE(crowd_->SetDestination(a, {-6, 0, -5}));
    // Cleared, or the minimum from the first trip would carry over into this one.
    nearCylinder = 1e9f;
    RunUntil(10.0f, [&] {
        nearCylinder = std::min(nearCylinder, Flat(crowd_->Position(a), {0, 0, -5}));
        return crowd_->RemainingDistance(a) < 0.1f;
    });
    // Well inside the 0.8 radius where the cylinder stood, so the agent really crossed that spot.
    EXPECT_LT(nearCylinder, 0.3f);
}

// The agents meet head on along the same line, so at least one has to step aside for both to
// arrive.
TEST_F(CrowdTest, AgentsCrossingDoNotWalkThroughEachOther) {
    const auto a = crowd_->AddAgent({-8, 0, -5});
    const auto b = crowd_->AddAgent({8, 0, -5});
    ASSERT_TRUE(crowd_->SetDestination(a, {8, 0, -5}));
    ASSERT_TRUE(crowd_->SetDestination(b, {-8, 0, -5}));
    float nearest = 1e9f;
    RunUntil(15.0f, [&] {
        nearest = std::min(nearest, Flat(crowd_->Position(a), crowd_->Position(b)));
        return crowd_->RemainingDistance(a) < 0.1f && crowd_->RemainingDistance(b) < 0.1f;
    });
    EXPECT_LT(crowd_->RemainingDistance(a), 0.1f);
    EXPECT_LT(crowd_->RemainingDistance(b), 0.1f);
    EXPECT_GT(nearest, 0.8f - 0.1f);
}

TEST_F(CrowdTest, ChasedTargetIsFollowed) {
    const auto id = crowd_->AddAgent({-8, 0, -8});
    Vec3 target{-2, 0, -8};
    float t = 0.0f;
    while (t < 10.0f) {
        // Moves 0.02 per step, so going from -2 to 8 takes about 10 s, the whole length of the
        // loop. The agent is chasing a moving target nearly to the end.
        target.x = std::min(target.x + 1.0f * kStep, 8.0f);  // walks away slower than the agent
        // The destination is replaced before every update, so planning again this often must not
        // keep the agent from making progress.
        crowd_->SetDestination(id, target);
        crowd_->Update(kStep);
        t += kStep;
    }
    EXPECT_LT(Flat(crowd_->Position(id), target), 0.3f);
}

}  // namespace
