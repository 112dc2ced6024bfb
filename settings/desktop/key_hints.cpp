/*
 * Creates the hint labels once, when the object starts, and afterwards only switches them on and
 * off together. Start reads the binding table, so later changes to the bindings do not reach the
 * labels. Update follows the frame's input events: a key press shows the labels and a touch hides
 * them.
 */
#include "settings/desktop/key_hints.h"

#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/touch/bindings.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace settings {

namespace {

// The order is up, left, down, right, so keys named W, A, S and D give "WASD".
std::string MovementKeys() {
    const engine::touch::Bindings& b = engine::touch::Bindings::Get();
    return std::string(engine::input::KeyName(b.up)) + engine::input::KeyName(b.left) +
           engine::input::KeyName(b.down) + engine::input::KeyName(b.right);
}

}  // namespace

void KeyHints::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    fontSize = engine::ReadInt(fields, "fontSize", fontSize);
    colour = engine::ReadColor(fields, "colour", colour);
}

void KeyHints::Start() {
    for (auto* button : gameObject()->GetComponentsInChildren<engine::touch::TouchButton>(true)) {
        const engine::touch::ButtonBinding* binding =
            engine::touch::Bindings::Get().ForButton(button->buttonName());
        // A button with no binding, or with an empty key list, gets no label.
        if (binding && !binding->keys.empty())
            AddLabel(button->gameObject(), engine::input::KeyName(binding->keys.front()));
    }
    for (auto* stick : gameObject()->GetComponentsInChildren<engine::touch::Joystick>(true))
        if (stick->useKeyboard) AddLabel(stick->gameObject(), MovementKeys());
    // Hides the new labels until the first key press.
    SetShown(false);
}

// A small label in the control's top-right corner that catches no touches.
void KeyHints::AddLabel(engine::GameObject* control, const std::string& text) {
    engine::GameObject* go = control->scene()->CreateGameObject("KeyHint", control->transform());
    auto* rect = engine::ui::RequireRect(go);
    // Anchors and pivot all sit at the top-right corner, so the position below is an offset from
    // that corner: 4 to the left and 2 down, inside the control.
    rect->set_anchorMin({1, 1});
    rect->set_anchorMax({1, 1});
    rect->set_pivot({1, 1});
    // The height follows the font: size 20 gives 28.
    rect->set_sizeDelta({120, static_cast<float>(fontSize) + 8});
    rect->set_anchoredPosition({-4, -2});
    auto* label = go->AddComponent<engine::ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = colour;
    label->alignment = engine::ui::TextAnchor::UpperRight;
    // A key name wider than the 120 units runs on instead of wrapping.
    label->horizontalOverflow = engine::ui::Text::HorizontalWrap::Overflow;
    // Otherwise the label would take touches meant for the control under it.
    label->raycastTarget = false;
    labels_.emplace_back(go);
}

void KeyHints::Update() {
    using engine::input::EventType;
    // Events are taken in order and the last one decides: a key press followed by a touch in one
    // frame leaves the hints hidden. Key releases change nothing.
    for (const auto& e : engine::Input::state().frameEvents()) {
        if (e.type == EventType::Key && e.down) SetShown(true);
        if (e.type == EventType::TouchDown) SetShown(false);
    }
}

// A label may be destroyed along with its control, so each handle is tested before use.
void KeyHints::SetShown(bool shown) {
    shown_ = shown;
    for (auto& label : labels_)
        if (label) label->SetActive(shown);
}

}  // namespace settings
