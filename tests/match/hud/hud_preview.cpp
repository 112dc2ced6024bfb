// skirmish_hud_preview: draws the in-match interface on the CPU over a plain backdrop and writes a
// PNG, to look at the layout without a window.
//
//   skirmish_hud_preview OUT.png [WIDTH HEIGHT]
//   [menu|options|bag|death|win|lose|editor|assist|scope|flash]...
//
// The HUD shows sample values (score, clock, weapon, a few kills) as a match would fill them in.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/serialize.h"
#include "engine/touch/install.h"
#include "engine/ui/canvas.h"
#include "engine/ui/drawlist.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_render.h"
#include "match/hud/hud_paths.h"
#include "match/hud/hud_resource.h"
#include "tests/match/hud/hud_sample.h"

namespace {

using engine::GameObject;
using hudsample::At;

// A plain scene behind the interface: sky over a floor.
void Backdrop(engine::Image& img) {
    for (int y = 0; y < img.height; ++y) {
        float t = static_cast<float>(y) / img.height;
        engine::Color c =
            t < 0.55f ? engine::Color::Lerp({0.33f, 0.52f, 0.78f, 1}, {0.72f, 0.80f, 0.88f, 1}, t / 0.55f)
                      : engine::Color::Lerp({0.45f, 0.44f, 0.40f, 1}, {0.30f, 0.29f, 0.27f, 1},
                                            (t - 0.55f) / 0.45f);
        for (int x = 0; x < img.width; ++x) img.SetPixel(x, y, c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [WIDTH HEIGHT] [state]...\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    int w = 1920, h = 1080, next = 2;
    if (argc >= 4 && std::atoi(argv[2]) > 0 && std::atoi(argv[3]) > 0) {
        w = std::atoi(argv[2]);
        h = std::atoi(argv[3]);
        next = 4;
    }
    engine::Engine::Reset();
    engine::touch::Install();
    engine::anim::Install();
    hud::RegisterHudResource();
    engine::ui::SetScreenSize(w, h);
    GameObject* ui = engine::Instantiate("UI");
    if (!ui) return 1;
    ui->set_name("UI");
    hudsample::FillSample(ui);
    for (int i = next; i < argc; ++i) hudsample::ApplyState(ui, argv[i]);
    // Strip slot 1 in hand, as the weapon frame shows it.
    for (int i = 0; i < 4; ++i)
        At(ui, hud::kSelectStrip[i])
            ->GetComponent<engine::anim::Animator>()
            ->Play(i == 0 ? "Select001_ture" : "Select00" + std::to_string(i + 1) + "_false");
    for (int i = 0; i < 30; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);

    engine::ui::DrawList list;
    engine::ui::BuildDrawList(list, w, h);
    engine::Image img(w, h);
    Backdrop(img);
    engine::ui::Rasterize(list, img);
    const bool saved = img.SavePNG(out);
    if (saved) std::printf("%s: %zu quads\n", out.c_str(), list.size());
    // The scene goes while the systems its components belong to are still there.
    engine::Engine::Reset();
    return saved ? 0 : 1;
}
