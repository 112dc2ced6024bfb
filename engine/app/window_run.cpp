/*
 * Turns the app's options and limits into window loop settings, runs the loop, and calls the
 * registered hooks once the window is open.
 */
#include <vector>

#include "engine/app/app.h"
#include "engine/app/ui_view.h"
#include "engine/app/window_loop.h"

namespace engine::app {

namespace {
// A static inside the function is built on first use, so hooks can be added even during static
// initialisation.
std::vector<std::function<void()>>& Hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void AddWindowHook(std::function<void()> opened) {
    Hooks().push_back(std::move(opened));
}

bool RunWindowed(const Options& options, FrameClock& clock, const FrameLimits& limits, std::string& error) {
    WindowLoopOptions loop;
    loop.window.width = options.width;
    loop.window.height = options.height;
    loop.window.fullscreen = options.fullscreen;
    loop.clock = &clock;
    loop.frameLimit = limits.frames;
    loop.secondsLimit = limits.seconds;
    loop.screenshot = options.screenshot;
    std::string why;
    bool ok = RunWindowLoop(loop, why, [](Window& window, render::RenderSystem& renderer) {
        AttachToWindow(window, renderer);
        // Runs after AttachToWindow, so hooks find the input connected; empty functions are
        // skipped because calling one throws.
        for (auto& opened : Hooks())
            if (opened) opened();
    });
    if (!ok) error = why;
    return ok;
}

}  // namespace engine::app
