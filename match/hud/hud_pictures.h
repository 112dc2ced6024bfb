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

}  // namespace hud
