// The one frame loop of headless and windowed runs: when it stops, and what the view sees.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/frame_loop.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

using namespace engine;

// Asks the engine to quit at the end of a given frame (counted from 1).
class QuitAfter final : public System {
  public:
    explicit QuitAfter(long frame) : frame_(frame) {}
    void EndFrame() override {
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
        ++before;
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
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(FrameLoopTest, RunsToTheLimitOrUntilTheGameQuits) {
    EXPECT_EQ(app::RunFrames(0.02f, 5), 5);
    EXPECT_EQ(Time::frameCount, 5);
    EXPECT_NEAR(Time::time, 0.1, 1e-6);

    Engine::Reset();
    Engine::Get().AddSystem(std::make_unique<QuitAfter>(3));
    EXPECT_EQ(app::RunFrames(0.02f, -1), 3);
    EXPECT_EQ(Time::frameCount, 3);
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
    EXPECT_EQ(app::RunFrames(0.02f, -1, &closing), 2);
    EXPECT_EQ(closing.after, 2);

    Engine::Reset();
    Engine::Get().AddSystem(std::make_unique<QuitAfter>(2));
    ScriptedView open(100);
    EXPECT_EQ(app::RunFrames(0.02f, -1, &open), 2);
    EXPECT_EQ(open.before, 2) << "no more events are pumped once the game quits";
    EXPECT_EQ(open.after, 2);
}

}  // namespace
