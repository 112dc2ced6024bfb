#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"

namespace engine::app {

namespace {
struct WindowHook {
    std::function<void()> opened;
    std::function<void()> closing;
};
std::vector<WindowHook>& Hooks() {
    static std::vector<WindowHook> hooks;
    return hooks;
}
}  // namespace

void AddWindowHook(std::function<void()> opened, std::function<void()> closing) {
    Hooks().push_back({std::move(opened), std::move(closing)});
}

bool RunWindowed(const Options& options, long frameLimit, std::string& error) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    std::string why;
    std::unique_ptr<Window> window = Window::Open(wo, why);
    if (!window) {
        error = "cannot open a window (" + why + "); use --headless to run without one";
        return false;
    }
    LogInfo("window: " + window->glDescription());
    auto renderer = std::make_unique<render::RenderSystem>(*window);
    render::RenderSystem* rs = renderer.get();
    if (!options.screenshot.empty()) rs->SetKeepLastFrame(true);
    Engine::Get().AddSystem(std::move(renderer), 100);
    for (auto& h : Hooks())
        if (h.opened) h.opened();

    for (long f = 0; frameLimit < 0 || f < frameLimit; ++f) {
        if (!window->PumpEvents() || Engine::Get().quitRequested()) break;
        Engine::Get().Frame(options.dt);
        window->Present();
    }

    bool ok = true;
    if (!options.screenshot.empty() && !render::SaveScreenshot(options.screenshot)) {
        error = "cannot write the screenshot " + options.screenshot;
        ok = false;
    }
    for (auto it = Hooks().rbegin(); it != Hooks().rend(); ++it)
        if (it->closing) it->closing();
    Engine::Get().RemoveSystem(rs);
    return ok;
}

}  // namespace engine::app
