// Input scripts: the format, its errors, and timing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace {

using namespace engine::input;

// Event indices follow the lines that hold actions, so the opening comment line yields no event
// and ev[0] comes from the second line. The fourteen events are the fifteen lines less that
// comment.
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
    // Comment lines still count for line numbers, so errors and events point at the line an editor
    // shows.
    EXPECT_EQ(ev[1].line, 3);
    // An axis name is stored in the event's text field, the same field that typed text uses
    // further down.
    EXPECT_EQ(ev[2].event.text, "Horizontal_Shot");
    // The line before is at 2 s, so +0.1s gives 2.1. The check allows a tiny difference because
    // the sum need not equal the literal 2.1 exactly.
    EXPECT_NEAR(ev[4].time, 2.1, 1e-9);  // relative to the line before
    EXPECT_EQ(ev[4].event.type, EventType::TouchMove);
    EXPECT_EQ(ev[4].event.position, (engine::Vector2{1000, 540}));
    EXPECT_EQ(ev[7].event.delta, (engine::Vector2{10, 0}));
    EXPECT_DOUBLE_EQ(ev[7].time, 3.5);
    EXPECT_EQ(ev[8].event.id, kMouseRight);
    // For a pad axis the id field holds the enum value, as it holds the button number for a mouse
    // event.
    EXPECT_EQ(ev[10].event.id, static_cast<int>(GamepadAxis::LeftY));
    EXPECT_EQ(ev[12].event.text, "你好 世界");
    // Quitting is a flag on the script's entry rather than a kind of input event.
    EXPECT_TRUE(ev[13].quit);
}

TEST(InputScriptTest, ABadLineIsReportedWithItsLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages are compared whole, so rewording one means changing it here too. Blank lines count:
    // after two of them the bad line is number 3. A length of 20ms is refused after lasts,
    // although the same unit is accepted for the time of an action.
    const Case cases[] = {
        {"at 1s key down W\nat 2s key down WW\n", "s.txt:2: unknown key 'WW'"},
        {"\n\nat 1x key down W", "s.txt:3: bad time '1x' (write 0.5s, 500ms or frame N)"},
        {"key down W", "s.txt:1: a line starts with 'at', not 'key'"},
        {"at 1s jump", "s.txt:1: unknown action 'jump'"},
        {"at 1s touch down", "s.txt:1: missing finger id"},
        {"at 1s touch down 1 10", "s.txt:1: missing y"},
        {"at frame -3 key up A", "s.txt:1: frame numbers start at 0"},
        {"at 1s key press A", "s.txt:1: expected 'down', 'up' or 'repeat', got 'press'"},
        {"at 1s lasts 0.02s", "s.txt:1: 'lasts' goes with 'at frame N'"},
        {"at frame 2 lasts 20ms", "s.txt:1: bad frame length '20ms' (write 0.0166667s)"},
        {"at frame 2 lasts 2s", "s.txt:1: a frame lasts from 0s to 1s, not '2s'"},
        {"seed -4", "s.txt:1: bad seed '-4'"},
        {"at 1s axis Vertical 0.5 extra", "s.txt:1: unexpected 'extra'"},
        {"at 1s text \"open", "s.txt:1: unterminated quote"},
        {"at 1s touch down 32 10 10", "s.txt:1: finger ids go from 0 to 31"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(InputScript::Load("no-such-dir/none.txt", &error));
    // Only part of the message is compared, which leaves the rest of its wording free.
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(InputScriptTest, WhatIsNotAScriptFileIsRefusedBeforeItIsRead) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("scripts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto huge = dir / "huge.txt";
    // The temporary stream is closed at the end of this statement, so the file exists with one
    // byte in it before it is resized.
    std::ofstream(huge).put('#');
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(huge, kMaxScriptBytes + 1);  // sparse: nothing is written
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {dir.string(), "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},  // would read for ever
        {huge.string(), "is larger than"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, &error)) << c.path;
        // The searched text ends inside the parenthesis, so whatever the message adds after the
        // reason, such as a size, is left open.
        EXPECT_NE(error.find(c.path + ": cannot open the input script (" + c.why), std::string::npos)
            << error;
    }
    std::filesystem::remove_all(dir);
}

// Mixes times in seconds, times in milliseconds and frame numbers in an order that is not
// chronological. Each line has to fire in its own frame, and lines that share a frame keep the
// order of the file.
TEST(InputScriptTest, LinesOutOfOrderFireInTheirFrameInTheOrderOfTheFile) {
    engine::Engine::Reset();
    InstallCore();
    auto script = InputScript::Parse(
        "at 0.1s key down C\nat frame 2 key down A\nat 0s key down B\nat frame 6 key down D\n"
        "at 100ms key down E\nat frame 1 key up B\n",
        "t");
    ASSERT_TRUE(script);
    Play(*script);
    std::vector<std::vector<std::string>> frames;
    for (int frame = 0; frame < 8; ++frame) {
        engine::Engine::Get().Frame(1.0f / 60.0f);
        frames.emplace_back();
        // Events are turned back into script lines to make the comparison readable. ScriptLine
        // returns an optional, and dereferencing it is fine here because key events have a line
        // form.
        for (const InputEvent& e : Input::state().frameEvents()) frames.back().push_back(*ScriptLine(e));
    }
    using Lines = std::vector<std::string>;
    // This is the third line of the script, yet it comes first because it is due at 0 s.
    EXPECT_EQ(frames[0], Lines{"key down B"});
    EXPECT_EQ(frames[1], Lines{"key up B"});
    EXPECT_EQ(frames[2], Lines{"key down A"});
    EXPECT_EQ(frames[6], (Lines{"key down C", "key down D", "key down E"}));  // 0.1 s starts frame 6
    EXPECT_TRUE(frames[7].empty());
    engine::Engine::Reset();
}

TEST(InputScriptTest, EventsArriveInTheirFrame) {
    engine::Engine::Reset();
    InstallCore();
    auto script =
        InputScript::Parse("at 0.5s key down W\nat frame 3 key down R\nat 0s key down Q\nat 1s quit\n", "t");
    ASSERT_TRUE(script);
    engine::Engine::Get().AddSystem(std::make_unique<InputScriptSystem>(*script), kScriptPriority);
    // -1 means the key was never seen going down, so a lost event cannot pass for frame 0.
    int wFrame = -1, rFrame = -1, qFrame = -1, frame = 0;
    // The limit of 100 only ends the loop if the quit never arrives; at 60 frames a second it is
    // due in frame 60. That frame still completes and the counter goes to 61 before the condition
    // is tested again.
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
    // A refused file must leave no playback system behind in the engine.
    EXPECT_EQ(engine::Engine::Get().GetSystem<InputScriptSystem>(), nullptr);
    engine::Engine::Reset();
}

// Every kind of event, with values that only survive when written exactly.
std::vector<InputEvent> AwkwardEvents() {
    // 1/3, 0.1 and 1e-7 have no exact binary form, so they come back unchanged only if enough
    // digits are written. The typed text holds a quote, a hash and a backslash, which could be
    // mistaken for syntax. A touch that ends with a position and one that ends without are
    // separate entries. RunFrames picks from this list by index, so its length and order decide
    // what gets recorded.
    return {
        InputEvent::KeyEvent(KeyCode::W, true),
        InputEvent::KeyEvent(KeyCode::Backspace, true, true),
        InputEvent::KeyEvent(KeyCode::LeftControl, false),
        InputEvent::MouseMoveTo({640.25f, 1.0f / 3.0f}),
        InputEvent::MouseMotionBy({-0.1f, 1e-7f}),
        InputEvent::MouseButtonEvent(kMouseMiddle, true),
        InputEvent::Wheel({0.0f, -2.5f}),
        InputEvent::Touch(EventType::TouchDown, 2, {960.123f, 540.987f}),
        InputEvent::Touch(EventType::TouchMove, 2, {961.0f, 539.0f}),
        InputEvent::Touch(EventType::TouchUp, 2, {962.0f, 538.0f}),
        InputEvent::TouchRelease(3),
        InputEvent::PadAxis(GamepadAxis::RightX, -0.70710677f),
        InputEvent::PadButton(GamepadButton::DpadLeft, false),
        InputEvent::TextTyped("say \"hi\" # \\ 你好"),
        InputEvent::Composing("ni hao", 3),
        InputEvent::Composing("", 0),
        InputEvent::NamedAxis("Mouse X", 0.1f),
        InputEvent::NamedButton("FireButton", true),
        InputEvent::LostFocus(),
    };
}

// Compares field by field so a failure names the field and prints the line. A field added to
// InputEvent is only covered once it is added here as well.
void ExpectSameEvent(const InputEvent& a, const InputEvent& b, const std::string& line) {
    EXPECT_EQ(a.type, b.type) << line;
    EXPECT_EQ(a.key, b.key) << line;
    EXPECT_EQ(a.down, b.down) << line;
    EXPECT_EQ(a.repeat, b.repeat) << line;
    EXPECT_EQ(a.hasPosition, b.hasPosition) << line;
    EXPECT_EQ(a.id, b.id) << line;
    EXPECT_EQ(a.position, b.position) << line;
    EXPECT_EQ(a.delta, b.delta) << line;
    EXPECT_EQ(a.value, b.value) << line;  // bit for bit, not nearly
    EXPECT_EQ(a.cursor, b.cursor) << line;
    EXPECT_EQ(a.text, b.text) << line;
}

TEST(InputRecordingTest, EveryEventReadsBackFromItsLineExactly) {
    for (const InputEvent& e : AwkwardEvents()) {
        auto line = ScriptLine(e);
        ASSERT_TRUE(line);
        std::string error;
        // ScriptLine gives the action without a time, so a frame prefix is put in front to make a
        // complete line for the parser.
        auto script = InputScript::Parse("at frame 4 " + *line, "r.txt", &error);
        ASSERT_TRUE(script) << *line << ": " << error;
        ASSERT_EQ(script->events().size(), 1u) << *line;
        ExpectSameEvent(script->events()[0].event, e, *line);
    }
    EXPECT_FALSE(ScriptLine(InputEvent::MouseButtonEvent(7, true))) << "no line names a fourth button";
}

TEST(InputRecordingTest, FrameLengthsHoldUntilTheNextAndTheSeedIsKept) {
    std::string error;
    auto script = InputScript::Parse(
        "seed 18446744073709551615\nat frame 2 lasts 0.02s\nat frame 5 lasts 0.1s\n"
        "at frame 6 lasts 0s\n",
        "r.txt", &error);
    ASSERT_TRUE(script) << error;
    // This is 2^64 - 1, the largest 64-bit unsigned value. Reading the seed through a signed
    // integer or a double would lose it.
    EXPECT_EQ(script->seed(), 18446744073709551615ull);
    EXPECT_TRUE(script->hasFrameLengths());
    // FrameLength returns an optional, and this checks that it is empty. A length of 0, as for
    // frame 6 below, is a present value and not the same thing.
    EXPECT_FALSE(script->FrameLength(1)) << "before the first length the run's own clock decides";
    EXPECT_EQ(script->FrameLength(2), 0.02f);
    EXPECT_EQ(script->FrameLength(4), 0.02f);
    EXPECT_EQ(script->FrameLength(5), 0.1f);
    EXPECT_EQ(script->FrameLength(6), 0.0f);
    // The last length has no end: it holds for every later frame, however far on.
    EXPECT_EQ(script->FrameLength(600), 0.0f);
    EXPECT_TRUE(script->events().empty());
    EXPECT_FALSE(InputScript::Parse("at frame 0 key down W", "r.txt")->hasFrameLengths());

    // Out of order, the later line of the file wins from its frame on.
    auto unordered =
        InputScript::Parse("at frame 5 lasts 0.1s\nat frame 2 lasts 0.02s\nat frame 9 lasts 0.5s\n", "r.txt");
    ASSERT_TRUE(unordered);
    EXPECT_FALSE(unordered->FrameLength(1));
    EXPECT_EQ(unordered->FrameLength(3), 0.02f);
    // The line for frame 2 stands after the one for frame 5, so its 0.02 s covers frames 2 to 8
    // and the 0.1 s never shows. The 0.5 s line comes later still and takes over from frame 9.
    EXPECT_EQ(unordered->FrameLength(7), 0.02f);
    EXPECT_EQ(unordered->FrameLength(9), 0.5f);
}

// What each frame of a run applied: its length and its events as lines.
struct FrameRecord {
    float length;
    std::vector<std::string> events;
    // The defaulted comparison is exact for the length too, so a replay that is off by one bit in
    // a frame's time counts as different.
    bool operator==(const FrameRecord&) const = default;
};

// Runs one engine frame per length and notes what was applied, stopping early if a quit is
// requested. Recording and replay both go through it; only the recording pushes events, so in a
// replay they can come from nowhere but the script.
std::vector<FrameRecord> RunFrames(const std::vector<float>& lengths, bool pushEvents) {
    std::vector<FrameRecord> frames;
    const std::vector<InputEvent> events = AwkwardEvents();
    for (size_t i = 0; i < lengths.size() && !engine::Engine::Get().quitRequested(); ++i) {
        // Pushed before Frame so that the event belongs to this frame. With 40 frames this happens
        // 13 times, at 1, 4, 7 and so on to 37, and picks 13 different entries of the 19.
        if (pushEvents && i % 3 == 1) Input::state().Push(events[i % events.size()]);
        engine::Engine::Get().Frame(lengths[i]);
        // Takes the length the engine reports after the frame, not the one passed in.
        FrameRecord f{engine::Time::unscaledDeltaTime, {}};
        for (const InputEvent& e : Input::state().frameEvents()) f.events.push_back(*ScriptLine(e));
        frames.push_back(std::move(f));
    }
    return frames;
}

TEST(InputRecordingTest, ARecordingPlaysBackTheSameFramesAndStopsWhereTheRunDid) {
    const auto path =
        std::filesystem::temp_directory_path() / ("recording_" + std::to_string(::getpid()) + ".txt");
    std::vector<float> lengths;
    // Every seventh frame lasts 0.1 s and the others grow slowly, for example 0.01637 s for frame
    // 1. Neighbouring frames therefore differ, and a replay shifted by one frame would not match.
    for (int i = 0; i < 40; ++i) lengths.push_back(i % 7 == 0 ? 0.1f : 0.016f + i * 0.00037f);

    engine::Engine::Reset();
    InstallCore();
    InputRecorder* recorder = InputRecorder::Start(path.string(), 99);
    ASSERT_NE(recorder, nullptr);
    const std::vector<FrameRecord> recorded = RunFrames(lengths, true);
    // The recording is finished before the engine is reset and the file is loaded, and the
    // recorder is last used before that reset.
    recorder->Finish();
    EXPECT_EQ(recorder->framesRecorded(), 40);

    engine::Engine::Reset();
    std::string error;
    auto script = InputScript::Load(path.string(), &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->seed(), 99u);
    std::vector<float> replayLengths;
    // Asks for 60 lengths although 40 frames were recorded, so a recording that failed to stop the
    // run would show up as too many frames. A frame without a length would get 1 s, which matches
    // nothing recorded.
    for (long f = 0; f < 60; ++f) replayLengths.push_back(script->FrameLength(f).value_or(1.0f));
    Play(*script);
    const std::vector<FrameRecord> replayed = RunFrames(replayLengths, false);
    std::filesystem::remove(path);
    EXPECT_EQ(replayed.size(), 40u) << "the recording ends with the run's last frame";
    EXPECT_TRUE(replayed == recorded);
    engine::Engine::Reset();
}

TEST(InputRecordingTest, AFolderThatCannotBeWrittenIsAClearError) {
    engine::Engine::Reset();
    engine::LogCapture log;
    EXPECT_EQ(InputRecorder::Start("no-such-dir/rec.txt", 1), nullptr);
    EXPECT_TRUE(log.Contains("recording: cannot write no-such-dir/rec.txt"));
    EXPECT_EQ(engine::Engine::Get().GetSystem<InputRecorder>(), nullptr);

    // A disk that fills up: the recording says it is not whole.
    InputRecorder* full = InputRecorder::Start("/dev/full", 1);
    // /dev/full is a Linux device that opens normally but fails writes as if the disk were full.
    // Start therefore succeeds, and the failure can only be reported later, by Finish.
    ASSERT_NE(full, nullptr);
    // Runs a frame so that the recorder has something to record before it is finished.
    engine::Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_FALSE(full->Finish());
    engine::Engine::Reset();
}

}  // namespace
