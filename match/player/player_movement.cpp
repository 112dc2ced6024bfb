// The user's movement: joystick direction flags, the physics step, jumps, crouching, footsteps.
#include <algorithm>
#include <cmath>

#include "combat/frame/weapon_frame.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "match/assists/player_sound.h"
#include "match/player/player_move.h"

namespace match {

using engine::Input;
using engine::KeyCode;
using engine::Vector3;
using Row = JoystickDirections::Row;

JoystickDirections ReadJoystick(float x, float y) {
    JoystickDirections d;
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

struct RowLook {
    const char* standing;
    const char* crouched;
    bool straight;  // bone angles only in third person
    Vector3 lowerBody;
};

const RowLook* LookOf(Row row) {
    static const RowLook kForward{"Woman_Run_Up", "Woman_Ctrl_Up", true, {-90, 90, 0}};
    static const RowLook kBack{"Woman_Run_Down", "Woman_Ctrl_Down", true, {-90, 90, 0}};
    static const RowLook kRight{"Woman_Run_Right", "Woman_Ctrl_Left", true, {-90, 90, 0}};
    static const RowLook kLeft{"Woman_Run_Left", "Woman_Ctrl_Right", true, {-90, 90, 0}};
    static const RowLook kForwardRight{"Woman_Run_Up", "Woman_Ctrl_Up", false, {-90, 50, 90}};
    static const RowLook kForwardLeft{"Woman_Run_Up", "Woman_Ctrl_Up", false, {-90, 50, 0}};
    static const RowLook kBackRight{"Woman_Run_Down", "Woman_Ctrl_Down", false, {-90, 50, 0}};
    static const RowLook kBackLeft{"Woman_Run_Down", "Woman_Ctrl_Down", false, {-90, 50, 90}};
    switch (row) {
        case Row::Forward:
            return &kForward;
        case Row::Back:
            return &kBack;
        case Row::Right:
            return &kRight;
        case Row::Left:
            return &kLeft;
        case Row::ForwardRight:
            return &kForwardRight;
        case Row::ForwardLeft:
            return &kForwardLeft;
        case Row::BackRight:
            return &kBackRight;
        case Row::BackLeft:
            return &kBackLeft;
        default:
            return nullptr;
    }
}

}  // namespace

void PlayerMove::DirectionFlags() {
    if (!Grounded()) {
        if (is3P && CtrlTime >= kStandHeight) PlayLower("Woman_Jump");
        return;
    }
    engine::Vector2 stick = MoveJoystck ? MoveJoystck->axis() : engine::Vector2{};
    const JoystickDirections d = ReadJoystick(stick.x, stick.y);
    const bool crouched = Ctrl_ == 1;
    if (const RowLook* look = LookOf(d.row)) {
        if (is3P) {
            if (d.row == Row::BackLeft && !crouched) {
                if (PlayerModelAnimation) PlayerModelAnimation->Play(look->standing);
            } else {
                PlayLower(crouched ? look->crouched : look->standing);
            }
        }
        if ((is3P || !look->straight) && PlayerModelDown)
            PlayerModelDown->set_localEulerAngles(look->lowerBody);
    } else if (d.row == Row::Rest && is3P) {
        PlayLower(crouched ? "Woman_Ctrl_Idle" : "Woman_Idle");
    }
    if (!isBanMove) {
        WorldUp = d.up;
        WorldDown = d.down;
        WorldLeft = d.left;
        WorldRight = d.right;
    }
}

void PlayerMove::Movement() {
    if (HP <= 0 || !playerCTRL) return;
    const float dt = engine::Time::deltaTime;
    // Crouch height.
    if (Ctrl_ == 1) {
        playerCTRL->set_height(kCrouchHeight);
        CtrlTime = kCrouchHeight;
    } else {
        CtrlTime += 5.0f * dt;
        playerCTRL->set_height(std::min(CtrlTime, kStandHeight));
    }
    // Input.
    const bool forward = Input::GetKey(KeyCode::W) || WorldUp;
    const bool back = Input::GetKey(KeyCode::S) || WorldDown;
    const bool left = Input::GetKey(KeyCode::A) || WorldLeft;
    const bool right = Input::GetKey(KeyCode::D) || WorldRight;
    if (!isBanMove) {
        if (forward) moveDirection.z += playerSpeed;
        if (back) moveDirection.z -= playerSpeed;
        if (left) moveDirection.x -= playerSpeed;
        if (right) moveDirection.x += playerSpeed;
        if (forward || back || left || right) FootSound();
    }
    // Limits.
    for (float* c : {&moveDirection.x, &moveDirection.z}) {
        *c = std::clamp(*c, -maxSpeed, maxSpeed);
        if (-0.01f < *c && *c < 0.01f) *c = 0.0f;
    }
    // Friction on the ground, gravity in the air.
    const bool grounded = Grounded();
    if (grounded) {
        if (moveDirection.x != 0.0f || moveDirection.z != 0.0f) {
            if (!forward && !back) moveDirection.z *= friction;
            if (!left && !right) moveDirection.x *= friction;
        }
    } else {
        moveDirection.y -= gravity;
    }
    // World displacement; in the air the take-off's horizontal motion is carried.
    Vector3 displacement = transform()->rotation() * moveDirection;
    if (grounded) {
        isFootSound = true;
    } else {
        isFootSound = false;
        tempV3_2 = displacement;
        displacement = {tempV3.x, tempV3_2.y, tempV3.z};
    }
    tempV3 = displacement;
    const float divisor = Ctrl_ == 1 && grounded ? 65.0f : 30.0f;
    playerCTRL->Move(displacement / divisor);
}

void PlayerMove::FixedUpdate() {
    if (isPlayer) {
        Movement();
        return;
    }
    if (HP >= 1 && BotNavMeshAgent && BotNavMeshAgent->isActiveAndEnabled() &&
        BotNavMeshAgent->speed() != 0.0f)
        FootSound();
}

void PlayerMove::Jump() {
    if (InTouchEditor()) return;
    if (Grounded() || isFly) moveDirection.y = jumpForce;
}

void PlayerMove::Ctrl() {
    if (InTouchEditor()) return;
    Ctrl_ = Ctrl_ == 0 ? 1 : 0;
    if (CtrlButton)
        if (auto* image = CtrlButton->GetComponent<engine::ui::Image>())
            image->sprite = Ctrl_ == 0 ? CtrlUpSpr : CtrlDownSpr;
}

void PlayerMove::FootSound() {
    if (!isFootSound) return;
    FootSoundTime += engine::Time::deltaTime;
    float interval = combat::DefaultWeapon::kFootSoundSpeed;
    if (combat::WeaponFrame* w = WeaponFrameOf())
        if (w->WeaponItme) interval = w->WeaponItme->FootSoundSpeed;
    if (FootSoundTime <= interval) return;
    FootSoundTime = 0.0f;
    if (!playerSound || !PlayerSoundFoot) return;
    const auto& clips = playerSound->FootClip_Metal;
    const int count = std::min<int>(7, static_cast<int>(clips.size()));
    if (count == 0) return;
    PlayerSoundFoot->set_clip(clips[static_cast<size_t>(engine::Random::Range(0, count))]);
    PlayerSoundFoot->Play();
}

}  // namespace match
