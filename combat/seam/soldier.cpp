/*
 * Finds the soldier's weapon frame on first use and keeps it.
 */
#include "combat/seam/soldier.h"

#include "combat/frame/weapon_frame.h"

namespace combat {

WeaponFrame* Soldier::WeaponFrameOf() {
    if (!Weapon) Weapon = GetComponentInChildren<WeaponFrame>(true);
    return Weapon.get();
}

}  // namespace combat
