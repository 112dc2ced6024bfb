// The user's HUD layout file: lines that cannot be used are skipped with a line of the log each,
// and what is used stays on the screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "match/session/hud_layout.h"

namespace {

// Each test gets a fresh engine holding the chain UI, Android, FireButton. The scene owns the
// three objects, so the pointers are good only until the Reset in TearDown.
class HudLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Scene& scene = engine::ActiveScene();
        ui = scene.CreateGameObject("UI")->transform();
        android = scene.CreateGameObject("Android", ui)->transform();
        fire = scene.CreateGameObject("FireButton", android)->transform();
    }
    void TearDown() override { engine::Engine::Reset(); }
    engine::Transform *ui = nullptr, *android = nullptr, *fire = nullptr;
};

// The result counts the lines applied: the nameless first line is skipped and the second one
// counts. The blanks around FireButton show that names are trimmed before the lookup. The Android
// layer is checked because it must not be taken as the target of an empty name.
TEST_F(HudLayoutTest, ALineWithoutANameLeavesTheControlLayerWhereItIs) {
    engine::LogCapture log;
    EXPECT_EQ(match::ApplyHudLayoutText(",x:500,y:300,s:2\n FireButton ,x:20,y:30,s:1", ui, 1280, 720), 1);
    EXPECT_EQ(android->position(), engine::Vector3::zero());
    EXPECT_EQ(android->localScale(), engine::Vector3::one());
    EXPECT_EQ(fire->position(), engine::Vector3(20, 30, 0));
    EXPECT_TRUE(log.Contains("line 1: names no HUD element; skipped"));
    EXPECT_EQ(match::ApplyHudLayoutText("//,x:500,y:300,s:2", ui, 1280, 720), 0) << "a path, not a name";
    EXPECT_EQ(android->position(), engine::Vector3::zero());
}

// Values out of range are clamped, not refused, so each line still counts as applied and is also
// logged. On a 1280 by 720 screen, x 2400 becomes 1280, y 1300 becomes 720 and x -50 becomes 0;
// scales 0 and 80 end at the two limits.
TEST_F(HudLayoutTest, AFileFromALargerScreenOrWithWildScalesStaysOnScreen) {
    struct Case {
        const char* line;
        engine::Vector3 position;
        float scale;
    } cases[] = {
        {"FireButton,x:2400,y:1300,s:1", {1280, 720, 0}, 1},
        {"FireButton,x:-50,y:10,s:0", {0, 10, 0}, match::kHudLayoutMinScale},
        {"FireButton,x:10,y:10,s:80", {10, 10, 0}, match::kHudLayoutMaxScale},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(match::ApplyHudLayoutText(c.line, ui, 1280, 720), 1) << c.line;
        EXPECT_EQ(fire->position(), c.position) << c.line;
        EXPECT_EQ(fire->localScale().x, c.scale) << c.line;
        EXPECT_TRUE(log.Contains("TouchPosition.rz line 1: FireButton")) << c.line;
    }
}

// Of 40 bad lines the first five are logged one by one and the other 35 only as a total, which
// keeps a broken file from flooding the log. The good line after them is still applied.
TEST_F(HudLayoutTest, GarbageIsNamedForAFewLinesAndCountedForTheRest) {
    std::string garbage;
    for (int i = 0; i < 40; ++i) garbage += "\x01\xff,,:\n";
    engine::LogCapture log;
    EXPECT_EQ(match::ApplyHudLayoutText(garbage + "FireButton,x:5,y:6,s:1", ui, 1280, 720), 1);
    EXPECT_TRUE(log.Contains("line 5:"));
    EXPECT_FALSE(log.Contains("line 6:"));
    EXPECT_TRUE(log.Contains("35 more lines with problems"));
    EXPECT_EQ(fire->position(), engine::Vector3(5, 6, 0));
}

}  // namespace
