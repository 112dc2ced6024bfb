// Joystick directions, the physics step, jumps and footsteps of the user's soldier.
#include <gtest/gtest.h>

#include <string>

#include "match/player/soldier_motion.h"

namespace {

using match::JoystickDirections;
using match::SoldierMotion;
using Row = JoystickDirections::Row;
using engine::Vector3;

TEST(JoystickTable, FlagsFollowTheStickRules) {
    // The four flags and the row are checked apart, since the row is a single choice while two
    // flags can hold together on a diagonal.
    struct Case {
        float x, y;
        bool up, down, left, right;
        Row row;
    };
    const Case cases[] = {
        {0.0f, 1.0f, true, false, false, false, Row::Forward},
        {0.0f, -1.0f, false, true, false, false, Row::Back},
        {1.0f, 0.0f, false, false, false, true, Row::Right},
        {-1.0f, 0.0f, false, false, true, false, Row::Left},
        {0.7f, 0.7f, true, false, false, true, Row::ForwardRight},
        {-0.7f, 0.7f, true, false, true, false, Row::ForwardLeft},
        {0.7f, -0.7f, false, true, false, true, Row::BackRight},
        {-0.7f, -0.7f, false, true, true, false, Row::BackLeft},
        {0.3f, 0.6f, true, false, false, true, Row::ForwardRight},  // forward and forward-right both hold
        {0.6f, 0.9f, false, false, false, false, Row::None},        // no rule
        {0.5f, 0.5f, false, false, false, false, Row::None},        // bounds are exclusive
        {0.0f, 0.0f, false, false, false, false, Row::Rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        JoystickDirections d = match::ReadJoystick(c.x, c.y);
        EXPECT_EQ(d.up, c.up);
        EXPECT_EQ(d.down, c.down);
        EXPECT_EQ(d.left, c.left);
        EXPECT_EQ(d.right, c.right);
        EXPECT_EQ(d.row, c.row);
    }
}

// A soldier standing still on the ground, facing +z, with the template's numbers.
SoldierMotion::Input Standing() {
    SoldierMotion::Input in;
    in.grounded = true;
    in.dt = 0.02f;
    // Added to a driven axis in each step, not scaled by dt: one step from rest gives a speed of
    // 1.
    in.playerSpeed = 1.0f;
    in.maxSpeed = 3.6f;
    in.friction = 0.8f;
    // Taken off the vertical speed once a step in the air, also without dt.
    in.gravity = 0.8f;
    return in;
}

TEST(SoldierMotion, HeldKeysAccelerateUpToTheWeaponsSpeedAndTheStepMovesAThirtieth) {
    SoldierMotion::Input in = Standing();
    in.forward = true;
    in.right = true;
    for (int step = 1; step <= 6; ++step) {
        const SoldierMotion::Output out = SoldierMotion::Step(in);
        // Each step adds 1, so the speeds run 1, 2, 3 and then 3.6, where 4 would pass the
        // maximum. Both axes reach 3.6 on their own, so a diagonal is not scaled back to the
        // length of a straight run.
        const float expected = step < 4 ? static_cast<float>(step) : 3.6f;
        EXPECT_FLOAT_EQ(out.moveDirection.z, expected) << step;
        EXPECT_FLOAT_EQ(out.moveDirection.x, expected) << step;
        // The displacement is the speed over 30 whatever dt is: at full speed 3.6 / 30 = 0.12 a
        // step.
        EXPECT_FLOAT_EQ(out.move.z, expected / 30.0f);
        EXPECT_TRUE(out.stepping);
        // The speed builds up only because each result is the next step's start.
        in.moveDirection = out.moveDirection;
    }
}

TEST(SoldierMotion, FrictionSlowsOnlyTheReleasedAxisAndSnapsSlowSpeedsToZero) {
    SoldierMotion::Input in = Standing();
    in.moveDirection = {2.0f, 0.0f, 2.0f};
    in.forward = true;  // z driven, x released
    SoldierMotion::Output out = SoldierMotion::Step(in);
    // The released x is damped, 2.0 x 0.8 = 1.6, while the driven z gains a full 1.0 and loses
    // nothing to friction.
    EXPECT_FLOAT_EQ(out.moveDirection.x, 1.6f);
    EXPECT_FLOAT_EQ(out.moveDirection.z, 3.0f);

    in = Standing();
    // The two speeds lie either side of the 0.01 limit. The x result, 0.0088, is itself below the
    // limit and still not zero, which shows that the limit is tested on the speed before friction.
    in.moveDirection = {0.011f, 0.0f, 0.009f};
    out = SoldierMotion::Step(in);
    EXPECT_FLOAT_EQ(out.moveDirection.x, 0.011f * 0.8f) << "above the snap the damping applies";
    EXPECT_EQ(out.moveDirection.z, 0.0f) << "below 0.01 the speed stops before friction";
    EXPECT_FALSE(out.stepping);
}

TEST(SoldierMotion, HeldMovementTakesNoKeysButStillSlowsDown) {
    SoldierMotion::Input in = Standing();
    in.banMove = true;
    in.forward = true;
    in.moveDirection = {1.0f, 0.0f, 1.0f};
    const SoldierMotion::Output out = SoldierMotion::Step(in);
    // The z speed stays at exactly 1.0: the ban keeps the key from adding speed, and the held key
    // keeps friction from taking any away. The x axis has no key and drops to 0.8.
    EXPECT_FLOAT_EQ(out.moveDirection.z, 1.0f) << "a held key still counts as driven";
    EXPECT_FLOAT_EQ(out.moveDirection.x, 0.8f);
    EXPECT_FALSE(out.stepping);
}

TEST(SoldierMotion, InTheAirGravityPullsAndTheTakeOffMotionIsCarried) {
    SoldierMotion::Input in = Standing();
    in.grounded = false;
    in.moveDirection = {0.0f, 7.5f, 3.6f};
    // Deliberately unlike moveDirection, so that the checks can tell the carried take-off motion
    // from the motion worked out in this step.
    in.tempV3 = {1.0f, 0.0f, 2.0f};  // the last step on the ground
    in.back = true;                  // whatever the stick does now
    const SoldierMotion::Output out = SoldierMotion::Step(in);
    EXPECT_FLOAT_EQ(out.moveDirection.y, 7.5f - 0.8f);
    // The back key still counts in the air and takes 1.0 off the speed: 3.6 - 1.0 = 2.6.
    EXPECT_FLOAT_EQ(out.moveDirection.z, 2.6f) << "no friction in the air";
    EXPECT_TRUE(out.airborne);
    EXPECT_FLOAT_EQ(out.tempV3.x, 1.0f);
    EXPECT_FLOAT_EQ(out.tempV3.z, 2.0f);
    // Only x and z are carried from the take-off; the height comes from this step, so the jump's
    // arc goes on while the ground direction stays fixed.
    EXPECT_FLOAT_EQ(out.tempV3.y, out.tempV3_2.y);
    // tempV3_2 takes the new motion, back key included, where tempV3 keeps the old 2.0.
    EXPECT_FLOAT_EQ(out.tempV3_2.z, 2.6f);
    EXPECT_FALSE(out.isFootSound);
}

TEST(SoldierMotion, CrouchDropsAtOnceAndStandingUpTakesAboutAFifthOfASecond) {
    SoldierMotion::Input in = Standing();
    in.crouched = true;
    in.forward = true;
    SoldierMotion::Output out = SoldierMotion::Step(in);
    EXPECT_EQ(out.controllerHeight, SoldierMotion::kCrouchHeight);
    // The crouched divisor is 65 in place of 30, so the same speed of 1.0 covers less than half
    // the distance.
    EXPECT_FLOAT_EQ(out.move.z, 1.0f / 65.0f) << "crouched on the ground moves slower";

    in.crouched = false;
    // The rise is timed by CtrlTime, so it must be handed back after each step; otherwise the
    // height would not grow and the loop below would not end.
    in.CtrlTime = out.CtrlTime;
    int steps = 0;
    while (out.controllerHeight < SoldierMotion::kStandHeight) {
        out = SoldierMotion::Step(in);
        in.CtrlTime = out.CtrlTime;
        ++steps;
    }
    // A step of 0.02 s adds 0.1 of height: ten steps give 1.0 and the eleventh passes 1.05.
    EXPECT_EQ(steps, 11) << "1.05 of height at 5 per second is 0.21 s";
    EXPECT_GT(out.CtrlTime, SoldierMotion::kStandHeight) << "the timer runs on; the height stops";
}

TEST(SoldierMotion, JumpsFromTheGroundOrWithTheFlyingAssist) {
    // The arguments are grounded, flying assist, jump speed and present vertical speed. When
    // neither flag holds, the present speed comes back unchanged, so a jump pressed in a fall does
    // not slow it.
    EXPECT_EQ(SoldierMotion::Jump(true, false, 7.5f, 0.0f), 7.5f);
    EXPECT_EQ(SoldierMotion::Jump(false, true, 7.5f, -2.0f), 7.5f);
    EXPECT_EQ(SoldierMotion::Jump(false, false, 7.5f, -2.0f), -2.0f);
}

TEST(SoldierMotion, AFootstepPlaysOncePastItsIntervalAndNotInTheAir) {
    SoldierMotion::Footstep f{0.0f, false};
    int played = 0, frames = 0;
    while (played == 0 && frames < 100) {
        // The timer reads 0.25, 0.5 and 0.75 over the frames. At 0.5 it only equals the interval
        // and stays silent; at 0.75 it plays and goes back to 0. The values are exact in binary,
        // so the equality is truly met.
        f = SoldierMotion::FootstepTimer(f.time, 0.25f, 0.5f, true);
        played += f.play;
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "the interval must be passed, not reached";
    EXPECT_EQ(f.time, 0.0f);
    // The timer is already past the 0.38 interval, so only being airborne keeps the step from
    // playing.
    f = SoldierMotion::FootstepTimer(0.5f, 0.02f, 0.38f, false);
    EXPECT_FALSE(f.play);
    EXPECT_EQ(f.time, 0.5f) << "the timer waits while airborne";
}

}  // namespace
