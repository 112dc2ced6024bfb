#pragma once
// The 76 weapons the game knows, in dispatch order: each display name with its kind and the
// firing routine of the weapon frame that serves it. Names compare as exact strings ("♂"
// included); a name outside the table can be carried and shown but is never served.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace combat {

// The weapon frame's WeaponType values.
enum class WeaponKind : std::uint8_t { None = 0, Main = 1, Minor = 2, Melee = 3, Grenade = 4 };

// The seven firing routines of the weapon frame.
enum class FiringRoutine : std::uint8_t { M16, 征服者, AWM, XM1014, 沙漠之鹰, KNIFE, Grenade };

struct CatalogueEntry {
    std::string_view name;
    WeaponKind kind;
    FiringRoutine routine;
};

inline constexpr std::size_t kCatalogueSize = 76;

// The table in dispatch order (index = position).
const std::array<CatalogueEntry, kCatalogueSize>& WeaponCatalogue();

// The entry of a name, or null when the table does not know it. The look-up map is built on the
// first call and shared by every caller.
const CatalogueEntry* FindCatalogueEntry(std::string_view name);
// Position in the dispatch table, or -1.
int CatalogueIndex(std::string_view name);

// The kind a routine serves (each routine acts only while the frame holds that kind).
WeaponKind KindServedBy(FiringRoutine routine);

std::string_view KindName(WeaponKind kind);           // "main", "minor", "melee", "grenade", "none"
std::string_view RoutineName(FiringRoutine routine);  // "M16", "征服者", ...

}  // namespace combat
