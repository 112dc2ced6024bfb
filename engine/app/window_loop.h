#pragma once
// The windowed run: window, renderer, events, frames, presenting, and the screenshot of the last
// frame. The app calls it for a run that is not headless.
#include <functional>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/window/window.h"

namespace engine::render {
class RenderSystem;
}

namespace engine::app {

struct WindowLoopOptions {
    WindowOptions window;         // size, full screen, title, target frame rate
    float dt = 1.0f / 60.0f;      // frame time handed to the engine without a clock
    FrameClock* clock = nullptr;  // where the frame times come from (the wall clock of the game)
    long frameLimit = -1;         // -1: until the window closes or the game quits
    double secondsLimit = -1.0;   // of game time; -1: none
    std::string screenshot;       // PNG of the last frame, when not empty
};

// Opens the window, adds a RenderSystem to the engine (drawing after every other system), calls
// `ready` (the place to add interface overlays and input listeners), then runs frames until the
// limit, a closed window or Engine::Quit. Returns false with `error` when no window could be opened
// or the screenshot could not be written. The renderer stays in the engine, inert once the window
// has closed.
bool RunWindowLoop(const WindowLoopOptions& options, std::string& error,
                   const std::function<void(Window&, render::RenderSystem&)>& ready = {});

}  // namespace engine::app
