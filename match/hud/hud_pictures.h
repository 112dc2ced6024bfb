#pragma once
// The few pictures the HUD draws itself (discs and rings the art library has no need for). Names
// start with "Hud_"; every other name is the art library's.
#include <string_view>

#include "engine/ui/sprite.h"

namespace hud {

// "Hud_RoundButton"  128 x 128  dark glass disc with a light rim: round touch buttons
// "Hud_MinimapDisc"  256 x 256  the minimap's turning disc: rings and a north tick
// "Hud_Ring"         128 x 128  a bright ring: the kill-streak bursts
// "Hud_Dot"          32 x 32    a soft white dot
// Null for any other name.
engine::ui::SpriteRef MakeHudPicture(std::string_view name);

// Makes the sprite library find the pictures above and every picture of the art library (with its
// 9-slice border) by name, as the interface's files name them. Safe to call again.
void UseHudPictures();

// A picture by its name, shared through the sprite library so that code comparing sprites (the
// melee-style button) sees the same one. Null when there is no such picture.
engine::ui::SpriteRef Sprite(std::string_view name);

}  // namespace hud
