// Dropped weapons: the drop button's pickup, taking a pickup by walking over it (the hidden model
// of the weapon one dropped comes back; another weapon replaces it), soldiers who carry that kind
// already, bots, the lifetime and the dying soldier's drop.
#include <gtest/gtest.h>

#include <string>

#include "combat/frame/weapon_frame.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "tests/combat/frame/thrown_fixture.h"

namespace {

using combat::WeaponFrame;
using combat::WeaponQV;
using combat_test::StandInSoldier;
using engine::Vector3;

// Drops weapons onto a floor and moves soldiers onto them to see who takes what. A pickup comes
// either from the player's own drop button or straight from a pool template, and the tests let it
// land before someone steps on it. SetUp gives the player a low leg box, since a pickup on the
// ground is met at that height. A taken or expired pickup is recognised by being parked in the
// pool.
class PickupTest : public combat_test::ThrownTest {
  protected:
    void SetUp() override {
        ThrownTest::SetUp();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
        StartMatch();
        Floor();
        frame = AddSoldier({.name = "User", .player = true, .hitBoxes = true});
        Frames(1);
        me = SoldierOf(frame);
        AddLegs(me);
    }
    // Drops the weapon in hand and waits, far away, until the pickup has landed.
    WeaponQV* DropAndStepAway() {
        // The player moves off at once so that he cannot take the falling weapon back. The wait
        // ends after 180 frames even if the pickup has not landed, so a caller that depends on
        // landing checks isStart. Null means that nothing was dropped.
        frame->G();
        WeaponQV* pickup = Pickups().empty() ? nullptr : Pickups().back();
        if (!pickup) return nullptr;
        me->transform()->set_position({0, 0, -20});
        for (int i = 0; i < 180 && !pickup->isStart; ++i) Frames(1);
        return pickup;
    }
    // Walks `soldier` onto the pickup.
    void WalkOnto(combat::Soldier* soldier, const WeaponQV* pickup) {
        // Only x and z come from the pickup, which keeps the soldier's feet on the floor whatever
        // height it rests at. The frames that follow let the contact take effect.
        const Vector3 at = pickup->transform()->position();
        soldier->transform()->set_position({at.x, 0, at.z});
        Frames(3);
    }
    // The template's name is the weapon's with "_P" added, such as "AK47_P". The 7 and 21 rounds
    // are fixed, so a test can tell them from a fresh weapon's ammunition.
    WeaponQV* Drop(const std::string& weapon, const Vector3& at, bool disappears = true) {
        engine::GameObject* go =
            combat::DropWeaponPickup({.pickup = combat::PoolTemplates::Get(scene(), weapon + "_P"),
                                      .position = at,
                                      .rotation = engine::Quaternion::identity(),
                                      .MaimAmmo = 7,
                                      .MinorAmmo = 21,
                                      .isDis = disappears});
        return go ? go->GetComponent<WeaponQV>() : nullptr;
    }

    WeaponFrame* frame = nullptr;
    StandInSoldier* me = nullptr;
};

TEST_F(PickupTest, TheDroppedWeaponCarriesItsAmmunitionAndTakingItBackReusesTheHiddenModel) {
    frame->WeaponItme->MaimAmmo = 11;
    frame->WeaponItme->MinorAmmo = 44;
    engine::GameObject* hidden = frame->ModelOf(WeaponFrame::kMain);
    WeaponQV* pickup = DropAndStepAway();
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(pickup->isStart) << "it landed";
    EXPECT_EQ(pickup->WeaponName, "M16");
    EXPECT_EQ(pickup->MainAmmo, 11);
    EXPECT_EQ(pickup->MinorAmmo, 44);
    EXPECT_TRUE(frame->FrontBagMain.empty());
    EXPECT_FALSE(hidden->activeSelf());
    // If the pickup failed to hand over its own 11 rounds, this 3 would show in the checks below.
    frame->WeaponItme->MaimAmmo = 3;  // the pistol's, now in hand
    // Hidden by hand, so that only the pickup can have brought the button back.
    HudAt("Android/SelectMainButton")->SetActive(false);
    WalkOnto(me, pickup);
    EXPECT_TRUE(Parked(pickup));
    EXPECT_EQ(frame->FrontBagMain, "M16");
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain);
    EXPECT_EQ(frame->ModelOf(WeaponFrame::kMain), hidden) << "no new model";
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, 11);
    EXPECT_EQ(frame->WeaponItme->MinorAmmo, 44);
    EXPECT_EQ(frame->SelectA, WeaponFrame::kMain);
    EXPECT_EQ(frame->SelectB, WeaponFrame::kMinor);
    EXPECT_TRUE(HudAt("Android/SelectMainButton")->activeSelf());
}

TEST_F(PickupTest, AnotherWeaponGetsNewModelsInPlaceOfTheHiddenOnes) {
    // Handles turn false once their object is destroyed, so the test can ask about the old models
    // at the end without touching freed memory.
    engine::Handle<engine::GameObject> hidden = frame->ModelOf(WeaponFrame::kMain);
    engine::Handle<engine::GameObject> hidden3P = frame->Model3POf(WeaponFrame::kMain);
    ASSERT_NE(DropAndStepAway(), nullptr);
    // With the knife in hand, the later check on WeaponType proves that the pickup itself brings
    // the main weapon out.
    frame->Melee_();
    WeaponQV* ak = Drop("AK47", {0, 0.3f, 5});
    for (int i = 0; i < 120 && !ak->isStart; ++i) Frames(1);
    WalkOnto(me, ak);
    Frames(1);
    EXPECT_EQ(frame->FrontBagMain, "AK47");
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain);
    ASSERT_NE(frame->ModelOf(WeaponFrame::kMain), nullptr);
    EXPECT_EQ(frame->ModelOf(WeaponFrame::kMain)->name(), "AK47");
    EXPECT_EQ(frame->Model3POf(WeaponFrame::kMain)->name(), "AK47");
    EXPECT_EQ(frame->FrontWeaponName, "AK47");
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, 7);
    EXPECT_EQ(frame->WeaponItme->MinorAmmo, 21);
    EXPECT_FALSE(hidden) << "the dropped M16 is gone for good";
    EXPECT_FALSE(hidden3P);
}

TEST_F(PickupTest, ASoldierWhoCarriesThatKindWalksOverItAndABotWithoutOneTakesIt) {
    WeaponQV* ak = Drop("AK47", {0, 0.3f, 5});
    for (int i = 0; i < 120 && !ak->isStart; ++i) Frames(1);
    WalkOnto(me, ak);
    EXPECT_FALSE(Parked(ak)) << "the user still carries the M16";
    EXPECT_EQ(frame->FrontBagMain, "M16");

    WeaponFrame* bot = AddSoldier({.name = "Bot", .position = {0, 0, -30}, .hitBoxes = true});
    Frames(1);
    AddLegs(SoldierOf(bot));
    // Both slots are emptied: the free main slot lets the bot take the rifle, and the missing
    // pistol makes the knife its second choice.
    bot->FrontBagMain.clear();
    bot->FrontBagMinor.clear();
    // The user leaves first, so that the bot alone stands on the pickup.
    me->transform()->set_position({0, 0, -40});
    Frames(1);
    WalkOnto(SoldierOf(bot), ak);
    EXPECT_TRUE(Parked(ak));
    EXPECT_EQ(bot->FrontBagMain, "AK47");
    EXPECT_EQ(bot->WeaponType, WeaponFrame::kMain);
    EXPECT_EQ(bot->SelectA, WeaponFrame::kMain);
    EXPECT_EQ(bot->SelectB, WeaponFrame::kMelee) << "no pistol to pair with";
}

TEST_F(PickupTest, AMinorPickupPairsWithTheMainWeapon) {
    // The pistol has to be in hand, because the drop button lets go of the current weapon. The
    // main weapon then takes its place until the pistol is picked up again.
    frame->Minor_();
    WeaponQV* pistol = DropAndStepAway();
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->WeaponType, WeaponFrame::kMinor);
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain);
    WalkOnto(me, pistol);
    EXPECT_EQ(frame->FrontBagMinor, "Glock18");
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMinor);
    EXPECT_EQ(frame->SelectA, WeaponFrame::kMain);
    EXPECT_EQ(frame->SelectB, WeaponFrame::kMinor);
}

TEST_F(PickupTest, APickupLeavesAfterTenSecondsUnlessItWasDroppedToStay) {
    WeaponQV* goes = Drop("AK47", {5, 0.3f, 5});
    WeaponQV* stays = Drop("M4A1", {-5, 0.3f, 5}, false);
    ASSERT_NE(stays, nullptr);
    Step(9.5f);
    EXPECT_FALSE(Parked(goes));
    // The total is now 10.5 seconds, just past the ten-second lifetime that 9.5 had not reached.
    // The pickup dropped with isDis false outlives it.
    Step(1.0f);
    EXPECT_TRUE(Parked(goes));
    EXPECT_FALSE(Parked(stays));
    // Back out of the pool, a pickup disappears again whoever dropped it before.
    frame->G();
    EXPECT_TRUE(Pickups().back()->isDis);
}

TEST_F(PickupTest, ADropWithoutAPickupTemplateIsSaidAndDropsNothing) {
    engine::LogCapture log;
    // Empty arguments carry no template, so the call returns null and logs the reason. The capture
    // is created beforehand to catch that message.
    EXPECT_EQ(combat::DropWeaponPickup({}), nullptr);
    EXPECT_TRUE(log.Contains("nothing drops"));
}

}  // namespace
