#pragma once
// Weapon skins, derived from the weapon's display name: a theme chosen by the words in the name
// ("黄金" gold, "水晶" crystal, "圣诞" Christmas, "龙" dragon, "死神", "王者", "修罗", ...), giving a
// base colour, an accent colour, a colour for the bare metal parts and a tileable texture.
#include <string>
#include <string_view>

#include "engine/core/image.h"
#include "engine/core/math.h"

namespace art {

enum class Pattern {
    Gunmetal,
    Wood,
    Camouflage,
    Gold,
    Crystal,
    Candy,
    Scales,
    Flames,
    Lightning,
    Petals,
    Dots,
    Stripes,
    Royal,
    Circuit,
    Carbon,
};

struct Skin {
    std::string weapon;
    std::string theme;  // short English word: "gold", "crystal", "christmas", "dragon", ...
    engine::Color base;
    engine::Color accent;
    engine::Color metal;  // barrels, bolts, blades' spines
    Pattern pattern = Pattern::Gunmetal;
    int tier = 0;  // 0 standard, 1 special, 2 premium (icons get a glow)
};

Skin SkinFor(std::string_view weaponName);

// A tileable texture of `size` x `size` pixels (a power of two is best) in the skin's colours.
engine::Image SkinTexture(const Skin& skin, int size = 128);

std::string_view PatternName(Pattern pattern);

}  // namespace art
