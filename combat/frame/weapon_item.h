#pragma once
// The per-weapon record on a first-person weapon model: the numbers the firing routines read
// (movement, damage, ammunition, fire interval, spread, recoil, melee reaches, animation speeds),
// its icons and sounds, and the flags its animation events raise. Authored with the weapon's
// data (content/weapons) and put on the model by the weapon templates.
//
// When the model wakes, the authored magazine and reserve become the full load (Hid_MaimAmmo,
// Hid_MinorAmmo) and the four arm meshes are found as the children "smdimport001" .. "004".
// Every frame MeleeAttackTime counts up by one and stops at 222.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/sprite.h"

namespace engine {
class GameObject;
class Transform;
namespace audio {
class AudioSource;
}
}  // namespace engine

namespace combat {

// What a model moves with when no record was authored for it.
struct DefaultWeapon {
    static constexpr float kMoveSpeed = 3.6f;        // the soldier covers maxSpeed * 1.67 m/s
    static constexpr float kJumpHight = 7.5f;        // about 1.2 m with the soldier's gravity of 0.8
    static constexpr float kFootSoundSpeed = 0.38f;  // seconds between footsteps
    static constexpr std::uint8_t kWeaponFov = 60;
    static constexpr std::int32_t kMaimAmmo = 30;
    static constexpr std::int32_t kMinorAmmo = 90;
};

class WeaponItme final : public engine::ComponentT<WeaponItme> {
  public:
    enum class Grenade : std::uint8_t { Grenade = 0, Flashbang = 1, Smoke = 2 };

    // The arm meshes, in the order the fields below take them.
    static constexpr const char* kArmNames[4] = {"smdimport001", "smdimport002", "smdimport003",
                                                 "smdimport004"};
    static constexpr std::uint8_t kMeleeAttackTimeCeiling = 222;

    float MoveSpeed = DefaultWeapon::kMoveSpeed;
    float FootSoundSpeed = DefaultWeapon::kFootSoundSpeed;
    float JumpHight = DefaultWeapon::kJumpHight;
    std::int32_t MainDamage = 0;
    std::int32_t KinfeDamage = 0;
    std::int32_t MaimAmmo = DefaultWeapon::kMaimAmmo;
    std::int32_t MinorAmmo = DefaultWeapon::kMinorAmmo;
    std::int32_t Hid_MaimAmmo = DefaultWeapon::kMaimAmmo;
    std::int32_t Hid_MinorAmmo = DefaultWeapon::kMinorAmmo;
    bool isVVIP = false;
    bool isAWM = false;
    float IdleAniSpeed = 1.0f;
    float RunAniSpeed = 1.0f;
    float PrefireSpeed = 1.0f;
    float ShotTime = 0.1f;
    float FireAniSpeed = 1.0f;
    float SelectSpeed = 1.0f;
    float ReloadSpeed = 1.0f;
    float Kinfe_AttackSpeed = 1.0f;
    float Attack_Distance = 0.0f;
    float Bigshot_Attack_Distance = 0.0f;
    float Melee_Bigshot_Speed = 1.0f;
    float Melee_Combo1_Speed = 1.0f;
    float Melee_Combo2_Speed = 1.0f;
    std::string Weapon3PUpAnimation_Idle;
    std::string Weapon3PUpAnimation_Shot;
    std::string Weapon3PUpAnimation_Reload;
    std::string Weapon3PUpAnimation_Attack_Kinfe;
    std::uint8_t WeaponFov = DefaultWeapon::kWeaponFov;
    float Ballistic_X = 0.0f;
    float Ballistic_Y = 0.0f;
    float Stability_DownToUp = 0.0f;
    float Stability_UpToDown = 0.0f;
    engine::Handle<engine::Transform> GunFireTransfrom;
    std::int32_t KinfeMarkRotate_Combo1 = 0;
    std::int32_t KinfeMarkRotate_Combo2 = 0;
    std::int32_t KinfeMarkRotate_BigShot = 0;
    std::vector<engine::Handle<engine::GameObject>> VVIPHids;
    engine::Handle<engine::GameObject> WomanBL, WomanGR, ManBL, ManGR;
    // What leaves the hand: the grenade for grenades, the pickup for main and minor weapons.
    engine::Handle<engine::GameObject> P_Model;
    bool isToCombo_2 = false;
    bool isToGrenadeFire = false;
    bool isShotGrenade = false;
    bool isReloadFinish = false;
    bool XM1014_ReloadFinish_ToIn = false;
    engine::ui::SpriteRef SelectAnimationUI;
    engine::ui::SpriteRef SelectDownUI;
    engine::ui::SpriteRef SelectUpUI;
    engine::ui::SpriteRef BAGWeaponUI;
    Grenade GrenadeType = Grenade::Grenade;
    engine::Handle<engine::audio::AudioSource> WeaponSound;
    engine::audio::ClipPtr ShotClip, SelectClip, Reload_1_Clip, Reload_2_Clip, Reload_3_Clip,
        Kinfe_Attack_Clip;
    std::vector<engine::audio::ClipPtr> SpecialClip;
    std::uint8_t MeleeAttackTime = kMeleeAttackTimeCeiling;

    void Awake() override;
    void Update() override;

    // Refills the magazine and the reserve.
    void AddAmmo();
    // Shows (true) or hides the premium parts of a scoped rifle.
    void VVIPAWMhid(bool b);

    // Animation events.
    void Select();
    void Shot();
    void Reload_1();
    void Reload_2();
    void Reload_3();
    void ReloadFinish();
    void XM1014_StartTOIn();
    void Combo_1ToCombo_2();
    void Combo_2_End();
    void is_To_Grenade_Fire();
    void is_To_Grenade_Fire_End();
    void ShotGrenade();
    void MeleeAttackStay();
    void Kinfe_Attack_Sound();
    void Special_0();

    // Fields: every number, flag and state name above under its own name; "GrenadeType" as
    // "Grenade", "Flashbang" or "Smoke"; the clip fields as clip names ("SpecialClip" a list);
    // the icons as picture names; "GunFireTransfrom" and "VVIPHids" as paths ("./GunFire").
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

    // Registers "WeaponItme" and its events and operations as methods callable by name.
    static void Register();

  private:
    void FindArms();
    // Plays `clip` once over whatever the sound source plays; nothing without a clip.
    void PlayOnce(const engine::audio::ClipPtr& clip);
    // Makes `clip` the sound source's clip and plays it; nothing without a clip.
    void PlayAsSourceClip(const engine::audio::ClipPtr& clip);
};

}  // namespace combat
