#pragma once
// Widgets the user operates: the Selectable base (interactable flag, colour tints), Button, Toggle
// with toggle groups, and Slider.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

class Selectable : public Component, public PointerReceiver, public UiTicker {
  public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Handle<Graphic> targetGraphic;  // tinted (own Image when not set)
    // Sprite swap: the target image shows these in the matching states (its own sprite otherwise).
    SpriteRef highlightedSprite, pressedSprite, disabledSprite;

    bool interactable() const { return interactable_; }
    void set_interactable(bool v);
    // Its own flag and every fade group above it.
    bool IsInteractable() const;
    State currentState() const;
    bool isPointerInside() const { return pointerInside_ > 0; }
    bool isPointerDown() const { return pointerDown_; }

    unsigned PointerEventMask() const override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void UiTick(float dt) override;
    void RemapReferences(const CloneMap& map) override;

  protected:
    void ReadSelectableFields(const nlohmann::json& fields, SceneLoadContext& ctx);
    // Shows the current state at once (no fade).
    void ApplyState(bool instant);

  private:
    bool interactable_ = true;
    mutable GroupChain groups_;
    int pointerInside_ = 0;
    bool pointerDown_ = false;
    Color tintFrom_ = Color::white(), tintTo_ = Color::white();
    float tintTime_ = 0, tintDuration_ = 0;
    SpriteRef baseSprite_;
    bool haveBase_ = false;
    State shown_ = State::Normal;
    bool shownOnce_ = false;
};

class Button final : public ComponentT<Button, Selectable> {
  public:
    Event<> onClick;
    // Press and release of a pointer on the button (while interactable).
    Event<> onPress;
    Event<> onRelease;

    unsigned PointerEventMask() const override { return Selectable::PointerEventMask() | kPointerClick; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    // Clicks it from code (does nothing while not interactable).
    void Press();
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    bool pressed_ = false;
};

class ToggleGroup;

class Toggle final : public ComponentT<Toggle, Selectable> {
  public:
    Event<bool> onValueChanged;
    Handle<Graphic> graphic;  // the check mark: shown while on

    bool isOn() const { return isOn_; }
    void set_isOn(bool v);
    void SetIsOnWithoutNotify(bool v);
    ToggleGroup* group() const { return group_.get(); }
    void set_group(ToggleGroup* g);

    unsigned PointerEventMask() const override { return Selectable::PointerEventMask() | kPointerClick; }
    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    friend class ToggleGroup;
    void Set(bool v, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Handle<ToggleGroup> group_;
};

// At most one toggle of the group is on (exactly one unless switching all off is allowed).
class ToggleGroup final : public ComponentT<ToggleGroup> {
  public:
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;

  private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void TurnedOn(Toggle* t);
    std::vector<Handle<Toggle>> toggles_;
};

class Slider final : public ComponentT<Slider, Selectable> {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> onValueChanged;
    Handle<RectTransform> fillRect;    // stretched from the start to the value
    Handle<RectTransform> handleRect;  // placed at the value
    Direction direction = Direction::LeftToRight;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void set_minValue(float v);
    void set_maxValue(float v);
    void set_wholeNumbers(bool v);
    float value() const { return value_; }
    void set_value(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void set_normalizedValue(float v);

    unsigned PointerEventMask() const override { return Selectable::PointerEventMask() | kDrag; }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void DragTo(Vector2 screen);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace engine::ui
