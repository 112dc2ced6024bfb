// The firing routines with the real weapon models and their clip events: the fire interval against
// long frames, reloads finished by their event, the shotgun shell by shell, the melee combo window,
// and a user facing a standing bot who fires each routine once.
#include <gtest/gtest.h>

#include <string>

#include "combat/frame/weapon_frame.h"
#include "combat/pool/pooled_items.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "save/records.h"
#include "tests/combat/frame/frame_fixture.h"

namespace {

using combat::WeaponFrame;
using combat_test::FrameTest;
using engine::Vector3;

class FiringTest : public FrameTest {
  protected:
    // The user, holding `main` (or the kind `kind` of the bag) drawn, facing +z from the origin.
    WeaponFrame* UserWith(const std::string& main, std::uint8_t kind = WeaponFrame::kMain,
                          const std::string& minor = "沙漠之鹰", const std::string& melee = "KNIFE") {
        // The bag goes into the store before the soldier is added, because the weapon frame starts
        // on the frame after that.
        StoreBag(1, main, minor, melee, "Grenade");
        // A match the test has already started is kept, as in the test that runs through the
        // routines. A second StartMatch would replace `match` and add another pool.
        if (!match) StartMatch();
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
        // The weapon frame has to be started before Minor_() or Melee_() can switch it.
        Frames(1);
        if (kind == WeaponFrame::kMinor) frame->Minor_();
        if (kind == WeaponFrame::kMelee) frame->Melee_();
        Drawn(frame);
        // This writes to the weapon in hand, so it has to come after the switch. A weapon drawn
        // later in the test keeps its own two values.
        frame->WeaponItme->Ballistic_X = frame->WeaponItme->Ballistic_Y = 0.0f;
        return frame;
    }
    // A standing enemy bot `distance` ahead, facing the user.
    combat_test::StandInSoldier* BotAhead(float distance) {
        // The bot stands on +z, so a yaw of 180 degrees turns it back towards the user at the
        // origin.
        WeaponFrame* bot = AddSoldier({.name = "Enemy",
                                       .camp = combat::Playercamp::BL,
                                       .position = {0, 0, distance},
                                       .yaw = 180.0f,
                                       .hitBoxes = true});
        Frames(1);
        return SoldierOf(bot);
    }
    int Shots(WeaponFrame* frame, int frames, float dt) {
        // Shots are counted as the fall of the magazine, so the result holds only while no reload
        // finishes during these frames. A magazine going from 30 to 24 reads as 6 shots.
        const int before = frame->WeaponItme->MaimAmmo;
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(dt);
        return before - frame->WeaponItme->MaimAmmo;
    }
    int FeedRows() const { return HudAt("KillRecord/Viewport/Content")->transform()->childCount(); }
};

TEST_F(FiringTest, HoldingTheTriggerFiresOneShotPerIntervalAndNeverMoreThanOneAFrame) {
    WeaponFrame* frame = UserWith("M16");
    frame->WeaponItme->ShotTime = 0.1f;
    // With no reserve, a reload cannot refill the magazine and upset the four counts below, which
    // add up to 16 shots.
    frame->WeaponItme->MinorAmmo = 0;
    frame->IsShotDown();
    EXPECT_EQ(Shots(frame, 1, 0.02f), 1) << "the first shot of a pull leaves at once";
    EXPECT_EQ(Shots(frame, 30, 0.02f), 6) << "0.6 s at 0.1 s a shot";
    // Each of these frames spans two and a half intervals. Catching up on elapsed time would give
    // about 12 shots in 1.25 s, whereas one shot a frame gives 5.
    EXPECT_EQ(Shots(frame, 5, 0.25f), 5) << "frames longer than the interval: one shot each";
    frame->WeaponItme->ShotTime = 0.0f;
    // The frame has a ShotTime of its own beside the weapon's. Both are cleared so that nothing
    // carried over from the earlier shots can hold back the next four.
    frame->ShotTime = 0.0f;
    EXPECT_EQ(Shots(frame, 4, 0.02f), 4) << "no interval at all still fires once a frame";
}

TEST_F(FiringTest, TheFirstShotOfAPullIsAccurateAndReleasingRestoresIt) {
    WeaponFrame* frame = UserWith("M16");
    // A short interval makes sure that several shots fall into the twenty frames below, which is
    // what moves ShotCD past 1.
    frame->WeaponItme->ShotTime = 0.05f;
    frame->IsShotDown();
    Frames(1);
    EXPECT_EQ(frame->ShotCD, 1);
    Frames(20);
    EXPECT_GT(frame->ShotCD, 1);
    frame->IsShotUp();
    Frames(1);
    EXPECT_EQ(frame->ShotCD, 0);
}

TEST_F(FiringTest, AnEmptyMagazineReloadsAndTheEventAtTheEndOfTheClipRefillsIt) {
    WeaponFrame* frame = UserWith("M16");
    combat::WeaponItme& w = *frame->WeaponItme;
    // Neither the trigger nor the reload button is pressed in this part, so the reload has to
    // start from the empty magazine alone.
    w.MaimAmmo = 0;
    w.MinorAmmo = 45;
    Frames(3);
    EXPECT_TRUE(
        frame->ModelOf(WeaponFrame::kMain)->GetComponent<engine::anim::Animation>()->IsPlaying("Reload"));
    Frames(30);
    EXPECT_EQ(w.MaimAmmo, 0) << "nothing is in before the clip's event";
    // Polls for the clip's event. The limit of 400 frames turns an event that never comes into a
    // failed expectation instead of an endless loop.
    for (int i = 0; i < 400 && w.MaimAmmo == 0; ++i) Frames(1);
    EXPECT_EQ(w.MaimAmmo, w.Hid_MaimAmmo);
    // The refill is paid for by the reserve: a magazine of 30 would leave 15 of the 45. The
    // reserve must be at least one full magazine for this sum to hold.
    EXPECT_EQ(w.MinorAmmo, 45 - w.Hid_MaimAmmo);
    auto* anim = frame->ModelOf(WeaponFrame::kMain)->GetComponent<engine::anim::Animation>();
    // The magazine fills before the clip is over, so the rest of the clip is waited out before the
    // trigger is tried.
    for (int i = 0; i < 60 && anim->IsPlaying("Reload"); ++i) Frames(1);
    frame->IsShotDown();
    EXPECT_EQ(Shots(frame, 1, 1.0f / 60), 1);
}

TEST_F(FiringTest, WithoutReserveARifleStaysSilentAndAPistolPlaysItsReloadInVain) {
    WeaponFrame* frame = UserWith("M16");
    frame->WeaponItme->MaimAmmo = 0;
    frame->WeaponItme->MinorAmmo = 0;
    frame->IsShotDown();
    // The trigger and the reload button are held together, so neither way of asking for a reload
    // may start the clip.
    frame->IsReloadDown();
    Frames(10);
    auto* anim = frame->ModelOf(WeaponFrame::kMain)->GetComponent<engine::anim::Animation>();
    EXPECT_FALSE(anim->IsPlaying("Reload"));
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, 0);
    frame->IsShotUp();
    frame->IsReloadtUp();
    frame->Minor_();
    Drawn(frame);
    // WeaponItme now refers to the pistol, which has its own ammunition. Emptying the rifle above
    // did not touch it.
    frame->WeaponItme->MaimAmmo = 0;
    frame->WeaponItme->MinorAmmo = 0;
    frame->IsReloadDown();
    Frames(2);
    EXPECT_TRUE(
        frame->ModelOf(WeaponFrame::kMinor)->GetComponent<engine::anim::Animation>()->IsPlaying("Reload"));
    frame->IsReloadtUp();
    // Gives the pistol's reload time to run through. With an empty reserve the magazine must still
    // read 0 afterwards.
    Frames(240);
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, 0);
}

TEST_F(FiringTest, TheShotgunLoadsShellByShellAndAShotInBetweenKeepsTheShellsLoaded) {
    WeaponFrame* frame = UserWith("XM1014");
    combat::WeaponItme& w = *frame->WeaponItme;
    // One shell is left in, so this reload is asked for by the button and not by an empty
    // magazine.
    w.MaimAmmo = 1;
    frame->IsReloadDown();
    Frames(2);
    frame->IsReloadtUp();
    // Taken after the button is released, as the base for the loop: going from 1 to 3 within one
    // frame would break the limit of one more than `loaded`.
    int loaded = w.MaimAmmo;
    for (int i = 0; i < 300 && w.MaimAmmo < 4; ++i) {
        Frames(1);
        EXPECT_LE(w.MaimAmmo, loaded + 1) << "one shell at a time";
        loaded = w.MaimAmmo;
    }
    ASSERT_GE(w.MaimAmmo, 4);
    const int before = w.MaimAmmo;
    // The shot comes while the reload is still running. With 4 loaded, 3 must remain, both now and
    // 120 frames later.
    frame->IsShotDown();
    Frames(1);
    EXPECT_EQ(w.MaimAmmo, before - 1);
    EXPECT_FALSE(frame->isShot) << "one shot per press";
    Frames(120);
    EXPECT_EQ(w.MaimAmmo, before - 1) << "the shot stopped the shell loop";
}

TEST_F(FiringTest, HoldingTheTriggerWithABladeChainsTheCombosAndLettingGoBreaksTheChain) {
    WeaponFrame* frame = UserWith("M16", WeaponFrame::kMelee);
    auto* anim = frame->ModelOf(WeaponFrame::kMelee)->GetComponent<engine::anim::Animation>();
    frame->IsShotDown();
    Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Combo_1"));
    bool second = false;
    // Combo_2 plays for a limited time, so it is looked for after each frame and the loop stops at
    // the first sighting.
    for (int i = 0; i < 120 && !second; ++i) {
        Frames(1);
        second = anim->IsPlaying("Combo_2");
    }
    EXPECT_TRUE(second) << "the window Combo_1 opens lets Combo_2 follow";
    // Waits for Combo_2 to end with the trigger still held. The extra frame after the loop gives
    // the next clip its chance to start.
    for (int i = 0; i < 120 && anim->IsPlaying("Combo_2"); ++i) Frames(1);
    Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Combo_1")) << "and Combo_1 after it";

    // isToCombo_2 is the flag that lets the second combo follow. Letting go only once it is up
    // tests a release inside the window, not before it.
    for (int i = 0; i < 120 && !frame->WeaponItme->isToCombo_2; ++i) Frames(1);
    frame->IsShotUp();
    for (int i = 0; i < 120 && anim->IsPlaying("Combo_1"); ++i) Frames(1);
    Frames(1);
    EXPECT_FALSE(frame->WeaponItme->isToCombo_2) << "released in the window";
    frame->IsShotDown();
    Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Combo_1")) << "the chain starts over";
    frame->IsShotUp();
    // Changes the blade's attack from the combos to the heavy one, which shows as SetMelee_ 1 and
    // then as the Bigshot clip.
    frame->Melee0();
    EXPECT_EQ(frame->SetMelee_, 1);
    // A combo clip still playing is waited out first, so that the press below meets an idle blade.
    for (int i = 0; i < 120 && (anim->IsPlaying("Combo_1") || anim->IsPlaying("Combo_2")); ++i) Frames(1);
    frame->IsShotDown();
    Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Bigshot"));
}

// One row of the table below: the weapon, the bag slot it is stored and drawn from, whether it
// needs blade range, and how many separate hits one shot makes.
struct Routine {
    const char* weapon;
    std::uint8_t kind;
    bool melee;
    int pellets;
};

// The user faces a standing bot and fires once: its health falls by the weapon's damage plus the
// box's bonus (per pellet), and a shot that takes it to 0 is credited once, with its feed row and
// the counters.
TEST_F(FiringTest, EachRoutineHitsABotAheadForTheWeaponsDamagePlusTheBoxsBonusAndTheKillIsCreditedOnce) {
    for (const Routine r :
         {Routine{"M16", WeaponFrame::kMain, false, 1}, Routine{"征服者", WeaponFrame::kMain, false, 1},
          Routine{"AWM", WeaponFrame::kMain, false, 1}, Routine{"XM1014", WeaponFrame::kMain, false, 5},
          Routine{"沙漠之鹰", WeaponFrame::kMinor, false, 1},
          Routine{"KNIFE", WeaponFrame::kMelee, true, 1}}) {
        SCOPED_TRACE(r.weapon);
        // The kill counters live in the stored preferences and the combat log in the match.
        // Without a new start, the second weapon would find the first one's kill already counted.
        FreshEngine();
        StartMatch();
        // The weapon under test goes into the slot of its kind and the other slots keep ordinary
        // weapons, so the bag is complete in every row.
        const std::string main = r.kind == WeaponFrame::kMain ? r.weapon : "M16";
        WeaponFrame* user = UserWith(main, r.kind, r.kind == WeaponFrame::kMinor ? r.weapon : "沙漠之鹰",
                                     r.melee ? r.weapon : "KNIFE");
        ASSERT_EQ(user->FrontWeaponName, r.weapon);
        combat_test::StandInSoldier* bot = BotAhead(r.melee ? 1.2f : 3.0f);
        const int hit = user->WeaponItme->MainDamage + 60;  // the head box's bonus: the eye is level with it
        // The health equals what one full shot takes, so the bot dies only if all pellets land on
        // the head. For the shotgun that is five times `hit`; four pellets would leave one `hit`
        // over.
        bot->HP = hit * r.pellets;

        user->IsShotDown();
        // A blade keeps its trigger held until the blow lands, while guns are released after their
        // first frame. The 90 frames bound the wait for either.
        for (int i = 0; i < 90 && bot->HP > 0; ++i) {
            Frames(1);
            if (!r.melee) user->IsShotUp();  // a scoped rifle fires on release; the others have shot by now
        }
        user->IsShotUp();
        EXPECT_EQ(bot->HP, 0);
        EXPECT_EQ(bot->ModelAnimation, "Dead_Head");
        EXPECT_EQ(match->kills, (std::vector<std::string>{"GR"}));
        EXPECT_EQ(user->Move->KillNumber, 1);
        EXPECT_EQ(user->KillNumber, 1) << "a headshot opens the streak";
        EXPECT_GE(user->HandType, 9);
        EXPECT_EQ(SoldierOf(user)->voices, (std::vector<std::string>{"Headshot_"}));
        EXPECT_EQ(match->serviceKills, 1);
        EXPECT_EQ(engine::Prefs::GetInt(save::records::kFrontKill), 1);
        EXPECT_EQ(engine::Prefs::GetInt(save::records::kAllKill), 1);
        EXPECT_EQ(HudAt("KillDisplay")->transform()->childCount(), 1);
        ASSERT_EQ(FeedRows(), 1);
        auto* row = HudAt("KillRecord/Viewport/Content")
                        ->transform()
                        ->GetChild(0)
                        ->gameObject()
                        ->GetComponent<combat::KillRecord>();
        EXPECT_EQ(row->Text_0->text, "User");
        EXPECT_EQ(row->Text_1->text, "Enemy");
        EXPECT_TRUE(row->Hand->activeSelf()) << "the headshot mark";
        EXPECT_LE(user->CrossHairRedByte, 7) << "the crosshair marks the hit";
        // The combat log of the run report: each hit with its damage, then the one kill.
        int kills = 0;
        for (const combat::CombatEntry& e : match->CombatLog()) {
            EXPECT_EQ(e.shooter, "User");
            EXPECT_EQ(e.victim, "Enemy");
            EXPECT_EQ(e.weapon, r.weapon);
            EXPECT_EQ(e.part, "Head");
            if (e.kind == "hit") {
                EXPECT_EQ(e.damage, hit);
            }
            kills += e.kind == "kill";
        }
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(match->CombatLog().back().kind, "kill");
    }
}

TEST_F(FiringTest, AChestHitTakesTheChestsBonusAndAHeavyBladeItsOwnDamage) {
    WeaponFrame* user = UserWith("M16");
    combat_test::StandInSoldier* bot = BotAhead(3.0f);
    // Lowers the eye to the centre of the chest box, which reaches from 0.9 to 1.5. The head
    // sphere starts at 1.4, so a level shot passes below it.
    SoldierOf(user)->eye->set_localPosition({0, 1.2f, 0});
    const int damage = user->WeaponItme->MainDamage;
    user->IsShotDown();
    Frames(1);
    user->IsShotUp();
    EXPECT_EQ(bot->HP, 100 - (damage + 4));
    EXPECT_EQ(bot->flinches, 1);
    EXPECT_EQ(match->kills.size(), 0u) << "no kill above 0";

    user->Melee_();
    Drawn(user);
    // Brings the bot from 3 m to 1.2 m, the distance at which the blade is used in the test above.
    bot->transform()->set_position({0, 0, 1.2f});
    user->Melee0();  // heavy
    // Undoes the rifle hit, so the loop below can take any value other than 100 as the blade's
    // blow.
    bot->HP = 100;
    user->IsShotDown();
    for (int i = 0; i < 120 && bot->HP == 100; ++i) Frames(1);
    user->IsShotUp();
    EXPECT_EQ(bot->HP, 100 - (user->WeaponItme->KinfeDamage + 4));
}

}  // namespace
