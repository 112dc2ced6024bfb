#pragma once
// The art library's weapon meshes, arms and pictures as the renderer's named resources, which
// template files refer to:
//   "Weapon_<weapon>_Skin"  mesh and material (the skinned triangles, with the skin texture)
//   "Weapon_<weapon>_Parts" mesh (bare metal, grips, lenses: vertex colours, material "WeaponParts")
//   "Weapon_<weapon>_VVIP"  mesh of the premium parts (material "WeaponGlow")
//   "Arms_<shape>_<Woman|Man><BL|GR>" meshes of the first-person arms
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace combat {

// Registers the weapon's meshes and material once (and its premium parts when asked).
void RegisterWeaponArt(const std::string& weapon, bool premiumParts = false);
// Registers a picture of the art library as a renderer image of the same name, once.
void RegisterArtPicture(std::string_view name);
// Registers every picture an object description names in a "sprite" field.
void RegisterArtPicturesIn(const nlohmann::json& desc);

}  // namespace combat
