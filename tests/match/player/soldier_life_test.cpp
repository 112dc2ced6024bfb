// Death and revival transitions, the respawn, what a death drops, spawn points and the spawn
// protection's timeline.
#include <gtest/gtest.h>

#include <string>

#include "match/player/soldier_life.h"

namespace {

using match::SoldierLife;

// Runs frames of `dt` on a soldier's life, applying what each returns, as the controller does.
struct Life {
    // The input of the next Step and also the soldier's whole carried state; a test changes a
    // field here between frames to hit, kill or revive him.
    SoldierLife::Input in;
    int deaths = 0, revivals = 0, respawns = 0;

    // The transition flags are bools added to ints, so each counter holds the number of frames in
    // which its flag was set. Health, both latches and the dead time go back into the input;
    // without that, each frame would look like the first and a death would run again and again.
    SoldierLife::Output Frame() {
        const SoldierLife::Output out = SoldierLife::Step(in);
        deaths += out.deathTransition;
        revivals += out.revivalTransition;
        respawns += out.respawn;
        in.HP = out.HP;
        in.Dead_0byte = out.Dead_0byte;
        in.Dead_1byte = out.Dead_1byte;
        in.DeadTime = out.DeadTime;
        return out;
    }
};

// Sets only the health, the frame time and the soldier's kind; the latches and the dead time keep
// the defaults of Input, which is why the first living frame runs the revival transition.
Life Soldier(bool isPlayer, const char* difficulty = "简单", bool bomb = false) {
    Life life;
    life.in.HP = 100;
    life.in.dt = 0.02f;
    life.in.isPlayer = isPlayer;
    life.in.difficulty = difficulty;
    life.in.bombMode = bomb;
    return life;
}

TEST(SoldierLife, TheFirstFrameRevivesAndDeathRunsOnceUntilTheRespawnAtThreeSeconds) {
    Life life = Soldier(true);
    life.in.dt = 0.25f;  // exact in binary: twelve frames are three seconds
    life.Frame();
    EXPECT_EQ(life.revivals, 1) << "the revival transition also runs in the match's first frame";
    // Below zero on purpose: the frames that follow must report 0, not the overshoot of the hit.
    life.in.HP = -30;
    int deadFrames = 0;
    // The cap of 1000 frames turns a respawn that does not come into a failed count instead of an
    // endless loop.
    while (life.respawns == 0 && deadFrames < 1000) {
        const SoldierLife::Output out = life.Frame();
        // The respawn frame is left out because it already returns the new health, 100.
        if (!out.respawn) {
            EXPECT_EQ(out.HP, 0) << "the dead soldier's health reads 0";
        }
        ++deadFrames;
    }
    EXPECT_EQ(life.deaths, 1);
    // The death frame counts too: 12 x 0.25 is exactly 3.0, so reaching three seconds is enough
    // for the respawn.
    EXPECT_EQ(deadFrames, 12);
    EXPECT_EQ(life.in.HP, 100);
    // The respawn only restores the health; the revival transition and the cleared dead time show
    // in the frame after it.
    life.Frame();
    EXPECT_EQ(life.revivals, 2);
    EXPECT_EQ(life.in.DeadTime, 0.0f);
    life.in.HP = 0;
    life.Frame();
    EXPECT_EQ(life.deaths, 2) << "the latch is armed again by the life in between";
}

TEST(SoldierLife, BotsComeBackWithTheHealthOfTheirDifficultyTheUserWithAHundred) {
    struct Case {
        bool isPlayer;
        const char* difficulty;
        int hp;
    };
    const Case cases[] = {{false, "简单", 100},
                          {false, "中等", 170},
                          {false, "困难", 250},
                          {false, "", 100},
                          {true, "困难", 100}};
    for (const Case& c : cases) {
        Life life = Soldier(c.isPlayer, c.difficulty);
        life.in.HP = 0;
        // One frame short of the respawn: 2.99 + 0.02 passes three seconds in the single frame run
        // below.
        life.in.DeadTime = 2.99f;
        const SoldierLife::Output out = life.Frame();
        EXPECT_TRUE(out.respawn);
        EXPECT_EQ(out.HP, c.hp) << c.difficulty << " " << c.isPlayer;
    }
}

TEST(SoldierLife, InTheBombModeTheDeadStayDown) {
    Life life = Soldier(false, "困难", true);
    life.in.HP = 0;
    // A thousand frames of 0.02 s are 20 s, far past the three seconds that respawn a soldier in
    // the other modes.
    for (int frame = 0; frame < 1000; ++frame) life.Frame();
    EXPECT_EQ(life.respawns, 0);
    EXPECT_EQ(life.deaths, 1);
    EXPECT_EQ(life.in.Dead_0byte, 250) << "stops at its ceiling";
    life.in.HP = 100;  // the round restart revives
    life.Frame();
    // One and not two, because this soldier was dead from his first frame and so had no revival at
    // the start.
    EXPECT_EQ(life.revivals, 1);
}

TEST(SoldierLife, ADeathDropsTheMainWeaponOrInThePistolFightTheMinor) {
    struct Case {
        std::uint8_t kind;
        const char* mode;
        bool drops;
    };
    const Case cases[] = {
        {1, "团队模式", true}, {2, "团队模式", false}, {3, "团队模式", false},
        {1, "爆破模式", true}, {1, "刀战模式", false}, {3, "刀战模式", false},
        {1, "手枪战", false},  {2, "手枪战", true},    {4, "手枪战", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoldierLife::DropsWeapon(c.kind, c.mode), c.drops) << int(c.kind) << " " << c.mode;
}

TEST(SoldierLife, SpawnDrawsWrapOnMapsWithFewerThanEightPoints) {
    EXPECT_EQ(SoldierLife::SpawnIndex(7, 8), 7);
    // Draw 7 on three points gives 7 mod 3 = 1, while a draw below the count, such as 2, stays as
    // it is.
    EXPECT_EQ(SoldierLife::SpawnIndex(7, 3), 1);
    EXPECT_EQ(SoldierLife::SpawnIndex(2, 3), 2);
}

TEST(SoldierLife, SpawnProtectionPulsesRedForFortyWaitsOfATenthAndEndsOnWhite) {
    const auto steps = SoldierLife::SpawnProtection();
    float seconds = 0.0f;
    int waits = 0;
    for (const auto& step : steps) {
        seconds += step.wait;
        // Steps without a wait change the colour but take no time, so they are left out of the
        // count.
        waits += step.wait > 0.0f;
        EXPECT_EQ(step.colour.r, 1.0f);
        EXPECT_EQ(step.colour.g, step.colour.b) << "white to red, never another hue";
    }
    EXPECT_EQ(waits, 40);
    // Forty waits of 0.1 s; the tolerance takes up the rounding of the summed floats.
    EXPECT_NEAR(seconds, 4.0f, 1e-5f);
    EXPECT_EQ(steps.front().colour.g, 1.0f) << "white first";
    // Green and blue read 200 at step 1, 150 at step 2 and 0 at step 5, which fits a fall of 50 a
    // step after the opening white.
    EXPECT_FLOAT_EQ(steps[1].colour.g, 200 / 255.0f);
    EXPECT_FLOAT_EQ(steps[2].colour.g, 150 / 255.0f);
    EXPECT_FLOAT_EQ(steps[5].colour.g, 0.0f) << "full red at the pulse's depth";
    EXPECT_EQ(steps.back().colour.g, 1.0f) << "the 39th pulse colour is 255";
}

}  // namespace
