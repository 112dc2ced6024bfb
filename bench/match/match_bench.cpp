// Cost of a running match on the transport ship with the real soldier template, weapons and
// interface, headless, with 7 bots a side (the lobby's most) and the user: one frame, and how fast
// a whole 10-minute match simulates, with the bots held where they were revived and with the bots
// roaming, engaging and firing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "combat/catalogue/weapon_templates.h"
#include "combat/frame/weapon_frame.h"
#include "content/art/library.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/sprite.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_resource.h"
#include "match/player/player_move.h"
#include "match/scenes/match_install.h"
#include "match/session/game_stay.h"
#include "match/soldier/soldier_templates.h"
#include "save/playerprefs_md5.h"

namespace {

// A headless run is a simulation: one frame per physics step.
constexpr float kDt = 0.02f;
constexpr int kFramesPerSecond = 50;

// A fresh engine on a store in a temporary folder, and the match scene of the ship.
class Match {
  public:
    Match(const char* target, int gr, int bl, const char* grDifficulty = "简单",
          const char* blDifficulty = "简单") {
        dir_ =
            std::filesystem::temp_directory_path() / ("skirmish-match-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        engine::config::SetCurrent(std::move(shipped.settings));
        engine::config::SetDataDir(dir_);
        engine::Prefs::Open(dir_);
        engine::Prefs::DeleteAll();
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
        engine::SetLogLevel(engine::LogLevel::Warning);
        engine::Engine::Reset();
        engine::Physics::ResetSettings();
        engine::Random::InitState(11);
        engine::render::RegisterComponents();
        engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
            const engine::Image* picture = art::Library::Get().FindImage(name);
            return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
        });
        match::Install();
        soldier::RegisterSoldierTemplates();
        combat::RegisterWeaponTemplates();
        hud::RegisterHudComponents();
        hud::RegisterHudResource();
        engine::Prefs::SetString("GameTarget", target);
        engine::Prefs::SetInt("GRNumber", gr);
        engine::Prefs::SetInt("BLNumber", bl);
        engine::Prefs::SetString("GRDifficulty", grDifficulty);
        engine::Prefs::SetString("BLDifficulty", blDifficulty);
        if (!engine::Engine::Get().LoadSceneNow("运输船") || !match::GameStay::_this) std::abort();
    }
    ~Match() {
        engine::Engine::Reset();
        engine::Prefs::Close();
        std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path dir_;
};

// A digest of every object's world pose and of the random generator: equal digests across
// builds mean the optimisations left the simulation as it was.
void Mix(uint64_t& h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}
void DigestTree(uint64_t& h, const engine::Transform& t) {
    engine::Vector3 p = t.position();
    engine::Quaternion r = t.rotation();
    Mix(h, &p, sizeof p);
    Mix(h, &r, sizeof r);
    for (const engine::Transform* c : t.children()) DigestTree(h, *c);
}
double StateDigest() {
    uint64_t h = 14695981039346656037ull;
    for (engine::GameObject* go : engine::Engine::Get().activeScene().GetRootGameObjects())
        DigestTree(h, *go->transform());
    uint64_t next = engine::Random::generator()();
    Mix(h, &next, sizeof next);
    std::fprintf(stderr, "state digest %016llx\n", static_cast<unsigned long long>(h));
    return static_cast<double>(h % 1000000007ull);
}

// CPU time of this thread.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Peak resident memory of the process so far, in MiB.
double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Bots with no difficulty are never released: they stand where they were revived.
void BM_MatchFrame16Bots(benchmark::State& state) {
    Match match("杀敌100", 7, 7, "", "");
    for (int i = 0; i < 2 * kFramesPerSecond; ++i) engine::Engine::Get().Frame(kDt);  // past the start-up
    const double digest = StateDigest();
    for (auto _ : state) engine::Engine::Get().Frame(kDt);
    state.counters["soldiers"] = static_cast<double>(match::GameStay::_this->Soldiers().size());
    state.counters["digest_2s"] = digest;
}
BENCHMARK(BM_MatchFrame16Bots)->Unit(benchmark::kMicrosecond);

void CountEngagements(benchmark::State& state) {
    int firing = 0, engaging = 0, dead = 0;
    for (match::PlayerMove* s : match::GameStay::_this->Soldiers()) {
        if (s->isPlayer) continue;
        if (s->HP < 1) ++dead;
        if (s->TargetIsEnemy()) ++engaging;
        if (s->WeaponFrameOf() && s->WeaponFrameOf()->isShot) ++firing;
    }
    state.counters["engaging"] = engaging;
    state.counters["firing"] = firing;
    state.counters["dead"] = dead;
}

// Bots that roam, engage and fire ("中等" against "困难"), measured after 20 s of play, when the
// teams have met.
void BM_MatchFrame16BotsFighting(benchmark::State& state) {
    Match match("杀敌100", 7, 7, "中等", "困难");
    for (int i = 0; i < 20 * kFramesPerSecond; ++i) engine::Engine::Get().Frame(kDt);
    state.counters["digest_20s"] = StateDigest();
    for (auto _ : state) engine::Engine::Get().Frame(kDt);
    CountEngagements(state);
}
BENCHMARK(BM_MatchFrame16BotsFighting)->Unit(benchmark::kMicrosecond);

// Simulated seconds per wall-clock second of a whole "10 分钟" match, from the scene load to the
// result, and the peak memory of the process so far.
void TenMinuteMatch(benchmark::State& state, int gr, int bl, const char* grDifficulty,
                    const char* blDifficulty) {
    double simulated = 0.0, wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        Match match("10 分钟", gr, bl, grDifficulty, blDifficulty);
        long frames = 0;
        while (!match::GameStay::_this->isEnd && frames < 700 * kFramesPerSecond) {
            engine::Engine::Get().Frame(kDt);
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds() - cpuStart;
        state.counters["kills_GR"] = match::GameStay::_this->GRKillNumber;
        state.counters["kills_BL"] = match::GameStay::_this->BLKillNumber;
        simulated += frames * static_cast<double>(kDt);
        state.counters["digest"] = StateDigest();
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["cpu_ms_per_sim_s"] = 1000.0 * cpu / simulated;
    state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = PeakMiB();
}

// The lobby's bot numbers, held where they were revived.
void BM_TenMinuteMatch(benchmark::State& state) {
    TenMinuteMatch(state, 4, 5, "", "");
}
BENCHMARK(BM_TenMinuteMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// Seven bots a side (the lobby's limit) that roam, engage and fire.
void BM_TenMinuteMatch16BotsFighting(benchmark::State& state) {
    TenMinuteMatch(state, 7, 7, "中等", "困难");
}
BENCHMARK(BM_TenMinuteMatch16BotsFighting)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
