#include "app/install.h"

#include <memory>

#include "combat/catalogue/weapon_templates.h"
#include "engine/anim/anim_system.h"
#include "engine/app/ui_view.h"
#include "engine/audio/audio_system.h"
#include "engine/bundle/bundle.h"
#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/touch/install.h"
#include "engine/ui/install.h"
#include "engine/ui/toast.h"
#include "engine/window/sdl_input.h"
#include "frontend/install.h"
#include "match/bundle/mesh_test.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_pictures.h"
#include "match/hud/hud_resource.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_scene.h"
#include "match/mapvisuals/map_visuals.h"
#include "match/scenes/match_install.h"
#include "match/soldier/soldier_templates.h"
#include "online/session/install.h"
#include "online/session/run_mode.h"
#include "platform/device/desktop_device.h"
#include "settings/desktop/full_screen.h"

namespace skirmish {

namespace {

// Ages the desktop toasts once per frame, whatever scene is running.
class ToastClock : public engine::System {
  public:
    void EndFrame() override { platform::Desktop().Tick(engine::Time::unscaledDeltaTime); }
};

void AddOverviewCamera(engine::Scene& scene) {
    engine::GameObject* cam = scene.CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position({0, 26, -52});
    cam->transform()->LookAt(engine::Vector3{0, 0, 0});
    cam->AddComponent<engine::render::Camera>()->fieldOfView = 55;
}

// A map packed in a bundle: built like a map file, seen from above.
bool BuildBundledMap(const std::string& sceneName, const std::string& data, engine::Scene& scene) {
    match::MapData map;
    std::string error;
    if (!match::ParseMap(data, map, error)) {
        engine::LogError("bundle scene '" + sceneName + "': " + error);
        return false;
    }
    map.name = sceneName;
    match::BuildMapScene(map, scene);
    match::AddMapVisuals(scene);
    return match::AssembleMatch(scene) != nullptr;
}

// "MapView_<map>": the map alone, seen from above one end (screenshots and map work).
void RegisterMapViews() {
    for (const auto& file : match::ListMapFiles(engine::config::ContentDir() / "maps")) {
        std::string name = file.stem().string();
        engine::Engine::Get().RegisterSceneSource("MapView_" + name, [name](engine::Scene& scene) {
            if (!match::LoadMapScene(name, scene, engine::config::CacheDir() / "navmesh")) return false;
            match::AddMapVisuals(scene);
            AddOverviewCamera(scene);
            return true;
        });
    }
}

}  // namespace

void InstallGame(const engine::app::Options& options) {
    using engine::audio::AudioSystem;
    using engine::audio::DeviceKind;
    AudioSystem::Install(options.headless ? DeviceKind::Null : DeviceKind::Auto);
    AudioSystem::Get().LoadVoices(engine::config::ContentDir() / "audio" / "voice_lines.json", {});
    engine::Engine::Get().AddSystem(std::make_unique<ToastClock>(), 200);
    if (!options.headless) settings::InstallFullScreenMemory();
    engine::render::RegisterComponents();
    engine::physics::Install();
    engine::anim::Install();
    // Models off screen keep their pose: the renderer tells which were drawn.
    engine::anim::SetVisibilityProbe(&engine::render::SeenLastFrame);
    engine::nav::Install();
    match::RegisterMapComponents();
    match::RegisterBundleComponents();
    RegisterMapViews();
    engine::AssetBundle::SetSceneBuilder(BuildBundledMap);

    engine::touch::Install();
    engine::ui::Install();
    engine::app::SyncWithScreen();
    // Sprites named in scenes and templates are the content's procedural pictures.
    hud::UseHudPictures();

    // The start-up gate and the service session; a run given its scene is a development run.
    online::Install();
    if (!options.scene.empty()) online::SetDevelopmentRun(true);
    // The match: components, one scene per map, the soldier and interface templates.
    match::Install();
    soldier::RegisterSoldierTemplates();
    combat::RegisterWeaponTemplates();
    hud::RegisterHudComponents();
    hud::RegisterHudResource();
    frontend::InstallFrontend();
    engine::ui::SetToastProvider([] {
        std::vector<engine::ui::ToastView> views;
        for (const auto& t : platform::Desktop().ActiveToasts()) {
            float total = platform::DesktopDevice::kToastSeconds;
            views.push_back({t.text, total - t.remaining, total});
        }
        return views;
    });
    platform::SetRumbleHandler([] { engine::RumbleGamepads(); });
}

}  // namespace skirmish
