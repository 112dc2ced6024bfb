// The user's HUD layout file "TouchPosition.rz": any text applied to an interface with the
// elements it names; every element must stay on the screen with a scale in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "match/session/hud_layout.h"

namespace {

engine::GameObject* Interface() {
    static engine::GameObject* ui = [] {
        engine::SetLogLevel(engine::LogLevel::Error);
        engine::Scene& scene = engine::ActiveScene();
        engine::GameObject* root = scene.CreateGameObject("UI");
        engine::GameObject* android = scene.CreateGameObject("Android", root->transform());
        for (const char* name : {"FireButton", "JumpButton", "MoveJoystck"})
            scene.CreateGameObject(name, android->transform());
        scene.CreateGameObject("FPSLabel", root->transform());
        return root;
    }();
    return ui;
}

void CheckOnScreen(engine::Transform* t) {
    const engine::Vector3 p = t->position();
    const float s = t->localScale().x;
    if (p.x < 0 || p.x > 1280 || p.y < 0 || p.y > 720) std::abort();
    if (!(s >= match::kHudLayoutMinScale && s <= match::kHudLayoutMaxScale)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::GameObject* ui = Interface();
    engine::Transform* android = ui->transform()->Find("Android");
    for (engine::Transform* child : android->children()) {
        child->set_position({10, 10, 0});
        child->set_localScale({1, 1, 1});
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    match::ApplyHudLayoutText(text, ui->transform(), 1280, 720);
    // Neither the interface nor the whole control layer ever moves.
    if (android->position() != engine::Vector3::zero() ||
        ui->transform()->position() != engine::Vector3::zero())
        std::abort();
    for (engine::Transform* child : android->children()) CheckOnScreen(child);
    return 0;
}
