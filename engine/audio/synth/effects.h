#pragma once
// The game's synthesised sound effects. Every clip is made from its name's seed, so the
// same build always makes the same sounds.
//
// Names:
//   Shot_Rifle  Shot_MachineGun  Shot_SMG  Shot_Shotgun  Shot_Sniper  Shot_Pistol  Shot_Silenced
//   Reload_MagOut  Reload_MagIn  Reload_Bolt  Reload_ShellIn  Reload_Pump
//   Draw  Draw_Blade  Empty_Click
//   Foot_Plain_0 .. Foot_Plain_7     Foot_Metal_0 .. Foot_Metal_7
//   Blade_Swing_0 .. Blade_Swing_2   Blade_Swing_Heavy
//   Blade_Hit_Plain  Blade_Hit_Wood  Blade_Hit_Metal  Blade_Hit_Flesh
//   Impact_Flesh_0..2  Impact_Metal_0..2  Impact_Wood_0..2  Impact_Concrete_0..2
//   Explosion  Flashbang_Bang  Flashbang_Ring  Smoke_Hiss
//   Grenade_Pin  Grenade_Throw  Grenade_Bounce_0..2
//   UI_Click  UI_Hover  UI_Confirm  UI_Back  UI_Error
//   Kill_Confirm  Kill_Confirm_Headshot  Hit_Marker  Spray
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio::synth {

constexpr uint64_t kDefaultEffectSeed = 0x5EED5EEDull;

// Names of every effect, in a fixed order.
const std::vector<std::string>& EffectNames();

// One effect by name; null for a name that is not an effect.
ClipPtr MakeEffect(const std::string& name, uint64_t seed = kDefaultEffectSeed);

// Every effect.
std::vector<ClipPtr> MakeAllEffects(uint64_t seed = kDefaultEffectSeed);

}  // namespace engine::audio::synth
