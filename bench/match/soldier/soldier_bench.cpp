// What a match pays for its soldiers: building the template and the visible models, copying the
// template 20 times as the match session does, and one animation step of 20 soldiers (hit-box
// skeleton and visible model each).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "match/soldier/soldier_layout.h"
#include "match/soldier/soldier_templates.h"

using namespace engine;

namespace {

constexpr int kSoldiers = 20;

void SetUp() {
    Engine::Reset();
    anim::Install();
    physics::Install();
    SetLogLevel(LogLevel::Warning);
    auto& lib = anim::AnimationLibrary::Get();
    lib.Clear();
    lib.set_autoLoadContent(false);
    const char* dir = std::getenv("SKIRMISH_CONTENT_DIR");
    lib.LoadFile(std::string(dir ? dir : SKIRMISH_SOURCE_DIR "/content") + "/anim/soldier.json");
    soldier::RegisterSoldierTemplates();
}

std::string ModelFor(int i) {
    return soldier::ModelTemplateName(soldier::kModelNames[i % 8], soldier::kTeams[(i / 8) % 2]);
}

// A soldier with its visible model, as the set-up makes it.
GameObject* MakeSoldier(GameObject* source, int i) {
    GameObject* s = source ? Instantiate(source) : Instantiate(soldier::kSoldierTemplate);
    Instantiate(ModelFor(i), s->transform());
    return s;
}

void BM_BuildSoldiers(benchmark::State& state) {
    SetUp();
    Scene& scene = ActiveScene();
    for (auto _ : state) {
        std::vector<GameObject*> made;
        for (int i = 0; i < kSoldiers; ++i) made.push_back(MakeSoldier(nullptr, i));
        state.PauseTiming();
        for (GameObject* go : made) scene.DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_BuildSoldiers)->Unit(benchmark::kMillisecond);

void BM_CopySoldierTemplate(benchmark::State& state) {
    SetUp();
    Scene& scene = ActiveScene();
    GameObject* holder = scene.CreateGameObject("Templates");
    holder->SetActive(false);
    GameObject* templ = Instantiate(soldier::kSoldierTemplate, holder->transform());
    for (auto _ : state) {
        std::vector<GameObject*> made;
        for (int i = 0; i < kSoldiers; ++i) {
            GameObject* s = Instantiate(templ);
            s->transform()->SetParent(nullptr, false);
            s->SetActive(true);
            Instantiate(ModelFor(i), s->transform());
            made.push_back(s);
        }
        state.PauseTiming();
        for (GameObject* go : made) scene.DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_CopySoldierTemplate)->Unit(benchmark::kMillisecond);

// One template alone: the soldier (state.range(0) 0) or one of the 16 visible models (1), 20 at
// a time, without the models the soldiers above carry.
void BM_BuildOneKind(benchmark::State& state) {
    SetUp();
    Scene& scene = ActiveScene();
    for (auto _ : state) {
        std::vector<GameObject*> made;
        for (int i = 0; i < kSoldiers; ++i)
            made.push_back(
                Instantiate(state.range(0) ? ModelFor(i) : std::string(soldier::kSoldierTemplate)));
        state.PauseTiming();
        for (GameObject* go : made) scene.DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_BuildOneKind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// state.range(0): 1 when a camera sees every soldier (models pose), 0 when none does (headless:
// only the hit-box skeletons pose).
void BM_AnimateSoldiers(benchmark::State& state) {
    SetUp();
    anim::VisibilityProbe seenByCamera = [](const GameObject*) { return true; };
    anim::SetVisibilityProbe(state.range(0) ? seenByCamera : nullptr);
    std::vector<anim::Animator*> animators;
    for (int i = 0; i < kSoldiers; ++i) {
        GameObject* s = MakeSoldier(nullptr, i);
        for (auto* a : s->GetComponentsInChildren<anim::Animator>()) {
            a->Play(i % 2 ? "Woman_Run_Up" : "Woman_Ctrl_Up", soldier::kLowerLayer);
            a->Play(i % 3 ? "Rifle_Idle" : "Knife_Idle", soldier::kUpperLayer);
            animators.push_back(a);
        }
    }
    for (auto _ : state)
        for (anim::Animator* a : animators) a->Tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kSoldiers);
    anim::SetVisibilityProbe(nullptr);
}
BENCHMARK(BM_AnimateSoldiers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
