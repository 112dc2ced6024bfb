#pragma once
// Registers the components of what leaves a soldier's hand ("Grenade", "WeaponQV") by the names
// the pool templates use. Safe to call again.
namespace combat {

void RegisterThrownComponents();

}  // namespace combat
