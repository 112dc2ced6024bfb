// A match load's weapon models (8 for each of 17 soldiers) and the object pool's take and return.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "combat/catalogue/weapon_templates.h"
#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "content/art/library.h"
#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/ui/install.h"
#include "engine/ui/sprite.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int kSoldiers = 17;

// Loadouts as bots draw them: mains, pistols, melee weapons and grenades of the bot lists.
constexpr std::array<const char*, 6> kMains = {"AK47", "M4A1", "MP5", "XM1014", "M60", "黄金M4A1"};
// Three pistols and three grenades, both picked by soldier number modulo 3, so a given pistol
// always comes with the same grenade.
constexpr std::array<const char*, 3> kMinors = {"沙漠之鹰-QT", "黄金沙漠之鹰", "Glock18"};
constexpr std::array<const char*, 5> kMelees = {"KNIFE", "军用铁锹", "尼泊尔军刀", "圣诞手斧", "万圣节军刀"};
constexpr std::array<const char*, 3> kGrenades = {"Grenade", "闪光弹", "烟雾弹"};

// Everything below is registered on the engine that Reset leaves, so Reset has to come first. Each
// benchmark calls this for itself and relies on nothing an earlier one set up.
void InstallEngine() {
    engine::Engine::Reset();
    engine::anim::Install();
    engine::physics::Install();
    engine::render::RegisterComponents();
    engine::ui::Install();
    engine::audio::AudioSystem::Install(engine::audio::DeviceKind::Null);
    // Sprites are looked up by name in the art library. A name it doesn't have gives a null
    // sprite, not an error.
    engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
        const engine::Image* picture = art::Library::Get().FindImage(name);
        return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
    });
    combat::RegisterWeaponTemplates();
}

// Each list is indexed by the soldier number modulo its own length. Soldier 7 gets main 7 % 6 = 1
// (M4A1), pistol 7 % 3 = 1, melee 7 % 5 = 2 and grenade 7 % 3 = 1. The main and melee pair repeats
// only after 30 soldiers, so the 17 loadouts all differ.
std::vector<std::string> Loadout(int soldier) {
    return {kMains[soldier % kMains.size()], kMinors[soldier % kMinors.size()],
            kMelees[soldier % kMelees.size()], kGrenades[soldier % kGrenades.size()]};
}

// One soldier's eight models: each weapon's first- and third-person model.
void LoadSoldier(engine::Transform* weaponRoot, engine::Transform* hand, int soldier) {
    // Four weapons, two models each, give the eight that the "models" counters multiply by.
    for (const std::string& weapon : Loadout(soldier)) {
        benchmark::DoNotOptimize(engine::Instantiate(weapon, weaponRoot));
        benchmark::DoNotOptimize(engine::Instantiate(weapon + "_3P", hand));
    }
}

// The first match of a run: the art's meshes and pictures, the prefabs, clips and records are made
// on the way. Registered first so that it runs in a fresh process.
void BM_FirstMatchWeaponModels(benchmark::State& state) {
    for (auto _ : state) {
        // Engine set-up and the bare soldier are kept off the clock; only the model loads are
        // timed.
        state.PauseTiming();
        InstallEngine();
        engine::Scene& scene = engine::ActiveScene();
        GameObject* soldier = scene.CreateGameObject("Soldier");
        // All 17 loadouts hang under this one root and one hand, unlike BM_MatchWeaponModels,
        // which gives each soldier its own pair.
        engine::Transform* root = scene.CreateGameObject("1PWeapon", soldier->transform())->transform();
        engine::Transform* hand = scene.CreateGameObject("M-bone R Hand", soldier->transform())->transform();
        state.ResumeTiming();
        for (int s = 0; s < kSoldiers; ++s) LoadSoldier(root, hand, s);
    }
    state.counters["models"] = kSoldiers * 8;
    engine::Engine::Reset();
}
// Fixed at one iteration: a second pass in the same process would no longer be a first load.
BENCHMARK(BM_FirstMatchWeaponModels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MatchWeaponModels(benchmark::State& state) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    std::vector<engine::Transform*> roots, hands;
    for (int s = 0; s < kSoldiers; ++s) {
        GameObject* soldier = scene.CreateGameObject("Soldier" + std::to_string(s));
        roots.push_back(scene.CreateGameObject("1PWeapon", soldier->transform())->transform());
        hands.push_back(scene.CreateGameObject("M-bone R Hand", soldier->transform())->transform());
    }
    // Also gives the first timed pass a full set of models to destroy, so every pass starts from
    // the same state.
    for (int s = 0; s < kSoldiers; ++s)
        LoadSoldier(roots[s], hands[s], s);  // first load: art, prefabs, clips
    for (auto _ : state) {
        state.PauseTiming();
        for (int s = 0; s < kSoldiers; ++s) {
            // The old models go while the clock is stopped; otherwise each pass would add another
            // 136 to the scene and the passes would not be alike.
            for (engine::Transform* t : roots[s]->children()) engine::Destroy(t->gameObject());
            for (engine::Transform* t : hands[s]->children()) engine::Destroy(t->gameObject());
        }
        // Run inside the pause, so that whatever Destroy leaves to the next frame is not charged
        // to the loads.
        engine::Engine::Get().Frame(1.0f / 60.0f);
        state.ResumeTiming();
        for (int s = 0; s < kSoldiers; ++s) LoadSoldier(roots[s], hands[s], s);
    }
    state.counters["models"] = kSoldiers * 8;
    engine::Engine::Reset();
}
BENCHMARK(BM_MatchWeaponModels)->Unit(benchmark::kMillisecond);

void BM_PoolTakeAndReturn1000(benchmark::State& state) {
    InstallEngine();
    engine::Scene& scene = engine::ActiveScene();
    scene.CreateGameObject("Pool")->AddComponent<combat::Pool>();
    engine::Engine::Get().Frame(1.0f / 60.0f);
    GameObject* hole = combat::PoolTemplates::Get(scene, combat::kMarkTemplates[2]);
    // Sized once outside the loop, so the vector's own allocation is not timed.
    std::vector<GameObject*> taken(1000);
    for (auto _ : state) {
        // All 1,000 are taken before the first is returned, so no object handed back in a pass can
        // serve a later take of that same pass. The places run along x from 0 to 9.99.
        for (int i = 0; i < 1000; ++i)
            taken[i] = combat::Pool::Instantiate_Pool(hole, {0.01f * i, 1, 0}, Quaternion::identity());
        for (GameObject* go : taken) combat::Pool::Destroy_Pool(go->transform());
    }
    state.counters["objects"] = 1000;
    engine::Engine::Reset();
}
// With 1,000 objects per iteration, the milliseconds reported read directly as microseconds for
// one take and return.
BENCHMARK(BM_PoolTakeAndReturn1000)->Unit(benchmark::kMillisecond);

}  // namespace
