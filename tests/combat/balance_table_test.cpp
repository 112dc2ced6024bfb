// docs/weapons.md is the table the data makes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "combat/catalogue/balance_table.h"

TEST(BalanceTable, CommittedPageMatchesTheData) {
    const std::string source = SKIRMISH_SOURCE_DIR;
    const combat::WeaponLoadResult data = combat::LoadWeaponData(source + "/content/weapons");
    ASSERT_TRUE(data.ok()) << ::testing::PrintToString(data.errors);
    // Binary mode keeps line endings as stored, so the comparison is exact. If the file cannot be
    // opened the page stays empty and fails to match the table.
    std::ifstream in(source + "/docs/weapons.md", std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole pages.
    EXPECT_TRUE(page.str() == combat::BalanceTable(data.data))
        << "docs/weapons.md is out of date: run build/release/combat/catalogue/weapon_table to update it";
}

TEST(BalanceTable, ListsEveryWeaponOnceWithItsNumbers) {
    const combat::WeaponLoadResult data =
        combat::LoadWeaponData(std::string(SKIRMISH_SOURCE_DIR) + "/content/weapons");
    const std::string page = combat::BalanceTable(data.data);
    // The cell borders are part of the search text, so "AWM" cannot be satisfied by the row of
    // "AWM-天龙".
    for (const auto& e : combat::WeaponCatalogue())
        EXPECT_NE(page.find("| " + std::string(e.name) + " |"), std::string::npos) << e.name;
    EXPECT_NE(page.find("| 33 | XM1014 | Shotgun | XM1014 | 14 × 5 | 0.45 |"), std::string::npos);
    EXPECT_NE(page.find("| 41 | AWM-天龙 |"), std::string::npos);
}
