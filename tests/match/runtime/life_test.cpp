// Death, revival and Resurrection: the user's death counted once, respawn after three seconds,
// revival health by difficulty, the weapon of the mode in hand, and the bomb mode's rounds and
// death camera.
#include "combat/frame/weapon_frame.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "match/assists/aim_assist.h"
#include "match/session/blast_up_number.h"
#include "save/playerprefs_md5.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using engine::Prefs;
using match::PlayerMove;

class LifeTest : public MatchTest {
  protected:
    // Gives each case of a loop a fresh match inside one test. The temporary directory belongs to
    // the fixture object and outlives TearDown, so SetUp reopens the store of the case before;
    // without DeleteAll its settings and death counts would leak into the next. The key SetUp
    // prepared belongs to the store before the wipe, so it is cleared and initialised again on the
    // empty one.
    void Restart() {
        TearDown();
        SetUp();
        engine::Prefs::DeleteAll();
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
    }
};

TEST_F(LifeTest, UserDiesOnceAndComesBackAtASpawnAfterThreeSeconds) {
    match::GameStay* game = StartMatch();
    Frames(kPastProtection);
    PlayerMove* user = User();
    // Planted so that the empty text checked further down proves that the revival clears it.
    game->DeathKillNumber[3]->text = "刀锋";
    // Away from both spawn columns at x = 20 and x = -20, so an x near 20 later can only come from
    // the respawn.
    user->transform()->set_position({0, 0, 30});
    // Damage can overshoot zero; the next frame has to bring health back to exactly 0.
    user->HP = -40;
    Frames(1);
    EXPECT_EQ(user->HP, 0);
    EXPECT_EQ(Prefs::GetInt("FrontDeath"), 1);
    EXPECT_EQ(Prefs::GetInt("ALLDeath"), 1);
    EXPECT_EQ(user->DeathNumber, 1);
    EXPECT_TRUE(user->BackUI->activeSelf());
    EXPECT_FALSE(user->ShotButton->activeSelf());
    EXPECT_FALSE(user->Select_1->activeSelf());
    EXPECT_TRUE(user->is3P) << "the dead user sees the body from behind";
    EXPECT_FALSE(user->GetComponent<match::AimAssist>()->enabled());
    EXPECT_FALSE(user->WeaponFrameOf()->isSelectBAG);
    // A frame is 0.02 s here, so 1 + 140 frames make 2.82 s, still short of the three seconds. The
    // ten frames further down bring it to 3.02 s.
    Frames(140);
    EXPECT_EQ(user->HP, 0);
    EXPECT_EQ(Prefs::GetInt("FrontDeath"), 1) << "counted once however long it stays dead";
    Frames(10);
    EXPECT_EQ(user->HP, 100);
    EXPECT_NEAR(user->transform()->position().x, 20.0f, 0.1f) << "at a GR spawn point";
    // Health returns first; the buttons, the view and the aim assist are checked one frame later.
    Frames(1);
    EXPECT_FALSE(user->BackUI->activeSelf());
    EXPECT_TRUE(user->ShotButton->activeSelf());
    EXPECT_TRUE(game->DeathKillNumber[3]->text.empty());
    EXPECT_FALSE(user->is3P);
    EXPECT_TRUE(user->iswd) << "spawn protection again";
    EXPECT_TRUE(user->GetComponent<match::AimAssist>()->enabled());
}

TEST_F(LifeTest, BotsComeBackWithTheHealthOfTheirDifficulty) {
    struct Case {
        const char* difficulty;
        int hp;
    };
    // Each difficulty needs its own match, because it is read from the settings when the match
    // starts. The bot dies in one frame and 150 more make 3.02 s, just past the respawn delay.
    for (Case c : {Case{"简单", 100}, Case{"中等", 170}, Case{"困难", 250}}) {
        SCOPED_TRACE(c.difficulty);
        Restart();
        StartMatch({.gr = 1, .grDifficulty = c.difficulty});
        Frames(2);
        PlayerMove* bot = Bots().at(0);
        EXPECT_EQ(bot->BotDefftKN, std::string(c.difficulty) == "困难");
        bot->HP = 0;
        Frames(1);
        // While dead the bot neither collides through its controller nor moves; both have to be
        // undone by the revival.
        EXPECT_FALSE(bot->playerCTRL->enabled());
        EXPECT_TRUE(bot->isBanMove);
        Frames(150);
        EXPECT_EQ(bot->HP, c.hp);
        Frames(1);  // the revival transition
        EXPECT_TRUE(bot->playerCTRL->enabled());
    }
}

TEST_F(LifeTest, RevivalPutsTheWeaponOfTheModeInHand) {
    struct Case {
        const char* mode;
        int kind;
    };
    // The first two modes start with the main weapon, the others with the sidearm and the blade,
    // so a revival that ignored the mode would fail at least one case.
    for (Case c :
         {Case{"团队模式", combat::WeaponFrame::kMain}, Case{"大头模式", combat::WeaponFrame::kMain},
          Case{"手枪战", combat::WeaponFrame::kMinor}, Case{"刀战模式", combat::WeaponFrame::kMelee}}) {
        SCOPED_TRACE(c.mode);
        Restart();
        StartMatch({.mode = c.mode});
        Frames(kPastProtection);
        combat::WeaponFrame* weapon = User()->WeaponFrameOf();
        EXPECT_EQ(weapon->WeaponType, c.kind) << "from the start";
        // Spoils what the revival has to restore: a grenade is put in hand and the main weapon's
        // ammunition is emptied. Otherwise the checks after the respawn would pass without
        // anything having been done.
        weapon->WeaponType = combat::WeaponFrame::kGrenade;
        weapon->WeaponHide();
        weapon->FrontBagMainGameObject->GetComponent<combat::WeaponItme>()->MaimAmmo = 0;
        User()->HP = 0;
        // 152 frames are 3.04 s: the respawn delay, plus a frame for the change of weapon that
        // follows it.
        Frames(152);
        ASSERT_EQ(User()->HP, 100);
        EXPECT_EQ(weapon->WeaponType, c.kind) << "after a revival";
        EXPECT_EQ(weapon->FrontBagMainGameObject->GetComponent<combat::WeaponItme>()->MaimAmmo,
                  combat::DefaultWeapon::kMaimAmmo)
            << "refilled";
    }
}

TEST_F(LifeTest, ADeathHandsTheWeaponInHandToThePickupsOnlyWhereTheModeDropsIt) {
    // Static so that the hook's lambda, which captures nothing, can reach it. It therefore
    // outlives a case and is cleared for each one.
    static std::vector<combat::DroppedWeapon> drops;
    struct Case {
        const char* mode;
        bool drops, isDis;
    };
    for (Case c : {Case{"团队模式", true, true}, Case{"刀战模式", false, false}, Case{"手枪战", true, true},
                   Case{"爆破模式", true, false}}) {
        SCOPED_TRACE(c.mode);
        Restart();
        drops.clear();
        StartMatch({.mode = c.mode, .gr = 1});
        // The hook is a static member shared by all soldiers, so the installed one is kept and put
        // back after the drop.
        const combat::Soldier::DropPickupHook pickups = combat::Soldier::DropPickup;
        combat::Soldier::DropPickup = [](const combat::DroppedWeapon& drop) { drops.push_back(drop); };
        Frames(2);
        PlayerMove* bot = Bots().at(0);
        combat::WeaponItme* item = bot->WeaponFrameOf()->WeaponItme.get();
        ASSERT_TRUE(item);
        // A pickup object, seven rounds and an odd position mark this bot's weapon, so the
        // recorded drop can be matched to it value by value.
        engine::GameObject* pickup = engine::ActiveScene().CreateGameObject("AK47_P");
        item->P_Model = pickup;
        item->MaimAmmo = 7;
        bot->transform()->set_position({4, 0, 9});
        bot->HP = 0;
        Frames(3);
        // Restored before the check on the count, whose failure would leave the test at once.
        combat::Soldier::DropPickup = pickups;
        ASSERT_EQ(drops.size(), c.drops ? 1u : 0u);
        // Without a drop there is no first entry to look at.
        if (!c.drops) continue;
        EXPECT_EQ(drops[0].pickup, pickup);
        EXPECT_EQ(drops[0].MaimAmmo, 7);
        EXPECT_EQ(drops[0].isDis, c.isDis) << "dropped weapons stay in the bomb mode";
        EXPECT_LT(engine::Vector3::Distance(drops[0].position, {4, 0, 9}), 0.01f);
    }
}

TEST_F(LifeTest, BombModeKeepsTheDeadDownAndTheLastDeathGivesTheRoundAway) {
    match::GameStay* game = StartMatch({.mode = "爆破模式", .gr = 2, .bl = 1});
    Frames(kPastProtection);
    ASSERT_TRUE(game->Blast);
    EXPECT_EQ(game->Blast->GRNumber, 3);
    EXPECT_EQ(game->Blast->BLNumber, 1);
    std::vector<PlayerMove*> grBots;
    // Bots() returns both sides, so the user's two teammates are picked out by camp.
    for (PlayerMove* bot : Bots())
        if (bot->PlayerCamp == PlayerMove::Playercamp::GR) grBots.push_back(bot);
    ASSERT_EQ(grBots.size(), 2u);
    grBots[0]->HP = 0;
    grBots[1]->HP = 0;
    Frames(1);
    // Of the three on GR, the user and two bots, only the user is left. The round goes on until
    // this count reaches 0.
    EXPECT_EQ(game->Blast->GRNumber, 1);
    // Four seconds, longer than the three-second respawn of the other modes.
    Frames(200);
    EXPECT_EQ(grBots[0]->HP, 0) << "no respawn in the bomb mode";
    EXPECT_EQ(game->BLKillNumber, 0);
    User()->HP = 0;
    Frames(1);
    EXPECT_EQ(game->Blast->GRNumber, 0);
    EXPECT_EQ(game->BLKillNumber, 1) << "the round goes to BL";
    EXPECT_TRUE(game->LoseUI->activeSelf());
    EXPECT_EQ(game->Round(), 1);
    // 5.02 s, just past the five seconds for which the result stays up. The next round then
    // revives everyone and counts the teams afresh.
    Frames(251);
    EXPECT_EQ(game->Round(), 2);
    EXPECT_EQ(User()->HP, 100);
    EXPECT_EQ(grBots[0]->HP, 100);
    EXPECT_EQ(game->Blast->GRNumber, 3);
    EXPECT_FALSE(game->LoseUI->activeSelf());
}

TEST_F(LifeTest, DeadUserInBombModeWatchesALivingTeammate) {
    StartMatch({.mode = "爆破模式", .gr = 2, .bl = 1});
    Frames(kPastProtection);
    PlayerMove* user = User();
    User()->HP = 0;
    // The camera changes hands between the two checks: after 171 frames it still hangs on the
    // user, after 181 it hangs on the teammate.
    Frames(170);  // 3.4 s
    EXPECT_EQ(user->fpCam->parent(), user->transform());
    Frames(10);  // 3.6 s
    PlayerMove* watched = user->Move_DeathLook.get();
    ASSERT_TRUE(watched);
    EXPECT_NE(watched, user);
    EXPECT_EQ(user->fpCam->parent(), watched->transform());
    // The ears move with the camera: exactly one of the two listeners may be on.
    EXPECT_FALSE(user->Listener->enabled());
    EXPECT_TRUE(watched->Listener->enabled());

    watched->HP = 0;  // the watched teammate falls; a touch moves on to the other one
    Frames(1);
    // The press is pushed before the frame that has to see it. With two bots on GR and one of them
    // dead, the other is the only teammate left to watch.
    engine::Input::state().Push(engine::input::InputEvent::MouseButtonEvent(engine::input::kMouseLeft, true));
    Frames(1);
    engine::Input::state().Push(
        engine::input::InputEvent::MouseButtonEvent(engine::input::kMouseLeft, false));
    ASSERT_TRUE(user->Move_DeathLook);
    EXPECT_NE(user->Move_DeathLook.get(), watched);
    EXPECT_GT(user->Move_DeathLook->HP, 0);
    EXPECT_FALSE(watched->Listener->enabled());
}

}  // namespace
}  // namespace matchtest
