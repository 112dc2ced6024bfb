#pragma once
// Weapon models by display name: the shape comes from the catalogue (items.h), the proportions
// from the weapon's family (M4, AK, M16, AWM, M82, Desert Eagle, Glock, kukri, sword, ...), the
// colours from its skin (skins.h).
#include <string_view>

#include "content/art/model.h"
#include "content/art/skins.h"

namespace art {

WeaponModel BuildWeaponModel(std::string_view weaponName);
WeaponModel BuildWeaponModel(std::string_view weaponName, WeaponShape shape, const Skin& skin);

}  // namespace art
