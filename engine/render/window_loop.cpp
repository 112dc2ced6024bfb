/*
 * Opens the window, hands a renderer to the engine and runs frames until pumping events fails, a
 * quit is requested or the frame limit is reached, then saves a screenshot if one was asked for.
 */
#include "engine/render/window_loop.h"

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace engine::render {

bool RunWindowLoop(const WindowLoopOptions& options, std::string& error,
                   const std::function<void(Window&, RenderSystem&)>& ready) {
    std::unique_ptr<Window> window = Window::Open(options.window, error);
    if (!window) return false;
    auto system = std::make_unique<RenderSystem>(*window);
    // Taken before std::move empties system, because ready still needs the renderer.
    RenderSystem* renderer = system.get();
    if (!renderer->ok()) {
        error = "the renderer cannot run on " + window->glDescription();
        return false;
    }
    renderer->SetKeepLastFrame(!options.screenshot.empty());
    Engine::Get().AddSystem(std::move(system), 1000);
    if (ready) ready(*window, *renderer);

    // A negative frameLimit means no limit; 0 runs no frame but still reaches the screenshot step.
    for (long frame = 0; options.frameLimit < 0 || frame < options.frameLimit; ++frame) {
        if (!window->PumpEvents() || Engine::Get().quitRequested()) break;
        Engine::Get().Frame(options.dt);
        window->Present();
        if (Engine::Get().quitRequested()) break;
    }
    if (!options.screenshot.empty() && !SaveScreenshot(options.screenshot)) {
        error = "cannot write the screenshot " + options.screenshot;
        return false;
    }
    return true;
}

}  // namespace engine::render
