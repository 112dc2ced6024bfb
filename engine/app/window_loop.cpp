/*
 * Sets up a windowed run in a fixed order: window, renderer, engine system, the caller's `ready`,
 * then the frames and last the screenshot.
 */
#include "engine/app/window_loop.h"

#include "engine/app/frame_loop.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace engine::app {

namespace {

// The window's side of a frame: its events before, presenting after.
class WindowView final : public FrameView {
  public:
    explicit WindowView(Window& window) : window_(window) {}
    bool BeforeFrame() override { return window_.PumpEvents(); }
    void AfterFrame() override { window_.Present(); }

  private:
    Window& window_;
};

}  // namespace

bool RunWindowLoop(const WindowLoopOptions& options, std::string& error,
                   const std::function<void(Window&, render::RenderSystem&)>& ready) {
    std::unique_ptr<Window> window = Window::Open(options.window, error);
    if (!window) return false;
    auto system = std::make_unique<render::RenderSystem>(*window);
    // Kept because `system` is null once it has been moved into the engine, which then owns the
    // renderer.
    render::RenderSystem* renderer = system.get();
    // Checked before the engine gets the renderer, so a failure leaves no system behind; the
    // renderer is destroyed before the window it was built on.
    if (!renderer->ok()) {
        error = "the renderer cannot run on " + window->glDescription();
        return false;
    }
    // The screenshot is saved after the loop, when the last frame has already been presented, so
    // its picture must be kept.
    renderer->SetKeepLastFrame(!options.screenshot.empty());
    Engine::Get().AddSystem(std::move(system), 1000);
    if (ready) ready(*window, *renderer);

    WindowView view(*window);
    FixedFrameClock fixed(options.dt);
    // The fixed clock, stepping by `options.dt`, is used only when no clock was given.
    RunFrames(options.clock ? *options.clock : fixed, {options.frameLimit, options.secondsLimit}, &view);
    if (!options.screenshot.empty() && !render::SaveScreenshot(options.screenshot)) {
        error = "cannot write the screenshot " + options.screenshot;
        return false;
    }
    return true;
}

}  // namespace engine::app
