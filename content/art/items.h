#pragma once
// The items the art is made for: the 76 weapons by display name, in the catalogue's order, with the
// shape their model takes, and the eight soldier models. Names outside these tables still get art:
// their shape is guessed from the name.
#include <string>
#include <string_view>
#include <vector>

namespace art {

enum class WeaponShape {
    Rifle,
    MachineGun,
    Gatling,
    SubMachineGun,
    Shotgun,
    SniperRifle,
    Pistol,
    Knife,
    Axe,
    Shovel,
    Club,
    Grenade,
    SmokeGrenade,
    Flashbang,
};

// The bag slot a shape belongs to (the weapon kinds of the weapon frame, 1 to 4).
enum class SlotKind { Main = 1, Minor = 2, Melee = 3, Grenade = 4 };

enum class Gender { Woman = 0, Man = 1 };

struct WeaponEntry {
    std::string_view name;
    WeaponShape shape;
};

struct SoldierEntry {
    std::string_view name;
    Gender gender;
};

const std::vector<WeaponEntry>& WeaponCatalogue();
const std::vector<SoldierEntry>& SoldierCatalogue();

bool IsCatalogueWeapon(std::string_view name);
bool IsSoldierModel(std::string_view name);
// The catalogue's shape, or a guess from the words in the name ("AWM" a sniper rifle, "手斧" an axe...).
WeaponShape ShapeOf(std::string_view weaponName);
SlotKind SlotOf(WeaponShape shape);
std::string_view ShapeName(WeaponShape shape);  // "Rifle", "Sniper", ... as used in image names
const std::vector<WeaponShape>& AllShapes();

}  // namespace art
