// What the CPU spends each frame on deciding what the cameras of the map-like scene (map_scene.h)
// draw: collecting the renderers, culling, sorting and grouping for both cameras at 1280x720.
// Headless: no window, no GL.
#include <benchmark/benchmark.h>

#include "bench/render/map_scene.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list_builder.h"

namespace {

using namespace engine;
using namespace engine::render;

void CollectFrame(DrawListBuilder& builder, FrameDrawList& list) {
    builder.BeginFrame({}, list);
    for (size_t i = 0; i < list.cameras.size(); ++i) builder.CollectCamera(i, 1280, 720, list);
}

void BM_CollectMapFrame(benchmark::State& state) {
    Engine::Reset();
    render_bench::MapScene map = render_bench::BuildMapScene(ActiveScene());
    DrawListBuilder builder;
    FrameDrawList list;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        render_bench::TurnSoldiers(map, t);
        CollectFrame(builder, list);
        benchmark::DoNotOptimize(list.cameras.data());
    }
    size_t instances = 0, groups = 0;
    for (const CameraPass& pass : list.cameras) {
        instances += pass.instances.size();
        groups += pass.opaque.size() + pass.transparent.size();
    }
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["culled"] = list.culled;
    Engine::Reset();
}

BENCHMARK(BM_CollectMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
