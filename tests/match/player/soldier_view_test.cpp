// The user's look scaling, the view switches and the health display.
#include <gtest/gtest.h>

#include <cstdint>

#include "match/player/soldier_view.h"

namespace {

using match::SoldierView;

TEST(SoldierView, LookScalesBySensitivityOverDivisorAndPushingUpPitchesUp) {
    struct Case {
        bool scoped;
        // Unscoped 30 / 5 = 6, scoped 16 / 10 = 1.6; each mode has its own sensitivity and its own
        // divisor.
        float expectedScale;  // sensitivity / divisor
    };
    for (const Case c : {Case{false, 30.0f / 5.0f}, Case{true, 16.0f / 10.0f}}) {
        SoldierView::LookInput in;
        // All four axes differ in size or sign, so a mix-up of the shot stick with the look axes,
        // or of yaw with pitch, changes a result.
        in.horizontalShot = 0.5f;
        in.verticalShot = 0.25f;
        in.horizontal = -1.0f;
        in.vertical = 1.0f;
        in.scoped = c.scoped;
        in.mouseSense = 30.0f;
        in.mouseSense_1 = 16.0f;
        const SoldierView::Look look = SoldierView::ReadLook(in);
        EXPECT_FLOAT_EQ(look.roYShot, 0.5f * c.expectedScale) << c.scoped;
        EXPECT_FLOAT_EQ(look.roXShot, -0.25f * c.expectedScale) << "up on the stick is a negative pitch";
        EXPECT_FLOAT_EQ(look.roY, -1.0f * c.expectedScale);
        EXPECT_FLOAT_EQ(look.roX, -1.0f * c.expectedScale);
    }
    // 6.0 x 0.02 x 2 = 0.24, so the look value is turned into degrees at twice its size a second.
    EXPECT_FLOAT_EQ(SoldierView::TurnDegrees(6.0f, 0.02f), 0.24f);
}

TEST(SoldierView, EachViewChangeSwitchesOnceHoweverLongItLasts) {
    // One latch for each direction, kept by the caller and changed by each call. A switch is
    // reported only while the latch of the present view is still 0.
    std::uint8_t toThird = 0, toFirst = 0;
    EXPECT_EQ(SoldierView::ViewSwitch(false, toThird, toFirst), SoldierView::Switch::ToFirstPerson)
        << "the first frame sets the stored view up";
    // More frames than a byte can count: a latch that wrapped back to 0 would report the switch a
    // second time.
    for (int frame = 0; frame < 600; ++frame)
        ASSERT_EQ(SoldierView::ViewSwitch(false, toThird, toFirst), SoldierView::Switch::None) << frame;
    EXPECT_EQ(toFirst, 251) << "the latch stops at its ceiling instead of wrapping";
    EXPECT_EQ(SoldierView::ViewSwitch(true, toThird, toFirst), SoldierView::Switch::ToThirdPerson);
    // Entering one view clears the other's latch, which is what lets the return to first person
    // below report again.
    EXPECT_EQ(toFirst, 0);
    EXPECT_EQ(SoldierView::ViewSwitch(true, toThird, toFirst), SoldierView::Switch::None);
    EXPECT_EQ(SoldierView::ViewSwitch(false, toThird, toFirst), SoldierView::Switch::ToFirstPerson);
}

TEST(SoldierView, HealthIsFullWhileProtectedAndNeverAboveFull) {
    EXPECT_EQ(SoldierView::ProtectedHealth(12, true), 100);
    // Protection does not look at the incoming value, so even a health far below zero reads 100.
    EXPECT_EQ(SoldierView::ProtectedHealth(-40, true), 100);
    EXPECT_EQ(SoldierView::ProtectedHealth(12, false), 12);
    EXPECT_EQ(SoldierView::CappedHealth(250), 100);
    EXPECT_EQ(SoldierView::CappedHealth(-5), -5) << "the display shows what the hits left";
}

TEST(SoldierView, HealthBarTurnsAmberAtFortyNineAndRedAndFlashingBelowThirty) {
    struct Case {
        int hp;
        float red;
        bool flashes;
    };
    // The values sit on both sides of each limit: 50 keeps the first colour and 49 leaves it, 30
    // does not flash and 29 does.
    const Case cases[] = {{100, 55, false}, {50, 55, false}, {49, 171, false},
                          {30, 171, false}, {29, 163, true}, {0, 163, true}};
    for (const Case& c : cases) {
        const SoldierView::HealthDisplay shown = SoldierView::ShowHealth(c.hp);
        EXPECT_FLOAT_EQ(shown.colour.r, c.red / 255.0f) << c.hp;
        EXPECT_EQ(shown.flashes, c.flashes) << c.hp;
        // The fill is the health as a fraction, so 49 gives 0.49 of the bar.
        EXPECT_FLOAT_EQ(shown.fill, c.hp * 0.01f);
        EXPECT_EQ(shown.text, std::to_string(c.hp));
    }
}

}  // namespace
