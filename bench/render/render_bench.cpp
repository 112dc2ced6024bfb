// A frame of the map-like scene (map_scene.h) at 1280x720. Run under xvfb-run; with Mesa's
// llvmpipe this measures the software renderer.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "bench/render/map_scene.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"

namespace {

using namespace engine;
using namespace engine::render;

// The window is owned here, while the renderer is owned by the engine and only pointed to.
struct BenchWorld {
    std::unique_ptr<Window> window;
    RenderSystem* renderer = nullptr;
    render_bench::MapScene map;
};

// The first successful call builds the world that all the benchmarks then share. If the window
// can't be opened, the result has a null window, renderer and weapon camera, so callers must check
// the window first; the next call tries again.
BenchWorld& World() {
    static BenchWorld w;
    if (w.window) return w;
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.targetFrameRate = 0;
    o.resizable = false;
    std::string error;
    w.window = Window::Open(o, error);
    if (!w.window) return w;
    auto rs = std::make_unique<RenderSystem>(*w.window);
    // The pointer has to be taken before ownership moves to the engine, since the unique_ptr is
    // empty afterwards.
    w.renderer = rs.get();
    Engine::Get().AddSystem(std::move(rs), 100);
    w.map = render_bench::BuildMapScene(ActiveScene());
    return w;
}

// `viewport`: the part of the screen both cameras draw, across and down.
void RunFrames(benchmark::State& state, int level, bool effects, float viewport = 1.0f) {
    BenchWorld& w = World();
    if (!w.window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    QualitySettings::SetQualityLevel(level);
    GameObject* wgo = w.map.weaponCamera->gameObject();
    // The components stay on the shared camera once added. Without this check, each further run
    // with effects, including the library's own trial runs, would stack another set.
    if (effects && !wgo->GetComponent<ColorCurves>()) {
        wgo->AddComponent<ColorCurves>();
        wgo->AddComponent<VignetteAndChromaticAberration>();
        wgo->AddComponent<Bloom>();
    }
    // Set in both directions on every run, because an earlier benchmark may have left the effects
    // on.
    for (ImageEffect* e : wgo->GetComponents<ImageEffect>()) e->set_enabled(effects);
    Camera::main()->rect = w.map.weaponCamera->rect = {0, 0, viewport, viewport};
    // Time restarts at zero and advances by a fixed step, so the poses depend on the frame number
    // and not on the machine's speed.
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        render_bench::TurnSoldiers(w.map, t);
        Engine::Get().Frame(1.0f / 60.0f);
        w.window->SwapBuffers();
    }
    // The timer has already stopped here. Waiting for queued GL work keeps it from running into
    // the next benchmark.
    glFinish();
    const RenderStats& st = w.renderer->stats();
    // A rate counter is divided by the measured time: 120 frames in 2 seconds report 60.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = st.drawCalls;
    state.counters["instances"] = st.instances;
    // Gives the shared cameras the full window again after a run with a smaller viewport.
    Camera::main()->rect = w.map.weaponCamera->rect = {0, 0, 1, 1};
}

void BM_MapFrame_Level2(benchmark::State& s) {
    RunFrames(s, 2, false);
}
void BM_MapFrame_Level3_Effects(benchmark::State& s) {
    RunFrames(s, 3, true);
}
void BM_MapFrame_Level4_MSAA2(benchmark::State& s) {
    RunFrames(s, 4, false);
}
void BM_MapFrame_Level5_MSAA4(benchmark::State& s) {
    RunFrames(s, 5, false);
}
// Differs from the plain level 5 run only in the effects, so subtracting the two gives their cost.
void BM_MapFrame_Level5_MSAA4_Effects(benchmark::State& s) {
    RunFrames(s, 5, true);
}
void BM_MapFrame_Level0(benchmark::State& s) {
    RunFrames(s, 0, false);
}
// The CPU side of a frame: both cameras draw into a 64 x 36 corner, next to nothing is rasterized.
void BM_MapFrame_Level2_CpuSide(benchmark::State& s) {
    RunFrames(s, 2, false, 0.05f);
}

// Wall time is reported because a frame also waits on work outside this thread, such as a software
// rasterizer's own threads. Each variant is measured for at least 2 seconds to even out single
// slow frames.
BENCHMARK(BM_MapFrame_Level2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level3_Effects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level4_MSAA2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level5_MSAA4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level5_MSAA4_Effects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level2_CpuSide)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
