// The lobby's preparation of the save: defaults, the legacy-save flag, the grants, the loadout's
// reconciliation and the match set-up records.
#include <gtest/gtest.h>

#include "frontend/lobby_prep.h"
#include "tests/frontend/store_fixture.h"

namespace {

namespace rec = save::records;
using save::PlayerPrefs_MD5;

// Adds nothing to StoreTest. The tests call the lobby's free functions directly on the store, so
// no scene has to be loaded.
class LobbyPrep : public StoreTest {};

TEST_F(LobbyPrep, EmptyStoreGetsEveryDefaultButTheNickname) {
    // The three steps run one after another before the first check, so the expectations cover
    // their combined result on a store that began empty.
    frontend::CreatedDefaults created = frontend::CreateLobbyDefaults();
    frontend::ResetMatchCounters();
    frontend::WriteDefaultMatchSettings();
    EXPECT_TRUE(created.qualityRaised);
    EXPECT_TRUE(created.bagCreated);
    EXPECT_EQ(Text("BAG_1_Main"), "M16");
    EXPECT_EQ(Text("BAG_3_Grenade"), "Grenade");
    EXPECT_EQ(Int("UserGP"), 34994);
    EXPECT_EQ(Int("UserRZ"), 14994);
    // The premium balance is kept twice, as the plain UserRZ record and behind GetGold, and a new
    // save must start with both at the same number.
    EXPECT_EQ(save::weapongm::GetGold(), 14994);
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 1);
    EXPECT_EQ(Int("UserExp"), 1);
    EXPECT_EQ(Int("GRNumber"), 4);
    EXPECT_EQ(Int("BLNumber"), 5);
    EXPECT_EQ(Text("GameMode"), "团队模式");
    EXPECT_EQ(Text("GameTarget"), "杀敌100");
    EXPECT_EQ(Text("MyTeam"), "GR");
    EXPECT_EQ(Text("FrontPlayer"), "新斯沃特");
    EXPECT_EQ(Text("持枪手臂"), "右手");
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("鼠标移动速度"), 30.0f);
    // Starter items carry the permanent count of 999 and also need their companion record. A count
    // without a companion would fail here.
    for (const char* item : {"M16", "Glock18", "KNIFE", "Grenade", "新斯沃特"}) {
        EXPECT_EQ(Int(item), 999) << item;
        EXPECT_TRUE(rec::HasCompanion(item)) << item;
    }
    EXPECT_EQ(Int("ALLKill"), 0);
    EXPECT_TRUE(Has("FrontKill"));
    EXPECT_FALSE(PlayerPrefs_MD5::HasKey("UserName"));
}

// Covers plain numbers, plain text and a protected record, since each could be overwritten
// separately. A store that already holds such records also reports qualityRaised as false.
TEST_F(LobbyPrep, DefaultsLeaveWhatExists) {
    engine::Prefs::SetInt("UserGP", 120);
    engine::Prefs::SetString("BAG_2_Main", "AK47");
    engine::Prefs::SetInt("UserWin", 3);
    PlayerPrefs_MD5::SetInt("UserExp", 7);
    frontend::CreatedDefaults created = frontend::CreateLobbyDefaults();
    EXPECT_FALSE(created.qualityRaised);
    EXPECT_EQ(Int("UserGP"), 120);
    EXPECT_EQ(Text("BAG_2_Main"), "AK47");
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 7);
}

// The opposite of the defaults above: existing values are replaced, so 2 and 7 become 4 and 5
// again and the chosen mode is lost.
TEST_F(LobbyPrep, EveryVisitRewritesTheMatchSettings) {
    engine::Prefs::SetInt("GRNumber", 2);
    engine::Prefs::SetInt("BLNumber", 7);
    engine::Prefs::SetString("GameMode", "爆破模式");
    frontend::WriteDefaultMatchSettings();
    EXPECT_EQ(Int("GRNumber"), 4);
    EXPECT_EQ(Int("BLNumber"), 5);
    EXPECT_EQ(Text("GameMode"), "团队模式");
}

TEST_F(LobbyPrep, SetUpListsWriteTheirIndexAndIgnoreOthers) {
    const char* modes[] = {"团队模式", "大头模式", "刀战模式", "手枪战", "爆破模式"};
    const char* targets[] = {"杀敌40", "杀敌100", "杀敌150", "5 分钟", "10 分钟"};
    // Checks after each write, because both setters reuse one record and the next index replaces
    // the previous text.
    for (int i = 0; i < 5; ++i) {
        frontend::SetGameMode(i);
        frontend::SetGameTarget(i);
        EXPECT_EQ(Text("GameMode"), modes[i]);
        EXPECT_EQ(Text("GameTarget"), targets[i]);
    }
    // One past the end and one below the start. Both calls must leave what index 4 wrote in the
    // loop, so the last entries of the two tables are expected below.
    frontend::SetGameMode(5);
    frontend::SetGameTarget(-1);
    frontend::SetDifficulty("GRDifficulty", 2);
    // Index 3 is already outside the difficulty list, so the text of index 2 stays. The team list
    // ends one earlier: 1 gives BL and 2 is ignored.
    frontend::SetDifficulty("GRDifficulty", 3);
    frontend::SetMyTeam(1);
    frontend::SetMyTeam(2);
    EXPECT_EQ(Text("GameMode"), "爆破模式");
    EXPECT_EQ(Text("GameTarget"), "10 分钟");
    EXPECT_EQ(Text("GRDifficulty"), "困难");
    EXPECT_EQ(Text("MyTeam"), "BL");
}

// Name and level exist as plain records to begin with. The call has to copy both into the
// protected store as well as return true.
TEST_F(LobbyPrep, LegacySaveGetsItsProfileCopiedAndTheFlag) {
    engine::Prefs::SetInt("UserExp", 5);
    engine::Prefs::SetString("UserName", "老玩家");
    EXPECT_TRUE(frontend::PrepareLegacyFlag());
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "老玩家");
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 5);
}

TEST_F(LobbyPrep, NewProfileHasNoFlag) {
    EXPECT_FALSE(frontend::PrepareLegacyFlag());
    // Level 1 is what a new profile starts with, so it does not count as earlier play. Level 2 is
    // the lowest level that earns the flag here.
    PlayerPrefs_MD5::SetInt("UserExp", 1);
    EXPECT_FALSE(frontend::PrepareLegacyFlag());
    PlayerPrefs_MD5::SetInt("UserExp", 2);
    EXPECT_TRUE(frontend::PrepareLegacyFlag());
}

TEST_F(LobbyPrep, SuspiciousSavesLoseTheFlag) {
    engine::Prefs::SetInt("UserExp", 30);
    engine::Prefs::SetString("UserName", "GM");
    // With this name an item count of 26 withholds the flag, while 25 still passes. The call is
    // repeated on the same store, so a refusal is not remembered.
    engine::Prefs::SetInt("M4A1-雷神", 26);
    EXPECT_FALSE(frontend::PrepareLegacyFlag());
    engine::Prefs::SetInt("M4A1-雷神", 25);
    EXPECT_TRUE(frontend::PrepareLegacyFlag());
    // An untouched starting balance counts like the name.
    engine::Prefs::SetString("UserName", "someone");
    // The count stays above 25 from here on, so the balance alone decides: 14994 refuses and 15000
    // passes. A high count by itself is therefore no reason to refuse.
    engine::Prefs::SetInt("M4A1-雷神", 30);
    save::weapongm::SetGold(14994);
    EXPECT_FALSE(frontend::PrepareLegacyFlag());
    save::weapongm::SetGold(15000);
    EXPECT_TRUE(frontend::PrepareLegacyFlag());
    // A level above 97 with few wins.
    engine::Prefs::SetInt("UserExp", 98);
    // The balance is still 15000, which keeps the previous rule out of play. At level 98, 31 wins
    // are too few and 32 are enough.
    engine::Prefs::SetInt("UserWin", 31);
    EXPECT_FALSE(frontend::PrepareLegacyFlag());
    engine::Prefs::SetInt("UserWin", 32);
    EXPECT_TRUE(frontend::PrepareLegacyFlag());
}

TEST_F(LobbyPrep, OneTimeGrantOnceAndStandingGrantEveryVisit) {
    // An item already owned with 7 uses must keep them. The grant fills in what is absent and does
    // not reset counts.
    Grant("修罗", 7);
    EXPECT_TRUE(frontend::GrantOneTimeItems());
    EXPECT_EQ(Int("M4A1-黑龙"), 1);
    EXPECT_EQ(Int("屠龙"), 1);
    EXPECT_EQ(Int("修罗"), 7);
    EXPECT_TRUE(rec::HasCompanion("屠龙"));
    // Taking the item away shows that the grant remembers having run. If it looked at ownership
    // instead, the second call would hand the item out again.
    rec::RemoveItem("屠龙");
    EXPECT_FALSE(frontend::GrantOneTimeItems());
    EXPECT_FALSE(Has("屠龙"));

    // The standing grant works the other way: a count of 3 is raised to 999, and the companion is
    // written along with it.
    engine::Prefs::SetInt("王者之心", 3);
    frontend::GrantStandingItems();
    for (const char* item : {"王者之心", "王者之魄", "M4A1-死神"}) {
        EXPECT_EQ(Int(item), 999) << item;
        EXPECT_TRUE(rec::HasCompanion(item)) << item;
    }
}

TEST_F(LobbyPrep, LoadoutFallsBackToWhatIsOwned) {
    frontend::CreateLobbyDefaults();
    engine::Prefs::SetString("BAG_2_Melee", "屠龙");
    engine::Prefs::SetString("BAG_3_Main", "AK47");
    // Ownership is what lets AK47 stay in its slot. The melee weapon and the model set around it
    // are not owned, so each falls back to its default.
    Grant("AK47", 10);
    engine::Prefs::SetString("FrontPlayer", "刀锋");
    frontend::ReconcileLoadout();
    EXPECT_EQ(Text("BAG_2_Melee"), "KNIFE");
    EXPECT_EQ(Text("BAG_3_Main"), "AK47");
    EXPECT_EQ(Text("FrontPlayer"), "新斯沃特");
}

TEST_F(LobbyPrep, LateReconciliationLeavesTheGrenadeSlot) {
    frontend::CreateLobbyDefaults();
    // The return value tells whether something was replaced. Straight after the defaults every
    // slot holds an owned item, so the answer is false.
    EXPECT_FALSE(frontend::ReconcileBagsLate());
    engine::Prefs::SetString("BAG_1_Minor", "修罗");
    // This grenade is not owned either, yet it has to survive the call that resets the minor
    // weapon in the other bag.
    engine::Prefs::SetString("BAG_2_Grenade", "闪光弹");
    EXPECT_TRUE(frontend::ReconcileBagsLate());
    EXPECT_EQ(Text("BAG_1_Minor"), "Glock18");
    EXPECT_EQ(Text("BAG_2_Grenade"), "闪光弹");
    EXPECT_FALSE(frontend::ReconcileModelLate());
    engine::Prefs::SetString("FrontPlayer", "夜玫瑰");
    EXPECT_TRUE(frontend::ReconcileModelLate());
    EXPECT_EQ(Text("FrontPlayer"), "新斯沃特");
}

// Needs no store, because the decision depends on the two texts alone. Team mode gets a message of
// its own, the other refused modes share one, and an empty result means the match may start.
TEST(StartRefusal, TheArenaIsForKnifeFightsOnly) {
    EXPECT_EQ(frontend::StartRefusal("团队模式", "竞技场"), "为了防止刷分，此地图不能用于团队模式！");
    EXPECT_EQ(frontend::StartRefusal("爆破模式", "竞技场"), "为了防止刷分，此地图只能用来刀战模式！");
    EXPECT_EQ(frontend::StartRefusal("大头模式", "竞技场"), "为了防止刷分，此地图只能用来刀战模式！");
    EXPECT_FALSE(frontend::StartRefusal("刀战模式", "竞技场"));
    EXPECT_FALSE(frontend::StartRefusal("团队模式", "运输船"));
}

}  // namespace
