// Frames of the real match: the transport ship "运输船" with 7 bots on each team (the lobby's most), the
// soldier template, the in-match interface and the minimap, drawn at 1280x720 into a window with the menu
// closed. Each frame is the whole frame of a windowed run: the simulation, the draw list, the GL
// calls, the interface and the swap, waited for to the end. Run under xvfb-run; with Mesa's
// llvmpipe this measures the software renderer.
//
// Besides every quality level, the variants take one part of the frame away at a time, so the
// differences tell what each part costs: the cameras in a tiny corner (the CPU side), no
// interface, no minimap cameras, all three away (the CPU side of the 3D alone), that without the
// soldiers' models, and the weapon camera's three effects switched on. all_threads_ms is the CPU
// time of every thread of the process per frame: llvmpipe rasterizes on threads of its own.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/install.h"
#include "engine/app/ui_view.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_render.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"
#include "match/player/player_move.h"
#include "match/session/game_stay.h"
#include "match/soldier/soldier_layout.h"
#include "save/playerprefs_md5.h"

namespace {

using namespace engine;
using namespace engine::render;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 240;  // past the start-up and the first respawns

struct MatchWorld {
    bool tried = false;
    std::filesystem::path dir;
    std::unique_ptr<Window> window;
    RenderSystem* renderer = nullptr;
    bool drawInterface = true;
};

void PrepareStore(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    auto shipped = config::Settings::LoadFiles(config::ContentDir() / "settings.toml", std::nullopt, false);
    config::SetCurrent(std::move(shipped.settings));
    config::SetDataDir(dir);
    Prefs::Open(dir);
    Prefs::DeleteAll();
    save::PlayerPrefs_MD5::Key.clear();
    save::PlayerPrefs_MD5::Init();
    Prefs::SetInt("GRNumber", 7);
    Prefs::SetInt("BLNumber", 7);
}

// The interface overlay of the windowed game, with a switch for the variant without it.
void AddInterfaceOverlay(MatchWorld& w) {
    app::SyncWithScreen();
    RenderSystem* r = w.renderer;
    r->AddOverlay([&w, r](int width, int height) {
        if (!w.drawInterface) return;
        ui::DrawList list;
        ui::BuildDrawList(list, width, height);
        ui::DrawToasts(list, width, height);
        app::DrawWithRenderer(list, r->draw2D());
    });
}

void PressKey(KeyCode key) {
    Input::state().Push(input::InputEvent::KeyEvent(key, true));
    Engine::Get().Frame(kDt);
    Input::state().Push(input::InputEvent::KeyEvent(key, false));
    Engine::Get().Frame(kDt);
}

MatchWorld g_world;

MatchWorld& World() {
    MatchWorld& w = g_world;
    if (w.tried) return w;
    w.tried = true;
    SetLogLevel(LogLevel::Warning);
    w.dir =
        std::filesystem::temp_directory_path() / ("skirmish-match-frame-bench-" + std::to_string(::getpid()));
    PrepareStore(w.dir);
    app::Options options;
    options.headless = true;  // no audio device; the window is opened here
    skirmish::InstallGame(options);
    Random::InitState(11);
    if (!Engine::Get().LoadSceneNow("运输船") || !match::GameStay::_this) return w;
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.targetFrameRate = 0;
    o.resizable = false;
    std::string error;
    w.window = Window::Open(o, error);
    if (!w.window) return w;
    auto rs = std::make_unique<RenderSystem>(*w.window);
    w.renderer = rs.get();
    Engine::Get().AddSystem(std::move(rs), 1000);
    AddInterfaceOverlay(w);
    PressKey(KeyCode::Escape);  // the match opens with its menu
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Engine::Get().Frame(kDt);
        w.window->SwapBuffers();
    }
    return w;
}

GameObject* UserPart(const char* path) {
    match::PlayerMove* user = match::PlayerMove::_this.get();
    Transform* part = user ? user->transform()->Find(path) : nullptr;
    return part ? part->gameObject() : nullptr;
}

int SoldiersInView() {
    int seen = 0;
    for (match::PlayerMove* soldier : match::GameStay::_this->Soldiers())
        if (soldier != match::PlayerMove::_this.get() && SeenLastFrame(soldier->gameObject())) ++seen;
    return seen;
}

struct Variant {
    int level = 2;
    bool interface = true;
    bool minimap = true;
    bool effects = false;
    float viewport = 1.0f;  // the part of its target every camera draws, across and down
    bool soldiers = true;   // the main camera draws the soldiers' models (layer 9)
};

void SetMinimap(bool on) {
    for (const char* name : {soldier::kMinimapCamera, soldier::kMinimapMarkerCamera})
        if (GameObject* go = UserPart(name))
            if (auto* camera = go->GetComponent<Camera>()) camera->set_enabled(on);
}

void SetWeaponEffects(bool on) {
    GameObject* view = UserPart("WeaponCamera/Camera");
    if (!view) return;
    for (ImageEffect* e : view->GetComponents<ImageEffect>()) e->set_enabled(on);
}

void SetViewports(float side) {
    for (Camera* camera : ActiveScene().FindObjectsOfType<Camera>(true)) camera->rect = {0, 0, side, side};
}

void SetSoldiersDrawn(bool on) {
    constexpr uint32_t kSoldierModels = 1u << 9;
    if (Camera* main = Camera::main())
        main->cullingMask = on ? main->cullingMask | kSoldierModels : main->cullingMask & ~kSoldierModels;
}

void Apply(MatchWorld& w, const Variant& v) {
    QualitySettings::SetQualityLevel(v.level);
    SetSoldiersDrawn(v.soldiers);
    w.drawInterface = v.interface;
    SetMinimap(v.minimap);
    SetWeaponEffects(v.effects);
    SetViewports(v.viewport);
}

// CPU seconds of every thread of the process (llvmpipe rasterizes on threads of its own).
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void RunMatchFrames(benchmark::State& state, Variant v) {
    MatchWorld& w = World();
    if (!w.window) {
        state.SkipWithError("no display or no match (run under xvfb-run)");
        return;
    }
    Apply(w, v);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        Engine::Get().Frame(kDt);
        w.window->SwapBuffers();
        glFinish();
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    state.counters["all_threads_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    const RenderStats& st = w.renderer->stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cameras"] = st.cameras;
    state.counters["draws"] = st.drawCalls;
    state.counters["instances"] = st.instances;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["bots_in_view"] = SoldiersInView();
    Apply(w, Variant{});
}

void BM_Match16Bots_Level(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0))});
}
void BM_Match16Bots_Level_CpuSide(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0)), .viewport = 0.05f});
}
void BM_Match16Bots_Level_NoInterface(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0)), .interface = false});
}
void BM_Match16Bots_Level_NoMinimap(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0)), .minimap = false});
}
void BM_Match16Bots_Level_Bare(benchmark::State& s) {
    RunMatchFrames(
        s, {.level = static_cast<int>(s.range(0)), .interface = false, .minimap = false, .viewport = 0.05f});
}
void BM_Match16Bots_Level_BareNoSoldiers(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0)),
                       .interface = false,
                       .minimap = false,
                       .viewport = 0.05f,
                       .soldiers = false});
}
void BM_Match16Bots_Level_Effects(benchmark::State& s) {
    RunMatchFrames(s, {.level = static_cast<int>(s.range(0)), .effects = true});
}

// Whole frames in milliseconds of the wall clock.
void Frames(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

BENCHMARK(BM_Match16Bots_Level)->DenseRange(0, 5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_CpuSide)->Arg(2)->Arg(5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_NoInterface)->Arg(2)->Arg(5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_NoMinimap)->Arg(2)->Arg(5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_Bare)->Arg(2)->Arg(5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_BareNoSoldiers)->Arg(5)->Apply(Frames);
BENCHMARK(BM_Match16Bots_Level_Effects)->Arg(5)->Apply(Frames);

}  // namespace

// The scenes and the renderer go before the window, the store last.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MatchWorld& w = g_world;
    if (!w.tried) return 0;
    Engine::Reset();
    w.window.reset();
    Prefs::Close();
    std::filesystem::remove_all(w.dir);
    return 0;
}
