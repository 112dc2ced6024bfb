#include "app/install.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_script.h"
#include "engine/input/install.h"
#include "engine/input/sdl_input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/bundle/bundle.h"
#include "engine/config/paths.h"
#include "engine/core/log.h"
#include "engine/render/components.h"
#include "match/bundle/mesh_test.h"
#include "match/hud/hud_builder.h"
#include "match/hud/hud_components.h"
#include "match/scenes/match_install.h"
#include "match/soldier/soldier_templates.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_scene.h"
#include "match/mapvisuals/map_visuals.h"
#include "match/mapvisuals/minimap_picture.h"
#include "engine/render/render_system.h"
#include "content/art/library.h"
#include "engine/ui/install.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "match/assists/markers.h"
#include "match/player/player_move.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_gl.h"
#include "engine/window/window.h"
#include "platform/device/desktop_device.h"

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

// The minimap marker of a far teammate: a pivot at the minimap's centre that the marker code
// turns toward the teammate, with an arrow at the rim. Inactive; each bot's set-up copies it.
void AddMinimapMarkerTemplate(engine::Scene& scene) {
    engine::GameObject* disc = scene.Find("UI/Minmap/MinmapDown", true);
    if (!disc || !disc->transform()->parent()) return;
    auto* discRect = disc->GetComponent<engine::ui::RectTransform>();
    engine::GameObject* marker = scene.CreateGameObject("MapPointPrefab", disc->transform()->parent());
    marker->InitActiveSelf(false);
    auto* rect = marker->AddComponent<engine::ui::RectTransform>();
    if (discRect) {
        rect->set_anchorMin(discRect->anchorMin());
        rect->set_anchorMax(discRect->anchorMax());
        rect->set_pivot({0.5f, 0.5f});
        rect->set_sizeDelta(discRect->sizeDelta());
        rect->set_anchoredPosition(discRect->anchoredPosition());
    }
    float radius = discRect ? std::min(discRect->sizeDelta().x, discRect->sizeDelta().y) * 0.5f : 140.0f;
    engine::GameObject* arrow = scene.CreateGameObject("Arrow", marker->transform());
    auto* arrowRect = arrow->AddComponent<engine::ui::RectTransform>();
    arrowRect->set_anchorMin({0.5f, 0.5f});
    arrowRect->set_anchorMax({0.5f, 0.5f});
    arrowRect->set_sizeDelta({34, 34});
    arrowRect->set_anchoredPosition({0, radius - 18.0f});
    auto* image = arrow->AddComponent<engine::ui::Image>();
    image->sprite = engine::ui::SpriteLibrary::Find("DamageArrow");
    image->color = engine::Color::FromHex(0x5BD16A);
    image->raycastTarget = false;
    auto* point = marker->AddComponent<match::MinMapPoint>();
    point->image = image;
    for (match::PlayerMove* move : scene.FindObjectsOfType<match::PlayerMove>(true)) move->MapPointPrefab = marker;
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
    if (!match::AssembleMatch(scene)) return false;
    AddMinimapMarkerTemplate(scene);
    match::AddMinimapPictures(scene);
    return true;
}

// "MapView_<map>": the map alone, seen from above one end (screenshots and map work).
void RegisterMapViews() {
    for (const auto& file : match::ListMapFiles(engine::config::ContentDir() / "maps")) {
        std::string name = file.stem().string();
        engine::Engine::Get().RegisterSceneSource("MapView_" + name, [name](engine::Scene& scene) {
            if (!match::LoadMapScene(name, scene, engine::config::DataDir() / "navcache")) return false;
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
    engine::render::RegisterComponents();
    engine::physics::Install();
    engine::anim::Install();
    engine::nav::Install();
    match::RegisterMapComponents();
    match::RegisterBundleComponents();
    match::RegisterMinimapComponents();
    RegisterMapViews();
    engine::AssetBundle::SetSceneBuilder(BuildBundledMap);

    engine::input::Install();
    engine::ui::Install();
    engine::ui::SyncWithScreen();
    // Sprites named in scenes and templates are the content's procedural pictures.
    engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
        const engine::Image* picture = art::Library::Get().FindImage(name);
        if (!picture) return nullptr;
        auto wrapped = engine::ui::WrapPicture(std::string(name), picture);
        art::SliceBorder border = art::Library::Get().GetSliceBorder(name);
        if (border.empty()) return wrapped;
        auto sliced = std::make_shared<engine::ui::Sprite>(*wrapped);
        sliced->borderLeft = border.left;
        sliced->borderTop = border.top;
        sliced->borderRight = border.right;
        sliced->borderBottom = border.bottom;
        return sliced;
    });

    // The match: components, the soldier and interface templates, one scene per map.
    match::Install();
    soldier::RegisterSoldierTemplates();
    hud::RegisterHudComponents();
    hud::RegisterHudResource();
    for (const std::string& map : match::MatchMaps()) {
        engine::Engine::Get().RegisterSceneSource(map, [map](engine::Scene& scene) {
            if (!match::BuildMatchScene(map, scene)) return false;
            match::AddMapVisuals(scene);
            AddMinimapMarkerTemplate(scene);
            match::AddMinimapPictures(scene);
            return true;
        });
    }
    engine::ui::SetToastProvider([] {
        std::vector<engine::ui::ToastView> views;
        for (const auto& t : platform::Desktop().ActiveToasts()) {
            float total = platform::DesktopDevice::kToastSeconds;
            views.push_back({t.text, total - t.remaining, total});
        }
        return views;
    });
    platform::SetRumbleHandler([] { engine::input::RumbleGamepads(); });
    engine::app::AddWindowHook([] {
        auto* window = engine::Window::Current();
        auto* renderer = engine::render::RenderSystem::Current();
        if (window && renderer) engine::ui::AttachToWindow(*window, *renderer);
    });
}

void SetupRun(const engine::app::Options& options) {
    if (!options.inputScript.empty() && !engine::input::PlayScript(options.inputScript)) {
        throw std::runtime_error("cannot run the input script " + options.inputScript);
    }
}

}  // namespace skirmish
