/*
 * Measures two basic costs of the engine core: running one frame over many small updating
 * components, and finding a deep child by its path. Each benchmark resets the engine, builds its
 * own scene off the clock, times only the repeated operation and resets again.
 */
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace {

class Mover : public engine::ComponentT<Mover> {
  public:
    float speed = 1.0f;
    void Update() override {
        auto* t = transform();
        t->set_localPosition(t->localPosition() + engine::Vector3{speed * engine::Time::deltaTime, 0, 0});
    }
};

// One frame of a scene with 10,000 updating components (1,000 objects under 100 parents, 10 each).
void BM_FrameOf10000Components(benchmark::State& state) {
    engine::Engine::Reset();
    engine::Scene& s = engine::ActiveScene();
    for (int p = 0; p < 100; ++p) {
        auto* parent = s.CreateGameObject("P");
        for (int c = 0; c < 10; ++c) {
            auto* go = s.CreateGameObject("C", parent->transform());
            for (int k = 0; k < 10; ++k) go->AddComponent<Mover>();
        }
    }
    // An untimed first frame takes the one-off start work of the new components.
    engine::Engine::Get().Frame(1.0f / 60.0f);
    for (auto _ : state) engine::Engine::Get().Frame(1.0f / 60.0f);
    // 100 parents with 10 children of 10 components each; the parents carry none.
    state.SetItemsProcessed(state.iterations() * 10000);
    engine::Engine::Reset();
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

void BM_FindByPath(benchmark::State& state) {
    engine::Engine::Reset();
    engine::Scene& s = engine::ActiveScene();
    auto* ui = s.CreateGameObject("UI");
    auto* parent = ui;
    for (int d = 0; d < 5; ++d) {
        // The 20 siblings are made before the wanted child, so it is the 21st at every level.
        for (int k = 0; k < 20; ++k) s.CreateGameObject("Other" + std::to_string(k), parent->transform());
        parent = s.CreateGameObject("Level" + std::to_string(d), parent->transform());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ui->transform()->Find("Level0/Level1/Level2/Level3/Level4"));
    engine::Engine::Reset();
}
BENCHMARK(BM_FindByPath);

}  // namespace
