// The settlement scene: what it credits and shows, the level step, the edited-profile test, the
// upload button and both exits.
#include <gtest/gtest.h>

#include "online/settlement/game_end.h"
#include "tests/frontend/screen_fixture.h"

namespace {

// Each test writes a finished match and a profile into the stores, loads the "GameEnd" scene and
// reads back the balances, session fields and panel texts. SetUp leaves a won team match and a
// level 12 profile, and a test overrides single entries before it calls Settle. That order matters
// because the credits are already booked when the load returns. The later tests then click through
// the upload button, the help panel and the exits, stepping frames or seconds for what does not
// happen at once.
class GameEndScene : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        save::PlayerPrefs_MD5::SetString("UserName", "alpha");
        save::PlayerPrefs_MD5::SetInt("UserExp", 12);
        engine::Prefs::SetInt("UserExpSpeed", 100);
        engine::Prefs::SetInt("UserGP", 5000);
        // Base for the gold checks: a win with 10 kills adds 312 and gives 20312, the same match
        // with assists adds 15 and gives 20015.
        save::weapongm::SetGold(20000);
        Match("胜利", "团队模式", "10 分钟", "困难");
    }
    // The user always plays for GR here, so blDifficulty is the enemy's difficulty, the one the
    // upload rule looks at.
    static void Match(const char* state, const char* mode, const char* target, const char* blDifficulty) {
        engine::Prefs::SetString("GameState", state);
        engine::Prefs::SetString("GameMode", mode);
        engine::Prefs::SetString("GameTarget", target);
        engine::Prefs::SetString("MyTeam", "GR");
        engine::Prefs::SetString("GRDifficulty", "简单");
        engine::Prefs::SetString("BLDifficulty", blDifficulty);
        engine::Prefs::SetInt("GRNumber", 2);
        engine::Prefs::SetInt("BLNumber", 2);
        engine::Prefs::SetInt("FrontDeath", 3);
    }
    // The kill count has to be in the session before the load, since the scene computes the
    // credits from it.
    static void Settle(int kills) {
        Session().SetfrontKill(kills);
        Load("GameEnd");
    }
    static std::string Help() { return TextAt("GameEndUI/HelpPanel/HelpText"); }
};

TEST_F(GameEndScene, WinCreditsAndShowsTheMatch) {
    Settle(10);
    EXPECT_EQ(Int("UserGP"), 6000);
    EXPECT_EQ(save::weapongm::GetGold(), 20312);
    // 100 points plus 10 kills at 8 make 180, far below the 4600 that complete level 12, so the
    // level shown below stays 12.
    EXPECT_EQ(Int("UserExpSpeed"), 180);
    EXPECT_EQ(Session().r_Z, "20312");
    EXPECT_EQ(TextAt("GameEndUI/EarnedPanel/_GP"), "GP：1000");
    EXPECT_EQ(TextAt("GameEndUI/EarnedPanel/_RZ"), "RZ点：312");
    EXPECT_EQ(TextAt("GameEndUI/EarnedPanel/_LV"), "经验值：80");
    EXPECT_EQ(TextAt("GameEndUI/ResultBanner/GameState"), "胜利");
    EXPECT_EQ(TextAt("GameEndUI/MatchPanel/End_Kill"), "杀敌数：10");
    EXPECT_EQ(TextAt("GameEndUI/MatchPanel/End_Death"), "死亡数：3");
    EXPECT_EQ(TextAt("GameEndUI/MatchPanel/End_BotNumber"), "保卫者数量：2 潜伏者数量：2");
    EXPECT_EQ(TextAt("GameEndUI/MatchPanel/End_Diff"), "保卫者难度：简单 潜伏者难度：困难");
    EXPECT_EQ(TextAt("GameEndUI/CareerPanel/UserName_1"), "玩家名称：alpha");
    // The two chips read 6 above the stored balances, 6006 against 6000 and 20318 against 20312,
    // so shown and saved numbers are checked apart.
    EXPECT_EQ(TextAt("GameEndUI/TopBar/GPChip/Value"), "6006 GP");
    EXPECT_EQ(TextAt("GameEndUI/TopBar/RZChip/Value"), "20318 RZ点");
    EXPECT_EQ(TextAt("GameEndUI/TopBar/UserExp"), "等级：12");
}

TEST_F(GameEndScene, AnotherResultCreditsAndShowsNothing) {
    engine::Prefs::SetString("GameState", "");
    Settle(10);
    EXPECT_EQ(Int("UserGP"), 5000);
    EXPECT_EQ(save::weapongm::GetGold(), 20000);
    EXPECT_EQ(TextAt("GameEndUI/MatchPanel/End_Kill"), "");
    // The way out must work even when nothing was credited; the scene change takes a moment, hence
    // the wait.
    Click("GameEndUI/Buttons/HouseButton");
    Seconds(1.2f);
    EXPECT_EQ(engine::ActiveScene().name(), "House");
}

TEST_F(GameEndScene, EnoughExperienceRaisesTheLevel) {
    engine::Prefs::SetInt("UserExpSpeed", 4520);  // level 12 completes at 4600
    Settle(10);
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("UserExp"), 13);
    // Progress restarts at 15 after a level step. The 80 points earned bring 4520 to exactly 4600,
    // so this also covers reaching the goal without passing it.
    EXPECT_EQ(Int("UserExpSpeed"), 15);
    EXPECT_EQ(TextAt("GameEndUI/TopBar/UserExp"), "等级：13");
}

TEST_F(GameEndScene, EditedProfileIsClearedAndTheGameQuits) {
    save::PlayerPrefs_MD5::SetInt("UserExp", 1);
    engine::Prefs::SetInt("UserExpSpeed", 0);
    save::weapongm::SetGold(88001);
    // Zero kills earn nothing, so the gold stays at 88001, just over the limit, and the points
    // stay at 0.
    Settle(0);
    EXPECT_TRUE(StoreCleared());
    EXPECT_TRUE(Quitting());
}

TEST_F(GameEndScene, UploadRefusedForTheWrongMatch) {
    // Only the target is wrong: mode and enemy difficulty would pass, so the refusal comes from
    // the kill target.
    Match("胜利", "团队模式", "杀敌100", "困难");
    Settle(12);
    Click("GameEndUI/Buttons/UP");
    Frames(2);
    EXPECT_EQ(Help(), "只有团队模式和困难的敌人和十分钟或五分钟才能上传！");
    EXPECT_TRUE(Shown("GameEndUI/HelpPanel/EnterButton"));
    // A refused upload does not use up the single one allowed; the flag turns false only after a
    // success, as the next test shows.
    EXPECT_TRUE(Session().one);
    Click("GameEndUI/HelpPanel/EnterButton");
    EXPECT_FALSE(Shown("GameEndUI/HelpPanel"));
}

TEST_F(GameEndScene, UploadOnceThenRefuseTheRepeat) {
    Session().DailyRankings = "";
    Settle(12);
    Click("GameEndUI/Buttons/UP");
    Seconds(0.5f);
    EXPECT_EQ(Help(), "上传成功！恭喜你获得第 1 名！");
    EXPECT_FALSE(Session().one);
    Click("GameEndUI/Buttons/UP");
    Seconds(0.5f);
    EXPECT_EQ(Help(), "不能重复上传");
}

TEST_F(GameEndScene, AssistedMatchCannotBeUploadedFromHere) {
    Session().GameisFZ = true;
    Settle(10);
    // The 312 points of a 10 kill win are divided by 20 and the fraction is dropped, leaving 15.
    EXPECT_EQ(save::weapongm::GetGold(), 20015);
    EXPECT_TRUE(Shown("GameEndUI/FZ"));
    auto* up = Find("GameEndUI/Buttons/UP")->GetComponent<engine::ui::Button>();
    EXPECT_FALSE(up->interactable());
    // A failed EXPECT does not end the test, so the flag is put back even then.
    Session().GameisFZ = false;
}

TEST_F(GameEndScene, TheRankingsExitWaitsBehindTheHelpPanel) {
    Settle(1);
    Click("GameEndUI/Buttons/SortButton");
    EXPECT_TRUE(Shown("GameEndUI/HelpPanel"));
    // The panel only reports loading here, so it has no button to dismiss it, unlike after a
    // refused upload.
    EXPECT_FALSE(Shown("GameEndUI/HelpPanel/EnterButton"));
    EXPECT_EQ(Help(), "正在加载总排行榜\n  \t请稍等。。。");
    Seconds(0.8f);
    EXPECT_EQ(engine::ActiveScene().name(), "GameEnd");
}

}  // namespace
