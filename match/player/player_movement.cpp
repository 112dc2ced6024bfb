// The user's movement: joystick direction flags, the physics step, jumps, crouching, footsteps.
#include <algorithm>
#include <cmath>

#include "combat/frame/weapon_frame.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "match/assists/player_sound.h"
#include "match/player/player_move.h"
#include "match/player/soldier_motion.h"

namespace match {

using engine::Input;
using engine::KeyCode;
using engine::Vector3;
using Row = JoystickDirections::Row;

namespace {

// How the lower body shows one joystick row: the state to play standing or crouched, and the local
// Euler angles for PlayerModelDown.
struct RowLook {
    const char* standing;
    const char* crouched;
    bool straight;  // bone angles only in third person
    Vector3 lowerBody;
};

// Returns null for Rest and for rows without an entry, so the caller must test the result. The
// entries are static, so the pointer stays valid after the call.
const RowLook* LookOf(Row row) {
    static const RowLook kForward{"Woman_Run_Up", "Woman_Ctrl_Up", true, {-90, 90, 0}};
    static const RowLook kBack{"Woman_Run_Down", "Woman_Ctrl_Down", true, {-90, 90, 0}};
    static const RowLook kRight{"Woman_Run_Right", "Woman_Ctrl_Left", true, {-90, 90, 0}};
    static const RowLook kLeft{"Woman_Run_Left", "Woman_Ctrl_Right", true, {-90, 90, 0}};
    // Diagonals have no states of their own: they reuse the forward or back state and turn the
    // lower body instead. Forward-right standing plays Woman_Run_Up with the angles (-90, 50, 90),
    // where plain forward uses (-90, 90, 0).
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

// Turns the stick into the World flags that Movement reads in the physics step. In the air it
// returns before the stick is read, so the flags keep their last grounded values.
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
        // Diagonal rows set the angles in first person too; straight rows only in third person.
        if ((is3P || !look->straight) && PlayerModelDown)
            PlayerModelDown->set_localEulerAngles(look->lowerBody);
    } else if (d.row == Row::Rest && is3P) {
        PlayLower(crouched ? "Woman_Ctrl_Idle" : "Woman_Idle");
    }
    // A movement ban freezes the flags at their last values instead of clearing them; Movement
    // hands the ban to the step separately.
    if (!isBanMove) {
        WorldUp = d.up;
        WorldDown = d.down;
        WorldLeft = d.left;
        WorldRight = d.right;
    }
}

// Collects keys, flags and the state of the last step, lets SoldierMotion::Step compute, then
// stores the results for the next step. With no health or no controller, nothing is changed.
void PlayerMove::Movement() {
    if (HP <= 0 || !playerCTRL) return;
    SoldierMotion::Input in;
    // Keys and stick are combined, so opposite directions can both be set: W held with the stick
    // pulled back gives forward and back together.
    in.forward = Input::GetKey(KeyCode::W) || WorldUp;
    in.back = Input::GetKey(KeyCode::S) || WorldDown;
    in.left = Input::GetKey(KeyCode::A) || WorldLeft;
    in.right = Input::GetKey(KeyCode::D) || WorldRight;
    in.banMove = isBanMove;
    in.grounded = Grounded();
    in.crouched = Ctrl_ == 1;
    in.dt = engine::Time::deltaTime;
    in.playerSpeed = playerSpeed;
    in.maxSpeed = maxSpeed;
    in.friction = friction;
    in.gravity = gravity;
    in.facing = transform()->rotation();
    in.moveDirection = moveDirection;
    in.tempV3 = tempV3;
    in.CtrlTime = CtrlTime;
    const SoldierMotion::Output out = SoldierMotion::Step(in);
    // The footstep runs on the state before the step (whether the soldier was on the ground).
    if (out.stepping) FootSound();
    // The new height goes in before Move, so the controller moves with the height of this step.
    playerCTRL->set_height(out.controllerHeight);
    CtrlTime = out.CtrlTime;
    moveDirection = out.moveDirection;
    tempV3 = out.tempV3;
    if (out.airborne) tempV3_2 = out.tempV3_2;
    // Stored after FootSound has run, so a change here reaches the footstep timer one step later.
    isFootSound = out.isFootSound;
    playerCTRL->Move(out.move);
}

// The user is moved here; a bot only notices enemies and sounds its footsteps, since its agent
// does the walking. Notice is called whatever the bot's health, footsteps need a living bot with
// an enabled agent and a nonzero speed.
void PlayerMove::FixedUpdate() {
    if (isPlayer) {
        Movement();
        return;
    }
    Notice();
    if (HP >= 1 && BotNavMeshAgent && BotNavMeshAgent->isActiveAndEnabled() &&
        BotNavMeshAgent->speed() != 0.0f)
        FootSound();
}

// Changes only the vertical part of moveDirection; the soldier leaves the ground when the next
// Movement passes it to the step.
void PlayerMove::Jump() {
    if (InTouchEditor()) return;
    moveDirection.y = SoldierMotion::Jump(Grounded(), isFly, jumpForce, moveDirection.y);
}

// Flips the crouch flag and the button picture only. The controller's height follows in Movement,
// which reads Ctrl_ == 1.
void PlayerMove::Ctrl() {
    if (InTouchEditor()) return;
    Ctrl_ = Ctrl_ == 0 ? 1 : 0;
    if (CtrlButton)
        if (auto* image = CtrlButton->GetComponent<engine::ui::Image>())
            image->sprite = Ctrl_ == 0 ? CtrlUpSpr : CtrlDownSpr;
}

// Advances the timer by one physics step per call, with the interval of the weapon in hand or the
// default when there is none.
void PlayerMove::FootSound() {
    float interval = combat::DefaultWeapon::kFootSoundSpeed;
    if (combat::WeaponFrame* w = WeaponFrameOf())
        if (w->WeaponItme) interval = w->WeaponItme->FootSoundSpeed;
    const SoldierMotion::Footstep step =
        SoldierMotion::FootstepTimer(FootSoundTime, engine::Time::deltaTime, interval, isFootSound);
    // Saved before the early returns below, so a footstep that falls due while the source is off
    // is dropped, not played later.
    FootSoundTime = step.time;
    if (!step.play) return;
    // A crouching bot's footstep source is switched off.
    if (!playerSound || !PlayerSoundFoot || !PlayerSoundFoot->enabled()) return;
    const auto& clips = playerSound->FootClip_Metal;
    // At most the first seven clips are used: ten clips give a count of 7, three give 3. An empty
    // list returns before a random index is drawn.
    const int count = std::min<int>(7, static_cast<int>(clips.size()));
    if (count == 0) return;
    PlayerSoundFoot->set_clip(clips[static_cast<size_t>(engine::Random::Range(0, count))]);
    PlayerSoundFoot->Play();
}

}  // namespace match
