/*
 * Walks the object trees of the active and the persistent scene depth first and returns one JSON
 * array of path and text pairs for each, keyed by scene name.
 */
#include "engine/app/screen_texts.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::app {

namespace {

// The walk starts at the object itself, so a text on the canvas object passes too. One enabled
// canvas at any height is enough, even when a nearer one is disabled.
bool UnderActiveCanvas(const GameObject& go) {
    for (Transform* t = go.transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<ui::Canvas>(); canvas && canvas->enabled())
            return true;
    return false;
}

void Collect(const GameObject& go, const std::string& path, nlohmann::json& out) {
    // Returning here drops the whole subtree, so testing each object's own flag on the way down
    // also covers inactive parents.
    if (!go.activeSelf()) return;
    if (auto* text = go.GetComponent<ui::Text>(); text && text->enabled() && UnderActiveCanvas(go))
        out.push_back({{"path", path}, {"text", text->text}});
    for (Transform* child : go.transform()->children())
        Collect(*child->gameObject(), path + "/" + child->gameObject()->name(), out);
}

nlohmann::json TextsOf(const Scene& scene) {
    nlohmann::json texts = nlohmann::json::array();
    for (GameObject* root : scene.GetRootGameObjects()) Collect(*root, root->name(), texts);
    return texts;
}

}  // namespace

nlohmann::json ScreenTexts() {
    nlohmann::json screens = nlohmann::json::object();
    Engine& engine = Engine::Get();
    screens[engine.activeScene().name()] = TextsOf(engine.activeScene());
    screens[engine.persistentScene().name()] = TextsOf(engine.persistentScene());
    return screens;
}

}  // namespace engine::app
