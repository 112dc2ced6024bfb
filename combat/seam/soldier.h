#pragma once
// A soldier as the weapon side sees it. The soldier controller of the match derives from this
// class and fills it; everything of combat/ (the weapon frame, firing routines, hit boxes, kills,
// grenades, pickups, the combat HUD) reaches its soldier only through it, and the match's bots
// and session reach a soldier's weapon through `Weapon`. combat/ never includes the match.
//
// What crosses, soldier to weapon side (read):
//   - `PlayerCamp`, `PlayerGender`: arms of the model in hand, voice lines (gender + line + team),
//     feed colours, the enemy hit layer of the shot mask, friendly grenade damage.
//   - `isPlayer`: everything that touches the HUD runs for the user only; bots keep their
//     first-person models out of sight.
//   - `HP`: the trigger is released below 1; a kill is credited at 0 or below.
//   - `iswd`: spawn protection, read by the hit code.
//   - `isBanMove`, `Ctrl_`, `WorldUp`, `WorldDown`, `WorldLeft`, `WorldRight`: "moving" and "free
//     to move" of the firing routines.
//   - `is3P`: third-person muzzle flashes and the layers of the third-person models.
//   - Hooks: HudRoot (every HUD widget of the frame and the kill feed), ViewCamera (recoil pitch,
//     scope), PitchPivot and IsTurningView (aim assist), Controller and Grounded (on the ground
//     or in the air), UpperBodyAnimator (third-person upper-body states on layer 1), BodyModel
//     (the right-hand bone that carries the third-person models), InBagZone and
//     AliveAndNotInMenu (the open-bag button), DeathScreen (the victim's `BackUI`).
//   - The soldier's name is its object's name; its position is its transform.
// Weapon side to soldier (written):
//   - `maxSpeed`, `jumpForce`: the hand weapon's MoveSpeed and JumpHight, every frame.
//   - `HP` of a victim, lowered by a hit or a grenade; `ModelAnimation` of a victim, the death
//     animation of the box it was hit through ("Dead_Grenade" for a grenade kill).
//   - `KillNumber` of a killer (match kills); `DeathNumber` is the soldier's own.
//   - `isBanMouse`: view input off while the bag panel is open; equipping or closing clears it.
//   - Hooks: PlayVoice (kill voice lines, grenade call-outs), SetFireButtonHeld (fire button and
//     view touch pad swipe-in while the trigger is held), Flinch (a bot victim's visible model),
//     SetAimAssistUpdate (the user's aim assist `isupdate`, switched off at 150 kills).
// Soldier to weapon side (called):
//   - DropPickup: a death leaves the weapon in hand's pickup (`P_Model`, with its ammunition) at
//     the soldier; the match installs combat::DropWeaponPickup (combat/thrown/pickup.h), which
//     takes the pickup from the pool. Unset, a death drops nothing.
// The weapon side's own state that the soldier and the match read and write is on the frame
// (`WeaponFrame`: `isShot` of a bot, `isEnd`, `isSelectBAG`, `Sniper`, `WeaponType`, the slot
// names, `MainPlayerHitNum`, `KillTargeet`), and what it needs of the match is combat::Match.
#include <cstdint>
#include <string>
#include <string_view>

#include "combat/seam/teams_and_layers.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class CharacterController;
class GameObject;
namespace anim {
class Animator;
}
}  // namespace engine

namespace combat {

class WeaponFrame;

// The pickup a dead soldier leaves behind.
struct DroppedWeapon {
    engine::GameObject* pickup = nullptr;  // the template (`P_Model` of the weapon in hand)
    engine::Vector3 position;              // where the soldier died
    engine::Quaternion rotation;           // the pickup's own
    std::int32_t MaimAmmo = 0, MinorAmmo = 0;
    bool isDis = true;  // disappears after a while (not in the bomb mode)
};

class Soldier : public engine::Component {
  public:
    Playercamp PlayerCamp = Playercamp::GR;
    Playergender PlayerGender = Playergender::Man;
    std::int32_t HP = 100;
    bool isPlayer = true;
    bool isBanMove = false;
    bool is3P = false;
    bool isBanMouse = false;
    std::int32_t KillNumber = 0;
    std::int32_t DeathNumber = 0;
    float maxSpeed = 3.6f;
    float jumpForce = 7.5f;
    std::uint8_t Ctrl_ = 0;  // 0 standing, 1 crouched
    std::string ModelAnimation;
    bool iswd = false;
    bool WorldUp = false, WorldDown = false, WorldLeft = false, WorldRight = false;
    engine::Handle<WeaponFrame> Weapon;

    using DropPickupHook = void (*)(const DroppedWeapon& drop);
    static inline DropPickupHook DropPickup = nullptr;

    // The soldier's weapon frame (the field, or the one below the soldier).
    WeaponFrame* WeaponFrameOf();
    const char* TeamName() const { return CampName(PlayerCamp); }
    const char* GenderText() const { return GenderName(PlayerGender); }
    // Any of the four direction flags.
    bool Moving() const { return WorldUp || WorldDown || WorldLeft || WorldRight; }
    // Moving, not held and not crouched.
    bool FreeToMove() const { return Moving() && !isBanMove && Ctrl_ == 0; }

    // The in-match interface "UI" the soldier's HUD widgets hang under.
    virtual engine::Transform* HudRoot() const = 0;
    // The camera the soldier looks through, and the pivot its view pitches about.
    virtual engine::Transform* ViewCamera() const = 0;
    virtual engine::Transform* PitchPivot() const = 0;
    // Whether look input turns the view this frame.
    virtual bool IsTurningView() const = 0;
    virtual engine::CharacterController* Controller() const = 0;
    virtual bool Grounded() const = 0;
    // The animator of the upper-body (hit-box) skeleton, and the visible body model.
    virtual engine::anim::Animator* UpperBodyAnimator() const = 0;
    virtual engine::Transform* BodyModel() const = 0;
    // The user stands in its team's bag zone; the user is alive and no menu is open.
    virtual bool InBagZone() const = 0;
    virtual bool AliveAndNotInMenu() const = 0;
    // The user's death screen (`BackUI`): first child the killer's weapon, second its name.
    virtual engine::GameObject* DeathScreen() const = 0;
    // Plays once on the voice source the clip named gender + `line` + team.
    virtual void PlayVoice(std::string_view line) = 0;
    // The trigger is held (the fire button stops catching touches and the view touch pad
    // takes the finger that swipes in) or released.
    virtual void SetFireButtonHeld(bool held) = 0;
    // A bot's visible model flinches from a hit.
    virtual void Flinch() = 0;
    // The user's aim assist follows targets (true) or stays still.
    virtual void SetAimAssistUpdate(bool on) = 0;
};

}  // namespace combat
