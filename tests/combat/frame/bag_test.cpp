// Loadout bags in the match: the panel's buttons, equipping while it is still allowed, the modes
// that keep pictures, a stored bag number out of range, and a bot's random loadout.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "combat/frame/weapon_bag.h"
#include "combat/frame/weapon_frame.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "save/records.h"
#include "tests/combat/frame/frame_fixture.h"

namespace {

using combat::WeaponBAG;
using combat::WeaponFrame;
using combat_test::FrameTest;

// Starts matches with three stored bags that share no weapon, so the name of any equipped weapon
// tells which bag it came from.
class BagTest : public FrameTest {
  protected:
    // The bags and the front bag number are stored before the match starts, and the soldier is
    // added after that. One frame then runs before the frame component is handed to the test.
    WeaponFrame* User(const std::string& mode = "团队模式") {
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
        StoreBag(2, "AK47", "沙漠之鹰", "屠龙", "闪光弹");
        StoreBag(3, "AWM", "修罗", "龙啸", "烟雾弹");
        engine::Prefs::SetInt(save::records::kFrontBag, 1);
        StartMatch(mode);
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
        Frames(1);
        return frame;
    }
    // Puts the panel into its open state directly instead of through a key: shown, mouse look
    // banned and pictures refreshed. The tests then check that closing undoes the first two.
    void OpenPanel(WeaponFrame* frame) {
        HudAt("BagUI")->SetActive(true);
        frame->Move->isBanMouse = true;
        frame->BAG->UpdateBAGImage();
    }
    engine::ui::Button* ButtonAt(const std::string& path) {
        return HudAt(path)->GetComponent<engine::ui::Button>();
    }
    // An image without a sprite reads as an empty string, which lets tests check for "no picture"
    // without handling null.
    std::string Picture(const std::string& path) {
        auto* image = HudAt(path)->GetComponent<engine::ui::Image>();
        return image->sprite ? image->sprite->name : "";
    }
};

TEST_F(BagTest, TheConfirmButtonEquipsItsBagWithNewModelsAndTheCloseButtonOnlyCloses) {
    WeaponFrame* frame = User();
    OpenPanel(frame);
    EXPECT_TRUE(HudAt("BagUI/BAG 1 Button (1)")->activeSelf()) << "the bag in use is marked";
    EXPECT_FALSE(HudAt("BagUI/BAG 2 Button (1)")->activeSelf());
    EXPECT_FALSE(ButtonAt("BagUI/BAG 1 Button")->interactable());
    ButtonAt("BagUI/BAGEcsButton")->Press();
    EXPECT_FALSE(HudAt("BagUI")->activeSelf());
    EXPECT_FALSE(frame->Move->isBanMouse);
    EXPECT_EQ(frame->FrontBagMain, "M16");

    OpenPanel(frame);
    // The confirm button of a bag not in use starts hidden, so it is shown by hand before being
    // pressed.
    HudAt("BagUI/BAG 2 Button (1)")->SetActive(true);
    ButtonAt("BagUI/BAG 2 Button (1)")->Press();
    EXPECT_FALSE(HudAt("BagUI")->activeSelf());
    EXPECT_FALSE(frame->Move->isBanMouse);
    EXPECT_EQ(frame->FrontBagMain, "AK47");
    EXPECT_EQ(frame->FrontBagGrenade, "闪光弹");
    EXPECT_EQ(frame->FrontWeaponName, "AK47");
    // The choice must reach both the stored record and the live component; otherwise the next
    // match would start with the old bag.
    EXPECT_EQ(engine::Prefs::GetInt(save::records::kFrontBag), 2);
    EXPECT_EQ(frame->BAG->FrontBAG, 2);
    EXPECT_EQ(Picture("BagUI/BAGMain"), "ItemIcon_AK47");
    EXPECT_TRUE(HudAt("BagUI/BAG 2 Button (1)")->activeSelf());
    // A frame passes before the count so that the replaced models have time to go. Only children
    // carrying a WeaponItme are counted, one for each of the bag's four slots.
    Frames(1);
    int models = 0;
    for (engine::Transform* child : frame->transform()->children())
        if (child->gameObject()->GetComponent<combat::WeaponItme>()) ++models;
    EXPECT_EQ(models, 4) << "the old four are gone";
}

TEST_F(BagTest, EquippingTheBagInUseRefillsItsWeapons) {
    WeaponFrame* frame = User();
    // Three rounds stand for a partly used magazine; equipping the same bag must bring the count
    // back to Hid_MaimAmmo.
    frame->WeaponItme->MaimAmmo = 3;
    frame->BAG->DownBAG_1();
    Frames(1);
    // WeaponItme is read again here because equipping replaces the models, so a pointer kept from
    // before could refer to the old one.
    ASSERT_TRUE(frame->WeaponItme);
    EXPECT_EQ(frame->WeaponItme->MaimAmmo, frame->WeaponItme->Hid_MaimAmmo);
}

TEST_F(BagTest, KeysOneToThreeEquipWhileThePanelIsOpen) {
    WeaponFrame* frame = User();
    OpenPanel(frame);
    // Press and release go into separate frames, so the key is seen as held for a whole frame.
    engine::input::Input::state().Push(engine::input::InputEvent::KeyEvent(engine::KeyCode::Alpha3, true));
    Frames(1);
    engine::input::Input::state().Push(engine::input::InputEvent::KeyEvent(engine::KeyCode::Alpha3, false));
    Frames(1);
    EXPECT_EQ(frame->FrontBagMain, "AWM");
    EXPECT_FALSE(HudAt("BagUI")->activeSelf());
}

TEST_F(BagTest, TheKnivesOnlyModeKeepsThePicturesOfWeaponsItDoesNotUse) {
    WeaponFrame* frame = User("刀战模式");
    // The picture is compared with what was shown before the change, so the test does not depend
    // on what this mode displays at first.
    const std::string main = Picture("BagUI/BAGMain");
    frame->BAG->DownBAG_2();
    EXPECT_EQ(Picture("BagUI/BAGMain"), main);
    EXPECT_EQ(Picture("BagUI/BAGMelee"), "ItemIcon_屠龙");
    EXPECT_EQ(frame->WeaponType, WeaponFrame::kMelee);
}

TEST_F(BagTest, AStoredBagNumberOutOfRangeStartsWithNoNamesAndThePanelShowsNothing) {
    // 7 is out of range; the text "1" is no integer record, which reads as 0.
    for (const bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "text" : "7");
        // Each pass needs its own engine, or the records and soldiers of the first pass would
        // carry over into the second.
        FreshEngine();
        StoreBag(1, "M16", "Glock18", "KNIFE", "Grenade");
        if (asText) {
            engine::Prefs::SetString(save::records::kFrontBag, "1");
        } else {
            engine::Prefs::SetInt(save::records::kFrontBag, 7);
        }
        // Capturing begins before the match starts so that a message logged during start-up is not
        // missed.
        engine::LogCapture log;
        StartMatch();
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
        Frames(2);
        EXPECT_TRUE(frame->FrontBagMain.empty());
        EXPECT_TRUE(frame->FrontBagMinor.empty());
        EXPECT_TRUE(Picture("BagUI/BAGMain").empty());
        EXPECT_TRUE(log.Contains("names no bag; the user carries nothing")) << log.Text();
    }
}

TEST_F(BagTest, TheBagCanChangeOnlyUntilTheFirstShot) {
    WeaponFrame* frame = User();
    Frames(1);
    EXPECT_TRUE(frame->isSelectBAG);
    EXPECT_TRUE(HudAt("OpenBagUI")->activeSelf()) << "in the bag zone, before any shot";
    SoldierOf(frame)->inBagZone = false;
    Frames(1);
    EXPECT_FALSE(HudAt("OpenBagUI")->activeSelf());
    // Back in the zone before firing, so the shot is the only reason left for the prompt to stay
    // hidden at the end.
    SoldierOf(frame)->inBagZone = true;
    Drawn(frame);
    frame->IsShotDown();
    Frames(2);
    EXPECT_FALSE(frame->isSelectBAG);
    EXPECT_FALSE(HudAt("OpenBagUI")->activeSelf());
}

TEST_F(BagTest, ABotsDrawFollowsTheOddsAndKeepsItsAuthoredBladeAboutOneTimeInThree) {
    auto* bag = scene().CreateGameObject("Bot")->AddComponent<WeaponBAG>();
    // A fixed seed makes the draws repeat from run to run, so the tolerances below cannot fail by
    // chance on one run and pass on the next.
    engine::Random::InitState(11);
    std::map<std::string, int> mains, grenades;
    int keptBlade = 0;
    constexpr int kDraws = 6000;
    for (int i = 0; i < kDraws; ++i) {
        // The blade is put back before each draw, because a draw that does pick one overwrites it.
        // In BAG_1 the main weapon is at index 1, the sidearm at 2, the blade at 3 and the grenade
        // at 4.
        bag->BAG_1[3] = "authored";
        bag->BotStartRangeWeapon();
        ++mains[bag->BAG_1[1]];
        ++grenades[bag->BAG_1[4]];
        if (bag->BAG_1[3] == "authored") ++keptBlade;
        EXPECT_TRUE(bag->BAG_1[2] == "沙漠之鹰-QT" || bag->BAG_1[2] == "黄金沙漠之鹰" ||
                    bag->BAG_1[2] == "Glock18");
    }
    // (17/18)^18 of the draws match no candidate.
    EXPECT_NEAR(keptBlade / double(kDraws), 0.357, 0.03);
    EXPECT_NEAR(mains["AK47"] / double(kDraws), 0.10, 0.015) << "twice the chance of the others";
    EXPECT_NEAR(mains["M16"] / double(kDraws), 0.05, 0.012);
    // Indexing a map adds a missing key, so the reads above could raise this count; a main weapon
    // never drawn would already have failed its own frequency check.
    EXPECT_EQ(mains.size(), 18u);
    // 5/7 and 1/7 leave another 1/7 for grenades not checked by name. At 6000 draws the standard
    // deviation here is about 0.006, so a tolerance of 0.03 is roughly five times that.
    EXPECT_NEAR(grenades["Grenade"] / double(kDraws), 5.0 / 7.0, 0.03);
    EXPECT_NEAR(grenades["烟雾弹"] / double(kDraws), 1.0 / 7.0, 0.02);
}

}  // namespace
