#pragma once
// The soldier's three loadout bags, as far as the match uses them: which bag is in use and the
// weapon names of each (elements 1 to 4: main, minor, melee, grenade; element 0 unused).
#include <array>
#include <string>

#include "engine/core/component.h"

namespace combat {

class WeaponBAG final : public engine::ComponentT<WeaponBAG> {
  public:
    using Bag = std::array<std::string, 5>;

    int FrontBAG = 1;
    Bag BAG_1, BAG_2, BAG_3;

    // The user's bags from the stored loadout records; a bot's first bag gets the default weapons.
    void Load(bool isPlayer);
    // The bag numbered `n` (1 to 3), or null.
    const Bag* BagAt(int n) const;
    // Refreshes the bag panel's pictures (the bag panel does not exist yet).
    void UpdateBAGImage() {}
};

}  // namespace combat
