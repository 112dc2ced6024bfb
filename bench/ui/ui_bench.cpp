// The cost of the in-match interface per frame: layout, the draw list and pointer routing over a
// HUD of 321 objects (20 panels of 8 pictures and 8 labels).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/touch/install.h"
#include "engine/ui/canvas.h"
#include "engine/ui/drawlist.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_render.h"

namespace {

using namespace engine;

// Builds the same interface for every benchmark here. The reset comes first so that objects from
// an earlier benchmark do not add to the count.
void BuildHud() {
    Engine::Reset();
    touch::Install();
    ui::SetScreenSize(1920, 1080);
    Scene& scene = ActiveScene();
    GameObject* root = scene.CreateGameObject("UI");
    root->AddComponent<ui::Canvas>();
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    for (int p = 0; p < 20; ++p) {
        GameObject* panel = scene.CreateGameObject("Panel" + std::to_string(p), root->transform());
        auto* r = panel->AddComponent<ui::RectTransform>();
        // The panels tile the screen in 5 columns and 4 rows through their anchors. Panel 7 is
        // column 2, row 1, and so spans 0.4 to 0.6 across and 0.25 to 0.5 up.
        r->set_anchorMin({(p % 5) / 5.0f, (p / 5) / 4.0f});
        r->set_anchorMax({(p % 5 + 1) / 5.0f, (p / 5 + 1) / 4.0f});
        r->set_sizeDelta({-8, -8});
        panel->AddComponent<ui::Image>()->color = {0, 0, 0, 0.3f};
        for (int i = 0; i < 8; ++i) {
            GameObject* icon = scene.CreateGameObject("Icon", panel->transform());
            auto* ir = icon->AddComponent<ui::RectTransform>();
            ir->set_sizeDelta({40, 40});
            // The eight icons sit 40 units apart, from -150 to 130, and each label below uses the
            // same x as its icon.
            ir->set_anchoredPosition({-150.0f + 40 * i, 20});
            icon->AddComponent<ui::Image>();
            icon->AddComponent<ui::Button>();
            GameObject* label = scene.CreateGameObject("Label", panel->transform());
            auto* lr = label->AddComponent<ui::RectTransform>();
            lr->set_sizeDelta({60, 24});
            lr->set_anchoredPosition({-150.0f + 40 * i, -20});
            auto* t = label->AddComponent<ui::Text>();
            // Even labels carry colour markup and Chinese text, odd ones plain ASCII, so that both
            // kinds of text are in the measured work.
            t->text = i % 2 ? "AK47" : "<color=#FF0000>击杀</color> 12";
            t->fontSize = 18;
            t->raycastTarget = false;
        }
    }
    // One frame runs here so that the work of a first frame stays outside the timed loops.
    Engine::Get().Frame(1.0f / 60.0f);
}

// A pass over an interface where nothing changed (most frames), and one after a panel's size
// changed, which lays out every rectangle again.
void BM_LayoutAllUnchanged(benchmark::State& state) {
    BuildHud();
    // This pass takes up whatever is still pending, so that the timed ones find nothing changed.
    ui::Canvas::LayoutAll();
    for (auto _ : state) ui::Canvas::LayoutAll();
    Engine::Reset();
}
BENCHMARK(BM_LayoutAllUnchanged);

void BM_LayoutAllAfterASizeChange(benchmark::State& state) {
    BuildHud();
    GameObject* panel = ActiveScene().Find("UI/Panel0");
    auto* rect = panel ? panel->GetComponent<ui::RectTransform>() : nullptr;
    if (!rect) {
        state.SkipWithError("no panel");
        return;
    }
    float width = rect->sizeDelta().x;
    for (auto _ : state) {
        // Every pass must set a width that differs from the last one, or it would measure the
        // unchanged case. The width starts at the panel's -8, climbs by 1 to 301, drops to 200 and
        // then cycles between those two.
        width = width > 300.0f ? 200.0f : width + 1.0f;
        rect->set_sizeDelta({width, rect->sizeDelta().y});
        ui::Canvas::LayoutAll();
    }
    Engine::Reset();
}
BENCHMARK(BM_LayoutAllAfterASizeChange);

void BM_BuildDrawList(benchmark::State& state) {
    BuildHud();
    ui::DrawList list;
    for (auto _ : state) {
        list.Clear();
        ui::BuildDrawList(list, 1920, 1080);
        benchmark::DoNotOptimize(list.size());
    }
    // The list is cleared at the start of each pass, so after the loop it holds one pass and the
    // counter is quads per frame, not a sum.
    state.counters["quads"] = static_cast<double>(list.size());
    Engine::Reset();
}
BENCHMARK(BM_BuildDrawList);

// A frame with two fingers moving (joystick and look) and the interface's per-frame work.
void BM_FrameWithTwoFingers(benchmark::State& state) {
    BuildHud();
    auto& in = input::Input::state();
    // Both fingers go down once, before timing, so each timed frame handles moves of touches that
    // are already held.
    in.Push(input::InputEvent::Touch(input::EventType::TouchDown, 0, {200, 200}));
    in.Push(input::InputEvent::Touch(input::EventType::TouchDown, 1, {1500, 500}));
    float x = 0;
    for (auto _ : state) {
        // x runs up to 101 and then returns to 0, so both positions change in every frame: finger
        // 0 stays within 200 to 301 and finger 1 within 1399 to 1500.
        x = x > 100 ? 0 : x + 1;
        in.Push(input::InputEvent::Touch(input::EventType::TouchMove, 0, {200 + x, 200}));
        in.Push(input::InputEvent::Touch(input::EventType::TouchMove, 1, {1500 - x, 500}));
        Engine::Get().Frame(1.0f / 60.0f);
    }
    Engine::Reset();
}
BENCHMARK(BM_FrameWithTwoFingers);

}  // namespace
