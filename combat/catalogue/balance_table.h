#pragma once
// The balance table of docs/weapons.md, written from the weapon data so that the page and the
// game cannot disagree. The tool weapon_table writes the page; a test compares it.
#include <string>

#include "combat/catalogue/weapon_data.h"

namespace combat {

// The whole page (Markdown): one row per weapon, in catalogue order, grouped by kind.
std::string BalanceTable(const WeaponDataSet& weapons);

}  // namespace combat
