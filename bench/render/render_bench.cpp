// A frame of a map-like scene at 1280x720: 20 soldiers of 20 parts each, ~300 boxes of map
// geometry, a floor, a sun, the first-person weapon on its own camera. Run under xvfb-run; with
// Mesa's llvmpipe this measures the software renderer.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"

namespace {

using namespace engine;
using namespace engine::render;

struct BenchWorld {
    std::unique_ptr<Window> window;
    RenderSystem* renderer = nullptr;
    std::vector<Transform*> soldiers;
    Camera* weaponCamera = nullptr;
};

GameObject* AddBox(Scene& s, const MeshPtr& mesh, const MaterialPtr& mat, Vector3 pos, Vector3 scale,
                   Transform* parent = nullptr, int layer = 0) {
    GameObject* go = s.CreateGameObject("Box", parent);
    go->set_layer(layer);
    go->transform()->set_localPosition(pos);
    go->transform()->set_localScale(scale);
    go->AddComponent<MeshFilter>()->set_mesh(mesh);
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(mat);
    return go;
}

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
    w.renderer = rs.get();
    Engine::Get().AddSystem(std::move(rs), 100);
    Scene& s = ActiveScene();
    Random::InitState(7);

    GameObject* cam = s.CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position({0, 1.7f, -30});
    cam->transform()->set_eulerAngles({5, 0, 0});
    Camera* main = cam->AddComponent<Camera>();
    main->cullingMask = ~(1u << 8);
    main->farClipPlane = 300;
    GameObject* wcam = s.CreateGameObject("WeaponCamera", cam->transform());
    w.weaponCamera = wcam->AddComponent<Camera>();
    w.weaponCamera->cullingMask = 1u << 8;
    w.weaponCamera->depth = 1;
    w.weaponCamera->clearFlags = CameraClearFlags::Depth;
    w.weaponCamera->nearClipPlane = 0.01f;
    w.weaponCamera->fieldOfView = 55;
    GameObject* sun = s.CreateGameObject("Sun");
    sun->transform()->set_eulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    RenderSettings::fog = true;

    // Map: a floor and ~300 boxes in a dozen materials (containers, crates, walls).
    MeshPtr cube = Library::FindMesh("Cube");
    std::vector<MaterialPtr> mats;
    for (int i = 0; i < 12; ++i) {
        auto m = std::make_shared<Material>();
        m->color = Color(Random::Range(0.2f, 0.9f), Random::Range(0.2f, 0.9f), Random::Range(0.2f, 0.9f));
        mats.push_back(m);
    }
    AddBox(s, cube, mats[0], {0, -0.2f, 0}, {120, 0.4f, 120});
    for (int i = 0; i < 300; ++i) {
        Vector3 size{Random::Range(0.5f, 6.0f), Random::Range(0.5f, 4.0f), Random::Range(0.5f, 6.0f)};
        Vector3 pos{Random::Range(-55.0f, 55.0f), size.y * 0.5f, Random::Range(-20.0f, 55.0f)};
        AddBox(s, cube, mats[i % mats.size()], pos, size);
    }

    // Soldiers: two models (one per team), 20 part meshes each, 10 soldiers of each.
    for (int team = 0; team < 2; ++team) {
        std::vector<MeshPtr> parts;
        for (int p = 0; p < 20; ++p)
            parts.push_back(std::make_shared<MeshData>(
                MakeCube({Random::Range(0.1f, 0.4f), Random::Range(0.1f, 0.5f), Random::Range(0.1f, 0.3f)})));
        auto mat = std::make_shared<Material>();
        mat->color = team == 0 ? Color(0.3f, 0.4f, 0.2f) : Color(0.2f, 0.3f, 0.5f);
        for (int n = 0; n < 10; ++n) {
            GameObject* root = s.CreateGameObject("Soldier");
            root->transform()->set_position({Random::Range(-20.0f, 20.0f), 0, Random::Range(-15.0f, 30.0f)});
            Transform* spine = s.CreateGameObject("Spine", root->transform())->transform();
            spine->set_localPosition({0, 1.0f, 0});
            for (int p = 0; p < 20; ++p) {
                Transform* parent = p < 10 ? spine : root->transform();
                AddBox(s, parts[p], mat, {Random::Range(-0.3f, 0.3f), Random::Range(0.0f, 0.8f), 0}, Vector3::one(),
                       parent, 9);
            }
            w.soldiers.push_back(root->transform());
        }
    }

    // First-person weapon: a few parts on layer 8 under the camera.
    auto gunMat = std::make_shared<Material>();
    gunMat->color = Color(0.15f, 0.15f, 0.17f);
    for (int p = 0; p < 8; ++p)
        AddBox(s, cube, gunMat, {0.25f, -0.25f, 0.4f + p * 0.08f}, {0.06f, 0.08f, 0.1f}, cam->transform(), 8);
    return w;
}

void RunFrames(benchmark::State& state, int level, bool effects) {
    BenchWorld& w = World();
    if (!w.window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    QualitySettings::SetQualityLevel(level);
    GameObject* wgo = w.weaponCamera->gameObject();
    if (effects && !wgo->GetComponent<ColorCurves>()) {
        wgo->AddComponent<ColorCurves>();
        wgo->AddComponent<VignetteAndChromaticAberration>();
        wgo->AddComponent<Bloom>();
    }
    for (ImageEffect* e : wgo->GetComponents<ImageEffect>()) e->set_enabled(effects);
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        for (size_t i = 0; i < w.soldiers.size(); ++i) w.soldiers[i]->set_eulerAngles({0, t * 40 + i * 17, 0});
        Engine::Get().Frame(1.0f / 60.0f);
        w.window->SwapBuffers();
    }
    glFinish();
    const RenderStats& st = w.renderer->stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = st.drawCalls;
    state.counters["instances"] = st.instances;
}

void BM_MapFrame_Level2(benchmark::State& s) { RunFrames(s, 2, false); }
void BM_MapFrame_Level3_Effects(benchmark::State& s) { RunFrames(s, 3, true); }
void BM_MapFrame_Level4_MSAA2(benchmark::State& s) { RunFrames(s, 4, false); }
void BM_MapFrame_Level5_MSAA4(benchmark::State& s) { RunFrames(s, 5, false); }
void BM_MapFrame_Level5_MSAA4_Effects(benchmark::State& s) { RunFrames(s, 5, true); }
void BM_MapFrame_Level0(benchmark::State& s) { RunFrames(s, 0, false); }

BENCHMARK(BM_MapFrame_Level2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level3_Effects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level4_MSAA2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level5_MSAA4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level5_MSAA4_Effects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MapFrame_Level0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
