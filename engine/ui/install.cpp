/*
 * Connects the interface to the rest of the engine. Install names the component types and the
 * methods that scene files can refer to, sets up the event system, and gives the input module a
 * function that turns an object path into a screen position.
 */
#include "engine/ui/install.h"

#include "engine/core/gameobject.h"
#include "engine/core/registry.h"
#include "engine/input/input_script.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

namespace {

// The centre of an active widget, with the interface laid out for the current screen.
std::optional<Vector2> WidgetCentre(std::string_view path) {
    // An unknown path and an object without a RectTransform both give no value.
    GameObject* go = GameObject::Find(path);
    RectTransform* rect = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    // Positions may be out of date if something changed since the last layout pass, so the layout
    // is brought up to date before the centre is read.
    Canvas::LayoutAll();
    rect->ApplyLayoutChain();
    return rect->WorldBounds().center();
}

}  // namespace

void Install() {
    ComponentRegistry& reg = ComponentRegistry::Get();
    // These strings are what scene files contain, so renaming one breaks the files that use it.
    reg.Register<RectTransform>("RectTransform");
    reg.Register<Canvas>("Canvas");
    reg.Register<CanvasScaler>("CanvasScaler");
    reg.Register<CanvasGroup>("CanvasGroup");
    reg.Register<RectMask2D>("RectMask2D");
    reg.Register<Image>("Image");
    reg.Register<RenderTextureImage>("RenderTextureImage");
    reg.Register<Text>("Text");
    reg.Register<Button>("Button");
    reg.Register<Toggle>("Toggle");
    reg.Register<ToggleGroup>("ToggleGroup");
    reg.Register<Slider>("Slider");
    reg.Register<Dropdown>("Dropdown");
    reg.Register<InputField>("InputField");
    reg.Register<ScrollRect>("ScrollRect");

    // Methods that scene files can wire to events.
    reg.RegisterMethod<Button>("Press", &Button::Press);
    reg.RegisterMethod<Slider>("set_value", &Slider::set_value);
    reg.RegisterMethod<Dropdown>("set_value", &Dropdown::set_value);
    reg.RegisterMethod<Dropdown>("Show", &Dropdown::Show);
    reg.RegisterMethod<Dropdown>("Hide", &Dropdown::Hide);
    reg.RegisterMethod<InputField>("set_text", &InputField::set_text);
    reg.RegisterMethod<InputField>("ActivateInputField", &InputField::ActivateInputField);
    InstallEventSystem();
    // Lets the input side find a widget by path without knowing about rectangles or canvases.
    input::SetWidgetLocator(WidgetCentre);
}

}  // namespace engine::ui
