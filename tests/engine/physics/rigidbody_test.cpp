// Rigid bodies: falling, resting, forces, constraints, kinematic switching and repeatability.
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics {
namespace {

class RigidbodyTest : public PhysicsTest {
  protected:
    // The body starts out dynamic and under gravity; tests that need a steady velocity turn
    // gravity off themselves.
    Rigidbody* Ball(const std::string& name, const Vector3& position, float radius = 0.5f) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->set_position(position);
        go->AddComponent<SphereCollider>()->set_radius(radius);
        return go->AddComponent<Rigidbody>();
    }
};

TEST_F(RigidbodyTest, FallsAndComesToRestOnTheFloor) {
    Floor();
    Rigidbody* ball = Ball("Grenade", {0, 5, 0});
    ContactLog* log = Log(ball->gameObject());
    Frames(10);
    EXPECT_LT(ball->transform()->position().y, 5.0f);
    // Ten steps are 0.2 s, so passing -1.5 takes a downward acceleration above 7.5.
    EXPECT_LT(ball->velocity().y, -1.5f);
    Frames(140);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_LT(ball->velocity().magnitude(), 0.05f);
    // Exactly one line: neither a bounce nor the long rest may report a second hit.
    EXPECT_EQ(lines, (std::vector<std::string>{"Grenade hit Floor"}));
    EXPECT_GT(log->last.relativeVelocity.y, 8.0f) << "the floor came up at it at the falling speed";
    ASSERT_GE(log->last.contactCount(), 1);
    // The normal points from the other object towards the one that receives the callback, here up
    // from the floor.
    EXPECT_NEAR(log->last.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(log->last.transform()->gameObject()->name(), "Floor");
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step of a push of 10 on a mass of 2
    };
    // With mass 2 and a step of 0.02 the expected speeds are 0.1, 0.2, 5 and 10: only Force and
    // Impulse divide by mass, only Force and Acceleration scale with the step.
    for (Case c : {Case{ForceMode::Force, 10.0f / 2 * kStep}, Case{ForceMode::Acceleration, 10.0f * kStep},
                   Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = Ball("Body", {0, 50, 0});
        rb->set_mass(2.0f);
        rb->set_useGravity(false);
        rb->AddForce({10, 0, 0}, c.mode);
        Frames(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // The body moves by its new velocity within the same step, so a speed of 10 already gives
        // 0.2; moving by the old velocity would leave it at 0.
        EXPECT_NEAR(rb->transform()->position().x, c.expected * kStep, 1e-4f);
        Destroy(rb->gameObject());
        // Destruction waits for the end of a frame, so this one clears the body before the next
        // case puts its own at the same place.
        Frames(1);
    }
}

TEST_F(RigidbodyTest, FrozenRotationIgnoresTorque) {
    Rigidbody* free = Ball("Free", {0, 50, 0});
    Rigidbody* frozen = Ball("Frozen", {5, 50, 0});
    for (Rigidbody* rb : {free, frozen}) {
        rb->set_useGravity(false);
        rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    }
    // Set after the torque was added, so freezing must also cancel a push that is already waiting.
    frozen->set_freezeRotation(true);
    Frames(5);
    // Each step keeps 1 - 0.05 * 0.02 = 0.999 of the spin, about 4.975 after five; the tolerance
    // is tight enough to fail an undamped 5.
    EXPECT_NEAR(free->angularVelocity().y, 5.0f * std::pow(1 - 0.05f * kStep, 5), 1e-3f)
        << "angular drag 0.05";
    EXPECT_EQ(frozen->angularVelocity(), Vector3::zero());
    EXPECT_EQ(frozen->transform()->rotation(), Quaternion::identity());
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformUntilReleased) {
    Floor();
    Rigidbody* rb = Ball("Pickup", {0, 3, 0});
    rb->set_isKinematic(true);
    Frames(20);
    EXPECT_FLOAT_EQ(rb->transform()->position().y, 3.0f);
    rb->AddForce({0, 0, 100}, ForceMode::VelocityChange);  // no effect on a kinematic body
    // The push above must be dropped, not saved up for the release: z is checked to stay at 0
    // after the fall.
    rb->set_isKinematic(false);
    Frames(100);
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->transform()->position().z, 0.0f, 1e-3f);

    // Moving the transform of a moving body puts it there and keeps its velocity.
    rb->set_useGravity(false);
    rb->transform()->set_position({0, 10, 0});
    rb->set_velocity({1, 0, 0});
    Frames(1);
    EXPECT_NEAR(rb->transform()->position().y, 10.0f, 1e-4f);
    // One step at speed 1 covers 0.02; the jump of the transform must not count as motion and add
    // speed of its own.
    EXPECT_NEAR(rb->transform()->position().x, kStep, 1e-4f);
}

TEST_F(RigidbodyTest, SwitchedOffBodyLeavesAStaticColliderAndResumesWithItsVelocity) {
    Rigidbody* rb = Ball("Crate", {0, 1, 0});
    rb->set_useGravity(false);
    rb->set_velocity({2, 0, 0});
    Frames(5);
    const float stoppedAt = rb->transform()->position().x;
    // Five steps at speed 2 cover 5 * 2 * 0.02 = 0.2.
    EXPECT_NEAR(stoppedAt, 5 * 2 * kStep, 1e-4f);

    rb->set_enabled(false);
    EXPECT_EQ(rb->GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
    Frames(5);
    EXPECT_FLOAT_EQ(rb->transform()->position().x, stoppedAt);
    RaycastHit hit;
    // The ball's top is at y = 1.5, so a ray from y = 5 meets it after 3.5, well inside the limit
    // of 10.
    ASSERT_TRUE(Physics::Raycast({stoppedAt, 5, 0}, Vector3::down(), hit, 10.0f));
    EXPECT_EQ(hit.collider, rb->GetComponent<SphereCollider>()) << "still there, as a static collider";

    rb->set_enabled(true);
    EXPECT_EQ(rb->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
    // Read before any further step, so the velocity must be restored by enabling itself.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    Frames(5);
    EXPECT_NEAR(rb->transform()->position().x, stoppedAt + 5 * 2 * kStep, 1e-4f);
}

TEST_F(RigidbodyTest, FastGrenadeDoesNotPassThroughAThinWall) {
    Box("Wall", {3, 0, 0}, {0.1f, 4, 4});
    Rigidbody* rb = Ball("Grenade", {0, 0, 0}, 0.05f);
    rb->set_useGravity(false);
    // Without a sweep the steps would end at x = 1.2, 2.4 and 3.6, jumping clean over a wall that
    // spans only 2.95 to 3.05.
    rb->set_velocity({60, 0, 0});  // 1.2 units a step
    Frames(10);
    EXPECT_LT(rb->transform()->position().x, 3.0f);
}

// A grenade thrown down onto the floor, stopped there by the sweep, comes to rest and sleeps
// rather than falling into the floor at every step.
TEST_F(RigidbodyTest, FastGrenadeStoppedByTheFloorComesToRest) {
    Floor();
    Rigidbody* rb = Ball("Grenade", {0, 1.5f, 0}, 0.045f);
    // 0.6 a step for a ball 0.09 across: unswept steps would end near y = 0.9, 0.3 and then -0.3,
    // inside the floor.
    rb->set_velocity({0, -30, 0});
    Frames(150);
    EXPECT_NEAR(rb->transform()->position().y, 0.045f, 0.01f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    // Low speed alone is not enough, since a body stopped anew by the sweep at every step could
    // also look slow.
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(RigidbodyTest, SameSceneSameRun) {
    auto run = [this] {
        // Each run starts from a reset engine, so the first does not differ from the second by
        // using the one from SetUp.
        Engine::Reset();
        Install();
        Floor();
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i) {
            // Crates start 0.05 apart and each is shifted a little sideways from the one below, so
            // the pile has many contacts whose solving order could change the result.
            GameObject* go =
                Box("Crate" + std::to_string(i), {0.1f * i, 0.6f + 1.05f * i, 0.05f * i}, {1, 1, 1});
            bodies.push_back(go->AddComponent<Rigidbody>());
        }
        bodies.push_back(Ball("Grenade", {-6, 2, 0}, 0.2f));
        bodies.back()->AddForce({400, 50, 0});
        Frames(120);
        // Positions are copied out because the next run resets the engine the bodies belong to.
        std::vector<Vector3> out;
        for (Rigidbody* rb : bodies) out.push_back(rb->transform()->position());
        return out;
    };
    std::vector<Vector3> first = run();
    std::vector<Vector3> second = run();
    ASSERT_EQ(first.size(), second.size());
    // No tolerance is given here, as even a small difference would mean that the run depends on
    // something besides the scene.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "body " << i;
}

}  // namespace
}  // namespace engine::physics
