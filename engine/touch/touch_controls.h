#pragma once
// The touch-control kit: a movement joystick, look pads and buttons, laid out as interface widgets.
//
// Each control takes fingers (and the free mouse) through the event system, and keyboard, mouse
// look, gamepad and input-script values through the bindings, so the game reads one set of values
// whatever the device: the control's own accessors (axis(), isPressed()), its events, and the
// named axes and buttons it publishes every frame (Input::GetAxis("Horizontal_Shot"),
// Input::GetButton("FireButton")).
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {
class Graphic;
}

namespace engine::touch {

struct ButtonBinding;

// Base of the kit's controls: pointer claims (a finger steers one control only) and the frame step.
class TouchControl : public Component, public ui::PointerReceiver {
  public:
    void OnEnable() override;
    void OnDisable() override;
    // Once per frame, after the event system (ControlsSystem).
    virtual void Step() = 0;
    // The control that steers with a pointer, if any.
    static TouchControl* ClaimOf(int pointerId);

  protected:
    bool Claim(int pointerId);
    void Release(int pointerId);
    void ReleaseAll();
    virtual void LetGo() {}
    // Interface units per screen pixel at this control.
    float UnitsPerPixel() const;
};

class Joystick final : public ComponentT<Joystick, TouchControl> {
  public:
    std::string axisXName = "Horizontal";
    std::string axisYName = "Vertical";
    Handle<ui::RectTransform> thumb;  // follows the finger within the radius
    float radius = 0.0f;              // interface units; 0: half the smaller side of the rectangle
    float deadZone = 0.05f;           // a smaller deflection reads as centred
    bool useKeyboard = true;          // the movement keys of the bindings
    bool useGamepad = true;           // the left stick

    ui::Event<> onTouchStart;
    ui::Event<> onTouchUp;
    ui::Event<Vector2> onMove;  // every frame the value changes

    // -1..1 on each axis, never longer than 1.
    Vector2 axis() const { return value_; }
    float axisX() const { return value_.x; }
    float axisY() const { return value_.y; }
    // The unit direction of the deflection (before the dead zone); zero when centred.
    Vector2 direction() const { return direction_; }
    bool isTouched() const { return pointer_.has_value(); }

    unsigned PointerEventMask() const override { return ui::kPointerDown | ui::kPointerUp; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void Start() override;
    void Step() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void LetGo() override;
    float Radius() const;
    Vector2 Deflection(Vector2 screen) const;
    void Show(Vector2 offset);
    std::optional<int> pointer_;
    Vector2 value_, direction_;
    Vector2 thumbRest_;
    bool haveRest_ = false;
};

class TouchPad final : public ComponentT<TouchPad, TouchControl> {
  public:
    std::string axisXName = "Horizontal_Shot";
    std::string axisYName = "Vertical_Shot";
    float sensitivity = 1.0f;       // axis units per interface unit a finger moves in the frame
    bool acceptSwipeIn = false;     // take fingers that went down elsewhere and move over the pad
    bool useMouseLook = true;       // relative mouse motion while the cursor is locked
    float mouseSensitivity = 1.0f;  // axis units per pixel of mouse motion
    bool useGamepad = true;         // the right stick
    float gamepadSpeed = 600.0f;    // axis units per second at full deflection
    bool invertY = false;

    ui::Event<> onTouchStart;
    ui::Event<> onTouchUp;

    // This frame's movement (the values published under the axis names).
    float axisX() const { return value_.x; }
    float axisY() const { return value_.y; }
    bool isTouched() const { return !pointers_.empty(); }

    unsigned PointerEventMask() const override { return ui::kPointerDown | ui::kPointerUp; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void Step() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void LetGo() override;
    void Drop(int pointerId);
    std::set<int> pointers_;
    Vector2 value_;
};

class TouchButton final : public ComponentT<TouchButton, TouchControl> {
  public:
    std::string bindingName;    // entry in the bindings and name published; the object's name when empty
    std::vector<KeyCode> keys;  // extra keys besides the bindings' entry
    bool useBindings = true;
    // A button that is not activated takes no new press (a press in progress still ends).
    bool activated = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};  // tints the button's graphic while pressed

    ui::Event<> onDown;
    ui::Event<> onUp;
    ui::Event<> onClick;  // a release that ends a press which did not slide off the button

    bool isPressed() const { return sources_ != 0; }
    const std::string& buttonName() const;

    unsigned PointerEventMask() const override {
        return ui::kPointerDown | ui::kPointerUp | ui::kPointerExit | ui::kPointerEnter;
    }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void Step() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    enum Source : unsigned { kPointer = 1, kKeys = 2, kMouse = 4, kPad = 8, kScript = 16 };
    void SetSource(unsigned source, bool held);
    void LetGo() override;
    std::set<int> pointers_;
    std::set<int> slidOff_;
    // What Step looks up, kept while the binding table, the name and the object's components
    // stay as they were.
    struct Lookups {
        uint64_t bindings = ~0ull, components = ~0ull;
        std::string name;
        const ButtonBinding* binding = nullptr;
        bool tintsItself = false;
        ui::Graphic* graphic = nullptr;
    } lookups_;
    unsigned sources_ = 0;
    bool cancelled_ = false;
    bool downSinceStep_ = false;
};

// Where the controls publish their axes and buttons within BeginFrame.
inline constexpr int kControlsPriority = -50;
static_assert(kControlsPriority > ui::kEventSystemPriority, "controls step after the pointers are routed");

// Steps every enabled control once a frame, after the event system.
class ControlsSystem final : public System {
  public:
    void BeginFrame() override;
};

}  // namespace engine::touch
