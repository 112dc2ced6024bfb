#pragma once
// The user's soldier on the move, without a scene: the joystick's four direction flags, the
// physics step (crouch height, acceleration, speed limit, friction, gravity, the take-off motion
// carried through the air), jumps and the footstep timer. PlayerMove gathers the inputs, calls
// these and applies what they return.
#include <cstdint>

#include "engine/core/math.h"

namespace match {

// Which direction flags a joystick position sets.
struct JoystickDirections {
    bool up = false, down = false, left = false, right = false;
    enum class Row { None, Forward, Back, Right, Left, ForwardRight, ForwardLeft, BackRight, BackLeft, Rest };
    // The last rule that held (the one whose animation and bone angles apply).
    Row row = Row::None;
};
JoystickDirections ReadJoystick(float x, float y);

class SoldierMotion {
  public:
    static constexpr float kStandHeight = 2.05f;
    static constexpr float kCrouchHeight = 1.0f;
    static constexpr float kStandUpRate = 5.0f;  // controller height per second
    static constexpr float kSnapSpeed = 0.01f;   // slower local speeds stop
    static constexpr float kStepDivisor = 30.0f;
    static constexpr float kCrouchedStepDivisor = 65.0f;

    // What one physics step reads.
    struct Input {
        bool forward = false, back = false, left = false, right = false;  // keys or direction flags
        bool banMove = false;
        bool grounded = false;
        bool crouched = false;
        float dt = 0.0f;
        float playerSpeed = 0.0f, maxSpeed = 0.0f, friction = 0.0f, gravity = 0.0f;
        engine::Quaternion facing;  // the soldier's rotation
        engine::Vector3 moveDirection, tempV3;
        float CtrlTime = kStandHeight;
    };
    // What it writes.
    struct Output {
        engine::Vector3 moveDirection, tempV3, tempV3_2;
        bool airborne = false;  // tempV3_2 was written
        float CtrlTime = kStandHeight;
        float controllerHeight = kStandHeight;
        engine::Vector3 move;   // what the character controller moves by
        bool stepping = false;  // a direction is pressed and movement is not held: a footstep may be due
        bool isFootSound = true;
    };
    static Output Step(const Input& in);

    // The vertical velocity after the jump button: a jump from the ground, or in the air with the
    // flying assist; otherwise unchanged.
    static float Jump(bool grounded, bool isFly, float jumpForce, float verticalVelocity);

    // The footstep timer: adds the frame time while footsteps run and tells when one plays.
    struct Footstep {
        float time = 0.0f;
        bool play = false;
    };
    static Footstep FootstepTimer(float FootSoundTime, float dt, float interval, bool isFootSound);
};

}  // namespace match
