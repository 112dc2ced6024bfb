#pragma once
// What leaves a soldier's hand, set up for a match. Both are safe to call again.
namespace combat {

// The grenade and pickup components, and the pickup a dying soldier leaves (Soldier::DropPickup).
void RegisterThrownComponents();
// Sets the collision matrix for what leaves a hand: the bodies of grenades and pickups meet
// neither soldiers nor hit boxes (a grenade leaves from inside its thrower), and their triggers
// meet nothing but hit boxes.
void SetThrownCollisionLayers();

}  // namespace combat
