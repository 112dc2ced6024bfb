#pragma once
// The frame loop of every run, headless or windowed: frames until a limit or until the game quits,
// each as long as its clock says. A windowed run hands it a view that pumps the window's events
// before each frame and shows the picture after it (the renderer draws within the frame, as a
// system of the engine).
#include "engine/app/frame_clock.h"

namespace engine::app {

class FrameView {
  public:
    virtual ~FrameView() = default;
    // Before a frame; false ends the loop (the window was closed).
    virtual bool BeforeFrame() = 0;
    // After a frame: shows it.
    virtual void AfterFrame() = 0;
};

// Where the loop stops by itself; -1: no limit.
struct FrameLimits {
    long frames = -1;
    double seconds = -1.0;  // of game time handed out, checked before each frame
};

// Runs frames with the times of `clock` until a limit, Engine::Quit or a scene that could not be
// built. Returns the number of frames run.
long RunFrames(FrameClock& clock, const FrameLimits& limits, FrameView* view = nullptr);
// Frames of a fixed `dt` seconds until `frameLimit` frames have run (-1: no limit) or Engine::Quit.
long RunFrames(float dt, long frameLimit, FrameView* view = nullptr);

}  // namespace engine::app
