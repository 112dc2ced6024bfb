#pragma once
// The frame loop of every run, headless or windowed: frames of a fixed time until a frame limit or
// until the game quits. A windowed run hands it a view that pumps the window's events before each
// frame and shows the picture after it (the renderer draws within the frame, as a system of the
// engine).
namespace engine::app {

class FrameView {
  public:
    virtual ~FrameView() = default;
    // Before a frame; false ends the loop (the window was closed).
    virtual bool BeforeFrame() = 0;
    // After a frame: shows it.
    virtual void AfterFrame() = 0;
};

// Runs frames of `dt` seconds until `frameLimit` frames have run (-1: no limit) or Engine::Quit.
// Returns the number of frames run.
long RunFrames(float dt, long frameLimit, FrameView* view = nullptr);

}  // namespace engine::app
