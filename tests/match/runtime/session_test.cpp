// The match session: creation, counters, clock, the end of kill and timed matches, bomb-mode
// rounds, the consistency checks and the HUD layout file.
#include <set>

#include "combat/frame/weapon_frame.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "match/scenes/match_install.h"
#include "match/session/hud_layout.h"
#include "save/playerprefs_md5.h"
#include "save/weapongm.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using engine::Prefs;
using match::GameStay;
using match::PlayerMove;

// Runs whole matches without a display and checks what the session shows in its labels, what it
// writes to the preference store and when it ends. Preferences and files that a match should pick
// up are written before StartMatch, which builds the match from them. AddKill changes counters and
// labels at once, but the end of a match is decided on a later frame, so tests step at least one
// frame before reading isEnd. Clock tests use coarse frames of 0.25 to 1 s to get through minutes
// of play quickly.
class SessionTest : public MatchTest {
  protected:
    // A fresh engine and scene for another match in the same test.
    void Restart() {
        // The store is emptied before Init runs, so Init starts from no records. Key is static and
        // would otherwise carry its contents over from the previous match.
        TearDown();
        SetUp();
        engine::Prefs::DeleteAll();
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
    }
    // Joins the two labels as shown on screen, so a missing leading zero would fail the
    // comparison.
    static std::string Clock() { return Game()->TimeText_0->text + ":" + Game()->TimeText_1->text; }
};

TEST_F(SessionTest, CreationPutsTheUserFirstInItsListAndTheBotsInTheirs) {
    save::PlayerPrefs_MD5::SetString("UserName", "测试玩家");
    GameStay* game = StartMatch({.team = "BL", .gr = 2, .bl = 3});
    Frames(1);
    ASSERT_TRUE(game->UI);
    EXPECT_EQ(game->UI->gameObject()->name(), "UI");
    EXPECT_EQ(game->UI->gameObject()->tag(), "UI");
    // The user plus three BL bots make four children; a leftover placeholder would make five.
    // ASSERT stops here because the next line depends on the order of this list.
    ASSERT_EQ(game->PlayerListBL->childCount(), 4) << "the placeholder is gone";
    PlayerMove* user = game->PlayerListBL->GetChild(0)->gameObject()->GetComponent<PlayerMove>();
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->isPlayer);
    EXPECT_EQ(user, User());
    EXPECT_EQ(game->MainPlayer.get(), user);
    EXPECT_EQ(user->gameObject()->name(), "测试玩家");
    EXPECT_EQ(user->gameObject()->tag(), "Player");
    EXPECT_EQ(user->PlayerCamp, PlayerMove::Playercamp::BL);
    // The mask must contain the opposing team's hit layer: GR for this BL user, and likewise the
    // other side's layer for the bots below.
    EXPECT_TRUE(user->WeaponFrameOf()->MarkRadial_Mask & (1 << combat::kHitLayerGR));
    EXPECT_FALSE(game->团队模式GRUI->activeSelf());
    EXPECT_TRUE(game->团队模式BLUI->activeSelf());
    EXPECT_EQ(game->PlayerListGR->childCount(), 2);
    for (PlayerMove* bot : Bots()) {
        EXPECT_EQ(bot->gameObject()->tag(),
                  bot->PlayerCamp == PlayerMove::Playercamp::BL ? "AITeam" : "AIEnemy");
        EXPECT_EQ(bot->WeaponFrameOf()->Game.get(), game);
        const int enemyLayer =
            bot->PlayerCamp == PlayerMove::Playercamp::GR ? combat::kHitLayerBL : combat::kHitLayerGR;
        EXPECT_TRUE(bot->WeaponFrameOf()->MarkRadial_Mask & (1 << enemyLayer));
        EXPECT_EQ(bot->Hit[1]->layer(),
                  bot->PlayerCamp == PlayerMove::Playercamp::GR ? combat::kHitLayerGR : combat::kHitLayerBL);
    }
    EXPECT_EQ(game->KillText_3->text, "杀敌100");
    // GameTime counts minutes, and a kill match has a clock as well.
    EXPECT_EQ(game->GameTime, 31);
}

TEST_F(SessionTest, WithoutANicknameTheUserIsNamedAfterItsTeamsPlayerLabel) {
    for (const char* team : {"GR", "BL"}) {
        SCOPED_TRACE(team);
        // Resetting the engine gives the second team a match of its own, without the soldiers of
        // the first.
        engine::Engine::Reset();
        StartMatch({.team = team});
        Frames(1);
        EXPECT_EQ(User()->gameObject()->name(), std::string(team) == "GR" ? "保卫者" : "潜伏者");
    }
    engine::Engine::Reset();
    save::PlayerPrefs_MD5::SetString("UserName", "");
    StartMatch();
    Frames(1);
    EXPECT_EQ(User()->gameObject()->name(), "保卫者") << "an empty nickname is no name either";
}

TEST_F(SessionTest, AnEmptyTeamKeepsItsPlaceholder) {
    GameStay* game = StartMatch({.team = "BL", .gr = 0, .bl = 1});
    Frames(1);
    ASSERT_EQ(game->PlayerListGR->childCount(), 1);
    EXPECT_EQ(game->PlayerListGR->GetChild(0)->gameObject()->name(), "NoEnemy");
    // The placeholder is a child of the list but no soldier: only the user and the one BL bot are
    // counted.
    EXPECT_TRUE(game->Soldiers().size() == 2u);
}

TEST_F(SessionTest, BotNamesNeverUseTheFirstLine) {
    GameStay* game = StartMatch();
    game->BotNameText = "名字表\nAlpha\nBravo";
    std::set<std::string> seen;
    // With two names to choose from, 200 even draws practically cannot miss one, so comparing
    // whole sets is stable.
    for (int i = 0; i < 200; ++i) seen.insert(game->BotRandomName());
    EXPECT_EQ(seen, (std::set<std::string>{"Alpha", "Bravo"}));
    // The shipped list: a header line and more than twenty names.
    auto shipped = engine::Resources::LoadText("BotName");
    ASSERT_TRUE(shipped);
    game->BotNameText = *shipped;
    // The header is cut from the shipped text itself, so the check keeps working when that line is
    // reworded.
    const std::string header = shipped->substr(0, shipped->find('\n'));
    std::set<std::string> names;
    for (int i = 0; i < 2000; ++i) names.insert(game->BotRandomName());
    EXPECT_FALSE(names.count(header));
    EXPECT_GT(names.size(), 20u);
    EXPECT_FALSE(names.count("")) << "no empty line to draw";
}

TEST_F(SessionTest, TimedMatchRunsItsClockToTheEndAndRecordsTheResult) {
    // A start value of 3 tells adding a win (4) apart from simply storing 1.
    Prefs::SetInt("UserWin", 3);
    GameStay* game = StartMatch({.target = "5 分钟", .gr = 1, .bl = 1});
    EXPECT_FALSE(game->KillText_3->gameObject()->activeSelf());
    game->AddKill("GR");
    constexpr float kDt = 0.25f;  // four frames a tick
    // The first tick already shows 05:59, so a 5 minute target starts from 06:00 and lasts 360
    // ticks. A step of 0.25 is exact in binary, so the summed time does not drift.
    Frames(4, kDt);
    EXPECT_EQ(Clock(), "05:59");
    Frames(4 * 50, kDt);
    EXPECT_EQ(Clock(), "05:09") << "seconds below ten keep a leading zero";
    // 1 + 50 ticks have passed, so 308 more make 359, and 360 - 359 leaves one second.
    Frames(4 * (359 - 51), kDt);
    EXPECT_EQ(Clock(), "00:01") << "359 ticks";
    EXPECT_FALSE(game->isEnd);
    // One further frame ends the match, not a full second of four.
    Frames(1, kDt);
    EXPECT_TRUE(game->isEnd);
    EXPECT_EQ(game->outcome(), GameStay::Outcome::Win);
    EXPECT_TRUE(game->WinUI->activeSelf());
    EXPECT_FALSE(game->LoseUI->activeSelf());
    EXPECT_EQ(Prefs::GetInt("UserWin"), 4);
    EXPECT_EQ(Prefs::GetString("GameState"), "胜利");
    for (PlayerMove* s : game->Soldiers()) EXPECT_TRUE(s->WeaponFrameOf()->isEnd);
    EXPECT_FALSE(engine::Engine::Get().quitRequested()) << "simulated time never trips the clock check";

    // The end actions ran once; the clock holds at 00:00; the settlement "GameEnd" loads after 5 s.
    Frames(4 * 4, kDt);
    EXPECT_EQ(Prefs::GetInt("UserWin"), 4);
    EXPECT_EQ(game->GRKillNumber, 1);
    EXPECT_EQ(Clock(), "00:00");
    EXPECT_NE(engine::ActiveScene().name(), "GameEnd");
    Frames(4 * 2, kDt);
    EXPECT_EQ(engine::ActiveScene().name(), "GameEnd");
    EXPECT_EQ(Prefs::GetInt("UserWin"), 4);
}

TEST_F(SessionTest, TimedMatchWithEqualCountersIsADrawThatCreditsNothing) {
    // A draw has to remove this record, otherwise it would still claim a victory after a match
    // nobody won.
    Prefs::SetString("GameState", "胜利");  // left from the last match
    GameStay* game = StartMatch({.target = "5 分钟", .gr = 1, .bl = 1});
    game->AddKill("GR");
    game->AddKill("BL");
    Frames(4 * 359 + 1, 0.25f);
    EXPECT_TRUE(game->isEnd);
    EXPECT_EQ(game->outcome(), GameStay::Outcome::Draw);
    for (PlayerMove* s : game->Soldiers()) EXPECT_TRUE(s->WeaponFrameOf()->isEnd);
    EXPECT_FALSE(game->WinUI->activeSelf());
    EXPECT_FALSE(game->LoseUI->activeSelf());
    EXPECT_EQ(Prefs::GetInt("UserWin"), 0);
    EXPECT_EQ(Prefs::GetInt("UserLost"), 0);
    EXPECT_FALSE(Prefs::HasKey("GameState"));
    // 21 frames of 0.25 s are 5.25 s, just past the wait before the settlement scene.
    Frames(21, 0.25f);
    EXPECT_EQ(engine::ActiveScene().name(), "GameEnd") << "the user is not left in an ended match";
}

TEST_F(SessionTest, KillTargetEndsAtTheTargetForTheTeamThatReachedIt) {
    struct Case {
        const char* team;
        const char* scorer;
        GameStay::Outcome outcome;
    };
    for (Case c : {Case{"GR", "GR", GameStay::Outcome::Win}, Case{"GR", "BL", GameStay::Outcome::Loss},
                   Case{"BL", "BL", GameStay::Outcome::Win}, Case{"BL", "GR", GameStay::Outcome::Loss}}) {
        SCOPED_TRACE(std::string(c.team) + " user, " + c.scorer + " scores");
        // Wins and losses add up in the store, so the exact counts of 0 and 1 below hold only when
        // each case starts from an empty one.
        Restart();
        GameStay* game = StartMatch({.target = "杀敌40", .team = c.team});
        Frames(1);
        for (int i = 0; i < 39; ++i) game->AddKill(c.scorer);
        Frames(1);
        EXPECT_FALSE(game->isEnd);
        game->AddKill(c.scorer);
        // The first label belongs to the user's team and the second to the opponents, whichever of
        // GR and BL the user plays.
        EXPECT_EQ(game->KillText_0->text, std::string(c.team) == c.scorer ? "40" : "0");
        EXPECT_EQ(game->KillText_1->text, std::string(c.team) == c.scorer ? "0" : "40");
        Frames(1);
        EXPECT_TRUE(game->isEnd);
        EXPECT_EQ(game->outcome(), c.outcome);
        const bool win = c.outcome == GameStay::Outcome::Win;
        EXPECT_EQ(Prefs::GetInt("UserWin"), win ? 1 : 0);
        EXPECT_EQ(Prefs::GetInt("UserLost"), win ? 0 : 1);
        EXPECT_EQ(Prefs::GetString("GameState"), win ? "胜利" : "失败");
        EXPECT_EQ((win ? game->WinUI : game->LoseUI)->activeSelf(), true);
    }
}

TEST_F(SessionTest, AnEndedMatchCountsNoMoreKillsAndEndsOnce) {
    GameStay* game = StartMatch({.target = "杀敌40"});
    for (int i = 0; i < 40; ++i) game->AddKill("GR");
    Frames(2);
    ASSERT_TRUE(game->isEnd);
    // These calls come after the end and must leave the counters at 40 and 0. The 60 frames that
    // follow take 1.2 s, so the match scene is still active when they are read.
    game->AddKill("GR");
    game->AddKill("BL");
    game->AddKill("red");
    Frames(60);
    EXPECT_EQ(game->GRKillNumber, 40);
    EXPECT_EQ(game->BLKillNumber, 0);
    EXPECT_EQ(Prefs::GetInt("UserWin"), 1);
    EXPECT_EQ(User()->WeaponFrameOf()->WeaponType, combat::WeaponFrame::kMelee) << "melee in hand at the end";
}

TEST_F(SessionTest, AnyOtherTeamNameCountsNothing) {
    GameStay* game = StartMatch();
    // Team names are matched exactly, including case: "gr" is not "GR".
    game->AddKill("gr");
    game->AddKill("");
    EXPECT_EQ(game->GRKillNumber + game->BLKillNumber, 0);
    EXPECT_EQ(game->KillText_0->text, "0");
    // The default settings create no bots, so one found afterwards could only come from this call.
    game->AddBot("Red");
    Frames(1);
    EXPECT_TRUE(Bots().empty());
}

TEST_F(SessionTest, BombRoundEndsAtTheClockAndRestartsFiveSecondsLater) {
    GameStay* game = StartMatch({.mode = "爆破模式", .gr = 1, .bl = 1});
    EXPECT_EQ(game->GameTime, 3);
    // One frame is one tick here. Unlike a timed match, the round starts at its plain length of
    // 03:00, so 180 ticks use it up.
    Frames(1, 1.0f);
    EXPECT_EQ(Clock(), "02:59");
    Frames(178, 1.0f);
    EXPECT_EQ(Clock(), "00:01") << "179 ticks";
    EXPECT_EQ(game->GRKillNumber, 0);
    Frames(1, 1.0f);
    EXPECT_EQ(game->GRKillNumber, 1) << "the clock gives the round to the user's team";
    EXPECT_TRUE(game->WinUI->activeSelf());
    EXPECT_FALSE(game->isEnd) << "the bomb mode never ends by itself";
    // Moving the user to the middle of the map makes the return visible: the GR spawn points
    // checked below lie at x = 20.
    User()->transform()->set_position({0, 0, 0});
    Frames(3, 1.0f);
    EXPECT_TRUE(game->WinUI->activeSelf());
    Frames(1, 1.0f);  // 5 s after the round's end
    EXPECT_FALSE(game->WinUI->activeSelf());
    EXPECT_EQ(game->bime, 0);
    EXPECT_NEAR(User()->transform()->position().x, 20.0f, 1e-3f) << "back at a spawn point";
    // The new round counts from 03:00 again while the score of the finished one is kept.
    Frames(1, 1.0f);
    EXPECT_EQ(Clock(), "02:59");
    EXPECT_EQ(game->GRKillNumber, 1);
}

TEST_F(SessionTest, EditedCountersEndTheProgramInsteadOfAResult) {
    GameStay* game = StartMatch({.target = "杀敌40"});
    Frames(1);
    game->AddKill("GR");
    // The counter jumps from 1 real kill to 40, exactly the target. Comparing it with the target
    // alone would record a win; the session asks the engine to quit and stores no result.
    game->GRKillNumber = 40;  // written behind the session's back
    Frames(1);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
    EXPECT_EQ(Prefs::GetInt("UserWin"), 0);
    EXPECT_FALSE(Prefs::HasKey("GameState"));
}

TEST_F(SessionTest, AClockAheadOfGameTimeEndsTheProgram) {
    GameStay* game = StartMatch({.target = "10 分钟"});
    // Five seconds of undisturbed play come first, showing that the check stays quiet while clock
    // and game time agree.
    Frames(10, 0.5f);
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
    game->GameTime = 1;  // nine minutes skipped
    Frames(1, 0.5f);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
    EXPECT_EQ(Prefs::GetInt("UserWin") + Prefs::GetInt("UserLost"), 0);
}

TEST_F(SessionTest, WalkThroughWallsSwitchesTheFlaggedWallsColliders) {
    GameStay* game = StartMatch();
    engine::GameObject* wall = Box("Wall", {0, 1, 5}, {4, 2, 0.4f});
    // The switch is checked on this mesh collider, added beside what Box creates. Passing true
    // turns the collider off, and false turns it on again.
    auto* mesh = wall->AddComponent<engine::MeshCollider>();
    game->遁地墙体.emplace_back(wall);
    game->关闭遁地墙体(true);
    EXPECT_FALSE(mesh->enabled());
    game->关闭遁地墙体(false);
    EXPECT_TRUE(mesh->enabled());
}

TEST_F(SessionTest, HudLayoutFilePlacesItsElementsAndSkipsBadLines) {
    // A line needs four comma-separated fields: a name, then x, y and scale. Each value is the
    // text after the first colon, up to a second one if present, and the label before it is free,
    // so "pos:7:junk" gives 7. Both line endings occur.
    dir.Write("TouchPosition.rz",
              "FireButton,x:812.5,y:140,scale:1.5\r\n"
              "JumpButton,x:10,y:20\n"         // three fields
              "SquatButton,x 10,y:20,s:1\n"    // no colon
              "ReloadButton,x:ten,y:20,s:1\n"  // no number
              "NoSuchButton,x:1,y:2,s:1\n"
              "\n"
              "PaintButton,pos:7:junk,y:8,scale:0.5\n");  // up to a second colon
    // The capture has to exist before StartMatch, which reads the layout and logs the rejected
    // lines.
    engine::LogCapture log;
    GameStay* game = StartMatch();
    engine::Transform* fire = game->UI->Find("Android/FireButton");
    EXPECT_EQ(fire->position(), engine::Vector3(812.5f, 140, 0));
    // The single scale value is applied to all three axes.
    EXPECT_EQ(fire->localScale(), engine::Vector3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(game->UI->Find("Android/PaintButton")->position(), engine::Vector3(7, 8, 0));
    EXPECT_EQ(game->UI->Find("Android/JumpButton")->position(), engine::Vector3::zero());
    EXPECT_TRUE(log.Contains("TouchPosition.rz line 2"));
    EXPECT_TRUE(log.Contains("TouchPosition.rz line 3"));
    EXPECT_TRUE(log.Contains("TouchPosition.rz line 4"));
    EXPECT_TRUE(log.Contains("NoSuchButton"));
    EXPECT_EQ(match::ApplyHudLayoutText("FPSLabel,x:1,y:2,s:3", game->UI.get()), 0) << "no FPSLabel here";
}

TEST_F(SessionTest, ImplausibleProfileIsOnlyLoggedOnTheDesktop) {
    save::PlayerPrefs_MD5::SetInt("UserExp", 1);
    Prefs::SetInt("UserExpSpeed", 20);
    save::weapongm::SetGold(158001);
    engine::LogCapture log;
    StartMatch();
    Frames(1);
    EXPECT_TRUE(log.Contains("检测到数据异常，即将退出游戏"));
    EXPECT_TRUE(Prefs::HasKey("UserExpSpeed")) << "nothing erased off Android";
    EXPECT_FALSE(engine::Engine::Get().quitRequested());

    Restart();
    save::PlayerPrefs_MD5::SetInt("UserExp", 1);
    // Experience and gold are the same as before; only the speed goes from 20 to 21, which is
    // enough to make the profile plausible.
    Prefs::SetInt("UserExpSpeed", 21);
    save::weapongm::SetGold(158001);
    // A second capture is needed, since the first one still holds the message from the earlier
    // match.
    engine::LogCapture quiet;
    StartMatch();
    Frames(1);
    EXPECT_FALSE(quiet.Contains("检测到数据异常"));
}

TEST_F(SessionTest, DevelopmentRunFillsAbsentRecordsAndKeepsTheOthers) {
    Prefs::SetString("GameMode", "刀战模式");
    // Called without StartMatch, which stores mode, target and team itself and would hide which
    // records were filled in here.
    match::EnsureMatchRecords();
    EXPECT_EQ(Prefs::GetString("GameMode"), "刀战模式");
    EXPECT_EQ(Prefs::GetString("GameTarget"), "杀敌100");
    EXPECT_EQ(Prefs::GetInt("GRNumber"), 4);
    EXPECT_EQ(Prefs::GetInt("BLNumber"), 5);
    EXPECT_EQ(Prefs::GetString("MyTeam"), "GR");
    EXPECT_EQ(Prefs::GetString("FrontPlayer"), "新斯沃特");
    EXPECT_EQ(Prefs::GetString("BAG_3_Grenade"), "Grenade");
    EXPECT_EQ(save::PlayerPrefs_MD5::GetInt("UserExp"), 1);
    EXPECT_EQ(save::weapongm::GetGold(), 14994);
    EXPECT_EQ(Prefs::GetInt("M16"), 999);
    EXPECT_FALSE(save::PlayerPrefs_MD5::HasKey("UserName")) << "the nickname stays the lobby's to ask for";
}

}  // namespace
}  // namespace matchtest
