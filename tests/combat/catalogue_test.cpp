// The dispatch table: order, kinds, routines, and exact-name look-up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/catalogue/catalogue.h"

using combat::CatalogueIndex;
using combat::FindCatalogueEntry;
using combat::FiringRoutine;
using combat::WeaponKind;

TEST(Catalogue, HoldsSeventySixDistinctNamesWhoseRoutineServesTheirKind) {
    const auto& table = combat::WeaponCatalogue();
    std::set<std::string_view> names;
    for (size_t i = 0; i < table.size(); ++i) {
        names.insert(table[i].name);
        // Looking a name up must lead back to its own position. A repeated name would fail at one
        // of its rows, because the look-up can return only one index for it.
        EXPECT_EQ(CatalogueIndex(table[i].name), static_cast<int>(i)) << table[i].name;
        EXPECT_EQ(combat::KindServedBy(table[i].routine), table[i].kind) << table[i].name;
    }
    EXPECT_EQ(names.size(), 76u);
}

TEST(Catalogue, DispatchesSampleNamesAsTheTableSays) {
    struct Case {
        const char* name;
        int index;
        WeaponKind kind;
        FiringRoutine routine;
    };
    // The samples include both sides of each change of kind: 42 and 43 for Main to Minor, 50 and
    // 51 for Minor to Melee, 72 and 73 for Melee to Grenade. Inserting or moving an entry shifts
    // these indices.
    const Case cases[] = {
        {"黄金M4A1", 0, WeaponKind::Main, FiringRoutine::M16},
        {"M16", 10, WeaponKind::Main, FiringRoutine::M16},
        {"征服者", 13, WeaponKind::Main, FiringRoutine::征服者},
        {"加特林-炼狱", 17, WeaponKind::Main, FiringRoutine::M16},
        {"哲♂学枪", 18, WeaponKind::Main, FiringRoutine::M16},
        {"M60-A", 28, WeaponKind::Main, FiringRoutine::M16},
        {"M82A1-毁灭", 31, WeaponKind::Main, FiringRoutine::AWM},
        {"XM1014", 33, WeaponKind::Main, FiringRoutine::XM1014},
        {"王者之怒", 42, WeaponKind::Main, FiringRoutine::AWM},
        {"沙漠之鹰", 43, WeaponKind::Minor, FiringRoutine::沙漠之鹰},
        {"Glock18", 44, WeaponKind::Minor, FiringRoutine::沙漠之鹰},
        {"天神", 50, WeaponKind::Minor, FiringRoutine::沙漠之鹰},
        {"KNIFE", 51, WeaponKind::Melee, FiringRoutine::KNIFE},
        {"开花♂棒", 60, WeaponKind::Melee, FiringRoutine::KNIFE},
        {"龙啸", 72, WeaponKind::Melee, FiringRoutine::KNIFE},
        {"Grenade", 73, WeaponKind::Grenade, FiringRoutine::Grenade},
        {"闪光弹", 75, WeaponKind::Grenade, FiringRoutine::Grenade},
    };
    for (const Case& c : cases) {
        const combat::CatalogueEntry* e = FindCatalogueEntry(c.name);
        // Must stop on null, as the checks below read through the pointer.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(CatalogueIndex(c.name), c.index) << c.name;
        EXPECT_EQ(e->kind, c.kind) << c.name;
        EXPECT_EQ(e->routine, c.routine) << c.name;
    }
}

TEST(Catalogue, OnlyConquerorAndShotgunLeaveTheRifleRoutineAmongNonSniperMainWeapons) {
    for (const auto& e : combat::WeaponCatalogue()) {
        if (e.kind != WeaponKind::Main || e.routine == FiringRoutine::AWM) continue;
        const bool own = e.name == "征服者" || e.name == "XM1014";
        // Comparing two booleans tests both directions: the two named weapons must leave the M16
        // routine, and each other weapon that gets this far must use it.
        EXPECT_EQ(e.routine != FiringRoutine::M16, own) << e.name;
    }
}

// "AK47_3P" is refused here although the art library accepts it as another name for the AK47
// model, so callers must pass the plain name to this look-up. A failed search gives null from
// FindCatalogueEntry and -1 from CatalogueIndex.
TEST(Catalogue, NamesMatchExactlyOrNotAtAll) {
    // Misspelt bag entries: case, the "♂" sign, spaces and a look-alike character.
    for (const char* name : {"knife", "Knife", "KNIFE ", " KNIFE", "哲学枪", "开花棒", "m16", "AK-47",
                             "AK47_3P", "Grenade\n", "", "沙漠之鷹"})
        EXPECT_EQ(FindCatalogueEntry(name), nullptr) << name;
    EXPECT_EQ(CatalogueIndex("ak47"), -1);
}
