// Input scripts: the format, its errors, and timing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace {

using namespace engine::input;

TEST(InputScriptTest, ReadsEveryKindOfLine) {
    std::string error;
    auto script = InputScript::Parse(R"(# walk forward, look, fire
at 0.5s key down W
at frame 120 key up W   # stop
at 1.0s axis Horizontal_Shot 0.3
at 2s touch down 1 960 540
at +0.1s touch move 1 1000 540
at 2.2s touch up 1
at 3s button down FireButton
at 3500ms mouse move 10 0
at 4s mouse down right
at 4s mouse wheel -1
at 5s gamepad axis LeftY 0.8
at 5s gamepad button down A
at 6s text "你好 世界"
at 7s quit
)",
                                     "walk.txt", &error);
    ASSERT_TRUE(script) << error;
    const auto& ev = script->events();
    ASSERT_EQ(ev.size(), 14u);
    EXPECT_EQ(ev[0].event.key, KeyCode::W);
    EXPECT_DOUBLE_EQ(ev[0].time, 0.5);
    EXPECT_EQ(ev[1].when, ScriptEvent::When::Frame);
    EXPECT_EQ(ev[1].frame, 120);
    EXPECT_EQ(ev[1].line, 3);
    EXPECT_EQ(ev[2].event.text, "Horizontal_Shot");
    EXPECT_NEAR(ev[4].time, 2.1, 1e-9);  // relative to the line before
    EXPECT_EQ(ev[4].event.type, EventType::TouchMove);
    EXPECT_EQ(ev[4].event.position, (engine::Vector2{1000, 540}));
    EXPECT_EQ(ev[7].event.delta, (engine::Vector2{10, 0}));
    EXPECT_DOUBLE_EQ(ev[7].time, 3.5);
    EXPECT_EQ(ev[8].event.id, kMouseRight);
    EXPECT_EQ(ev[10].event.id, static_cast<int>(GamepadAxis::LeftY));
    EXPECT_EQ(ev[12].event.text, "你好 世界");
    EXPECT_TRUE(ev[13].quit);
}

TEST(InputScriptTest, ABadLineIsReportedWithItsLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"at 1s key down W\nat 2s key down WW\n", "s.txt:2: unknown key 'WW'"},
        {"\n\nat 1x key down W", "s.txt:3: bad time '1x' (write 0.5s, 500ms or frame N)"},
        {"key down W", "s.txt:1: a line starts with 'at', not 'key'"},
        {"at 1s jump", "s.txt:1: unknown action 'jump'"},
        {"at 1s touch down", "s.txt:1: missing finger id"},
        {"at 1s touch down 1 10", "s.txt:1: missing y"},
        {"at frame -3 key up A", "s.txt:1: frame numbers start at 0"},
        {"at 1s key press A", "s.txt:1: expected 'down' or 'up', got 'press'"},
        {"at 1s axis Vertical 0.5 extra", "s.txt:1: unexpected 'extra'"},
        {"at 1s text \"open", "s.txt:1: unterminated quote"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(InputScript::Load("no-such-dir/none.txt", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(InputScriptTest, EventsArriveInTheirFrame) {
    engine::Engine::Reset();
    InstallCore();
    auto script =
        InputScript::Parse("at 0.5s key down W\nat frame 3 key down R\nat 0s key down Q\nat 1s quit\n", "t");
    ASSERT_TRUE(script);
    engine::Engine::Get().AddSystem(std::make_unique<InputScriptSystem>(*script), kScriptPriority);
    int wFrame = -1, rFrame = -1, qFrame = -1, frame = 0;
    for (; frame < 100 && !engine::Engine::Get().quitRequested(); ++frame) {
        engine::Engine::Get().Frame(1.0f / 60.0f);
        if (Input::GetKeyDown(KeyCode::W)) wFrame = frame;
        if (Input::GetKeyDown(KeyCode::R)) rFrame = frame;
        if (Input::GetKeyDown(KeyCode::Q)) qFrame = frame;
    }
    EXPECT_EQ(qFrame, 0);
    EXPECT_EQ(rFrame, 3);
    EXPECT_EQ(wFrame, 30);  // the frame that starts at 0.5 s
    EXPECT_EQ(frame, 61);   // quit at 1 s stops the loop after that frame
    engine::Engine::Reset();
}

TEST(InputScriptTest, PlayScriptRefusesABadFileLoudly) {
    engine::Engine::Reset();
    engine::LogCapture log;
    EXPECT_FALSE(PlayScript("no-such-dir/none.txt"));
    EXPECT_TRUE(log.Contains("input script"));
    EXPECT_EQ(engine::Engine::Get().GetSystem<InputScriptSystem>(), nullptr);
    engine::Engine::Reset();
}

}  // namespace
