/*
 * Tests how record names are built and how items and defaults are written. An owned item is a
 * pair: a plain record under its own name and a protected companion, which GrantItem writes and
 * RemoveItem deletes together. The Create functions write a default only if the record is absent
 * and return whether they did.
 */
#include "save/records.h"

#include <set>

#include "save/playerprefs_md5.h"
#include "tests/save/save_fixture.h"

using engine::Prefs;
using namespace save::records;

namespace {

TEST(RecordNames, BuiltFromValues) {
    EXPECT_EQ(BagSlotRecord(2, "Melee"), "BAG_2_Melee");
    EXPECT_EQ(BagSlotRecord(1, kBagSlots[0]), "BAG_1_Main");
    // The squat button's own record doubles as the marker for the touch layout, so renaming the
    // control would move the marker too.
    EXPECT_EQ(TouchRecord("SquatButton"), kTouchLayoutMarker);
    EXPECT_EQ(TouchRecord(kTouchControls[0]), "Touch_MoveJoystck");
    EXPECT_EQ(CompanionRecord("M4A1-黑龙"), "M4A1-黑龙_MD5");
    std::set<std::string_view> controls(kTouchControls.begin(), kTouchControls.end());
    // A repeated control name would make the set smaller than 13.
    EXPECT_EQ(controls.size(), 13u);
}

using Records = SaveTest;

TEST_F(Records, GrantWritesItemAndCompanionRemoveDeletesBoth) {
    GrantItem("修罗", 1);
    EXPECT_TRUE(IsOwned("修罗"));
    EXPECT_EQ(Prefs::GetInt("修罗"), 1);
    EXPECT_TRUE(HasCompanion("修罗"));
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt(CompanionRecord("修罗")), kCompanionValue);
    EXPECT_FALSE(Prefs::HasKey(CompanionRecord("修罗")));  // the companion is protected

    RemoveItem("修罗");
    EXPECT_FALSE(IsOwned("修罗"));
    EXPECT_FALSE(HasCompanion("修罗"));
    // Init is not called here. The first protected write created "view", and removing items does
    // not take it away.
    EXPECT_EQ(Prefs::All().size(), 1u);  // only "view" is left
}

TEST_F(Records, CreateWritesOnlyWhenAbsent) {
    EXPECT_TRUE(CreateInt(kUserGP, kDefaultUserGP));
    // The refused call passes another default, so the 34994 read below proves that the first value
    // was kept.
    EXPECT_FALSE(CreateInt(kUserGP, kShopDefaultUserGP));
    EXPECT_EQ(Prefs::GetInt(kUserGP), 34994);
    EXPECT_TRUE(CreateString(kFrontPlayer, kDefaultFrontPlayer));
    EXPECT_FALSE(CreateString(kFrontPlayer, "刀锋"));
    EXPECT_EQ(Prefs::GetString(kFrontPlayer), "新斯沃特");
    EXPECT_TRUE(CreateFloat(kLookSpeed, kDefaultLookSpeed));
    EXPECT_FALSE(CreateFloat(kLookSpeed, 2.0f));
    EXPECT_EQ(Prefs::GetFloat(kLookSpeed), 30.0f);
    EXPECT_EQ(Prefs::GetInt(kUserExpSpeed), 0);  // never created: reads 0
}

}  // namespace
