/*
 * Turns pointer events and scene data into widget state, then into colours, sprites, anchors and
 * events. Pointer handlers in the base class record presses and hovers, and a per-frame tick
 * compares the resulting state with the one last shown and starts a fade or sprite change when
 * they differ. The derived widgets call the base handlers first and add their own value on top.
 * Setters funnel into a private Set, which stores the value and redraws before it notifies
 * listeners, so a listener reads the new value. Toggles and their group call each other: the group
 * switches the others off, while the toggle asks the group whether it may go off.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

Color ReadColorField(const nlohmann::json& f, const char* key, Color fallback) {
    return ReadColor(f, key, fallback);
}

// A missing or non-string field keeps the current sprite, while an empty name clears it. An
// unknown name is reported and also yields null, so the old sprite does not survive a misspelt
// one.
SpriteRef ReadSprite(const nlohmann::json& f, const char* key, SpriteRef current) {
    const nlohmann::json* v = FindField(f, key);
    if (!v || !v->is_string()) return current;
    std::string name = v->get<std::string>();
    if (name.empty()) return nullptr;
    SpriteRef s = SpriteLibrary::Find(name);
    if (!s) ReportFieldError("no picture named '" + name + "'");
    return s;
}

}  // namespace

// ---- Selectable ----

void Selectable::set_interactable(bool v) {
    // Stores the flag and nothing else; the new look appears when UiTick next notices that
    // currentState has changed.
    interactable_ = v;
}

bool Selectable::IsInteractable() const {
    return interactable_ && groups_.AllowsInteraction(gameObject());
}

// The first match wins, so a disabled widget never looks pressed, and a held press still shows as
// Pressed after the pointer has slid off the widget.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_ > 0) return State::Highlighted;
    return State::Normal;
}

unsigned Selectable::PointerEventMask() const {
    return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kSelect;
}

void Selectable::Awake() {
    RequireRect(gameObject());
    // A target that is already set is kept; otherwise the widget tints the graphic on its own
    // object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    RegisterTicker(this);
    ApplyState(true);
}

// Hover and press are forgotten here, so the widget does not come back highlighted or pressed when
// it is enabled again. The look is applied at once because no more ticks arrive to run a fade.
void Selectable::OnDisable() {
    UnregisterTicker(this);
    pointerInside_ = 0;
    pointerDown_ = false;
    ApplyState(true);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    // A count rather than a flag, so with two pointers inside, one leaving keeps the highlight.
    ++pointerInside_;
}

void Selectable::OnPointerExit(const PointerEventData&) {
    // OnDisable may have zeroed the count while a pointer was still inside; the floor at 0 keeps a
    // late exit from making it negative, which would swallow the next enter.
    pointerInside_ = std::max(0, pointerInside_ - 1);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
}

// Records the state as shown and sets up its look. A repeated state is skipped unless instant is
// set, which forces the look to be applied again, as OnEnable and OnDisable need.
void Selectable::ApplyState(bool instant) {
    State s = currentState();
    if (shownOnce_ && s == shown_ && !instant) return;
    Graphic* g = targetGraphic.get();
    if (transition == Transition::ColorTint && g) {
        Color c = colors.normalColor;
        switch (s) {
            case State::Highlighted:
                c = colors.highlightedColor;
                break;
            case State::Pressed:
                c = colors.pressedColor;
                break;
            case State::Selected:
                c = colors.selectedColor;
                break;
            case State::Disabled:
                c = colors.disabledColor;
                break;
            default:
                break;
        }
        c = c * colors.colorMultiplier;
        // The fade starts from the tint on screen, not from the previous state's colour, so a
        // change halfway through a fade causes no jump.
        tintFrom_ = g->tint;
        tintTo_ = c;
        tintTime_ = 0;
        tintDuration_ = instant ? 0.0f : colors.fadeDuration;
        // With no duration UiTick skips its fade step, so the final colour has to be written here.
        if (tintDuration_ <= 0.0f) g->tint = c;
    }
    if (transition == Transition::SpriteSwap) {
        if (auto* img = dynamic_cast<Image*>(g)) {
            // The image holds its own sprite only while Normal is shown, so the base is captured
            // then, before shown_ is updated. Capturing it in another state would take the swapped
            // sprite for the base. Code that changes the image's sprite during Normal is therefore
            // respected.
            if (!haveBase_ || shown_ == State::Normal) {
                baseSprite_ = img->sprite;
                haveBase_ = true;
            }
            // A state without a sprite of its own falls back to the base one.
            SpriteRef next = baseSprite_;
            if (s == State::Highlighted && highlightedSprite) next = highlightedSprite;
            if (s == State::Pressed && pressedSprite) next = pressedSprite;
            if (s == State::Disabled && disabledSprite) next = disabledSprite;
            img->sprite = next;
        }
    }
    shown_ = s;
    shownOnce_ = true;
}

void Selectable::UiTick(float dt) {
    // State is polled here because changes in the interactable flag or in a parent group send no
    // notice to this widget.
    if (currentState() != shown_ || !shownOnce_) ApplyState(false);
    Graphic* g = targetGraphic.get();
    if (g && tintDuration_ > 0.0f && tintTime_ < tintDuration_) {
        // With a fadeDuration of 0.1 and a dt of 0.05, the first tick lands halfway between the
        // two colours and the second reaches the end.
        tintTime_ += dt;
        g->tint = Color::Lerp(tintFrom_, tintTo_, tintTime_ / tintDuration_);
    }
}

void Selectable::RemapReferences(const CloneMap& map) {
    map.Remap(targetGraphic);
}

void Selectable::ReadSelectableFields(const nlohmann::json& f, SceneLoadContext& ctx) {
    interactable_ = ReadBool(f, "interactable", interactable_);
    // The names must stay in the order of the Transition enumerators, since the index found is
    // cast straight to the enum.
    transition = static_cast<Transition>(
        ReadEnum(f, "transition", {"None", "ColorTint", "SpriteSwap"}, static_cast<int>(transition)));
    ReadReference(f, "targetGraphic", ctx, gameObject(), targetGraphic);
    if (const nlohmann::json* it = FindField(f, "colors"); it && it->is_object()) {
        const nlohmann::json& c = *it;
        colors.normalColor = ReadColorField(c, "normalColor", colors.normalColor);
        colors.highlightedColor = ReadColorField(c, "highlightedColor", colors.highlightedColor);
        colors.pressedColor = ReadColorField(c, "pressedColor", colors.pressedColor);
        colors.selectedColor = ReadColorField(c, "selectedColor", colors.selectedColor);
        colors.disabledColor = ReadColorField(c, "disabledColor", colors.disabledColor);
        colors.colorMultiplier = ReadFloat(c, "colorMultiplier", colors.colorMultiplier);
        colors.fadeDuration = ReadFloat(c, "fadeDuration", colors.fadeDuration);
    }
    highlightedSprite = ReadSprite(f, "highlightedSprite", highlightedSprite);
    pressedSprite = ReadSprite(f, "pressedSprite", pressedSprite);
    disabledSprite = ReadSprite(f, "disabledSprite", disabledSprite);
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// ---- Button ----

void Button::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // The base handler returns nothing when it refuses a press, so the check is repeated before
    // onPress fires.
    if (!IsInteractable()) return;
    pressed_ = true;
    onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData& e) {
    Selectable::OnPointerUp(e);
    // onRelease fires only after a matching onPress. It does not check interactability again, so a
    // button disabled while held still reports its release.
    if (!pressed_) return;
    pressed_ = false;
    onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

// Shared by pointer clicks and code, so both obey the same active and interactable checks.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadSelectableFields(f, ctx);
    onClick.persistent = ReadPersistentCalls(f, "onClick", ctx, gameObject());
    onPress.persistent = ReadPersistentCalls(f, "onPress", ctx, gameObject());
    onRelease.persistent = ReadPersistentCalls(f, "onRelease", ctx, gameObject());
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    RemapCalls(onClick.persistent, map);
    RemapCalls(onPress.persistent, map);
    RemapCalls(onRelease.persistent, map);
}

// ---- Toggle ----

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->tint.a = isOn_ ? 1.0f : 0.0f;
}

// Every change requested through the setters passes here. A refused switch-off returns without an
// event, and so does setting the value it already has.
void Toggle::Set(bool v, bool notify) {
    ToggleGroup* g = group_.get();
    // The guard applies only to an active toggle, because an inactive one is not in the group's
    // list and may be switched off freely.
    if (!v && g && isOn_ && !g->allowSwitchOff && isActiveAndEnabled()) {
        // The last toggle on in a group stays on, unless another one is.
        bool other = false;
        for (Toggle* t : g->ActiveToggles())
            if (t != this) other = true;
        if (!other) return;
    }
    if (isOn_ == v) {
        ShowGraphic();
        return;
    }
    isOn_ = v;
    ShowGraphic();
    // The group turns the others off before this toggle's own event, so listeners hear the old
    // toggle's false first and then this one's true. The others notify even when notify is false
    // here.
    if (v && g && isActiveAndEnabled()) g->TurnedOn(this);
    if (notify) onValueChanged.Invoke(v);
}

void Toggle::set_isOn(bool v) {
    Set(v, true);
}

void Toggle::SetIsOnWithoutNotify(bool v) {
    Set(v, false);
}

void Toggle::set_group(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = g;
    // An inactive toggle just remembers the group; OnEnable registers it later.
    if (g && isActiveAndEnabled()) {
        g->Register(this);
        if (isOn_) g->TurnedOn(this);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    set_isOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->Register(this);
        // Enabling a toggle that is on switches off the others in its group, so of two that both
        // start on, the one enabled last stays on.
        if (isOn_) g->TurnedOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    // Leaving the list first means that a disabled toggle no longer counts as the one that is on.
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
    Selectable::OnDisable();
}

void Toggle::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadSelectableFields(f, ctx);
    isOn_ = ReadBool(f, "isOn", isOn_);
    ReadReference(f, "graphic", ctx, gameObject(), graphic);
    Handle<ToggleGroup> g;
    ReadReference(f, "group", ctx, gameObject(), g);
    // isOn_ has to be read before this call, because set_group uses it to decide whether to switch
    // the others off.
    if (g) set_group(g.get());
    onValueChanged.persistent = ReadPersistentCalls(f, "onValueChanged", ctx, gameObject());
    ShowGraphic();
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(graphic);
    // Only the handle changes here; entry in the group's list is made by set_group or OnEnable.
    map.Remap(group_);
    RemapCalls(onValueChanged.persistent, map);
}

void ToggleGroup::Register(Toggle* t) {
    // Both set_group and OnEnable may register the same toggle, so duplicates are ignored.
    for (auto& h : toggles_)
        if (h.get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Handles whose toggle no longer exists are swept out along with the one leaving.
    std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.get() == t; });
}

void ToggleGroup::TurnedOn(Toggle* on) {
    // Works on a copy, since a listener invoked below may enable, disable or regroup toggles and
    // so alter toggles_ during the loop.
    auto list = toggles_;
    for (auto& h : list) {
        Toggle* t = h.get();
        if (!t || t == on || !t->isOn()) continue;
        // Written directly instead of through Set, whose last-one-on guard and call back into the
        // group are not wanted here.
        t->isOn_ = false;
        t->ShowGraphic();
        t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& h : toggles_)
        if (Toggle* t = h.get(); t && t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    bool saved = allowSwitchOff;
    // Lifts the guard in Toggle::Set, which would otherwise refuse to switch off the last toggle.
    // Listeners run while it is lifted, and the saved setting returns after the loop.
    allowSwitchOff = true;
    auto list = toggles_;
    for (auto& h : list)
        if (Toggle* t = h.get()) t->set_isOn(false);
    allowSwitchOff = saved;
}

void ToggleGroup::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    allowSwitchOff = ReadBool(f, "allowSwitchOff", allowSwitchOff);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
    // The limits are ordered first, so a range given backwards, such as 10 to 0, still clamps to
    // between 0 and 10.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) {
        // The handle may still have to move when the value does not: with value 5, changing the
        // range from 0–10 to 2–10 shifts the normalized position from 0.5 to 0.375.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

void Slider::set_value(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::set_minValue(float v) {
    min_ = v;
    // Clamps the present value to the new range, and listeners hear of it only if it moves: a
    // value of 2 becomes 5 when the minimum rises to 5 in a range up to 10.
    Set(value_, true);
}
void Slider::set_maxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::set_wholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful position, so it reads as 0 instead of dividing by zero.
    if (Mathf::Approximately(min_, max_)) return 0.0f;
    return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::set_normalizedValue(float v) {
    // For a range of 0 to 10, an input of 0.25 gives 2.5, which Set then rounds to 3 when whole
    // numbers are on.
    set_value(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(v)));
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (RectTransform* fill = fillRect.get()) {
        // Starts as the full parent area, and one edge is then pulled in. At n = 0.25 a
        // left-to-right fill spans 0 to 0.25, and a right-to-left one 0.75 to 1. A Filled image
        // keeps the full area and shows the value through fillAmount.
        Vector2 lo{0, 0}, hi{1, 1};
        auto* img = fill->gameObject()->GetComponent<Image>();
        if (img && img->type == Image::Type::Filled) {
            img->fillAmount = n;
        } else if (horizontal) {
            if (reverse)
                lo.x = 1 - n;
            else
                hi.x = n;
        } else {
            if (reverse)
                lo.y = 1 - n;
            else
                hi.y = n;
        }
        fill->set_anchorMin(lo);
        fill->set_anchorMax(hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        float p = reverse ? 1 - n : n;
        // Reads the existing anchors so that those across the sliding axis stay as laid out; both
        // anchors on the axis collapse to one point.
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        if (horizontal) {
            lo.x = hi.x = p;
        } else {
            lo.y = hi.y = p;
        }
        handle->set_anchorMin(lo);
        handle->set_anchorMax(hi);
    }
}

void Slider::Start() {
    UpdateVisuals();
}

void Slider::DragTo(Vector2 screen) {
    // Measures against the rectangle in which the handle's anchors are placed, so the handle lands
    // under the pointer. The fill's parent and then the slider's own rectangle stand in when it is
    // absent.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Vector2 local;
    if (!area->ScreenPointToLocal(screen, local)) return;
    Rect r = area->rect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // With r.x = -100, a width of 200 and local.x = -50, n is 0.25, and 0.75 once reversed. A
    // rectangle of no size gives 0 before reversal.
    float n = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                         : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    n = Mathf::Clamp01(n);
    if (reverse) n = 1 - n;
    set_normalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    DragTo(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // A drag counts only if its press was accepted, so one begun while the slider was disabled
    // does nothing even if it is enabled midway.
    if (!IsInteractable() || !isPointerDown()) return;
    DragTo(e.position);
}

void Slider::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadSelectableFields(f, ctx);
    ReadReference(f, "fillRect", ctx, gameObject(), fillRect);
    ReadReference(f, "handleRect", ctx, gameObject(), handleRect);
    direction = static_cast<Direction>(ReadEnum(f, "direction",
                                                {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"},
                                                static_cast<int>(direction)));
    min_ = ReadFloat(f, "minValue", min_);
    max_ = ReadFloat(f, "maxValue", max_);
    whole_ = ReadBool(f, "wholeNumbers", whole_);
    // Comes after the range and rounding fields because Clamp uses them; a value of 7 would be cut
    // to 1 under the default range. It is assigned directly, so loading raises no event.
    value_ = Clamp(ReadFloat(f, "value", value_));
    onValueChanged.persistent = ReadPersistentCalls(f, "onValueChanged", ctx, gameObject());
    UpdateVisuals();
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(fillRect);
    map.Remap(handleRect);
    RemapCalls(onValueChanged.persistent, map);
}

}  // namespace engine::ui
