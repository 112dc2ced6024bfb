/*
 * Three independent components that take their settings in Deserialize and act later. ShowHidPanel
 * waits for calls to Show and Hid, while UserGameImage and ToScene do their work from Start, so
 * their fields must be filled before it runs.
 */
#include "settings/screens/panels.h"

#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace settings {

void ShowHidPanel::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    std::string p;
    if (engine::ReadPathField(fields, "MainPanel", p)) MainPanel = engine::ResolvePath(ctx, gameObject(), p);
}

// After cloning, the handle must follow the copy's own panel instead of the original's.
void ShowHidPanel::RemapReferences(const engine::CloneMap& map) {
    map.Remap(MainPanel);
}

void ShowHidPanel::Show() {
    if (MainPanel) MainPanel->SetActive(true);
}

void ShowHidPanel::Hid() {
    if (MainPanel) MainPanel->SetActive(false);
}

void UserGameImage::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    Path = engine::ReadString(fields, "Path", Path);
}

void UserGameImage::Start() {
    // `Path` stays relative and also names the sprite; `path` keeps the full location for loading
    // and the log.
    path = engine::config::ContentDir().string() + "/" + Path;
    engine::Image picture;
    if (!picture.LoadPNG(path)) {
        engine::LogInfo("picture " + path + " could not be loaded; the image stays as it was");
        return;
    }
    auto* image = gameObject()->GetComponent<engine::ui::Image>();
    if (!image) return;
    image->sprite = engine::ui::MakeSprite(Path, std::move(picture));
    image->set_enabled(true);
}

void ToScene::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    time = engine::ReadFloat(fields, "time", time);
    sceneName = engine::ReadString(fields, "sceneName", sceneName);
}

void ToScene::Start() {
    // The delayed call is made by name, so this string must match the method s().
    Invoke("s", time);
}

void ToScene::s() {
    engine::Engine::Get().LoadScene(sceneName);
}

}  // namespace settings
