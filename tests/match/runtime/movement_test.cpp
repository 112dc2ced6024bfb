// The user's movement in a match: friction, airborne motion, crouching, jump pads, and
// the soldier set-up's model draw and knife-mode hit colliders.
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "match/player/zones.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using match::PlayerMove;

// Drives the user's soldier with stick, key and direct calls, steps the engine in 0.02 s frames,
// and reads back velocity, position and collider height. The motion tests begin with Settled(),
// since what they measure assumes a soldier already standing on the floor. moveDirection holds
// velocity in the soldier's own axes (z is forward), while tempV3 holds the horizontal motion
// turned into world axes. The last two tests call StartMatch themselves and look at what the
// soldier set-up left behind rather than at motion.
class MovementTest : public MatchTest {
  protected:
    // Ten frames let the soldier come to rest on the floor. The check is an EXPECT because ASSERT
    // expands to a plain return, which does not compile in a function returning a pointer.
    PlayerMove* Settled(const Settings& s = {}) {
        StartMatch(s);
        Frames(10);
        PlayerMove* user = User();
        EXPECT_TRUE(user && user->playerCTRL->isGrounded());
        return user;
    }
};

TEST_F(MovementTest, DiagonalStickMovesForwardAndRightAtOnce) {
    PlayerMove* user = Settled();
    // Position and axes are taken before the stick moves, so the displacement is split along the
    // facing the soldier started with.
    const engine::Vector3 start = user->transform()->position();
    const engine::Vector3 forward = user->transform()->forward(), right = user->transform()->right();
    SetStick(0.7f, 0.7f);
    Frames(30);
    EXPECT_TRUE(user->WorldUp && user->WorldRight);
    EXPECT_FALSE(user->WorldDown || user->WorldLeft);
    engine::Vector3 moved = user->transform()->position() - start;
    EXPECT_GT(engine::Vector3::Dot(moved, forward), 1.0f);
    EXPECT_GT(engine::Vector3::Dot(moved, right), 1.0f);
    // Forward speed reaches the full maxSpeed although the stick is diagonal: the sideways part
    // does not scale it down.
    EXPECT_FLOAT_EQ(user->moveDirection.z, user->maxSpeed);

    SetStick(0.6f, 0.9f);  // meets no rule
    // Forty frames are enough for an exact zero, as the friction test below bounds the decay from
    // maxSpeed to fewer than 40 steps.
    Frames(40);
    EXPECT_FALSE(user->WorldUp || user->WorldRight);
    EXPECT_EQ(user->moveDirection.x, 0.0f);
    EXPECT_EQ(user->moveDirection.z, 0.0f) << "slowed to a stop";
}

TEST_F(MovementTest, ReleasedVelocityDecaysByFrictionUntilItSnapsToZero) {
    PlayerMove* user = Settled();
    // Writing the velocity directly, with no stick held, leaves friction as the only thing acting
    // on it. The cap of 100 steps ends the loop if the decay never reaches zero.
    user->moveDirection.z = user->maxSpeed;
    float expected = user->maxSpeed;
    int steps = 0;
    while (expected != 0.0f && steps < 100) {
        Frames(1);
        // Each step first snaps a component inside (-0.01, 0.01) to 0, then damps it.
        if (-0.01f < expected && expected < 0.01f) expected = 0.0f;
        // The order matters for the step count: a remainder of 0.009 snaps to 0 and stays 0 when
        // multiplied, so the loop ends on that step. Damping first would change on which step the
        // snap happens.
        expected *= user->friction;
        ASSERT_NEAR(user->moveDirection.z, expected, 1e-5f) << "step " << steps;
        ++steps;
    }
    EXPECT_EQ(user->moveDirection.z, 0.0f);
    // 21 to 39 steps, or 0.42 to 0.78 s of sliding.
    EXPECT_GT(steps, 20);
    EXPECT_LT(steps, 40);
}

TEST_F(MovementTest, AJumpKeepsTheTakeOffMotionWhateverTheStickDoes) {
    PlayerMove* user = Settled();
    SetStick(0.0f, 1.0f);
    Frames(20);
    user->Jump();
    Frames(1);  // the take-off step
    ASSERT_FALSE(user->playerCTRL->isGrounded());
    const engine::Vector3 takeOff = user->tempV3;
    // Summing both axes makes the check independent of the facing. It also rules out a standing
    // jump, for which the comparisons below would hold with zeros.
    EXPECT_GT(std::fabs(takeOff.z) + std::fabs(takeOff.x), 3.0f);
    SetStick(0.0f, -1.0f);  // pull back in the air
    engine::Vector3 last = user->transform()->position();
    int airborne = 0;
    while (!user->playerCTRL->isGrounded() && airborne < 100) {
        Frames(1);
        engine::Vector3 now = user->transform()->position();
        // The landing frame is left out, because on the ground the held stick steers the soldier
        // again.
        if (!user->playerCTRL->isGrounded()) {
            // A frame moves the soldier by velocity / 30, not velocity * 0.02: a speed of 3 gives
            // 0.1 m a frame, not 0.06 m.
            EXPECT_NEAR(now.x - last.x, takeOff.x / 30.0f, 1e-4f);
            EXPECT_NEAR(now.z - last.z, takeOff.z / 30.0f, 1e-4f);
            EXPECT_EQ(user->tempV3.x, takeOff.x);
            EXPECT_EQ(user->tempV3.z, takeOff.z);
        }
        last = now;
        ++airborne;
    }
    EXPECT_GT(airborne, 5);
    EXPECT_LT(airborne, 100) << "lands again";
}

TEST_F(MovementTest, CrouchDropsAtOnceAndStandsUpInAboutAFifthOfASecond) {
    PlayerMove* user = Settled();
    user->Ctrl();
    Frames(1);
    EXPECT_EQ(user->Ctrl_, 1);
    EXPECT_FLOAT_EQ(user->playerCTRL->height(), 1.0f);
    user->Ctrl();
    // A rise of 0.1 a step fits both checks: 1.0 + 10 * 0.1 = 2.0, and the eleventh step stops at
    // the standing height of 2.05 instead of going on to 2.1.
    Frames(10);
    EXPECT_LT(user->playerCTRL->height(), 2.05f);
    EXPECT_NEAR(user->playerCTRL->height(), 2.0f, 1e-4f);
    Frames(1);
    EXPECT_FLOAT_EQ(user->playerCTRL->height(), 2.05f) << "11 steps of 0.02 s";
}

TEST_F(MovementTest, ForwardJumpPadLaunchesUpAndForwardAtFullSpeed) {
    PlayerMove* user = Settled();
    engine::GameObject* pad = engine::ActiveScene().CreateGameObject("Pad");
    pad->transform()->set_position(user->transform()->position() + engine::Vector3(0, 0.5f, 0));
    auto* zone = pad->AddComponent<engine::BoxCollider>();
    zone->set_size({3, 1, 3});
    zone->set_isTrigger(true);
    auto* jump = pad->AddComponent<match::JumpTesting>();
    // With isUp off the pad also throws forward; h becomes the upward speed, seen below as
    // moveDirection.y.
    jump->isUp = false;
    jump->h = 10.0f;
    Key(engine::KeyCode::W, true);
    Frames(1);  // the first step only starts to walk; the pad is entered in the same step
    EXPECT_EQ(user->moveDirection.y, 10.0f);
    EXPECT_EQ(user->moveDirection.z, match::JumpTesting::kForwardLaunch);
    const float heightBefore = user->transform()->position().y;
    Frames(1);
    EXPECT_FLOAT_EQ(user->moveDirection.z, user->maxSpeed) << "clamped to exactly maxSpeed";
    // The launch speed of 10 lifts the soldier 10 / 30, about 0.333 m, in one frame.
    EXPECT_NEAR(user->transform()->position().y - heightBefore, 10.0f / 30.0f, 1e-3f);
    const engine::Vector3 launch = user->transform()->rotation() * engine::Vector3(0, 0, user->maxSpeed);
    EXPECT_NEAR(user->tempV3.x, launch.x, 1e-4f);
    EXPECT_NEAR(user->tempV3.z, launch.z, 1e-4f);
}

TEST_F(MovementTest, ZonesReactToTheSoldiersBodyNotItsWideNoticingTrigger) {
    PlayerMove* user = Settled();
    const engine::Vector3 near = user->transform()->position() + engine::Vector3(0, 0.5f, 8);
    engine::GameObject* pad = engine::ActiveScene().CreateGameObject("Pad");
    pad->transform()->set_position(near);
    auto* padZone = pad->AddComponent<engine::BoxCollider>();
    padZone->set_size({2, 1, 2});
    padZone->set_isTrigger(true);
    pad->AddComponent<match::JumpTesting>();
    engine::GameObject* bag = engine::ActiveScene().CreateGameObject("Zone");
    bag->transform()->set_position(near + engine::Vector3(0, 0, 3));
    auto* bagZone = bag->AddComponent<engine::BoxCollider>();
    bagZone->set_size({2, 2, 2});
    bagZone->set_isTrigger(true);
    auto* testing = bag->AddComponent<match::Testing>();
    Frames(3);
    EXPECT_LT(user->moveDirection.y, 1.0f) << "a pad 8 m away launches nobody";
    EXPECT_FALSE(testing->isPlayer);
    // Lowering the target by 0.5 cancels the zone's raised centre, so the soldier stands at floor
    // height inside it. This half also shows that the zone does react, which gives the earlier
    // negative check its meaning.
    user->transform()->set_position(bag->transform()->position() - engine::Vector3(0, 0.5f, 0));
    Frames(2);
    EXPECT_TRUE(testing->isPlayer);
}

TEST_F(MovementTest, KnifeModeWidensEveryCapsuleHitCollider) {
    for (const char* mode : {"团队模式", "刀战模式"}) {
        SCOPED_TRACE(mode);
        // Tearing down first keeps the calls paired with the ones the test framework makes around
        // the test body, in the first round as well.
        TearDown();
        SetUp();
        StartMatch({.mode = mode});
        Frames(1);
        for (auto& hit : User()->Hit)
            EXPECT_FLOAT_EQ(hit->GetComponent<engine::CapsuleCollider>()->radius(),
                            std::string(mode) == "刀战模式" ? 0.5f : 0.2f);
    }
}

TEST_F(MovementTest, BotsWearTheirDrawnModelWhateverTheirTeam) {
    StartMatch({.gr = 3, .bl = 3});
    Frames(1);
    for (PlayerMove* bot : Bots()) {
        EXPECT_FALSE(bot->PlayerModelName.empty());
        ASSERT_TRUE(bot->PlayerModel) << bot->PlayerModelName;
        // The object name ends in GRModel for bots of both teams, so the team must not be read
        // from it.
        EXPECT_EQ(bot->PlayerModel->gameObject()->name(), bot->PlayerModelName + "GRModel");
        bool man = false;
        for (int d = 1; d <= 9; ++d)
            if (match::SoldierBot::ModelForDraw(d).model == bot->PlayerModelName)
                man = match::SoldierBot::ModelForDraw(d).man;
        EXPECT_EQ(bot->PlayerGender == PlayerMove::Playergender::Man, man);
        EXPECT_TRUE(bot->isBanMove) << "bots start held";
        EXPECT_EQ(bot->PlayerModel->gameObject()->layer(), combat::kModelLayer);
    }
    EXPECT_EQ(User()->PlayerModelName, "新斯沃特");
    EXPECT_EQ(User()->PlayerModel->gameObject()->layer(), combat::kFirstPersonLayer);
}

}  // namespace
}  // namespace matchtest
