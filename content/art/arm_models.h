#pragma once
// The first-person arms a weapon model carries, and the premium parts of the scoped premium
// rifles. Both are built in the weapon's own space (grip at the origin, barrel along +Z).
#include <string_view>

#include "content/art/items.h"
#include "engine/core/meshdata.h"

namespace art {

// Gloved hands on the grip (and, for two-handed shapes, on the fore-grip) with the forearms
// reaching back toward the view. Sleeves in the team's colour ("GR" blue, "BL" sand); women's
// arms are slimmer.
engine::MeshData BuildWeaponArms(WeaponShape shape, Gender gender, std::string_view team);

// Glowing ornaments along a premium rifle's barrel and around its scope (hidden while scoped).
engine::MeshData BuildPremiumParts(std::string_view weaponName);

}  // namespace art
