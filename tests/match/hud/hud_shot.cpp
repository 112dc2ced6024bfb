// skirmish_hud_shot: opens a window, loads the plain scene "HudPreview", puts the in-match
// interface over it through the renderer and writes the frame as a PNG (run under xvfb-run).
//
//   skirmish_hud_shot OUT.png [WIDTH HEIGHT] [sample] [menu|options|bag|death|...]...
//
// "sample" fills in match values; without it the interface is shown as a match starts it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/anim/anim_system.h"
#include "engine/app/ui_view.h"
#include "engine/core/engine.h"
#include "engine/core/serialize.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/touch/install.h"
#include "engine/window/window.h"
#include "match/hud/hud_resource.h"
#include "tests/match/hud/hud_sample.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [WIDTH HEIGHT] [sample] [state]...\n", argv[0]);
        return 2;
    }
    engine::WindowOptions options;
    options.width = 1920;
    options.height = 1080;
    options.targetFrameRate = 0;
    options.resizable = false;
    int next = 2;
    if (argc >= 4 && std::atoi(argv[2]) > 0 && std::atoi(argv[3]) > 0) {
        options.width = std::atoi(argv[2]);
        options.height = std::atoi(argv[3]);
        next = 4;
    }
    engine::Engine::Reset();
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options, error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    auto system = std::make_unique<engine::render::RenderSystem>(*window);
    engine::render::RenderSystem* renderer = system.get();
    if (!renderer->ok()) return 1;
    renderer->SetKeepLastFrame(true);
    engine::Engine::Get().AddSystem(std::move(system), 1000);
    engine::render::RegisterComponents();
    engine::touch::Install();
    engine::anim::Install();
    engine::app::AttachToWindow(*window, *renderer);
    hud::RegisterHudResource();

    if (!engine::Engine::Get().LoadSceneNow("HudPreview")) return 1;
    engine::GameObject* ui = engine::Instantiate("UI");
    if (!ui) return 1;
    ui->set_name("UI");
    for (int i = next; i < argc; ++i) {
        std::string state = argv[i];
        if (state == "sample")
            hudsample::FillSample(ui);
        else
            hudsample::ApplyState(ui, state);
    }
    for (int i = 0; i < 30; ++i) {
        window->PumpEvents();
        engine::Engine::Get().Frame(1.0f / 60.0f);
        window->Present();
    }
    bool saved = engine::render::SaveScreenshot(argv[1]);
    engine::Engine::Reset();
    window.reset();
    return saved ? 0 : 1;
}
