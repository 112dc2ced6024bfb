// What a match pays to load its templates from their files: the in-match interface alone, and
// the whole match scene of the transport ship with 7 bots a side (map, interface, soldier template and
// the 15 soldiers with their models) up to its first frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/anim/anim_system.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/touch/install.h"
#include "engine/ui/canvas.h"
#include "match/hud/hud_resource.h"
#include "match/scenes/match_install.h"
#include "match/session/game_stay.h"
#include "match/soldier/soldier_templates.h"
#include "save/playerprefs_md5.h"

namespace {

// Times Instantiate alone. The copy is destroyed with the clock stopped, and at once, so
// interfaces do not pile up and slow later passes.
void BM_LoadInterface(benchmark::State& state) {
    engine::Engine::Reset();
    engine::touch::Install();
    engine::anim::Install();
    hud::RegisterHudResource();
    engine::ui::SetScreenSize(1920, 1080);
    engine::SetLogLevel(engine::LogLevel::Error);
    engine::Scene& scene = engine::ActiveScene();
    for (auto _ : state) {
        engine::GameObject* ui = engine::Instantiate("UI");
        state.PauseTiming();
        scene.DestroyImmediate(ui);
        state.ResumeTiming();
    }
    engine::Engine::Reset();
}
BENCHMARK(BM_LoadInterface)->Unit(benchmark::kMicrosecond);

void BM_LoadMatch(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time from sharing a store.
    auto dir =
        std::filesystem::temp_directory_path() / ("skirmish-match-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                       std::nullopt, false);
    engine::config::SetCurrent(std::move(shipped.settings));
    // The data folder and the preferences both point at the temporary folder, so DeleteAll clears
    // only this run's store.
    engine::config::SetDataDir(dir);
    engine::Prefs::Open(dir);
    engine::Prefs::DeleteAll();
    save::PlayerPrefs_MD5::Key.clear();
    save::PlayerPrefs_MD5::Init();
    engine::SetLogLevel(engine::LogLevel::Warning);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts over from a reset engine, off the clock, so every load builds the whole
        // match anew.
        engine::Engine::Reset();
        engine::Physics::ResetSettings();
        // The same seed before each load gives the passes the same random draws and keeps their
        // times comparable.
        engine::Random::InitState(11);
        match::Install();
        soldier::RegisterSoldierTemplates();
        hud::RegisterHudResource();
        // The match's goal and team sizes go in through the preferences, so they must be stored
        // before the scene loads. Seven a side and the user make 15 soldiers.
        engine::Prefs::SetString("GameTarget", "杀敌100");
        engine::Prefs::SetInt("GRNumber", 7);
        engine::Prefs::SetInt("BLNumber", 7);
        state.ResumeTiming();
        // A failed load stops the run, as its short time would otherwise pass for a result.
        if (!engine::Engine::Get().LoadSceneNow("运输船")) std::abort();
        engine::Engine::Get().Frame(1.0f / 60.0f);
    }
    engine::Engine::Reset();
    // The store is closed before its folder is deleted.
    engine::Prefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadMatch)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
