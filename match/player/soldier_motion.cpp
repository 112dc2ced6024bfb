/*
 * Turns stick positions into direction flags and computes one physics step of the soldier as plain
 * values, keeping no state of its own. Step copies the velocity into an Output and passes it
 * through five helpers in a fixed order, the later ones working on what the earlier ones left
 * there. What must survive between steps, such as moveDirection, tempV3 and CtrlTime, goes out
 * through Output and has to be fed back through the next Input.
 */
#include "match/player/soldier_motion.h"

#include <algorithm>

namespace match {

using engine::Vector3;
using Row = JoystickDirections::Row;

JoystickDirections ReadJoystick(float x, float y) {
    JoystickDirections d;
    // Flags of several rules add up while the row is overwritten, so the order of the rules
    // decides it: x 0.2 and y 0.3 meet Forward and then Right, which sets up and right but leaves
    // Row::Right.
    auto rule = [&d](bool holds, Row row, bool up, bool down, bool left, bool right) {
        if (!holds) return;
        d.row = row;
        d.up |= up;
        d.down |= down;
        d.left |= left;
        d.right |= right;
    };
    const bool xMid = -0.5f < x && x < 0.5f;
    const bool yMid = -0.5f < y && y < 0.5f;
    const bool yFore = 0.5f < y && y < 0.815f;
    const bool yBack = -0.815f < y && y < -0.5f;
    rule(xMid && y > 0, Row::Forward, true, false, false, false);
    rule(xMid && y < 0, Row::Back, false, true, false, false);
    rule(yMid && x > 0, Row::Right, false, false, false, true);
    rule(yMid && x < 0, Row::Left, false, false, true, false);
    rule(yFore && x > 0, Row::ForwardRight, true, false, false, true);
    rule(yFore && x < 0, Row::ForwardLeft, true, false, true, false);
    rule(yBack && x > 0, Row::BackRight, false, true, false, true);
    rule(yBack && x < 0, Row::BackLeft, false, true, true, false);
    rule(x == 0 && y == 0, Row::Rest, false, false, false, false);
    return d;
}

namespace {

void CrouchHeight(const SoldierMotion::Input& in, SoldierMotion::Output& out) {
    if (in.crouched) {
        out.controllerHeight = SoldierMotion::kCrouchHeight;
        out.CtrlTime = SoldierMotion::kCrouchHeight;
    } else {
        // Crouching put CtrlTime at 1.0, so standing up takes (2.05 - 1.0) / 5 = 0.21 s. CtrlTime
        // itself runs on past the limit; only the height is capped.
        out.CtrlTime = in.CtrlTime + SoldierMotion::kStandUpRate * in.dt;
        out.controllerHeight = std::min(out.CtrlTime, SoldierMotion::kStandHeight);
    }
}

void Accelerate(const SoldierMotion::Input& in, SoldierMotion::Output& out) {
    if (in.banMove) return;
    Vector3& v = out.moveDirection;
    if (in.forward) v.z += in.playerSpeed;
    if (in.back) v.z -= in.playerSpeed;
    if (in.left) v.x -= in.playerSpeed;
    if (in.right) v.x += in.playerSpeed;
    out.stepping = in.forward || in.back || in.left || in.right;
}

void LimitSpeed(const SoldierMotion::Input& in, SoldierMotion::Output& out) {
    // y is left out, so jumps and falls are not limited here. The axes are clamped one by one, so
    // a diagonal can exceed maxSpeed.
    for (float* c : {&out.moveDirection.x, &out.moveDirection.z}) {
        *c = std::clamp(*c, -in.maxSpeed, in.maxSpeed);
        if (-SoldierMotion::kSnapSpeed < *c && *c < SoldierMotion::kSnapSpeed) *c = 0.0f;
    }
}

// Friction on the ground slows each axis that no key drives; in the air gravity pulls.
void FrictionOrGravity(const SoldierMotion::Input& in, SoldierMotion::Output& out) {
    Vector3& v = out.moveDirection;
    if (!in.grounded) {
        // Taken off once per step and not scaled by dt, so the pull depends on the step rate.
        v.y -= in.gravity;
        return;
    }
    if (v.x == 0.0f && v.z == 0.0f) return;
    if (!in.forward && !in.back) v.z *= in.friction;
    if (!in.left && !in.right) v.x *= in.friction;
}

// The world displacement; in the air the take-off's horizontal motion is carried.
void Displace(const SoldierMotion::Input& in, SoldierMotion::Output& out) {
    Vector3 displacement = in.facing * out.moveDirection;
    out.isFootSound = in.grounded;
    if (!in.grounded) {
        out.airborne = true;
        out.tempV3_2 = displacement;
        // Keys pressed in the air change moveDirection but not this step's path: x and z come from
        // the last step's tempV3 and are stored again below.
        displacement = {in.tempV3.x, displacement.y, in.tempV3.z};
    }
    out.tempV3 = displacement;
    const bool crouchedOnGround = in.crouched && in.grounded;
    out.move =
        displacement / (crouchedOnGround ? SoldierMotion::kCrouchedStepDivisor : SoldierMotion::kStepDivisor);
}

}  // namespace

SoldierMotion::Output SoldierMotion::Step(const Input& in) {
    Output out;
    out.moveDirection = in.moveDirection;
    CrouchHeight(in, out);
    Accelerate(in, out);
    LimitSpeed(in, out);
    FrictionOrGravity(in, out);
    Displace(in, out);
    return out;
}

float SoldierMotion::Jump(bool grounded, bool isFly, float jumpForce, float verticalVelocity) {
    return grounded || isFly ? jumpForce : verticalVelocity;
}

SoldierMotion::Footstep SoldierMotion::FootstepTimer(float FootSoundTime, float dt, float interval,
                                                     bool isFootSound) {
    // A pause keeps the time collected so far; a step that plays drops the surplus over the
    // interval.
    if (!isFootSound) return {FootSoundTime, false};
    const float time = FootSoundTime + dt;
    if (time <= interval) return {time, false};
    return {0.0f, true};
}

}  // namespace match
