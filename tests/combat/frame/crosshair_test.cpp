// The user's crosshair: it opens one picture per shot, closes one per frame once the trigger is
// up, shows values above 8 as 7, takes its shape and colour from the options and flashes red
// after a hit.
#include <gtest/gtest.h>

#include <string>

#include "combat/frame/weapon_frame.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "save/records.h"
#include "tests/combat/frame/frame_fixture.h"

namespace {

using combat::WeaponFrame;
using combat_test::FrameTest;

// Adds two helpers to the shared fixture: one brings the user to a drawn weapon, the other looks
// the crosshair image up on the HUD at every call.
class CrosshairTest : public FrameTest {
  protected:
    WeaponFrame* UserWith(const std::string& main, const std::string& minor = "Glock18") {
        StoreBag(1, main, minor, "KNIFE", "Grenade");
        StartMatch();
        WeaponFrame* frame = AddSoldier({.name = "User", .player = true});
        Frames(1);
        Drawn(frame);
        return frame;
    }
    engine::ui::Image* Cross() { return HudAt("CrossHair")->GetComponent<engine::ui::Image>(); }
};

TEST_F(CrosshairTest, FiringOpensItAndReleasingClosesItOnePicturePerFrameToRest) {
    WeaponFrame* frame = UserWith("M16");
    ASSERT_EQ(frame->MaxCrossHairByte, 2);
    EXPECT_EQ(Cross()->sprite->name, "Crosshair_0_2");
    frame->IsShotDown();
    std::uint8_t widest = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        widest = std::max(widest, frame->CrossHairByte);
        EXPECT_LE(frame->CrossHairByte, 9) << "above 8 it falls back to 7";
    }
    EXPECT_GE(widest, 8);
    frame->IsShotUp();
    Frames(1);
    // Read one frame after the release, as the reference for the next frame: if it reads 8 here,
    // the following frame must show 7.
    const int open = frame->CrossHairByte;
    Frames(1);
    EXPECT_EQ(frame->CrossHairByte, open - 1);
    // From the highest value allowed above, 9, down to the rest value 2 takes seven frames. Twelve
    // leave a margin and also show that closing stops at MaxCrossHairByte.
    Frames(12);
    EXPECT_EQ(frame->CrossHairByte, 2);
}

TEST_F(CrosshairTest, ShotgunAndConquerorRestWideAndAPistolMayReachTen) {
    WeaponFrame* frame = UserWith("XM1014", "沙漠之鹰");
    EXPECT_EQ(frame->MaxCrossHairByte, 7);
    frame->Minor_();
    // No frame runs between Minor_() and this check, so the switch itself has to set the new rest
    // width.
    EXPECT_EQ(frame->MaxCrossHairByte, 1);
    Drawn(frame);
    frame->CrossHairByte = 9;
    frame->IsShotDown();
    Frames(1);
    EXPECT_EQ(Cross()->sprite->name, "Crosshair_0_10") << "the pistol's shot opened it past 9";
    EXPECT_EQ(frame->CrossHairByte, 6) << "shown as 7, then one closer since the shot let the trigger go";
}

TEST_F(CrosshairTest, AHitTurnsItRedForSevenFramesThenTheStoredColourReturns) {
    engine::Prefs::SetInt(save::records::kCrosshairColour, 1);
    WeaponFrame* frame = UserWith("M16");
    // Writing 0 starts the red flash directly, without a target to hit. The seven frames checked
    // below run from here and the eighth shows the stored colour.
    frame->CrossHairRedByte = 0;
    for (int i = 1; i <= 7; ++i) {
        Frames(1);
        EXPECT_EQ(Cross()->color.g, 0.0f) << "frame " << i;
    }
    Frames(1);
    EXPECT_NEAR(Cross()->color.g, 214 / 255.0f, 1e-3);
}

TEST_F(CrosshairTest, AShapeOutsideTheThreeNeverChangesThePicture) {
    WeaponFrame* frame = UserWith("M16");
    frame->CrossHairType = 1;
    Frames(1);
    EXPECT_EQ(Cross()->sprite->name, "Crosshair_1_2");
    frame->CrossHairType = 5;
    // Firing would normally change the opening, and with it the last number of the sprite name.
    // With shape 5 both the shape and the opening in the name must stay as they were.
    frame->IsShotDown();
    Frames(20);
    EXPECT_EQ(Cross()->sprite->name, "Crosshair_1_2");
}

}  // namespace
