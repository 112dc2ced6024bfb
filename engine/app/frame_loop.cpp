/*
 * Runs engine frames one by one until a limit, a quit request, a scene failure or the view ends
 * the run, and returns how many ran.
 */
#include "engine/app/frame_loop.h"

#include "engine/core/engine.h"

namespace engine::app {

namespace {

// A frame limit of 0 stops before the first frame; a negative one sets no limit.
bool LimitReached(const FrameLimits& limits, long frames, double seconds) {
    if (limits.frames >= 0 && frames >= limits.frames) return true;
    // A millionth of a second for frame times that do not add up exactly in float.
    return limits.seconds > 0.0 && seconds >= limits.seconds - 1e-6;
}

}  // namespace

long RunFrames(FrameClock& clock, const FrameLimits& limits, FrameView* view) {
    Engine& engine = Engine::Get();
    long frame = 0;
    double seconds = 0.0;
    for (; !LimitReached(limits, frame, seconds); ++frame) {
        if (engine.quitRequested() || !engine.sceneFailure().empty()) break;
        // BeforeFrame may itself bring a quit request, so it is checked again before the clock is
        // asked for a time.
        if (view && (!view->BeforeFrame() || engine.quitRequested())) break;
        const float dt = clock.NextFrameTime();
        engine.Frame(dt);
        seconds += dt;
        if (view) view->AfterFrame();
    }
    return frame;
}

long RunFrames(float dt, long frameLimit, FrameView* view) {
    FixedFrameClock clock(dt);
    return RunFrames(clock, {frameLimit, -1.0}, view);
}

}  // namespace engine::app
