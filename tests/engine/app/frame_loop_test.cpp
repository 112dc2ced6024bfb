// The one frame loop of headless and windowed runs: when it stops, and what the view sees.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace {

using namespace engine;

// Asks the engine to quit at the end of a given frame (counted from 1).
class QuitAfter final : public System {
  public:
    explicit QuitAfter(long frame) : frame_(frame) {}
    void EndFrame() override {
        // Counting comes before comparing, so a value of 3 quits at the end of the third frame.
        if (++frames_ == frame_) Engine::Get().Quit();
    }

  private:
    long frame_;
    long frames_ = 0;
};

// Records the calls around each frame; closes after a given number of frames.
class ScriptedView final : public app::FrameView {
  public:
    explicit ScriptedView(long openFor) : openFor_(openFor) {}
    bool BeforeFrame() override {
        // The call that refuses is counted too: a view open for 2 frames that is then asked again
        // ends with before at 3 and after at 2.
        ++before;
        // Taken before the frame runs, so ahead of the fourth frame it reads 3.
        framesSeenBefore = Time::frameCount;
        return before <= openFor_;
    }
    void AfterFrame() override { ++after; }
    long before = 0, after = 0, framesSeenBefore = -1;

  private:
    long openFor_;
};

class FrameLoopTest : public ::testing::Test {
  protected:
    // The engine and Time are global. Reset also restarts the frame count, which is why a run of 3
    // after a run of 5 reads 3 and not 8; resetting on both sides keeps tests independent of their
    // order.
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(FrameLoopTest, RunsToTheLimitOrUntilTheGameQuits) {
    EXPECT_EQ(app::RunFrames(0.02f, 5), 5);
    EXPECT_EQ(Time::frameCount, 5);
    EXPECT_NEAR(Time::time, 0.1, 1e-6);

    Engine::Reset();
    Engine::Get().AddSystem(std::make_unique<QuitAfter>(3));
    // A frame limit of -1 means no limit, so only the quit can end this run.
    EXPECT_EQ(app::RunFrames(0.02f, -1), 3);
    EXPECT_EQ(Time::frameCount, 3);
}

TEST_F(FrameLoopTest, ASceneThatCannotBeBuiltEndsTheLoopAfterTheFrameThatLoadedIt) {
    // The source itself returns just false; the reason in sceneFailure is the text of the error
    // logged while it was building.
    Engine::Get().RegisterSceneSource("Broken", [](Scene&) {
        LogError("maps/broken.json: not valid JSON");
        return false;
    });
    Engine::Get().LoadScene("Broken");  // at the end of the first frame, as the lobby loads a map
    EXPECT_EQ(app::RunFrames(0.02f, 100), 1);
    EXPECT_EQ(Engine::Get().sceneFailure(),
              "scene 'Broken' cannot be built: maps/broken.json: not valid JSON");
}

TEST_F(FrameLoopTest, TheViewPumpsBeforeAndPresentsAfterEveryFrame) {
    ScriptedView view(100);
    EXPECT_EQ(app::RunFrames(0.02f, 4, &view), 4);
    EXPECT_EQ(view.before, 4);
    EXPECT_EQ(view.after, 4);
    EXPECT_EQ(view.framesSeenBefore, 3) << "events are pumped before the frame runs";
}

TEST_F(FrameLoopTest, AClosedViewOrAQuitStopsBeforeTheNextFrame) {
    ScriptedView closing(2);
    // The third BeforeFrame returns false and the loop ends there, so that frame neither runs nor
    // is presented.
    EXPECT_EQ(app::RunFrames(0.02f, -1, &closing), 2);
    EXPECT_EQ(closing.after, 2);

    Engine::Reset();
    Engine::Get().AddSystem(std::make_unique<QuitAfter>(2));
    ScriptedView open(100);
    EXPECT_EQ(app::RunFrames(0.02f, -1, &open), 2);
    EXPECT_EQ(open.before, 2) << "no more events are pumped once the game quits";
    EXPECT_EQ(open.after, 2);
}

// A view whose frames take `seconds` of real time each (the drawing of a slow machine).
class SlowView final : public app::FrameView {
  public:
    explicit SlowView(double seconds) : seconds_(seconds) {}
    bool BeforeFrame() override { return true; }
    void AfterFrame() override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds_)); }

  private:
    double seconds_;
};

TEST_F(FrameLoopTest, AWindowedRunFollowsTheWallClockWithinTheClamp) {
    // Real frames of at least 30 ms: the game gets at least that, and never more than the clamp.
    app::WallFrameClock clock;
    SlowView slow(0.03);
    // The limits are frames, then seconds, with a negative value for none. The first frame has no
    // earlier reading and counts as 1/60 s; the other five are measured, which gives the 5 in both
    // bounds.
    EXPECT_EQ(app::RunFrames(clock, {6, -1.0}, &slow), 6);
    EXPECT_GE(Time::unscaledTime, 1.0f / 60.0f + 5 * 0.03f - 1e-4f);
    EXPECT_LE(Time::unscaledTime, 1.0f / 60.0f + 5 * app::kMaxFrameTime + 1e-4f);
}

TEST_F(FrameLoopTest, TheWallClockHandsOutThePassedTimeAndCutsAStall) {
    std::vector<double> readings = {10.0, 10.05, 10.07, 13.0, 13.0, 12.5};
    size_t next = 0;
    // The clock takes its time source as a function, so the readings are scripted. There is one
    // reading per frame; a second read within a frame would run past the end of the vector.
    app::WallFrameClock clock(app::kMaxFrameTime, [&] { return readings[next++]; });
    std::vector<float> frames;
    for (size_t i = 0; i < readings.size(); ++i) frames.push_back(clock.NextFrameTime());
    EXPECT_FLOAT_EQ(frames[0], 1.0f / 60.0f) << "nothing to measure the first frame from";
    EXPECT_FLOAT_EQ(frames[1], 0.05f);
    EXPECT_FLOAT_EQ(frames[2], 0.02f);
    EXPECT_FLOAT_EQ(frames[3], app::kMaxFrameTime) << "a stall of three seconds";
    EXPECT_FLOAT_EQ(frames[4], 0.0f);
    EXPECT_FLOAT_EQ(frames[5], 0.0f) << "a clock that went back";
}

TEST_F(FrameLoopTest, GameTimeAndPhysicsStepsFollowTheFrameTimes) {
    std::vector<double> readings = {0.0, 0.05, 0.30, 0.32};  // frames of 1/60, 0.05, 0.1 (cut), 0.02
    size_t next = 0;
    app::WallFrameClock clock(app::kMaxFrameTime, [&] { return readings[next++]; });
    EXPECT_EQ(app::RunFrames(clock, {4, -1.0}), 4);
    EXPECT_NEAR(Time::time, 1.0f / 60.0f + 0.05f + 0.1f + 0.02f, 1e-5f);
    // The frames add up to about 0.1867 s. Nine steps of 0.02 make 0.18, and the remaining 0.0067
    // is too short for a tenth.
    EXPECT_NEAR(Time::fixedTime, 0.18f, 1e-5f) << "nine fixed steps of 0.02 s caught up";
}

TEST_F(FrameLoopTest, ATimeLimitStopsOnTheTimeHandedOut) {
    app::FixedFrameClock clock(0.3f);
    // Time is checked between frames, so a run may overshoot its limit by part of a frame: 3 × 0.3
    // = 0.9 goes on, 4 × 0.3 = 1.2 stops.
    EXPECT_EQ(app::RunFrames(clock, {-1, 1.0}), 4) << "0.9 s is short of the second, 1.2 s is not";
    EXPECT_NEAR(Time::unscaledTime, 1.2f, 1e-5f);
}

TEST_F(FrameLoopTest, RecordedFrameTimesComeFirstThenTheRunsOwnClock) {
    // Frames are numbered from 0 here. The lookup gives 0.04 and 0.05, then nothing, and from
    // there the fallback clock, owned by this one, supplies 0.25.
    app::RecordedFrameClock clock(
        [](long frame) -> std::optional<float> {
            if (frame < 2) return 0.04f + frame * 0.01f;
            return std::nullopt;
        },
        std::make_unique<app::FixedFrameClock>(0.25f));
    EXPECT_FLOAT_EQ(clock.NextFrameTime(), 0.04f);
    EXPECT_FLOAT_EQ(clock.NextFrameTime(), 0.05f);
    EXPECT_FLOAT_EQ(clock.NextFrameTime(), 0.25f);
}

}  // namespace
