// Writes the balance table of the weapons:
//   weapon_table [weapons folder] [page]
// (defaults: the source tree's content/weapons and docs/weapons.md).
#include <fstream>
#include <iostream>

#include "combat/catalogue/balance_table.h"
#include "combat/catalogue/weapon_data.h"

int main(int argc, char** argv) {
    const std::string source = SKIRMISH_SOURCE_DIR;
    const std::string dir = argc > 1 ? argv[1] : source + "/content/weapons";
    const std::string page = argc > 2 ? argv[2] : source + "/docs/weapons.md";
    combat::WeaponLoadResult result = combat::LoadWeaponData(dir);
    for (const std::string& e : result.errors) std::cerr << e << "\n";
    if (!result.ok()) return 1;
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    out << combat::BalanceTable(result.data);
    if (!out) {
        std::cerr << page << ": cannot be written\n";
        return 1;
    }
    std::cout << "wrote " << page << " (" << result.data.weapons().size() << " weapons)\n";
    return 0;
}
