/*
 * Looks up weapon and soldier names in two fixed tables and turns a weapon name into a shape, then
 * a shape into a bag slot or a name for images. ShapeOf is the centre: it tries the weapon table
 * first and falls back to words found inside the name, so it has an answer for every string. The
 * tables are built on first use and never change afterwards, so the references and string views
 * handed out stay valid while the program runs. The lookups compare whole names byte for byte and
 * scan from the front, which is cheap enough for tables this small.
 */
#include "content/art/items.h"

#include <algorithm>

namespace art {

namespace {
using S = WeaponShape;
}

const std::vector<WeaponEntry>& WeaponCatalogue() {
    // The entries hold views of string literals, which live as long as the program, so no name is
    // copied. An entry built from a temporary string would dangle.
    static const std::vector<WeaponEntry> table = {
        {"黄金M4A1", S::Rifle},
        {"M4A1-A", S::Rifle},
        {"M4A1-Pink", S::Rifle},
        {"M4A1", S::Rifle},
        {"源-雷神", S::Rifle},
        {"M4A1-S", S::Rifle},
        {"M4A1-战龙", S::Rifle},
        {"M4A1-樱", S::Rifle},
        {"M4A1-狼牙", S::Rifle},
        {"M4A1-纯金", S::Rifle},
        {"M16", S::Rifle},
        {"M4A1-蓝水晶", S::Rifle},
        {"AK47-蓝水晶", S::Rifle},
        {"征服者", S::SubMachineGun},
        {"M4A1-雷神", S::Rifle},
        {"M4A1-死神", S::Rifle},
        {"王者之心", S::Rifle},
        {"加特林-炼狱", S::Gatling},
        {"哲♂学枪", S::Rifle},
        {"AK47-火麒麟", S::Rifle},
        {"M4A1-黑龙", S::Rifle},
        {"AK47", S::Rifle},
        {"AK47-圣诞", S::Rifle},
        {"黄金AK47", S::Rifle},
        {"AK47-茉莉", S::Rifle},
        {"MP5", S::SubMachineGun},
        {"MP5-圣诞", S::SubMachineGun},
        {"M60", S::MachineGun},
        {"M60-A", S::MachineGun},
        {"M4A1-哔哩哔哩", S::Rifle},
        {"王者之魄", S::Rifle},
        {"M82A1-毁灭", S::SniperRifle},
        {"王者之力", S::SniperRifle},
        {"XM1014", S::Shotgun},
        {"AWM", S::SniperRifle},
        {"AWM-蓝水晶", S::SniperRifle},
        {"M82A1", S::SniperRifle},
        {"AWM-A", S::SniperRifle},
        {"M82A1-翔龙", S::SniperRifle},
        {"破天狂龙", S::SniperRifle},
        {"黄金AWM", S::SniperRifle},
        {"AWM-天龙", S::SniperRifle},
        {"王者之怒", S::SniperRifle},
        {"沙漠之鹰", S::Pistol},
        {"Glock18", S::Pistol},
        {"修罗", S::Pistol},
        {"沙漠之鹰-蓝水晶", S::Pistol},
        {"黄金沙漠之鹰", S::Pistol},
        {"沙漠之鹰-QT", S::Pistol},
        {"沙漠之鹰-圣诞", S::Pistol},
        {"天神", S::Pistol},
        {"KNIFE", S::Knife},
        {"尼泊尔红水晶", S::Knife},
        {"尼泊尔军刀", S::Knife},
        {"屠龙", S::Knife},
        {"源-龙啸", S::Knife},
        {"万圣节军刀", S::Knife},
        {"尼泊尔军刀-战龙", S::Knife},
        {"尼泊尔军刀-翡翠", S::Knife},
        {"尼泊尔军刀-烈焰", S::Knife},
        {"开花♂棒", S::Club},
        {"圣诞手斧", S::Axe},
        {"火鹰手斧", S::Axe},
        {"翔龙手斧", S::Axe},
        {"轻型军用手斧", S::Axe},
        {"黄金手斧", S::Axe},
        {"纯金军用铁锹", S::Shovel},
        {"军用铁锹", S::Shovel},
        {"军用铁锹-H", S::Shovel},
        {"军用铁锹-QT", S::Shovel},
        {"军用铁锹-圣诞", S::Shovel},
        {"擎天", S::Knife},
        {"龙啸", S::Knife},
        {"Grenade", S::Grenade},
        {"烟雾弹", S::SmokeGrenade},
        {"闪光弹", S::Flashbang},
    };
    return table;
}

// Library makes portraits, item icons and arm textures for each name here, so a new row adds
// pictures as well as a valid model name.
const std::vector<SoldierEntry>& SoldierCatalogue() {
    static const std::vector<SoldierEntry> table = {
        {"刀锋", Gender::Man},     {"夜玫瑰", Gender::Woman},   {"新奥摩", Gender::Man},
        {"新斯沃特", Gender::Man}, {"新赛斯", Gender::Man},     {"灵狐者", Gender::Woman},
        {"猎狐者", Gender::Woman}, {"猎狐者-X", Gender::Woman},
    };
    return table;
}

// The match is exact: "M4A1" is found, while "M4A1_3P" is not until the caller removes the suffix.
bool IsCatalogueWeapon(std::string_view name) {
    const auto& t = WeaponCatalogue();
    return std::any_of(t.begin(), t.end(), [&](const WeaponEntry& e) { return e.name == name; });
}

bool IsSoldierModel(std::string_view name) {
    const auto& t = SoldierCatalogue();
    return std::any_of(t.begin(), t.end(), [&](const SoldierEntry& e) { return e.name == name; });
}

// The table has to come first because many names carry no telling word: "征服者" is listed as a
// submachine gun and "屠龙" as a knife, yet the word tests below would call both rifles.
WeaponShape ShapeOf(std::string_view name) {
    for (const WeaponEntry& e : WeaponCatalogue()) {
        if (e.name == name) return e.shape;
    }
    const auto has = [&](std::string_view word) { return name.find(word) != std::string_view::npos; };
    // The tests run from top to bottom and the first hit wins, so their order matters. A name such
    // as "烟雾手雷" holds both a smoke word and a grenade word and must stop here, before the plain
    // grenade test.
    if (has("烟雾")) return S::SmokeGrenade;
    if (has("闪光")) return S::Flashbang;
    if (has("Grenade") || has("手雷") || has("雷弹")) return S::Grenade;
    if (has("AWM") || has("M82") || has("狙")) return S::SniperRifle;
    if (has("XM1014") || has("霰弹")) return S::Shotgun;
    // This stands before the machine gun test so that a name like "加特林机枪" becomes a Gatling and
    // not a MachineGun.
    if (has("加特林")) return S::Gatling;
    if (has("M60") || has("机枪")) return S::MachineGun;
    if (has("MP5") || has("冲锋")) return S::SubMachineGun;
    if (has("沙漠之鹰") || has("Glock") || has("手枪")) return S::Pistol;
    if (has("手斧") || has("斧")) return S::Axe;
    if (has("铁锹")) return S::Shovel;
    if (has("棒") || has("棍")) return S::Club;
    if (has("KNIFE") || has("刀") || has("剑")) return S::Knife;
    // Names with none of the words end here, the empty name included.
    return S::Rifle;
}

// The default takes the six long guns: rifle, machine gun, Gatling, submachine gun, shotgun and
// sniper rifle. A new shape also lands in Main unless it gets a case of its own.
SlotKind SlotOf(WeaponShape shape) {
    switch (shape) {
        case S::Pistol:
            return SlotKind::Minor;
        case S::Knife:
        case S::Axe:
        case S::Shovel:
        case S::Club:
            return SlotKind::Melee;
        case S::Grenade:
        case S::SmokeGrenade:
        case S::Flashbang:
            return SlotKind::Grenade;
        default:
            return SlotKind::Main;
    }
}

// These strings become part of picture names such as "Kill_Sniper", so changing one renames a
// picture. SniperRifle is the one shape whose text differs from its enumerator.
std::string_view ShapeName(WeaponShape shape) {
    switch (shape) {
        case S::Rifle:
            return "Rifle";
        case S::MachineGun:
            return "MachineGun";
        case S::Gatling:
            return "Gatling";
        case S::SubMachineGun:
            return "SubMachineGun";
        case S::Shotgun:
            return "Shotgun";
        case S::SniperRifle:
            return "Sniper";
        case S::Pistol:
            return "Pistol";
        case S::Knife:
            return "Knife";
        case S::Axe:
            return "Axe";
        case S::Shovel:
            return "Shovel";
        case S::Club:
            return "Club";
        case S::Grenade:
            return "Grenade";
        case S::SmokeGrenade:
            return "SmokeGrenade";
        case S::Flashbang:
            return "Flashbang";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "Rifle";
}

// Holds the 14 shapes in the order the enum declares them. The list is kept by hand, so a new
// enumerator must be added here too.
const std::vector<WeaponShape>& AllShapes() {
    static const std::vector<WeaponShape> all = {
        S::Rifle, S::MachineGun, S::Gatling, S::SubMachineGun, S::Shotgun, S::SniperRifle,  S::Pistol,
        S::Knife, S::Axe,        S::Shovel,  S::Club,          S::Grenade, S::SmokeGrenade, S::Flashbang};
    return all;
}

}  // namespace art
