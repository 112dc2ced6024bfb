#include "frontend/screen_parts.h"

#include <algorithm>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace frontend {

void ChoiceRow::Start() {
    Choose(chosen);
}

void ChoiceRow::Choose(int index) {
    chosen = index;
    int i = 0;
    for (engine::Transform* child : transform()->children()) {
        auto* button = child->gameObject()->GetComponent<engine::ui::Button>();
        if (!button) continue;
        button->set_interactable(i != index);
        ++i;
    }
}

void ChoiceRow::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    chosen = engine::ReadInt(f, "chosen", chosen);
}

void GridArrange::LateUpdate() {
    auto* own = GetComponent<engine::ui::RectTransform>();
    if (!own) return;
    int index = 0;
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        auto* rect = child->gameObject()->GetComponent<engine::ui::RectTransform>();
        if (!rect) continue;
        int column = index % std::max(columns, 1);
        int row = index / std::max(columns, 1);
        rect->set_anchorMin({0, 1});
        rect->set_anchorMax({0, 1});
        rect->set_pivot({0, 1});
        rect->set_sizeDelta({cellWidth, cellHeight});
        rect->set_anchoredPosition(
            {padding + column * (cellWidth + spacing), -(padding + row * (cellHeight + spacing))});
        ++index;
    }
    int rows = (index + std::max(columns, 1) - 1) / std::max(columns, 1);
    float height = 2 * padding + rows * cellHeight + std::max(rows - 1, 0) * spacing;
    own->set_sizeDelta({own->sizeDelta().x, height});
}

void GridArrange::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    columns = engine::ReadInt(f, "columns", columns);
    cellWidth = engine::ReadFloat(f, "cellWidth", cellWidth);
    cellHeight = engine::ReadFloat(f, "cellHeight", cellHeight);
    spacing = engine::ReadFloat(f, "spacing", spacing);
    padding = engine::ReadFloat(f, "padding", padding);
}

void ModelTurntable::Update() {
    engine::Vector3 e = transform()->localEulerAngles();
    e.y += degreesPerSecond * engine::Time::deltaTime;
    transform()->set_localEulerAngles(e);
}

void ModelTurntable::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    degreesPerSecond = engine::ReadFloat(f, "degreesPerSecond", degreesPerSecond);
}

}  // namespace frontend

namespace frontend {

void ScreenSpawner::Awake() {
    if (screen.empty()) return;
    // Named as its file, so that its objects are found by the paths the file uses.
    if (engine::GameObject* made = engine::Instantiate(screen)) made->set_name(screen);
}

void ScreenSpawner::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    screen = engine::ReadString(f, "screen", screen);
}

}  // namespace frontend
