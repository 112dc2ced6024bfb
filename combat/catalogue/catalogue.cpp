/*
 * Holds the fixed table of weapons and answers look-ups by name. A name goes through a hash map,
 * built from the table on first use, to a position, and from there to the entry. The conversions
 * from routine to kind and from either to text are plain switches that do not touch the table.
 * Nothing changes once the map is built, so the returned pointers, references and string views
 * stay valid for the whole run.
 */
#include "combat/catalogue/catalogue.h"

#include <string>
#include <unordered_map>

namespace combat {

namespace {

using K = WeaponKind;
using R = FiringRoutine;

// A row's position is its index, so inserting or moving a row renumbers the ones after it. The row
// count must match kCatalogueSize: too many rows do not compile, while too few leave entries with
// an empty name and kind None at the end.
constexpr std::array<CatalogueEntry, kCatalogueSize> kTable{{
    {"黄金M4A1", K::Main, R::M16},
    {"M4A1-A", K::Main, R::M16},
    {"M4A1-Pink", K::Main, R::M16},
    {"M4A1", K::Main, R::M16},
    {"源-雷神", K::Main, R::M16},
    {"M4A1-S", K::Main, R::M16},
    {"M4A1-战龙", K::Main, R::M16},
    {"M4A1-樱", K::Main, R::M16},
    {"M4A1-狼牙", K::Main, R::M16},
    {"M4A1-纯金", K::Main, R::M16},
    {"M16", K::Main, R::M16},
    {"M4A1-蓝水晶", K::Main, R::M16},
    {"AK47-蓝水晶", K::Main, R::M16},
    {"征服者", K::Main, R::征服者},
    {"M4A1-雷神", K::Main, R::M16},
    {"M4A1-死神", K::Main, R::M16},
    {"王者之心", K::Main, R::M16},
    {"加特林-炼狱", K::Main, R::M16},
    {"哲♂学枪", K::Main, R::M16},
    {"AK47-火麒麟", K::Main, R::M16},
    {"M4A1-黑龙", K::Main, R::M16},
    {"AK47", K::Main, R::M16},
    {"AK47-圣诞", K::Main, R::M16},
    {"黄金AK47", K::Main, R::M16},
    {"AK47-茉莉", K::Main, R::M16},
    {"MP5", K::Main, R::M16},
    {"MP5-圣诞", K::Main, R::M16},
    {"M60", K::Main, R::M16},
    {"M60-A", K::Main, R::M16},
    {"M4A1-哔哩哔哩", K::Main, R::M16},
    {"王者之魄", K::Main, R::M16},
    {"M82A1-毁灭", K::Main, R::AWM},
    {"王者之力", K::Main, R::AWM},
    {"XM1014", K::Main, R::XM1014},
    {"AWM", K::Main, R::AWM},
    {"AWM-蓝水晶", K::Main, R::AWM},
    {"M82A1", K::Main, R::AWM},
    {"AWM-A", K::Main, R::AWM},
    {"M82A1-翔龙", K::Main, R::AWM},
    {"破天狂龙", K::Main, R::AWM},
    {"黄金AWM", K::Main, R::AWM},
    {"AWM-天龙", K::Main, R::AWM},
    {"王者之怒", K::Main, R::AWM},
    {"沙漠之鹰", K::Minor, R::沙漠之鹰},
    {"Glock18", K::Minor, R::沙漠之鹰},
    {"修罗", K::Minor, R::沙漠之鹰},
    {"沙漠之鹰-蓝水晶", K::Minor, R::沙漠之鹰},
    {"黄金沙漠之鹰", K::Minor, R::沙漠之鹰},
    {"沙漠之鹰-QT", K::Minor, R::沙漠之鹰},
    {"沙漠之鹰-圣诞", K::Minor, R::沙漠之鹰},
    {"天神", K::Minor, R::沙漠之鹰},
    {"KNIFE", K::Melee, R::KNIFE},
    {"尼泊尔红水晶", K::Melee, R::KNIFE},
    {"尼泊尔军刀", K::Melee, R::KNIFE},
    {"屠龙", K::Melee, R::KNIFE},
    {"源-龙啸", K::Melee, R::KNIFE},
    {"万圣节军刀", K::Melee, R::KNIFE},
    {"尼泊尔军刀-战龙", K::Melee, R::KNIFE},
    {"尼泊尔军刀-翡翠", K::Melee, R::KNIFE},
    {"尼泊尔军刀-烈焰", K::Melee, R::KNIFE},
    {"开花♂棒", K::Melee, R::KNIFE},
    {"圣诞手斧", K::Melee, R::KNIFE},
    {"火鹰手斧", K::Melee, R::KNIFE},
    {"翔龙手斧", K::Melee, R::KNIFE},
    {"轻型军用手斧", K::Melee, R::KNIFE},
    {"黄金手斧", K::Melee, R::KNIFE},
    {"纯金军用铁锹", K::Melee, R::KNIFE},
    {"军用铁锹", K::Melee, R::KNIFE},
    {"军用铁锹-H", K::Melee, R::KNIFE},
    {"军用铁锹-QT", K::Melee, R::KNIFE},
    {"军用铁锹-圣诞", K::Melee, R::KNIFE},
    {"擎天", K::Melee, R::KNIFE},
    {"龙啸", K::Melee, R::KNIFE},
    {"Grenade", K::Grenade, R::Grenade},
    {"烟雾弹", K::Grenade, R::Grenade},
    {"闪光弹", K::Grenade, R::Grenade},
}};

const std::unordered_map<std::string, int>& IndexByName() {
    // A local static is initialised once, even when several threads arrive together, and is only
    // read afterwards.
    static const std::unordered_map<std::string, int> map = [] {
        std::unordered_map<std::string, int> m;
        m.reserve(kTable.size());
        // emplace keeps the entry already there, so if a name stood in the table twice, the
        // look-up would give the first position.
        for (std::size_t i = 0; i < kTable.size(); ++i)
            m.emplace(std::string(kTable[i].name), static_cast<int>(i));
        return m;
    }();
    return map;
}

}  // namespace

const std::array<CatalogueEntry, kCatalogueSize>& WeaponCatalogue() {
    return kTable;
}

int CatalogueIndex(std::string_view name) {
    const auto& map = IndexByName();
    // The map's keys are std::string, so the view is copied into a temporary for each look-up.
    auto it = map.find(std::string(name));
    return it == map.end() ? -1 : it->second;
}

const CatalogueEntry* FindCatalogueEntry(std::string_view name) {
    const int index = CatalogueIndex(name);
    // The -1 has to be caught before the cast, which would turn it into a huge index. The pointer
    // refers to the static table, so the caller does not own it.
    return index < 0 ? nullptr : &kTable[static_cast<std::size_t>(index)];
}

WeaponKind KindServedBy(FiringRoutine routine) {
    switch (routine) {
        case R::沙漠之鹰:
            return K::Minor;
        case R::KNIFE:
            return K::Melee;
        case R::Grenade:
            return K::Grenade;
        // Covers the four main-weapon routines: M16, 征服者, AWM and XM1014. A new routine for
        // another kind needs its own case, or it would count as Main.
        default:
            return K::Main;
    }
}

std::string_view KindName(WeaponKind kind) {
    switch (kind) {
        case K::Main:
            return "main";
        case K::Minor:
            return "minor";
        case K::Melee:
            return "melee";
        case K::Grenade:
            return "grenade";
        default:
            return "none";
    }
}

std::string_view RoutineName(FiringRoutine routine) {
    // Having no default lets the compiler warn when a new routine lacks a name. The empty result
    // below is reached only by a value outside the enumeration.
    switch (routine) {
        case R::M16:
            return "M16";
        case R::征服者:
            return "征服者";
        case R::AWM:
            return "AWM";
        case R::XM1014:
            return "XM1014";
        case R::沙漠之鹰:
            return "沙漠之鹰";
        case R::KNIFE:
            return "KNIFE";
        case R::Grenade:
            return "Grenade";
    }
    return "";
}

}  // namespace combat
