// Kills as the killer's frame credits them: streaks and their voice lines, headshots, the ten-kill
// badge, the feed's four rows, the camp score outside the bomb mode, the victim's death screen, the
// per-life kill limit, and shots that meet a soldier going away or a box without its soldier.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/frame/weapon_report.h"
#include "combat/pool/pooled_items.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "save/records.h"
#include "tests/combat/frame/frame_fixture.h"

namespace {

using combat::HitBox;
using combat::WeaponFrame;
using combat_test::FrameTest;
using combat_test::StandInSoldier;

// Prepares a match with a player's soldier facing an enemy of camp BL, then credits kills by
// calling the killer's frame directly instead of firing. SetUp stores the bag before a match
// starts, Start builds the match and finds the enemy's hit boxes, and Kill credits a death. The
// tests then read the results from the frame, the match and the HUD. The same victim can die many
// times in a row, because Kill only needs its health at zero.
class KillsTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
    }
    // The pointers to the user, the victim and the two boxes are null until this has run, so a
    // test that uses them calls it first.
    WeaponFrame* Start(const std::string& mode = "团队模式") {
        StartMatch(mode);
        user = AddSoldier({.name = "User", .player = true});
        WeaponFrame* bot = AddSoldier({.name = "Enemy",
                                       .camp = combat::Playercamp::BL,
                                       .position = {0, 0, 3},
                                       .yaw = 180,
                                       .hitBoxes = true});
        Frames(1);
        victim = SoldierOf(bot);
        head = victim->transform()->Find("Head")->gameObject()->GetComponent<HitBox>();
        chest = victim->transform()->Find("Chest")->gameObject()->GetComponent<HitBox>();
        return user;
    }
    // Health goes to zero first because PlayerDeath credits nothing while the victim has any left.
    // The box decides whether the kill counts as a headshot.
    void Kill(WeaponFrame* killer, HitBox* box) {
        victim->HP = 0;
        killer->PlayerDeath(victim, box);
    }
    engine::Transform* Feed() const { return HudAt("KillRecord/Viewport/Content")->transform(); }
    engine::Transform* KillRow() const { return HudAt("KillDisplay")->transform(); }
    // A missing image or sprite gives an empty string, so the comparison fails instead of
    // crashing. The index is not checked here and must be below the row's child count.
    std::string IconSprite(int i) const {
        auto* image = KillRow()->GetChild(i)->gameObject()->GetComponent<engine::ui::Image>();
        return image && image->sprite ? image->sprite->name : "";
    }

    WeaponFrame* user = nullptr;
    StandInSoldier* victim = nullptr;
    HitBox *head = nullptr, *chest = nullptr;
};

TEST_F(KillsTest, NothingIsCreditedWhileTheVictimStillHasHealth) {
    Start();
    victim->HP = 1;
    user->PlayerDeath(victim, chest);
    EXPECT_TRUE(match->kills.empty());
    EXPECT_EQ(Feed()->childCount(), 0);
}

TEST_F(KillsTest, AStreakCountsToEightAndKeepsThereWithTheEighthVoiceLine) {
    Start();
    // No time passes between these kills, so the streak cannot run out. The frame's KillNumber
    // stops at 8 and kills nine and ten repeat the eighth line, while the soldier's own KillNumber
    // goes on to 10.
    for (int k = 1; k <= 10; ++k) Kill(user, chest);
    EXPECT_EQ(user->KillNumber, 8);
    const auto& voices = SoldierOf(user)->voices;
    ASSERT_EQ(voices.size(), 10u);
    EXPECT_EQ(voices[0], "MultiKill_1_");
    EXPECT_EQ(voices[7], "MultiKill_8_");
    EXPECT_EQ(voices[9], "MultiKill_8_");
    auto* row = Feed()->GetChild(Feed()->childCount() - 1)->gameObject()->GetComponent<combat::KillRecord>();
    EXPECT_TRUE(row->KillIocn->enabled()) << "a multi-kill shows its icon in the feed";
    EXPECT_EQ(match->kills.size(), 10u);
    EXPECT_EQ(user->Move->KillNumber, 10);
}

TEST_F(KillsTest, AHeadshotOpensAStreakWithAHeadshotPictureAndLaterCountsAsAMultiKill) {
    Start();
    Kill(user, head);
    EXPECT_EQ(user->KillNumber, 1);
    // Either picture is accepted, so the sprite's expected name is built from whichever number was
    // chosen.
    EXPECT_TRUE(user->HandType == 9 || user->HandType == 10);
    EXPECT_EQ(HudAt("KillIcon/Kill")->GetComponent<engine::ui::Image>()->sprite->name,
              "KillIcon_" + std::to_string(user->HandType));
    // The streak is still open, so the voice line is the one for two kills although the head was
    // hit. The feed row marks the headshot all the same.
    Kill(user, head);
    EXPECT_EQ(user->KillNumber, 2);
    EXPECT_EQ(SoldierOf(user)->voices, (std::vector<std::string>{"Headshot_", "MultiKill_2_"}));
    auto* row = Feed()->GetChild(1)->gameObject()->GetComponent<combat::KillRecord>();
    EXPECT_TRUE(row->Hand->activeSelf());
    user->WeaponItme->isVVIP = true;
    // The headshot picture is chosen only on a streak's first kill, so the streak is put back to
    // zero by hand before the premium weapon is tried.
    user->KillNumber = 0;
    Kill(user, head);
    EXPECT_TRUE(user->HandType == 11 || user->HandType == 12) << "premium headshot icons";
}

TEST_F(KillsTest, EveryTenthKillFoldsTheTenSingleIconsIntoOneBadge) {
    Start();
    for (int k = 1; k <= 9; ++k) Kill(user, chest);
    EXPECT_EQ(KillRow()->childCount(), 9);
    Kill(user, chest);
    Frames(1);
    ASSERT_EQ(KillRow()->childCount(), 1);
    EXPECT_EQ(IconSprite(0), "KillDisplay_0");
    EXPECT_EQ(user->KillNumber10, 1);
    // Ten more single icons join the first badge and fold in turn, leaving two children. Kill 21
    // then adds a single icon at index 2.
    for (int k = 11; k <= 20; ++k) Kill(user, chest);
    Frames(1);
    ASSERT_EQ(KillRow()->childCount(), 2);
    EXPECT_EQ(IconSprite(1), "KillDisplay_0");
    Kill(user, chest);
    EXPECT_EQ(IconSprite(2), "KillDisplay_1");
}

TEST_F(KillsTest, TheFeedKeepsFourRowsAndEachLeavesAfterAboutFourSeconds) {
    Start();
    // Six kills at one moment leave four rows, so the two oldest must have made room.
    for (int k = 0; k < 6; ++k) Kill(user, chest);
    EXPECT_EQ(Feed()->childCount(), 4);
    Step(2.0f);
    EXPECT_EQ(Feed()->childCount(), 4);
    // This brings the total to 4.5 seconds, so the rows must leave between 2 and 4.5 seconds after
    // the kills.
    Step(2.5f);
    EXPECT_EQ(Feed()->childCount(), 0);
}

TEST_F(KillsTest, ASingleKillShowsNoMultiKillIconNotEvenInARowHandedBackEarly) {
    Start();
    auto lastRow = [this] {
        return Feed()->GetChild(Feed()->childCount() - 1)->gameObject()->GetComponent<combat::KillRecord>();
    };
    Kill(user, chest);
    EXPECT_FALSE(lastRow()->KillIocn->enabled()) << "the first row of the match";
    for (int k = 0; k < 5; ++k) Kill(user, chest);  // the oldest rows go back with their icons on
    // 5.5 seconds outlasts both the five-second streak and the rows' stay in the feed, so the next
    // kill is a first one again.
    Step(5.5f);                                     // the streak ends; the rows are still parked
    ASSERT_EQ(user->KillNumber, 0);
    Kill(user, chest);
    EXPECT_FALSE(lastRow()->KillIocn->enabled()) << "a reused row";
}

TEST_F(KillsTest, FiveSecondsWithoutAKillEndTheStreak) {
    Start();
    Kill(user, chest);
    Kill(user, chest);
    Step(4.5f);
    EXPECT_EQ(user->KillNumber, 2);
    // The time since the last kill goes from 4.5 to 5.5 seconds, one check on each side of the
    // five-second end.
    Step(1.0f);
    EXPECT_EQ(user->KillNumber, 0);
    EXPECT_FALSE(HudAt("KillIcon/Kill")->activeSelf());
}

TEST_F(KillsTest, InTheBombModeKillsAddNothingToTheCampScore) {
    Start("爆破模式");
    Kill(user, chest);
    EXPECT_TRUE(match->kills.empty());
    EXPECT_EQ(user->Move->KillNumber, 1);
}

TEST_F(KillsTest, ABotKillingTheUserFillsTheDeathScreenAndCountsNoneOfTheUsersStatistics) {
    Start();
    WeaponFrame* bot = victim->WeaponFrameOf();
    StandInSoldier* me = SoldierOf(user);
    me->HP = 0;
    // Kill always takes the enemy as its victim, so the reversed roles need a direct call. No hit
    // box is passed, and the kill still counts for the killer's camp, BL.
    bot->PlayerDeath(me, nullptr);
    auto* name = me->deathScreen->transform()->GetChild(1)->gameObject()->GetComponent<engine::ui::Text>();
    EXPECT_EQ(name->text, "Enemy");
    EXPECT_EQ(match->kills, (std::vector<std::string>{"BL"}));
    EXPECT_EQ(engine::Prefs::GetInt(save::records::kFrontKill), 0);
    EXPECT_EQ(Feed()->childCount(), 1) << "kills by bots are listed too";
}

TEST_F(KillsTest, TheUsersKillLimitPerLifeGivesTheMatchUp) {
    Start("团队模式");
    EXPECT_GE(user->KillTargeetMax, 35);
    EXPECT_LE(user->KillTargeetMax, 54);
    // A limit of 3 replaces the drawn one to keep the test short. Two kills leave the match alone
    // and the third, which reaches the limit, gives it up.
    user->KillTargeetMax = 3;
    Kill(user, chest);
    Kill(user, chest);
    EXPECT_TRUE(match->abandoned.empty());
    Kill(user, chest);
    EXPECT_EQ(match->abandoned, (std::vector<std::string>{"检测到您在刷人头"}));
}

TEST_F(KillsTest, TimedMatchesDrawTheHighKillLimit) {
    StartMatch("团队模式", "10 分钟");
    WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
    Frames(1);
    EXPECT_GE(frame->KillTargeetMax, 155);
    EXPECT_LE(frame->KillTargeetMax, 164);
}

TEST_F(KillsTest, AShotAtASoldierGoingAwayOrABoxWithoutItsSoldierNeitherCrashesNorCreditsTwice) {
    Start();
    Drawn(user);
    user->WeaponItme->Ballistic_X = user->WeaponItme->Ballistic_Y = 0;
    // Both boxes stay in place but lose their soldier, so a hit on either has no one to hurt.
    head->Move.reset();
    chest->Move.reset();
    user->IsShotDown();
    Frames(3);
    EXPECT_EQ(victim->HP, 100) << "a box without its soldier takes nothing";
    user->IsShotUp();
    head->Move = victim;
    victim->HP = 1;
    // The soldier is destroyed before the trigger is pulled, with one point of health so that any
    // hit would kill. One credit or none is accepted; the check 30 frames later catches a second
    // one.
    engine::Destroy(victim->gameObject());
    user->IsShotDown();
    Frames(1);
    EXPECT_LE(match->kills.size(), 1u);
    Frames(30);
    EXPECT_LE(match->kills.size(), 1u);
    user->WeaponItme->MaimAmmo = 0;
    user->HitRadial(1);
    user->XM1014HitRadial();
    SUCCEED();
}

TEST_F(KillsTest, AnEmptyMagazineCastsNoRay) {
    Start();
    user->WeaponItme->Ballistic_X = user->WeaponItme->Ballistic_Y = 0;
    user->WeaponItme->MaimAmmo = 0;
    user->HitRadial(1);
    user->征服者HitRadial(1);
    EXPECT_EQ(user->XM1014HitRadial(), 0);
    EXPECT_EQ(victim->HP, 100);
    // The same call with five rounds does hurt the victim, which shows that the earlier shots
    // failed for want of ammunition and not because they missed.
    user->WeaponItme->MaimAmmo = 5;
    user->HitRadial(1);
    EXPECT_LT(victim->HP, 100);
}

}  // namespace

namespace {

TEST_F(KillsTest, AFlinchSwingsTheBonesOutAndBackInAboutTwoTenthsOfASecondThenStops) {
    engine::GameObject* body = scene().CreateGameObject("Body");
    auto* flinch = body->AddComponent<combat::ThirdHit>();
    engine::Transform* bones[3];
    for (int i = 0; i < 3; ++i) bones[i] = scene().CreateGameObject("Bone", body->transform())->transform();
    flinch->HitTrans_1 = bones[0];
    flinch->HitTrans_2 = bones[1];
    flinch->HitTrans_3 = bones[2];
    Frames(1);
    EXPECT_FALSE(flinch->enabled()) << "off until a hit";
    flinch->Hit();
    // The component is switched on separately after Hit, and it must switch itself off when the
    // swing is over.
    flinch->set_enabled(true);
    float lowest = 0;
    int frames = 0;
    // The limit of 60 frames ends the loop if the flinch never stops. At 60 frames a second, 0.2
    // seconds give or take 0.05 means roughly 9 to 15 frames.
    for (; frames < 60 && flinch->enabled(); ++frames) {
        Frames(1);
        lowest = std::min(lowest, flinch->f);
    }
    EXPECT_LE(lowest, -40.0f);
    EXPECT_GT(lowest, -48.0f);
    EXPECT_NEAR(frames / 60.0f, 0.2f, 0.05f);
    EXPECT_FALSE(flinch->enabled());
}

}  // namespace

namespace {

TEST_F(KillsTest, TheReportListsTheLoadoutTheWeaponInHandTheCountsAndTheFeedAsShown) {
    Start();
    Kill(user, head);
    // Two deaths against one kill make the counts differ, so a report that swapped them would
    // fail.
    SoldierOf(user)->DeathNumber = 2;
    const nlohmann::json me = combat::WeaponReport(*user->Move);
    EXPECT_EQ(me["loadout"], nlohmann::json({"M16", "Glock18", "KNIFE", "Grenade"}));
    EXPECT_EQ(me["bag"], 1);
    EXPECT_EQ(me["inHand"]["name"], "M16");
    EXPECT_EQ(me["inHand"]["WeaponType"], 1);
    EXPECT_EQ(me["magazine"], user->WeaponItme->MaimAmmo);
    EXPECT_EQ(me["reserve"], user->WeaponItme->MinorAmmo);
    EXPECT_EQ(me["kills"], 1);
    EXPECT_EQ(me["deaths"], 2);
    EXPECT_EQ(me["streak"], 1);
    const nlohmann::json feed = combat::KillFeedReport(hud.get());
    ASSERT_EQ(feed.size(), 1u);
    EXPECT_EQ(feed[0]["killer"], "User");
    EXPECT_EQ(feed[0]["victim"], "Enemy");
    EXPECT_EQ(feed[0]["headshot"], true);
}

}  // namespace
