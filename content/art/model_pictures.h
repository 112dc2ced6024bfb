#pragma once
// Pictures baked from the models: item icons, kill-feed silhouettes, soldier portraits and the
// first-person arm textures.
#include "content/art/model.h"
#include "content/art/skins.h"
#include "engine/core/image.h"

namespace art {

// 256 x 128, the weapon from its right side, lit, outlined; premium skins glow behind it.
engine::Image WeaponItemIcon(const WeaponModel& model, const Skin& skin, const engine::Image& skinTexture);
// 192 x 64 outline picture with a thin dark edge, muzzle to the right (weapon strip, ammunition box,
// kill feed): white for standard weapons, tinted towards the skin's colour for special ones.
// Weapons of one build and theme share a silhouette.
engine::Image WeaponSilhouette(const WeaponModel& model, const Skin& skin);
// 128 x 128 head and shoulders of the soldier, facing the viewer (the health-display portrait).
engine::Image SoldierBust(const SoldierModel& model);
// The bust's rim alone in `color` (the frame drawn over the portrait).
engine::Image SoldierPortraitRim(const engine::Image& bust, engine::Color color);
// 128 x 128 item icon: the bust on a disc of the model's team colour.
engine::Image SoldierItemIcon(const SoldierModel& model, const engine::Image& bust);
// 64 x 64 textures of the first-person arms: gloves (`hand`) or sleeves with the team band.
engine::Image ArmTexture(const SoldierModel& model, bool hand);

}  // namespace art
