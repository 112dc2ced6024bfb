#pragma once
// The authored fields of the WeaponItme record, as the weapon data files spell them, with the
// kind of value each takes. Declaration order of the record.
#include <array>
#include <string_view>

namespace combat {

enum class FieldType {
    Float,  // a number 0 or more
    Int,    // a whole number
    Count,  // a whole number 0 or more (damage, ammunition)
    Bool,
    State,        // an upper-body animator state name (may be empty)
    Fov,          // degrees, 1 to 179, stored as a byte
    GrenadeType,  // "Grenade", "Flashbang" or "Smoke"
    Clip,         // a sound effect name, or "" for none
    ClipList,     // a list of sound effect names
};

struct FieldDef {
    std::string_view name;
    FieldType type;
};

inline constexpr std::array<FieldDef, 42> kWeaponFields{{
    {"MoveSpeed", FieldType::Float},
    {"FootSoundSpeed", FieldType::Float},
    {"JumpHight", FieldType::Float},
    {"MainDamage", FieldType::Count},
    {"KinfeDamage", FieldType::Count},
    {"MaimAmmo", FieldType::Count},
    {"MinorAmmo", FieldType::Count},
    {"isVVIP", FieldType::Bool},
    {"isAWM", FieldType::Bool},
    {"IdleAniSpeed", FieldType::Float},
    {"RunAniSpeed", FieldType::Float},
    {"PrefireSpeed", FieldType::Float},
    {"ShotTime", FieldType::Float},
    {"FireAniSpeed", FieldType::Float},
    {"SelectSpeed", FieldType::Float},
    {"ReloadSpeed", FieldType::Float},
    {"Kinfe_AttackSpeed", FieldType::Float},
    {"Attack_Distance", FieldType::Float},
    {"Bigshot_Attack_Distance", FieldType::Float},
    {"Melee_Bigshot_Speed", FieldType::Float},
    {"Melee_Combo1_Speed", FieldType::Float},
    {"Melee_Combo2_Speed", FieldType::Float},
    {"Weapon3PUpAnimation_Idle", FieldType::State},
    {"Weapon3PUpAnimation_Shot", FieldType::State},
    {"Weapon3PUpAnimation_Reload", FieldType::State},
    {"Weapon3PUpAnimation_Attack_Kinfe", FieldType::State},
    {"WeaponFov", FieldType::Fov},
    {"Ballistic_X", FieldType::Float},
    {"Ballistic_Y", FieldType::Float},
    {"Stability_DownToUp", FieldType::Float},
    {"Stability_UpToDown", FieldType::Float},
    {"KinfeMarkRotate_Combo1", FieldType::Int},
    {"KinfeMarkRotate_Combo2", FieldType::Int},
    {"KinfeMarkRotate_BigShot", FieldType::Int},
    {"GrenadeType", FieldType::GrenadeType},
    {"ShotClip", FieldType::Clip},
    {"SelectClip", FieldType::Clip},
    {"Reload_1_Clip", FieldType::Clip},
    {"Reload_2_Clip", FieldType::Clip},
    {"Reload_3_Clip", FieldType::Clip},
    {"Kinfe_Attack_Clip", FieldType::Clip},
    {"SpecialClip", FieldType::ClipList},
}};

const FieldDef* FindWeaponField(std::string_view name);

}  // namespace combat
