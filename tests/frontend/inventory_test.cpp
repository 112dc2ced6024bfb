// The inventory's rules on the store: refreshing an entry, the integrity rule, the wear a match
// charges, repairs, equipping and the header's level step.
#include <gtest/gtest.h>

#include "frontend/inventory.h"
#include "tests/frontend/store_fixture.h"

namespace {

namespace rec = save::records;
using frontend::HouseItmeType;
using frontend::WornItem;

// Calls the inventory functions directly on a prepared store, without a lobby scene. Grant writes
// an item together with its companion, while a plain Prefs write leaves the companion out, and the
// forgery rule depends on that difference. Wear is charged first and may leave a count at zero or
// below; RefreshEntry then removes the item. Repair decides from two numbers alone, and
// RepairStored applies the result to the records.
class Inventory : public StoreTest {};

TEST_F(Inventory, UsedUpItemsDisappearWithTheirCompanion) {
    // Both values occur: a count can drop past zero when one weapon fills several bag slots.
    for (int value : {0, -1}) {
        Grant("AK47", value);
        frontend::EntryState state = frontend::RefreshEntry("AK47", false);
        EXPECT_FALSE(state.owned);
        // Being used up is no sign of forgery, so the lobby has no cause to clear the save.
        EXPECT_FALSE(state.forged);
        EXPECT_FALSE(Has("AK47"));
        EXPECT_FALSE(rec::HasCompanion("AK47"));
    }
    Grant("AK47", 3);
    frontend::EntryState state = frontend::RefreshEntry("AK47", false);
    EXPECT_TRUE(state.owned);
    EXPECT_EQ(state.weaponHP, 3);
}

TEST_F(Inventory, OwnedWithoutCompanionIsForgedUnlessTheSaveIsALegacyOne) {
    engine::Prefs::SetInt("AK47", 10);
    // The second argument tells whether the save is a legacy one, where a missing companion is
    // accepted.
    EXPECT_TRUE(frontend::RefreshEntry("AK47", false).forged);
    EXPECT_FALSE(frontend::RefreshEntry("AK47", true).forged);
    // RefreshEntry only reports the forgery; the item itself stays in the store.
    EXPECT_TRUE(Has("AK47"));
    Grant("M4A1", 10);
    EXPECT_FALSE(frontend::RefreshEntry("M4A1", false).forged);
    // Destroying removes the companion; granting again writes a new one.
    rec::RemoveItem("M4A1");
    EXPECT_FALSE(rec::HasCompanion("M4A1"));
    Grant("M4A1", 5);
    EXPECT_TRUE(rec::HasCompanion("M4A1"));
}

// Fills the four slots of bag n. Melee and grenade are the same in every bag, so tests differ by
// the main and minor weapon.
void Bag(int n, const char* main, const char* minor = "Glock18") {
    engine::Prefs::SetString(rec::BagSlotRecord(n, "Main"), main);
    engine::Prefs::SetString(rec::BagSlotRecord(n, "Minor"), minor);
    engine::Prefs::SetString(rec::BagSlotRecord(n, "Melee"), "KNIFE");
    engine::Prefs::SetString(rec::BagSlotRecord(n, "Grenade"), "Grenade");
}

TEST_F(Inventory, WearIsChargedPerBagSlot) {
    Grant("AK47-茉莉", 1);   // RZ, one use, in bags 1 and 2
    Grant("AK47", 40);       // GP, in bag 3 and as a minor in bag 1
    Grant("王者之心", 999);  // RZ permanent
    Grant("M60", 100);       // GP, in no bag
    Grant("KNIFE", 999);     // free: neither currency
    Bag(1, "AK47-茉莉", "AK47");
    Bag(2, "AK47-茉莉");
    Bag(3, "AK47", "王者之心");
    // Name, type, bought with GP, bought with RZ, and the uses left, which match the counts
    // granted above.
    std::vector<WornItem> weapons = {{"AK47-茉莉", HouseItmeType::Main, false, true, 1},
                                     {"AK47", HouseItmeType::Main, true, false, 40},
                                     {"王者之心", HouseItmeType::Main, false, true, 999},
                                     {"M60", HouseItmeType::Main, true, false, 100},
                                     {"KNIFE", HouseItmeType::Melee, false, false, 999}};
    frontend::ChargeWear(weapons, {});
    // Two slots take one use each: 1 - 1 - 1 = -1, and the count is not stopped at zero.
    EXPECT_EQ(Int("AK47-茉莉"), -1);
    // The slots in bags 1 and 3 cost 4 together, leaving 36.
    EXPECT_EQ(Int("AK47"), 40 - 3 - 1);
    // 999 marks a permanent item, which does not wear even while it sits in a bag.
    EXPECT_EQ(Int("王者之心"), 999);
    EXPECT_EQ(Int("M60"), 100);
    // KNIFE is in all three bags but belongs to neither currency, so it is not charged.
    EXPECT_EQ(Int("KNIFE"), 999);
    // The used-up weapon goes at the next visit, with its companion.
    EXPECT_FALSE(frontend::RefreshEntry("AK47-茉莉", false).owned);
    EXPECT_FALSE(rec::HasCompanion("AK47-茉莉"));
}

TEST_F(Inventory, SelectedRzModelLosesAUse) {
    Grant("灵狐者", 2);
    Grant("刀锋", 5);
    engine::Prefs::SetString("FrontPlayer", "灵狐者");
    std::vector<WornItem> models = {{"灵狐者", HouseItmeType::Player, false, true, 2},
                                    {"刀锋", HouseItmeType::Player, false, true, 5}};
    frontend::ChargeWear({}, models);
    // Just the selected model pays: 2 - 1 = 1, while the other keeps its 5.
    EXPECT_EQ(Int("灵狐者"), 1);
    EXPECT_EQ(Int("刀锋"), 5);
}

TEST(Repair, PriceRule) {
    using frontend::RepairResult;
    struct Case {
        int h, g;
        RepairResult result;
        int after;
    };
    // In these cases the price is ten times the condition left: 40 costs 400, and 1 costs 10.
    // Below the price the answer is NotEnoughGP. From the price up to just under five times the
    // price nothing happens, and at five times, 2000 or 50, the repair goes through. A condition
    // of 100 counts as undamaged whatever the balance.
    for (Case c :
         {Case{40, 2000, RepairResult::Repaired, 1600}, Case{40, 1999, RepairResult::Nothing, 1999},
          Case{40, 400, RepairResult::Nothing, 400}, Case{40, 399, RepairResult::NotEnoughGP, 399},
          Case{100, 99999, RepairResult::NotDamaged, 99999}, Case{1, 50, RepairResult::Repaired, 40}}) {
        frontend::RepairOutcome o = frontend::Repair(c.h, c.g);
        EXPECT_EQ(o.result, c.result) << c.h << " " << c.g;
        EXPECT_EQ(o.gpAfter, c.after) << c.h << " " << c.g;
    }
    EXPECT_EQ(frontend::RepairMessage(RepairResult::Repaired), "维修成功！");
    EXPECT_EQ(frontend::RepairMessage(RepairResult::NotEnoughGP), "GP 不足哦！");
    EXPECT_EQ(frontend::RepairMessage(RepairResult::NotDamaged), "武器还没有损坏哦哦！");
    EXPECT_TRUE(frontend::RepairMessage(RepairResult::Nothing).empty());
}

TEST_F(Inventory, StoredRepairWritesOnlyWhenItRepairs) {
    Grant("AK47", 40);
    // One GP below the limit of 2000 for a condition of 40, so neither record may change.
    engine::Prefs::SetInt("UserGP", 1999);
    frontend::RepairStored("AK47", 40);
    EXPECT_EQ(Int("AK47"), 40);
    EXPECT_EQ(Int("UserGP"), 1999);
    engine::Prefs::SetInt("UserGP", 2000);
    frontend::RepairStored("AK47", 40);
    EXPECT_EQ(Int("AK47"), 100);
    EXPECT_EQ(Int("UserGP"), 1600);
}

TEST_F(Inventory, OnlyOwnedItemsOrTheTopThreeEquip) {
    EXPECT_FALSE(frontend::MayEquip("AK47", ""));
    // A title beyond the third place gives no right to weapons that are not owned.
    EXPECT_FALSE(frontend::MayEquip("AK47", "全服第四名"));
    for (const char* title : {"全服第一名", "全服第二名", "全服第三名"})
        EXPECT_TRUE(frontend::MayEquip("AK47", title));
    Grant("AK47", 3);
    EXPECT_TRUE(frontend::MayEquip("AK47", ""));
}

TEST_F(Inventory, EquipFillsTheSlotOfTheSelectedBag) {
    // Equip takes no bag number; it reads the selected bag from this record.
    engine::Prefs::SetInt("FrontBAG", 2);
    frontend::Equip(HouseItmeType::Melee, "屠龙");
    // The player model has one record for all bags.
    frontend::Equip(HouseItmeType::Player, "刀锋");
    // Tools have no slot, so nothing is written for them.
    frontend::Equip(HouseItmeType::Tool, "改名卡");
    EXPECT_EQ(Text("BAG_2_Melee"), "屠龙");
    EXPECT_EQ(Text("FrontPlayer"), "刀锋");
    EXPECT_FALSE(Has("BAG_2_Tool"));
}

TEST_F(Inventory, HeaderRaisesOneLevelAtATime) {
    save::PlayerPrefs_MD5::SetInt("UserExp", 1);
    // 5000 points would cover more than the next goal of 1300, yet one call raises one level and
    // leaves 15 points, so the surplus is not carried over.
    engine::Prefs::SetInt("UserExpSpeed", 5000);
    frontend::StoredLevel level = frontend::StepStoredLevel();
    EXPECT_EQ(level.level, 2);
    EXPECT_EQ(level.points, 15);
    EXPECT_EQ(level.goal, 1300);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("UserExp"), 2);
    EXPECT_EQ(Int("UserExpSpeed"), 15);
    // At level 100 the step changes nothing, and the points stay as they are.
    save::PlayerPrefs_MD5::SetInt("UserExp", 100);
    engine::Prefs::SetInt("UserExpSpeed", 99999);
    EXPECT_EQ(frontend::StepStoredLevel().level, 100);
    EXPECT_EQ(Int("UserExpSpeed"), 99999);
}

}  // namespace
