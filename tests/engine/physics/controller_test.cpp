// CharacterController: grounding, sliding, steps, slopes and fast moves.
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics {
namespace {

// Height of a default controller's transform standing on the floor (half its height plus the skin).
constexpr float kStanding = 1.08f;

// The distances expected in these tests come from the controller's defaults: radius 0.5, height 2
// and a skin of 0.08 that it keeps between itself and other surfaces.
class ControllerTest : public PhysicsTest {
  protected:
    // The position is that of the capsule's centre, so a soldier that starts on the floor is
    // placed at y = kStanding.
    CharacterController* Soldier(const Vector3& position, int layer = 0) {
        GameObject* go = scene().CreateGameObject("Soldier");
        go->set_layer(layer);
        go->transform()->set_position(position);
        return go->AddComponent<CharacterController>();
    }
    // One physics step's worth of movement, as the soldier controller does it.
    void Walk(CharacterController* cc, const Vector3& motion, int steps) {
        // One Move for each physics step, so the distance covered without obstacles is the motion
        // times the number of steps, and the velocity is the motion divided by kStep.
        for (int i = 0; i < steps; ++i) {
            cc->Move(motion);
            Frames(1);
        }
    }
    static Vector3 Pos(CharacterController* cc) { return cc->transform()->position(); }
};

TEST_F(ControllerTest, FallsLandsAndStaysGrounded) {
    Floor();
    CharacterController* cc = Soldier({0, 3, 0});
    // From y = 3 this reaches 2.9, well above the standing height of 1.08, so the soldier must
    // still count as airborne.
    cc->Move({0, -0.1f, 0});
    EXPECT_FALSE(cc->isGrounded());
    // 30 moves could cover 3 units, but 1.82 are left to the floor. The rest push against it and
    // must neither sink the capsule nor clear the grounded state.
    Walk(cc, {0, -0.1f, 0}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
    EXPECT_NEAR(Pos(cc).y, kStanding, 2e-3f);

    // Walking on with the small downward push keeps it on the ground at the same height.
    Walk(cc, {0.1f, -0.01f, 0}, 50);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Pos(cc).y, kStanding, 2e-3f);
    // 50 moves of 0.1 give the full 5 units: the downward push must not slow the walk through
    // friction with the floor.
    EXPECT_NEAR(Pos(cc).x, 5.0f, 1e-3f);
    EXPECT_NEAR(cc->velocity().x, 0.1f / kStep, 1e-2f);

    // A jump leaves the ground.
    EXPECT_EQ(cc->Move({0, 0.2f, 0}), CollisionFlags::None);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(Pos(cc).y, kStanding + 0.2f, 2e-3f);
}

TEST_F(ControllerTest, SlidesAlongAWallMetAtAnAngle) {
    Floor();
    Box("Wall", {0, 1, 2}, {100, 2, 1});  // its face at z = 1.5
    CharacterController* cc = Soldier({0, kStanding, 0});
    // Without the wall both x and z would reach 5. With it, z has to stop near 1.5 - 0.5 - 0.08 =
    // 0.92 while x keeps almost its full distance.
    Walk(cc, {0.1f, -0.01f, 0.1f}, 50);
    Vector3 p = Pos(cc);
    EXPECT_LE(p.z, 1.5f - 0.5f - 0.08f + 2e-3f) << "kept its radius and skin off the wall";
    EXPECT_GT(p.z, 0.85f);
    EXPECT_GT(p.x, 4.5f) << "the part of the motion along the wall is kept";
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, ClimbsStepsUpToItsStepOffset) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    // A step exactly as high as the step offset of 0.3 must still be climbed; one twice as high
    // must act as a wall.
    for (Case c : {Case{0.3f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        // Each case starts from an empty engine, otherwise the step and the soldier of the one
        // before would stand in the way.
        Engine::Reset();
        Install();
        Floor();
        // Half the height as the centre sets the box on the floor, and 6 - 9 / 2 puts its front at
        // x = 1.5.
        Box("Step", {6, c.stepHeight * 0.5f, 0}, {9, c.stepHeight, 4});  // from x = 1.5 on
        CharacterController* cc = Soldier({0, kStanding, 0});
        ASSERT_FLOAT_EQ(cc->stepOffset(), 0.3f);
        Walk(cc, {0.1f, -0.1f, 0}, 40);
        Vector3 p = Pos(cc);
        if (c.climbs) {
            EXPECT_GT(p.x, 3.5f);
            EXPECT_NEAR(p.y, kStanding + c.stepHeight, 5e-3f);
        } else {
            // The soldier's front is one radius ahead of its centre, so it is stopped before x =
            // 1.0, with 0.05 to spare.
            EXPECT_LT(p.x, 1.5f - 0.5f + 0.05f);
            EXPECT_NEAR(p.y, kStanding, 5e-3f);
            EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
        }
        EXPECT_TRUE(cc->isGrounded());
    }
}

TEST_F(ControllerTest, WalksUpSlopesWithinTheLimitOnly) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{30.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        Engine::Reset();
        Install();
        Floor();
        Quaternion q = Quaternion::Euler(0, 0, c.degrees);
        // Picks the turn that makes the ramp rise towards +x, so the test does not depend on which
        // way a positive angle turns.
        if ((q * Vector3::right()).y < 0) q = Quaternion::Euler(0, 0, -c.degrees);
        Vector3 along = q * Vector3::right(), up = q * Vector3::up();
        // The centre lies half the length up the slope and half the thickness below the surface,
        // so the upper edge of the ramp's foot is at x = 2 on the floor.
        GameObject* ramp = Box("Ramp", Vector3{2, 0, 0} + along * 5.0f - up * 0.1f, {10, 0.2f, 4});
        ramp->transform()->set_rotation(q);
        CharacterController* cc = Soldier({0, kStanding, 0});
        Walk(cc, {0.1f, -0.1f, 0}, 60);
        Vector3 p = Pos(cc);
        if (c.climbs) {
            EXPECT_GT(p.y, kStanding + 1.0f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            // On the steep ramp the soldier may ride up a little at the foot, but its centre must
            // not get past where the ramp begins.
            EXPECT_LT(p.y, kStanding + 0.35f);
            EXPECT_LT(p.x, 2.0f);
        }
    }
}

TEST_F(ControllerTest, FastMoveDoesNotPassThroughAThinWall) {
    Floor();
    Box("Plate", {3, 1, 0}, {0.1f, 4, 4});
    CharacterController* cc = Soldier({0, kStanding, 0});
    // Unhindered, the 20 moves would cover 8 units and end far behind the plate.
    Walk(cc, {0.4f, -0.01f, 0}, 20);  // 20 units a second
    EXPECT_LT(Pos(cc).x, 3 - 0.05f - 0.5f);
    // Stopping too early is wrong too: with the skin the expected place is 2.95 - 0.5 - 0.08 =
    // 2.37, and the allowed range is 2.35 to 2.45.
    EXPECT_GT(Pos(cc).x, 3 - 0.05f - 0.5f - 0.1f);
}

TEST_F(ControllerTest, IgnoresTriggersItsOwnChildrenAndIgnoredLayers) {
    Floor();
    CharacterController* cc = Soldier({0, kStanding, 0}, 20);
    // Its own hit box sticks out in front of it.
    GameObject* chest = scene().CreateGameObject("Chest", cc->transform());
    // The box reaches from 0.35 to 0.85 ahead of the centre, past the capsule's radius of 0.5. If
    // it counted as an obstacle, the soldier would block itself.
    chest->transform()->set_localPosition({0.6f, 0, 0});
    chest->AddComponent<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
    GameObject* zone = Box("Zone", {2, 1, 0}, {0.5f, 2, 4});
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    // Solid, but on layer 21, which is set below not to collide with the soldier's layer 20.
    Box("GhostWall", {4, 1, 0}, {0.5f, 2, 4}, 21);
    Box("Wall", {8, 1, 0}, {0.5f, 2, 4}, 0);
    Physics::IgnoreLayerCollision(20, 21);
    Walk(cc, {0.1f, -0.01f, 0}, 100);
    // 100 moves could reach x = 10. The last wall has its face at 7.75, so the centre has to rest
    // at 7.75 - 0.5 - 0.08 = 7.17.
    EXPECT_NEAR(Pos(cc).x, 8 - 0.25f - 0.5f - 0.08f, 5e-3f) << "stopped by the last wall only";
}

TEST_F(ControllerTest, ReportsEachNewContactOnce) {
    Floor();
    GameObject* wall = Box("Wall", {3, 1, 0}, {0.5f, 2, 4});
    Log(wall);
    CharacterController* cc = Soldier({0, kStanding, 0});
    Log(cc->gameObject());
    // The wall is met after about 22 of the 60 steps, and the floor is pressed throughout.
    // Contacts that last from step to step must not be reported again.
    Walk(cc, {0.1f, -0.01f, 0}, 60);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Soldier hit Floor"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Soldier hit Wall"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Wall hit Soldier"), 1);
    auto* wallLog = wall->GetComponent<ContactLog>();
    // 0.1 a step is 5 units a second, positive because it is seen from the wall: the soldier's
    // motion relative to it.
    EXPECT_NEAR(wallLog->last.relativeVelocity.x, 0.1f / kStep, 0.5f) << "the soldier came at the wall";
    ASSERT_EQ(wallLog->last.contactCount(), 1);
    EXPECT_NEAR(wallLog->last.GetContact(0).normal.x, 1.0f, 1e-3f) << "from the soldier towards the wall";
}

TEST_F(ControllerTest, CrouchingShrinksTheCapsuleAtOnce) {
    Floor();
    CharacterController* cc = Soldier({0, kStanding, 0});
    // A layer of its own lets the casts below ask for the soldier alone through the mask 1 << 9.
    cc->gameObject()->set_layer(9);
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({-5, 1.8f, 0}, {1, 0, 0}, 10.0f, 1 << 9));
    cc->set_height(1.0f);
    EXPECT_NEAR(cc->bounds().size().y, 1.0f, 1e-4f);
    // The capsule spanned y = 0.08 to 2.08, so a ray at 1.8 met it. At height 1 around the same
    // centre its top is 1.58, and the ray passes above without any sync or frame in between.
    EXPECT_FALSE(Physics::Raycast({-5, 1.8f, 0}, {1, 0, 0}, 10.0f, 1 << 9));
    // Standing up under nothing: the next move pushes it out of the floor it grew into.
    cc->set_height(1.0f);
    Walk(cc, {0, -0.05f, 0}, 5);
    // Crouched, the centre has settled near 0.5 + 0.08 = 0.58. Growing to 2.05 around that point
    // puts the lower end at about -0.445, below the floor, and the next two moves have to lift the
    // soldier out again.
    cc->set_height(2.05f);
    Walk(cc, {0, -0.05f, 0}, 2);
    EXPECT_GT(cc->bounds().min().y, -1e-3f);
    EXPECT_TRUE(cc->isGrounded());
}

}  // namespace
}  // namespace engine::physics
