#pragma once
// The weapon-model templates, as resources by name: "<weapon>" (first person: the WeaponItme
// record, the arm meshes "smdimport001" .. "004", the muzzle anchor, the clips) and
// "<weapon>_3P" (held by the soldier's right hand; main and minor weapons with a "3PGunFire"
// flash). Each is a family prefab (content/weapons/prefabs/<prefab>.json) filled with the
// weapon's record and the art library's mesh:
//
//   combat::RegisterWeaponTemplates();
//   engine::Instantiate("AK47", weaponRoot);
//
// A prefab file holds "firstPerson" and "thirdPerson" (objects in the scene format, "${weapon}"
// and "${shape}" standing for the weapon's name and art shape), "anchors" and
// "thirdPersonAnchors" (child name -> attachment of the art model), "premiumParts" (an object
// added for the premium scopes) and "clips": per state, keys of [time, position offset in
// metres, Euler offset in degrees] from the prefab's rest pose, with events [time, method].
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace combat {

// Registers both templates of the 76 weapons, WeaponItme and the pool's templates and
// components. Safe to call again.
void RegisterWeaponTemplates();

// Builds one model now under `parent` (null: a scene root). A name outside the catalogue gets
// the family its art shape suggests and the record's defaults.
engine::GameObject* BuildWeaponModel(engine::Scene& scene, engine::Transform* parent, std::string_view weapon,
                                     bool thirdPerson);

// The model a name without a template of its own gets: the weapon of a fresh bag's main slot.
inline constexpr std::string_view kFallbackWeaponTemplate = "M16";

// What a weapon frame's WeaponPrefabs lists: the fallback model first, then the two templates of
// each weapon in catalogue order ("黄金M4A1", "黄金M4A1_3P", ...).
std::vector<std::string> WeaponTemplateNames();

// The picture the bag panel shows for a weapon (its model's BAGWeaponUI), without building it.
std::string BagPictureName(std::string_view weapon);

// The prefab a weapon's family uses ("Rifle", "Sniper", "Shotgun", "Pistol", "Melee", "Grenade").
std::string PrefabOf(std::string_view weapon);

}  // namespace combat
