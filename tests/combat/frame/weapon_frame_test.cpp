// The weapon frame on stand-in soldiers and a stand-in match with the real weapon models: which
// weapon a mode starts with, drawing and switching, the quick-switch pair, the touch-layout
// editor's lock, the names the dispatch cannot serve, and what the frame writes into its soldier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/frame/weapon_frame.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "tests/combat/frame/frame_fixture.h"

namespace {

using combat::WeaponFrame;
using combat_test::FrameTest;
using combat_test::SoldierSetup;

// Each test sets up a match through the fixture, adds one soldier and drives that soldier's frame
// through the calls a player's input would make. The results are read from the frame's own fields,
// the HUD and the soldier, since a switch has to reach all three. Bags and preferences are stored
// before User(), which starts the match and runs one frame. A test that builds a second match in
// the same body calls FreshEngine() first, so nothing carries over.
class WeaponFrameTest : public FrameTest {
  protected:
    // The frame run here lies between adding the soldier and the first check, so the tests see a
    // weapon already in hand. The default mode is the one that allows all four kinds.
    WeaponFrame* User(const std::string& mode = "团队模式") {
        StartMatch(mode);
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
        Frames(1);
        return frame;
    }
    // Slots count from 1 in the order main, minor, melee, grenade. An icon without a sprite gives
    // an empty string, which the tests read as "not shown". The slot must exist in the HUD,
    // because neither the object nor its image is checked before use.
    std::string StripSprite(int slot) const {
        auto* image =
            HudAt("SelectUIAnimatoin/UI_00" + std::to_string(slot))->GetComponent<engine::ui::Image>();
        return image->sprite ? image->sprite->name : "";
    }
};

TEST_F(WeaponFrameTest, TheUserStartsWithTheStoredBagsModelsAndTheHudShowsTheWeaponInHand) {
    // The four names go in by kind: main, minor, melee, grenade.
    StoreBag(2, "AK47", "沙漠之鹰", "屠龙", "闪光弹");
    WeaponFrame* frame = User();
    EXPECT_EQ(frame->FrontBagMain, "AK47");
    EXPECT_EQ(frame->FrontBagGrenade, "闪光弹");
    ASSERT_EQ(frame->WeaponType, WeaponFrame::kMain);
    // Fatal, because the checks below read through this pointer.
    ASSERT_TRUE(frame->WeaponItme);
    EXPECT_EQ(frame->ModelOf(WeaponFrame::kMain)->name(), "AK47");
    EXPECT_TRUE(frame->ModelOf(WeaponFrame::kMain)->activeSelf());
    EXPECT_FALSE(frame->ModelOf(WeaponFrame::kMinor)->activeSelf());
    EXPECT_EQ(frame->Model3POf(WeaponFrame::kMinor)->name(), "沙漠之鹰");
    EXPECT_TRUE(frame->WeaponItme->GetComponent<engine::anim::Animation>()) << "a real model with its clips";
    EXPECT_EQ(HudAt("WeaponDown/WeaponText")->GetComponent<engine::ui::Text>()->text, "AK47");
    // The weapon's name is checked straight after User(), the ammunition text only after one more
    // frame.
    Frames(1);
    EXPECT_EQ(HudAt("WeaponDown/AMMOUI/MainText")->GetComponent<engine::ui::Text>()->text,
              std::to_string(frame->WeaponItme->Hid_MaimAmmo));
    // Speed and jump are compared with the weapon's own values rather than fixed numbers, so
    // retuning a weapon does not break the test.
    EXPECT_EQ(SoldierOf(frame)->maxSpeed, frame->WeaponItme->MoveSpeed);
    EXPECT_EQ(SoldierOf(frame)->jumpForce, frame->WeaponItme->JumpHight);
}

TEST_F(WeaponFrameTest, KnivesAndPistolsOnlyStartWithTheirWeaponAndTheStripShowsWhatTheModeAllows) {
    struct Case {
        const char* mode;
        std::uint8_t kind;
        bool mainIcon, minorIcon, grenadeIcon;
    };
    // The pistol mode, for example, starts with the minor kind and hides only the main icon, while
    // the knife mode leaves nothing but the melee icon.
    for (const Case c : {Case{"团队模式", WeaponFrame::kMain, true, true, true},
                         Case{"手枪战", WeaponFrame::kMinor, false, true, true},
                         Case{"刀战模式", WeaponFrame::kMelee, false, false, false}}) {
        FreshEngine();
        WeaponFrame* frame = User(c.mode);
        EXPECT_EQ(frame->WeaponType, c.kind) << c.mode;
        EXPECT_EQ(frame->FrontWeaponName, frame->NameOf(c.kind));
        EXPECT_EQ(!StripSprite(1).empty(), c.mainIcon) << c.mode;
        EXPECT_EQ(!StripSprite(2).empty(), c.minorIcon) << c.mode;
        EXPECT_FALSE(StripSprite(3).empty()) << "the melee icon always shows";
        EXPECT_EQ(!StripSprite(4).empty(), c.grenadeIcon) << c.mode;
        // The flag is set by hand and acted on in the next frame. In the knife mode the blade is
        // already in hand, so there the check shows only that it stays.
        frame->isEnd = true;
        Frames(1);
        EXPECT_EQ(frame->WeaponType, WeaponFrame::kMelee) << "a finished match puts the knife in hand";
    }
}

TEST_F(WeaponFrameTest, TheQuickSwitchGoesBackToTheKindUsedBefore) {
    WeaponFrame* frame = User();
    EXPECT_EQ(frame->SelectA, WeaponFrame::kMain);
    EXPECT_EQ(frame->SelectB, WeaponFrame::kMinor);
    // A real switch moves the kind in hand to SelectB and puts the new one in SelectA: (main,
    // minor) becomes (grenade, main).
    frame->Grenade_();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kGrenade);
    EXPECT_EQ(frame->SelectA, WeaponFrame::kGrenade);
    EXPECT_EQ(frame->SelectB, WeaponFrame::kMain);
    // The button draws whichever of the pair is not in hand: main now, grenade on the next press.
    frame->SelectWeaponButton();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain);
    frame->SelectWeaponButton();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kGrenade) << "the pair itself stays";
    frame->Melee_();
    // If the repeated call were treated as a switch, the pair would become (melee, melee) and the
    // way back to the grenade would be lost.
    frame->Melee_();
    EXPECT_EQ(frame->SelectA, WeaponFrame::kMelee) << "a switch to the kind in hand changes nothing";
    EXPECT_EQ(frame->SelectB, WeaponFrame::kGrenade);
}

TEST_F(WeaponFrameTest, DroppingThePistolEmptiesItsSlotAndTheQuickSwitchOnlyRefreshesAfterwards) {
    WeaponFrame* frame = User();
    // G() drops what is in hand, so the pistol has to be drawn first.
    frame->Minor_();
    frame->G();
    EXPECT_TRUE(frame->FrontBagMinor.empty());
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain);
    // The drop leaves the pair at 2 and 3 although the main weapon is now in hand, so the button
    // below finds no partner to draw.
    EXPECT_EQ(frame->SelectA, 2);
    EXPECT_EQ(frame->SelectB, 3);
    EXPECT_FALSE(frame->isSelectBAG);
    frame->SelectWeaponButton();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain) << "the main kind is in neither place of the pair";
    frame->Minor_();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMain) << "no pistol to switch to";
    frame->Melee_();
    frame->G();
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMelee) << "a blade is never dropped";
}

TEST_F(WeaponFrameTest, WhileTheTouchLayoutEditorIsOpenFireAndSwitchesChangeNothing) {
    WeaponFrame* frame = User();
    // Set only after User(), so the main weapon is already drawn and any change must come from the
    // three calls below.
    frame->isInSetButton = true;
    frame->Minor_();
    frame->SelectWeaponButton();
    frame->IsShotDown();
    EXPECT_EQ(frame->FrontWeaponName, frame->FrontBagMain);
    EXPECT_TRUE(frame->ModelOf(WeaponFrame::kMain)->activeSelf());
    EXPECT_FALSE(frame->ModelOf(WeaponFrame::kMinor)->activeSelf());
    EXPECT_FALSE(frame->isShot);
    // The list records each trigger message, so an empty one proves the soldier was never told,
    // not merely that the last message was a release.
    EXPECT_TRUE(SoldierOf(frame)->fireButtonHeld.empty());
}

TEST_F(WeaponFrameTest, ANameTheCatalogueLacksOrAWeaponInTheWrongSlotIsShownButNeverFires) {
    struct Case {
        const char* main;
        const char* why;
    };
    for (const Case c :
         {Case{"AK-74", "not in the catalogue"}, Case{"Glock18", "a pistol in the main slot"}}) {
        FreshEngine();
        StoreBag(1, c.main, "Glock18", "KNIFE", "Grenade");
        WeaponFrame* frame = User();
        ASSERT_EQ(frame->FrontWeaponName, c.main) << c.why;
        EXPECT_EQ(HudAt("WeaponDown/WeaponText")->GetComponent<engine::ui::Text>()->text, c.main);
        // Read before the trigger is pulled, so the comparison holds whatever magazine the shown
        // model has.
        const int magazine = frame->WeaponItme->MaimAmmo;
        frame->IsShotDown();
        // The trigger stays held throughout. A shorter wait could pass merely because the weapon
        // was still being drawn.
        Frames(60);
        EXPECT_EQ(frame->WeaponItme->MaimAmmo, magazine) << c.why;
        EXPECT_TRUE(frame->isSelectBAG) << c.why;
    }
}

TEST_F(WeaponFrameTest, EveryWeaponFindsItsOwnModelAndOnlyAnUnknownNameTakesTheFallbackWithANotice) {
    {
        engine::LogCapture log;
        // The first entry is where a lookup that takes index 0 for "not found" would go wrong. Its
        // damage of 28 against the fallback's 27 tells the two models apart.
        StoreBag(1, "黄金M4A1", "Glock18", "KNIFE", "Grenade");  // the first weapon of the catalogue
        WeaponFrame* frame = User();
        EXPECT_FALSE(log.Contains("未找到")) << log.Text();
        EXPECT_EQ(frame->WeaponItme->MainDamage, 28) << "its own numbers";
    }
    FreshEngine();
    // The first capture ended with its block, so this one holds only what the second match logs.
    engine::LogCapture log;
    StoreBag(1, "AK-74", "Glock18", "KNIFE", "Grenade");
    WeaponFrame* frame = User();
    EXPECT_TRUE(log.Contains("未找到：AK-74"));
    EXPECT_EQ(frame->WeaponItme->MainDamage, 27) << "the fallback model's numbers (M16)";
}

TEST_F(WeaponFrameTest, TheScopeOfASniperRifleTogglesOnPressAndAnySwitchLowersIt) {
    StoreBag(1, "AWM", "Glock18", "KNIFE", "Grenade");
    WeaponFrame* frame = User();
    // The weapon must be ready before the press, or the press might not count.
    Drawn(frame);
    frame->IsShotDown();
    Frames(1);
    EXPECT_EQ(frame->Sniper, 1);
    EXPECT_EQ(frame->SceneMainCamera->fieldOfView, 25.0f);
    EXPECT_TRUE(HudAt("SniperImage")->activeSelf());
    EXPECT_FALSE(HudAt("CrossHair")->activeSelf());
    // No frame runs after this call: the switch itself has to lower the scope.
    frame->Minor_();
    EXPECT_EQ(frame->Sniper, 0);
    EXPECT_FALSE(HudAt("SniperImage")->activeSelf());
}

TEST_F(WeaponFrameTest, TheRightHandMirrorsTheFirstPersonWeapon) {
    engine::Prefs::SetString("持枪手臂", "右手");
    WeaponFrame* frame = User();
    // Mirroring is a negative x scale. Only the sign is checked, which leaves the size free.
    EXPECT_LT(frame->transform()->localScale().x, 0.0f);
    FreshEngine();
    engine::Prefs::SetString("持枪手臂", "左手");
    frame = User();
    EXPECT_GT(frame->transform()->localScale().x, 0.0f);
}

TEST_F(WeaponFrameTest, ABotDrawsItsLoadoutAndKeepsItsModelsOutOfSight) {
    // User() would add a player, so the match and the bot are set up by hand.
    StartMatch();
    WeaponFrame* frame = AddSoldier({.name = "Bot"});
    Frames(1);
    EXPECT_FALSE(frame->FrontBagMain.empty());
    EXPECT_EQ(frame->FrontWeaponName, frame->FrontBagMain);
    // The bot's models are moved far away instead of being switched off, so distance is what shows
    // that they are hidden.
    EXPECT_GT(frame->transform()->localPosition().x, 9000.0f);
    EXPECT_FALSE(frame->BAG->enabled());
    EXPECT_EQ(frame->KillTargeetMax, WeaponFrame::kDefaultKillLimit);
}

TEST_F(WeaponFrameTest, TheTriggerTellsTheSoldierAndADeadSoldierLetsGo) {
    WeaponFrame* frame = User();
    frame->IsShotDown();
    frame->IsShotUp();
    // The whole list is compared, so a doubled press or release would fail as well.
    EXPECT_EQ(SoldierOf(frame)->fireButtonHeld, (std::vector<bool>{true, false}));
    frame->IsShotDown();
    // The trigger is still held here and IsShotUp() is not called again; the frame has to notice
    // the death by itself on its next update.
    SoldierOf(frame)->HP = 0;
    Frames(1);
    EXPECT_FALSE(frame->isShot);
    EXPECT_EQ(frame->ShotCD, 0);
}

}  // namespace
