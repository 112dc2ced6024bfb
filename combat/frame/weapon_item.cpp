/*
 * Holds one weapon's data and state: it fills the record from JSON, keeps the ammunition counts
 * and the melee frame counter, and turns animation events into sounds or flags. Deserialize has to
 * come before Awake, because Awake copies the counts it finds as the full load that AddAmmo
 * restores later. Sound events go through WeaponSound by one of two helpers, one laying a clip
 * over the current sound and one replacing the source's clip. The other events mostly just set a
 * flag for the code that drives the weapon. Register makes all of them callable by name.
 */
#include "combat/frame/weapon_item.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio/components.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace combat {

namespace {

using nlohmann::json;

// Clamps before narrowing, so an out-of-range number saturates instead of wrapping: 300 gives 255,
// where a bare cast would give 44, and -5 gives 0.
std::uint8_t ReadByte(const json& f, std::string_view key, std::uint8_t fallback) {
    return static_cast<std::uint8_t>(std::clamp(engine::ReadInt(f, key, fallback), 0, 255));
}

// Takes either a number from 0 to 2 or an exact, case-sensitive name. Whatever else is found keeps
// the fallback: 3, "smoke" and 1.0 (a float, not an integer) all leave the type as it was.
WeaponItme::Grenade ReadGrenadeType(const json& f, WeaponItme::Grenade fallback) {
    auto it = f.find("GrenadeType");
    if (it == f.end()) return fallback;
    if (it->is_number_integer()) {
        const int v = it->get<int>();
        return v >= 0 && v <= 2 ? static_cast<WeaponItme::Grenade>(v) : fallback;
    }
    if (!it->is_string()) return fallback;
    const std::string s = it->get<std::string>();
    if (s == "Grenade") return WeaponItme::Grenade::Grenade;
    if (s == "Flashbang") return WeaponItme::Grenade::Flashbang;
    if (s == "Smoke") return WeaponItme::Grenade::Smoke;
    return fallback;
}

// An empty name leaves the picture untouched; a non-empty one replaces it with whatever the
// library lookup returns.
void ReadSprite(const json& f, std::string_view key, engine::ui::SpriteRef& out) {
    const std::string name = engine::ReadString(f, key);
    if (!name.empty()) out = engine::ui::SpriteLibrary::Find(name);
}

// The presence of the key decides: without it the current clip stays, with it the clip is
// overwritten by the result of the read.
void ReadClipField(const json& f, std::string_view key, engine::audio::ClipPtr& out) {
    if (f.contains(key)) out = engine::audio::ReadClip(f, key);
}

}  // namespace

// The full load is a snapshot. A count changed after this point is overwritten by the next AddAmmo
// unless the matching Hid_ field is changed as well.
void WeaponItme::Awake() {
    Hid_MaimAmmo = MaimAmmo;
    Hid_MinorAmmo = MinorAmmo;
    FindArms();
}

// Pairs names and fields by index, so this array and kArmNames must keep the same order:
// "smdimport001" goes to WomanBL and "smdimport004" to ManGR. A child that is not found clears its
// handle, so users of the arms must expect null.
void WeaponItme::FindArms() {
    engine::Handle<engine::GameObject>* arms[4] = {&WomanBL, &WomanGR, &ManBL, &ManGR};
    for (int i = 0; i < 4; ++i) {
        engine::Transform* child = transform()->Find(kArmNames[i]);
        *arms[i] = child ? child->gameObject() : nullptr;
    }
}

// Counts frames, not seconds, so the time it stands for depends on the frame rate: 222 frames last
// 3.7 s at 60 frames per second. Stopping at the ceiling also keeps the byte from wrapping from
// 255 to 0, which would look like an attack that has just begun.
void WeaponItme::Update() {
    if (MeleeAttackTime < kMeleeAttackTimeCeiling) ++MeleeAttackTime;
}

// Sets the counts rather than adding to them. With a full load of 30 and 90, a weapon at 12 and 45
// goes back to 30 and 90, and a count above the full load drops to it.
void WeaponItme::AddAmmo() {
    MaimAmmo = Hid_MaimAmmo;
    MinorAmmo = Hid_MinorAmmo;
}

void WeaponItme::VVIPAWMhid(bool b) {
    for (auto& part : VVIPHids)
        if (engine::GameObject* go = part.get()) go->SetActive(b);
}

// The source holds one clip at a time, so each reload stage takes the place of the one before it.
// The clip must be set before Play, or the source would start the previous one.
void WeaponItme::PlayAsSourceClip(const engine::audio::ClipPtr& clip) {
    engine::audio::AudioSource* source = WeaponSound.get();
    if (!source || !clip) return;
    source->set_clip(clip);
    source->Play();
}

void WeaponItme::PlayOnce(const engine::audio::ClipPtr& clip) {
    if (engine::audio::AudioSource* source = WeaponSound.get(); source && clip) source->PlayOneShot(clip);
}

void WeaponItme::Select() {
    PlayOnce(SelectClip);
}

void WeaponItme::Shot() {
    PlayOnce(ShotClip);
}

void WeaponItme::Reload_1() {
    PlayAsSourceClip(Reload_1_Clip);
}

void WeaponItme::Reload_2() {
    PlayAsSourceClip(Reload_2_Clip);
}

void WeaponItme::Reload_3() {
    PlayAsSourceClip(Reload_3_Clip);
}

// Only raises the flag. No method of this class lowers it, so it stays true until the code that
// acts on it resets it; the same holds for XM1014_StartTOIn and ShotGrenade.
void WeaponItme::ReloadFinish() {
    isReloadFinish = true;
}

void WeaponItme::XM1014_StartTOIn() {
    XM1014_ReloadFinish_ToIn = true;
}

// Raises a flag that Combo_2_End lowers, so the two events mark a span within the animation.
// is_To_Grenade_Fire and its end event work the same way.
void WeaponItme::Combo_1ToCombo_2() {
    isToCombo_2 = true;
}

void WeaponItme::Combo_2_End() {
    isToCombo_2 = false;
}

void WeaponItme::is_To_Grenade_Fire() {
    isToGrenadeFire = true;
}

void WeaponItme::is_To_Grenade_Fire_End() {
    isToGrenadeFire = false;
}

void WeaponItme::ShotGrenade() {
    isShotGrenade = true;
}

// Restarts the count that Update carries up to the ceiling, so MeleeAttackTime tells how many
// frames have passed since this event.
void WeaponItme::MeleeAttackStay() {
    MeleeAttackTime = 0;
}

void WeaponItme::Kinfe_Attack_Sound() {
    PlayAsSourceClip(Kinfe_Attack_Clip);
}

// Plays the first clip of the list only. The empty test is needed because front() on an empty
// vector is undefined behaviour.
void WeaponItme::Special_0() {
    if (!SpecialClip.empty()) PlayAsSourceClip(SpecialClip.front());
}

// Most reads pass the field's present value as the default, so a missing key changes nothing and
// the data need only list what differs. A weapon without "MaimAmmo", for example, keeps the
// default 30.
void WeaponItme::Deserialize(const json& f, engine::SceneLoadContext& ctx) {
    using engine::ReadBool;
    using engine::ReadFloat;
    using engine::ReadInt;
    using engine::ReadString;
    MoveSpeed = ReadFloat(f, "MoveSpeed", MoveSpeed);
    FootSoundSpeed = ReadFloat(f, "FootSoundSpeed", FootSoundSpeed);
    JumpHight = ReadFloat(f, "JumpHight", JumpHight);
    MainDamage = ReadInt(f, "MainDamage", MainDamage);
    KinfeDamage = ReadInt(f, "KinfeDamage", KinfeDamage);
    // Only the current counts are read here; the Hid_ pair is left for Awake to fill.
    MaimAmmo = ReadInt(f, "MaimAmmo", MaimAmmo);
    MinorAmmo = ReadInt(f, "MinorAmmo", MinorAmmo);
    isVVIP = ReadBool(f, "isVVIP", isVVIP);
    isAWM = ReadBool(f, "isAWM", isAWM);
    IdleAniSpeed = ReadFloat(f, "IdleAniSpeed", IdleAniSpeed);
    RunAniSpeed = ReadFloat(f, "RunAniSpeed", RunAniSpeed);
    PrefireSpeed = ReadFloat(f, "PrefireSpeed", PrefireSpeed);
    ShotTime = ReadFloat(f, "ShotTime", ShotTime);
    FireAniSpeed = ReadFloat(f, "FireAniSpeed", FireAniSpeed);
    SelectSpeed = ReadFloat(f, "SelectSpeed", SelectSpeed);
    ReloadSpeed = ReadFloat(f, "ReloadSpeed", ReloadSpeed);
    Kinfe_AttackSpeed = ReadFloat(f, "Kinfe_AttackSpeed", Kinfe_AttackSpeed);
    Attack_Distance = ReadFloat(f, "Attack_Distance", Attack_Distance);
    Bigshot_Attack_Distance = ReadFloat(f, "Bigshot_Attack_Distance", Bigshot_Attack_Distance);
    Melee_Bigshot_Speed = ReadFloat(f, "Melee_Bigshot_Speed", Melee_Bigshot_Speed);
    Melee_Combo1_Speed = ReadFloat(f, "Melee_Combo1_Speed", Melee_Combo1_Speed);
    Melee_Combo2_Speed = ReadFloat(f, "Melee_Combo2_Speed", Melee_Combo2_Speed);
    Weapon3PUpAnimation_Idle = ReadString(f, "Weapon3PUpAnimation_Idle", Weapon3PUpAnimation_Idle);
    Weapon3PUpAnimation_Shot = ReadString(f, "Weapon3PUpAnimation_Shot", Weapon3PUpAnimation_Shot);
    Weapon3PUpAnimation_Reload = ReadString(f, "Weapon3PUpAnimation_Reload", Weapon3PUpAnimation_Reload);
    Weapon3PUpAnimation_Attack_Kinfe =
        ReadString(f, "Weapon3PUpAnimation_Attack_Kinfe", Weapon3PUpAnimation_Attack_Kinfe);
    WeaponFov = ReadByte(f, "WeaponFov", WeaponFov);
    Ballistic_X = ReadFloat(f, "Ballistic_X", Ballistic_X);
    Ballistic_Y = ReadFloat(f, "Ballistic_Y", Ballistic_Y);
    Stability_DownToUp = ReadFloat(f, "Stability_DownToUp", Stability_DownToUp);
    Stability_UpToDown = ReadFloat(f, "Stability_UpToDown", Stability_UpToDown);
    std::string path;
    // The path is resolved with this model as the base object. If it leads nowhere, the handle
    // keeps its former value.
    if (engine::ReadPathField(f, "GunFireTransfrom", path))
        if (engine::GameObject* go = engine::ResolvePath(ctx, gameObject(), path))
            GunFireTransfrom = go->transform();
    KinfeMarkRotate_Combo1 = ReadInt(f, "KinfeMarkRotate_Combo1", KinfeMarkRotate_Combo1);
    KinfeMarkRotate_Combo2 = ReadInt(f, "KinfeMarkRotate_Combo2", KinfeMarkRotate_Combo2);
    KinfeMarkRotate_BigShot = ReadInt(f, "KinfeMarkRotate_BigShot", KinfeMarkRotate_BigShot);
    // An array replaces the whole list instead of adding to it. Entries that are not strings or do
    // not resolve are dropped, so the list can be shorter than the array and positions in the two
    // need not match.
    if (auto it = f.find("VVIPHids"); it != f.end() && it->is_array()) {
        VVIPHids.clear();
        for (const json& e : *it)
            if (e.is_string())
                if (engine::GameObject* go = engine::ResolvePath(ctx, gameObject(), e.get<std::string>()))
                    VVIPHids.emplace_back(go);
    }
    ReadSprite(f, "SelectAnimationUI", SelectAnimationUI);
    ReadSprite(f, "SelectDownUI", SelectDownUI);
    ReadSprite(f, "SelectUpUI", SelectUpUI);
    ReadSprite(f, "BAGWeaponUI", BAGWeaponUI);
    GrenadeType = ReadGrenadeType(f, GrenadeType);
    ReadClipField(f, "ShotClip", ShotClip);
    ReadClipField(f, "SelectClip", SelectClip);
    ReadClipField(f, "Reload_1_Clip", Reload_1_Clip);
    ReadClipField(f, "Reload_2_Clip", Reload_2_Clip);
    ReadClipField(f, "Reload_3_Clip", Reload_3_Clip);
    ReadClipField(f, "Kinfe_Attack_Clip", Kinfe_Attack_Clip);
    if (f.contains("SpecialClip")) SpecialClip = engine::audio::ReadClips(f, "SpecialClip");
}

// Points a cloned record at the clone's own parts instead of those of the model it was copied
// from. A new handle to a part of the model has to be added here too, or the copies would go on
// sharing the source's part.
void WeaponItme::RemapReferences(const engine::CloneMap& map) {
    map.Remap(GunFireTransfrom);
    for (auto& part : VVIPHids) map.Remap(part);
    map.Remap(WomanBL);
    map.Remap(WomanGR);
    map.Remap(ManBL);
    map.Remap(ManGR);
    map.Remap(WeaponSound);
}

// The type is registered only if it is not there yet, while the methods are registered on each
// call. The strings are the names callers use, so renaming a method must not change its string
// unless the callers change with it.
void WeaponItme::Register() {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has("WeaponItme")) registry.Register<WeaponItme>("WeaponItme");
    registry.RegisterMethod<WeaponItme>("Select", &WeaponItme::Select);
    registry.RegisterMethod<WeaponItme>("Shot", &WeaponItme::Shot);
    registry.RegisterMethod<WeaponItme>("Reload_1", &WeaponItme::Reload_1);
    registry.RegisterMethod<WeaponItme>("Reload_2", &WeaponItme::Reload_2);
    registry.RegisterMethod<WeaponItme>("Reload_3", &WeaponItme::Reload_3);
    registry.RegisterMethod<WeaponItme>("ReloadFinish", &WeaponItme::ReloadFinish);
    registry.RegisterMethod<WeaponItme>("XM1014_StartTOIn", &WeaponItme::XM1014_StartTOIn);
    registry.RegisterMethod<WeaponItme>("Combo_1ToCombo_2", &WeaponItme::Combo_1ToCombo_2);
    registry.RegisterMethod<WeaponItme>("Combo_2_End", &WeaponItme::Combo_2_End);
    registry.RegisterMethod<WeaponItme>("is_To_Grenade_Fire", &WeaponItme::is_To_Grenade_Fire);
    registry.RegisterMethod<WeaponItme>("is_To_Grenade_Fire_End", &WeaponItme::is_To_Grenade_Fire_End);
    registry.RegisterMethod<WeaponItme>("ShotGrenade", &WeaponItme::ShotGrenade);
    registry.RegisterMethod<WeaponItme>("MeleeAttackStay", &WeaponItme::MeleeAttackStay);
    registry.RegisterMethod<WeaponItme>("Kinfe_Attack_Sound", &WeaponItme::Kinfe_Attack_Sound);
    registry.RegisterMethod<WeaponItme>("Special_0", &WeaponItme::Special_0);
    registry.RegisterMethod<WeaponItme>("AddAmmo", &WeaponItme::AddAmmo);
}

}  // namespace combat
