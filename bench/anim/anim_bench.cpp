// Per-frame cost of the animation step: a match's worth of soldiers (20 animators of 20 bones, three
// layers) and of weapon models (20 clip-based animations, cross-fading).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

using namespace engine;
using namespace engine::anim;

namespace {

// Also the factor for the items processed, so the reported rate is per animated object, not per
// frame.
constexpr int kObjects = 20;
constexpr int kBones = 20;

// Must match the object names MakeSkeleton creates below each root, or the clips' keys would name
// bones that are not there.
std::string BonePath(int i) {
    return "Scene Root/Bone" + std::to_string(i);
}

// Moves bones [first, last) with ten rotation and position keys each.
ClipPtr MakeClip(const std::string& name, int first, int last, float length) {
    auto clip = std::make_shared<AnimationClip>(name, length, WrapMode::Loop);
    for (int b = first; b < last; ++b)
        for (int k = 0; k <= 10; ++k) {
            // k runs from 0 to 10 inclusive, so the last key falls on the clip's end: a length of
            // 0.8 gives keys at 0, 0.08 and so on up to 0.8.
            float t = length * k / 10.0f;
            clip->AddEulerKey(BonePath(b), t, {10.0f * k, 3.0f * b, 0}, Interp::Smooth);
            clip->AddPositionKey(BonePath(b), t, {0, 0.01f * k, 0});
        }
    return clip;
}

// The bones are all direct children of "Scene Root", with no chain from bone to bone.
GameObject* MakeSkeleton(Scene& scene, int index) {
    GameObject* root = scene.CreateGameObject("Soldier" + std::to_string(index));
    Transform* sceneRoot = scene.CreateGameObject("Scene Root", root->transform())->transform();
    for (int b = 0; b < kBones; ++b) scene.CreateGameObject("Bone" + std::to_string(b), sceneRoot);
    return root;
}

// The benchmarks call PostUpdate themselves, without the engine's frame loop, so the time step is
// set by hand.
void PrepareFrame() {
    Time::deltaTime = 1.0f / 60.0f;
    Time::unscaledDeltaTime = Time::deltaTime;
}

void BM_SoldierAnimators(benchmark::State& state) {
    // Starts from a fresh engine, so objects of another benchmark are not animated too. Install
    // has to follow the reset and precede GetSystem.
    Engine::Reset();
    Install();
    auto c = std::make_shared<AnimatorController>();
    auto& base = c->AddLayer("Base", 1.0f);
    base.AddState("Idle", MakeClip("Idle", 0, kBones, 1.0f));
    auto& upper = c->AddLayer("Upper", 1.0f);
    upper.mask = {BonePath(0)};
    upper.AddState("Aim", MakeClip("Aim", 0, 8, 0.7f));
    auto& game = c->AddLayer("Game", 1.0f);
    // The run clips move bones 8 to 19 and Aim moves 0 to 7, while Idle below them moves all 20.
    game.AddState("Run_Up", MakeClip("Run_Up", 8, kBones, 0.8f));
    game.AddState("Run_Down", MakeClip("Run_Down", 8, kBones, 0.8f));
    std::vector<Animator*> animators;
    for (int i = 0; i < kObjects; ++i) {
        auto* a = MakeSkeleton(ActiveScene(), i)->AddComponent<Animator>();
        a->set_controller(c);
        animators.push_back(a);
    }
    auto* system = Engine::Get().GetSystem<AnimationSystem>();
    PrepareFrame();
    int frame = 0;
    // Frame 30 fades to Run_Up, frame 60 to Run_Down, and so on in turn. Layer index 2 is "Game".
    // At 60 frames a second a 0.2 s blend covers 12 of the 30 frames, so both blending and steady
    // frames are timed.
    for (auto _ : state) {
        // Every 30 frames the soldiers change direction with a 0.2 s blend.
        if (++frame % 30 == 0)
            for (Animator* a : animators)
                a->CrossFadeInFixedTime(frame % 60 ? "Run_Up" : "Run_Down", 0.2f, 2);
        system->PostUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    Engine::Reset();
}
BENCHMARK(BM_SoldierAnimators);

void BM_WeaponAnimations(benchmark::State& state) {
    Engine::Reset();
    Install();
    ClipPtr idle = MakeClip("Idle", 0, kBones, 1.0f);
    ClipPtr run = MakeClip("Run", 0, kBones, 0.6f);
    std::vector<Animation*> anims;
    for (int i = 0; i < kObjects; ++i) {
        auto* a = MakeSkeleton(ActiveScene(), i)->AddComponent<Animation>();
        // All the objects share the same two clips; only the playing state is their own.
        a->AddClip(idle);
        a->AddClip(run);
        a->Play("Idle");
        anims.push_back(a);
    }
    auto* system = Engine::Get().GetSystem<AnimationSystem>();
    PrepareFrame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // CrossFade is called on each frame, even when the target is unchanged, so the cost of the
        // call is part of the result. The target switches every 20 frames, and a 0.3 s fade lasts
        // 18 of them.
        for (Animation* a : anims) a->CrossFade(frame % 40 < 20 ? "Run" : "Idle", 0.3f);
        system->PostUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    Engine::Reset();
}
BENCHMARK(BM_WeaponAnimations);

}  // namespace
