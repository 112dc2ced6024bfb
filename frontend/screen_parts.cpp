/*
 * Drives small screen components from the engine's callbacks; none of them calls another.
 * ChoiceRow and GridArrange work on the direct children of their object, ModelTurntable and
 * ButtonKey on the object itself, and ScreenSpawner creates a new one. Their Deserialize functions
 * keep a member's present value when its field is absent, so the defaults in the class hold unless
 * the scene overrides them.
 */
#include "frontend/screen_parts.h"

#include <algorithm>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace frontend {

void ChoiceRow::Start() {
    Choose(chosen);
}

// The index counts only children that have a Button, so a label between them does not shift it:
// with label, button, button, index 1 is the third child. An index outside the row leaves all the
// buttons interactable.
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

// Runs every frame after the updates, so entries shown, hidden or added during the frame are
// arranged without anyone asking for it. Inactive children take no cell.
void GridArrange::LateUpdate() {
    auto* own = GetComponent<engine::ui::RectTransform>();
    if (!own) return;
    int index = 0;
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        auto* rect = child->gameObject()->GetComponent<engine::ui::RectTransform>();
        if (!rect) continue;
        // With 4 columns, index 5 is column 1 of row 1. The max keeps a column count of 0 or less
        // from dividing by zero.
        int column = index % std::max(columns, 1);
        int row = index / std::max(columns, 1);
        // Anchors and pivot sit at the top left, so x grows to the right and y downwards as a
        // negative number. With the default sizes, column 1 of row 1 lies at (224, -224).
        rect->set_anchorMin({0, 1});
        rect->set_anchorMax({0, 1});
        rect->set_pivot({0, 1});
        rect->set_sizeDelta({cellWidth, cellHeight});
        rect->set_anchoredPosition(
            {padding + column * (cellWidth + spacing), -(padding + row * (cellHeight + spacing))});
        ++index;
    }
    // Rounds up to whole rows: 5 entries in 4 columns give (5 + 3) / 4 = 2 rows, and a height of
    // 24 + 400 + 12 = 436. With no entries only the padding is left. The width is not changed.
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
    // Scaled by the frame time, so the speed does not depend on the frame rate: 30 degrees per
    // second turn 0.6 degrees in 0.02 s.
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

namespace frontend {

// Noted at each enabling, so a dialog that is hidden and shown again also ignores the key press
// that opened it.
void ButtonKey::OnEnable() {
    shownFrame_ = engine::Time::frameCount;
}

void ButtonKey::Update() {
    if (engine::Time::frameCount == shownFrame_) return;
    auto* button = GetComponent<engine::ui::Button>();
    if (!button || !button->IsInteractable()) return;
    // Empty handles are skipped and block nothing.
    for (const auto& blocker : unless)
        if (blocker && blocker->activeInHierarchy()) return;
    for (engine::input::KeyCode key : keys) {
        if (!engine::input::Input::GetKeyDown(key)) continue;
        // Returning after the first match means that two of the keys going down in one frame press
        // the button once.
        button->Press();
        return;
    }
}

// A list in the scene replaces the present one. An unknown key name is reported and left out, and
// the other keys still work.
void ButtonKey::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    if (const nlohmann::json* list = engine::FindField(f, "keys")) {
        keys.clear();
        for (const nlohmann::json& k : *list) {
            std::optional<engine::input::KeyCode> key =
                k.is_string() ? engine::input::KeyFromName(k.get<std::string>()) : std::nullopt;
            if (key)
                keys.push_back(*key);
            else
                engine::ReportFieldError("no key named " + k.dump());
        }
    }
    if (const nlohmann::json* list = engine::FindField(f, "unless"); list && list->is_array()) {
        unless.clear();
        for (const nlohmann::json& p : *list)
            if (p.is_string())
                unless.emplace_back(engine::ResolvePath(ctx, gameObject(), p.get<std::string>()));
    }
}

// Points the blockers of a cloned object at the clone's own objects, so that it does not watch
// those of its source.
void ButtonKey::RemapReferences(const engine::CloneMap& map) {
    for (auto& h : unless) map.Remap(h);
}

}  // namespace frontend
