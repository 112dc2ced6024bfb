/*
 * Turns fingers, keys, mouse, gamepad and scripted events into named axes and buttons in the
 * shared input state. Enabled controls sit in one list that ControlsSystem steps at the start of
 * each frame; pointer events arrive separately and record which fingers a control holds. Joysticks
 * and pads claim a finger in a shared map so that no two of them follow the same one, while
 * buttons do not claim. Each Step first drops fingers that are no longer held, then merges the
 * other sources and publishes the result.
 */
#include "engine/touch/touch_controls.h"

#include "engine/core/stepped_list.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/touch/bindings.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_render.h"

namespace engine::touch {

using input::Input;
using input::InputState;
using input::KeyFromName;
using input::kMouseLeft;
using input::Pointer;

namespace {

SteppedList<TouchControl>& Controls() {
    static SteppedList<TouchControl> list;
    return list;
}

// Which control owns each pointer id. Handles are used so that an entry left by a destroyed
// control reads as null and can be cleared.
std::map<int, Handle<Component>>& Claims() {
    static std::map<int, Handle<Component>> claims;
    return claims;
}

Vector2 ClampToCircle(Vector2 v) {
    return v.sqrMagnitude() > 1.0f ? v.normalized() : v;
}

// A missing or non-array field keeps the current keys, while an empty array clears them. Entries
// that are not strings or name no known key are dropped.
std::vector<KeyCode> ReadKeys(const nlohmann::json& f, const char* key, std::vector<KeyCode> current) {
    auto it = f.find(key);
    if (it == f.end() || !it->is_array()) return current;
    std::vector<KeyCode> out;
    for (const nlohmann::json& k : *it)
        if (k.is_string())
            if (auto code = KeyFromName(k.get<std::string>())) out.push_back(*code);
    return out;
}

}  // namespace

// ---- TouchControl ----

void TouchControl::OnEnable() {
    ui::RequireRect(gameObject());
    Controls().Add(this, this);
}

void TouchControl::OnDisable() {
    Controls().Remove(this);
    // LetGo ends the gesture with its events and frees the fingers the control tracks; ReleaseAll
    // then sweeps up any claim still in its name.
    LetGo();
    ReleaseAll();
}

// Removes the entry when its control is gone, so a finger is not blocked by a dead owner.
TouchControl* TouchControl::ClaimOf(int pointerId) {
    auto it = Claims().find(pointerId);
    if (it == Claims().end()) return nullptr;
    auto* c = dynamic_cast<TouchControl*>(it->second.get());
    if (!c) Claims().erase(it);
    return c;
}

// Claiming a finger again by its present owner succeeds; only another living control makes this
// fail.
bool TouchControl::Claim(int pointerId) {
    TouchControl* owner = ClaimOf(pointerId);
    if (owner && owner != this) return false;
    Claims()[pointerId] = Handle<Component>(this);
    return true;
}

// Leaves the entry alone when another control owns it, so a late release cannot take away someone
// else's finger.
void TouchControl::Release(int pointerId) {
    auto it = Claims().find(pointerId);
    if (it != Claims().end() && it->second.get() == this) Claims().erase(it);
}

void TouchControl::ReleaseAll() {
    for (auto it = Claims().begin(); it != Claims().end();) {
        if (!it->second || it->second.get() == this)
            it = Claims().erase(it);
        else
            ++it;
    }
}

// Converts screen pixels to interface units: at a scale of 2 a pixel is half a unit. A scale near
// zero falls back to 1 instead of dividing by it.
float TouchControl::UnitsPerPixel() const {
    float s = ui::PixelScale(transform());
    return s > 1e-6f ? 1.0f / s : 1.0f;
}

// ---- Joystick ----

float Joystick::Radius() const {
    // A positive radius set on the component wins; otherwise it is half the shorter side of the
    // rectangle. The fallback is at least 1 because Step divides by it.
    if (radius > 0) return radius;
    auto* r = GetComponent<ui::RectTransform>();
    if (!r) return 1.0f;
    ui::Rect rect = r->rect();
    return std::max(1.0f, std::min(rect.width, rect.height) * 0.5f);
}

// Offset of a screen point from the centre of the rectangle, in local units and no longer than
// Radius(). It is zero when the point cannot be converted.
Vector2 Joystick::Deflection(Vector2 screen) const {
    auto* r = GetComponent<ui::RectTransform>();
    Vector2 local;
    if (!r || !r->ScreenPointToLocal(screen, local)) return {};
    return Vector2::ClampMagnitude(local - r->rect().center(), Radius());
}

void Joystick::Show(Vector2 offset) {
    ui::RectTransform* t = thumb.get();
    if (!t) return;
    // The rest position is taken before the thumb first moves, here or in Start, whichever runs
    // first; taken later, it would include an offset and the thumb would no longer return to its
    // place.
    if (!haveRest_) {
        thumbRest_ = t->anchoredPosition();
        haveRest_ = true;
    }
    t->set_anchoredPosition(thumbRest_ + offset);
}

void Joystick::Start() {
    if (ui::RectTransform* t = thumb.get(); t && !haveRest_) {
        thumbRest_ = t->anchoredPosition();
        haveRest_ = true;
    }
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    // The joystick follows one finger; further ones are ignored until it is let go, as is a finger
    // claimed by another control.
    if (pointer_ || !Claim(e.pointerId)) return;
    pointer_ = e.pointerId;
    Show(Deflection(e.position));
    onTouchStart.Invoke();
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    if (pointer_ && *pointer_ == e.pointerId) LetGo();
}

// Called from pointer up, Step and OnDisable. The early return and the reset before the event
// ensure that onTouchUp fires once per touch, even if a handler ends up here again.
void Joystick::LetGo() {
    if (!pointer_) return;
    Release(*pointer_);
    pointer_.reset();
    Show({});
    onTouchUp.Invoke();
}

void Joystick::Step() {
    const InputState& in = Input::state();
    Vector2 v;
    if (pointer_) {
        auto p = in.GetPointer(*pointer_);
        if (!p || !p->held) {
            LetGo();
        } else {
            Vector2 offset = Deflection(p->position);
            Show(offset);
            // Scales to a length of at most 1: with radius 50, a finger 25 units from the centre
            // gives 0.5 and one 80 units away gives 1.
            v = offset / Radius();
        }
    }
    // Tested again rather than joined with an else, because LetGo above may have cleared the
    // pointer; the other sources then count in the same frame.
    if (!pointer_) {
        const Bindings& b = Bindings::Get();
        // Keys typed into a text field do not walk the soldier.
        if (useKeyboard && !Input::textInputActive()) {
            auto held = [&](KeyCode k1, KeyCode k2) { return in.GetKey(k1) || in.GetKey(k2); };
            Vector2 keys{(held(b.right, b.rightAlt) ? 1.0f : 0.0f) - (held(b.left, b.leftAlt) ? 1.0f : 0.0f),
                         (held(b.up, b.upAlt) ? 1.0f : 0.0f) - (held(b.down, b.downAlt) ? 1.0f : 0.0f)};
            // Normalised so that diagonals are no faster: right and up together give about (0.71,
            // 0.71), not (1, 1). Opposite keys cancel out.
            v += keys.normalized();
        }
        if (useGamepad) {
            Vector2 stick{in.GetGamepadAxis(GamepadAxis::LeftX), in.GetGamepadAxis(GamepadAxis::LeftY)};
            // The dead zone only gates the stick: beyond it the full value counts, without
            // rescaling.
            if (stick.magnitude() > b.stickDeadZone) v += stick;
        }
        if (auto x = in.EventAxis(axisXName)) v.x += *x;
        if (auto y = in.EventAxis(axisYName)) v.y += *y;
        // Keys, stick and events add up, so the sum is cut back to length 1 before it moves the
        // thumb and becomes the value.
        v = ClampToCircle(v);
        Show(v * Radius());
    }
    // Taken before the dead zone, so direction_ still follows a deflection too small to count as
    // movement.
    direction_ = v.normalized();
    if (v.magnitude() < deadZone) v = {};
    bool moved = !(v == value_);
    value_ = v;
    InputState& out = Input::state();
    if (!axisXName.empty()) out.PublishAxis(axisXName, value_.x);
    if (!axisYName.empty()) out.PublishAxis(axisYName, value_.y);
    // Fires only when the value differs from the last step, and after publishing, so a handler
    // sees the new axes in the input state.
    if (moved) onMove.Invoke(value_);
}

void Joystick::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    axisXName = ReadString(f, "axisX", axisXName);
    axisYName = ReadString(f, "axisY", axisYName);
    ReadReference(f, "thumb", ctx, gameObject(), thumb);
    radius = ReadFloat(f, "radius", radius);
    deadZone = ReadFloat(f, "deadZone", deadZone);
    useKeyboard = ReadBool(f, "useKeyboard", useKeyboard);
    useGamepad = ReadBool(f, "useGamepad", useGamepad);
    onTouchStart.persistent = ui::ReadPersistentCalls(f, "onTouchStart", ctx, gameObject());
    onTouchUp.persistent = ui::ReadPersistentCalls(f, "onTouchUp", ctx, gameObject());
}

void Joystick::RemapReferences(const CloneMap& map) {
    map.Remap(thumb);
    ui::RemapCalls(onTouchStart.persistent, map);
    ui::RemapCalls(onTouchUp.persistent, map);
    // Only forgets the finger, with no event and no release, since claims are held per object and
    // not per field.
    pointer_.reset();
}

// ---- TouchPad ----

void TouchPad::OnPointerDown(const PointerEventData& e) {
    // Unlike the joystick, a pad follows several fingers at once. onTouchStart marks the first one
    // down and onTouchUp the last one lifted.
    if (pointers_.count(e.pointerId) || !Claim(e.pointerId)) return;
    bool first = pointers_.empty();
    pointers_.insert(e.pointerId);
    if (first) onTouchStart.Invoke();
}

void TouchPad::OnPointerUp(const PointerEventData& e) {
    Drop(e.pointerId);
}

// The one way a finger leaves the pad. An id the pad does not hold is ignored, so an up event
// after Step already dropped the finger does nothing.
void TouchPad::Drop(int pointerId) {
    if (!pointers_.erase(pointerId)) return;
    Release(pointerId);
    if (pointers_.empty()) onTouchUp.Invoke();
}

void TouchPad::LetGo() {
    // Iterates over a copy because Drop erases from pointers_.
    auto held = pointers_;
    for (int id : held) Drop(id);
    value_ = {};
}

void TouchPad::Step() {
    const InputState& in = Input::state();
    const float perPixel = UnitsPerPixel();
    Vector2 v;
    auto held = pointers_;
    for (int id : held) {
        auto p = in.GetPointer(id);
        if (!p || !p->held) {
            Drop(id);
            continue;
        }
        // Movements of all held fingers add up. The delta is turned into interface units first, so
        // the same setting suits different screen scales.
        v += p->delta * perPixel * sensitivity;
    }
    // A finger that went down elsewhere (the fire button) and moves over the pad steers it too.
    if (acceptSwipeIn) {
        auto* rect = GetComponent<ui::RectTransform>();
        for (const Pointer& p : in.pointers()) {
            // A finger pressed in this very frame is left to OnPointerDown, and one claimed by
            // another control stays there. Buttons claim nothing, so a finger holding one can
            // steer the pad as well.
            if (!p.held || p.pressed || pointers_.count(p.id) || ClaimOf(p.id)) continue;
            if (p.delta == Vector2{} || !rect || !rect->ContainsScreenPoint(p.position)) continue;
            if (!Claim(p.id)) continue;
            // Its movement so far happened off the pad: it steers from the next frame on.
            bool first = pointers_.empty();
            pointers_.insert(p.id);
            if (first) onTouchStart.Invoke();
        }
    }
    // Mouse motion is already a distance for this frame, so unlike the stick below it is not
    // multiplied by time.
    if (useMouseLook && in.cursorLocked()) v += in.mouseDelta() * mouseSensitivity;
    if (useGamepad) {
        // The stick gives a speed, so it is scaled by frame time: at gamepadSpeed 600, full
        // deflection adds 10 in a frame of 1/60 second. Unscaled time keeps looking around
        // independent of the game's time scale.
        Vector2 stick{in.GetGamepadAxis(GamepadAxis::RightX), in.GetGamepadAxis(GamepadAxis::RightY)};
        if (stick.magnitude() > Bindings::Get().stickDeadZone)
            v += stick * (gamepadSpeed * Time::unscaledDeltaTime);
    }
    if (auto x = in.EventAxis(axisXName)) v.x += *x;
    if (auto y = in.EventAxis(axisYName)) v.y += *y;
    // Comes after all sources are summed, so scripted axis events are inverted too.
    if (invertY) v.y = -v.y;
    value_ = v;
    InputState& out = Input::state();
    if (!axisXName.empty()) out.PublishAxis(axisXName, value_.x);
    if (!axisYName.empty()) out.PublishAxis(axisYName, value_.y);
}

void TouchPad::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    axisXName = ReadString(f, "axisX", axisXName);
    axisYName = ReadString(f, "axisY", axisYName);
    sensitivity = ReadFloat(f, "sensitivity", sensitivity);
    acceptSwipeIn = ReadBool(f, "acceptSwipeIn", acceptSwipeIn);
    useMouseLook = ReadBool(f, "useMouseLook", useMouseLook);
    mouseSensitivity = ReadFloat(f, "mouseSensitivity", mouseSensitivity);
    useGamepad = ReadBool(f, "useGamepad", useGamepad);
    gamepadSpeed = ReadFloat(f, "gamepadSpeed", gamepadSpeed);
    invertY = ReadBool(f, "invertY", invertY);
    onTouchStart.persistent = ui::ReadPersistentCalls(f, "onTouchStart", ctx, gameObject());
    onTouchUp.persistent = ui::ReadPersistentCalls(f, "onTouchUp", ctx, gameObject());
}

void TouchPad::RemapReferences(const CloneMap& map) {
    ui::RemapCalls(onTouchStart.persistent, map);
    ui::RemapCalls(onTouchUp.persistent, map);
    pointers_.clear();
}

// ---- TouchButton ----

const std::string& TouchButton::buttonName() const {
    return bindingName.empty() ? name() : bindingName;
}

// Each input source owns one bit of sources_, and the button is down while any bit is set. onDown
// fires with the first bit and onUp with the last, so holding a key and a finger together is a
// single press.
void TouchButton::SetSource(unsigned source, bool held) {
    const bool was = sources_ != 0;
    if (held) {
        // A deactivated button refuses a new press, but one already down still accepts further
        // sources and can be released.
        if (!(sources_ & source) && !was && !activated) return;
        sources_ |= source;
    } else {
        sources_ &= ~source;
    }
    const bool now = sources_ != 0;
    if (!was && now) {
        cancelled_ = false;
        // Remembers a press until the next Step, so a tap that begins and ends between two steps
        // is still published as pressed once.
        downSinceStep_ = true;
        onDown.Invoke();
    } else if (was && !now) {
        // Read before onUp runs, since a handler may change the state of the button.
        bool click = !cancelled_;
        onUp.Invoke();
        if (click) onClick.Invoke();
    }
}

void TouchButton::OnPointerDown(const PointerEventData& e) {
    if (!activated && !isPressed()) return;
    pointers_.insert(e.pointerId);
    slidOff_.erase(e.pointerId);
    SetSource(kPointer, true);
}

void TouchButton::OnPointerUp(const PointerEventData& e) {
    if (!pointers_.erase(e.pointerId)) return;
    bool slid = slidOff_.erase(e.pointerId) > 0;
    if (pointers_.empty()) {
        // Sliding off and lifting cancels the click, but only when the finger was the last thing
        // holding the button. If a key still holds it, the press goes on and may end in a click.
        if (slid && sources_ == kPointer) cancelled_ = true;
        SetSource(kPointer, false);
    }
}

void TouchButton::OnPointerExit(const PointerEventData& e) {
    // The button stays down while the finger is outside; coming back in removes the mark and
    // allows the click again.
    if (pointers_.count(e.pointerId)) slidOff_.insert(e.pointerId);
}

void TouchButton::OnPointerEnter(const PointerEventData& e) {
    slidOff_.erase(e.pointerId);
}

void TouchButton::LetGo() {
    pointers_.clear();
    slidOff_.clear();
    if (sources_ != 0) {
        // Reduces whatever is held to a single source, so the call below gives exactly one onUp,
        // and no onClick as the press is cancelled.
        cancelled_ = true;
        sources_ = kPointer;
        SetSource(kPointer, false);
    }
}

void TouchButton::Step() {
    const InputState& in = Input::state();
    // Fingers lost without an up event (a window that lost the touch screen).
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        auto p = in.GetPointer(*it);
        if (!p || !p->held) {
            slidOff_.erase(*it);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    if (pointers_.empty() && (sources_ & kPointer)) SetSource(kPointer, false);

    const std::string& name = buttonName();
    Lookups& l = lookups_;
    // Looks up the binding and components only when the table, the set of components or the name
    // has changed. The version check is also what keeps the binding pointer valid, because it
    // points into the table.
    if (l.bindings != Bindings::Get().version() || l.components != GameObject::componentsVersion() ||
        l.name != name) {
        l.bindings = Bindings::Get().version();
        l.components = GameObject::componentsVersion();
        l.name = name;
        l.binding = Bindings::Get().ForButton(name);
        l.tintsItself = !GetComponent<ui::Selectable>();
        l.graphic = GetComponent<ui::Graphic>();
    }
    const ButtonBinding* b = useBindings ? l.binding : nullptr;
    const bool typing = Input::textInputActive();
    // Keys are ignored while a text field has the input, both the button's own and the bound ones;
    // mouse and gamepad still work.
    bool keysHeld = !typing && std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return in.GetKey(k); });
    bool mouseHeld = false, padHeld = false;
    if (b) {
        keysHeld = keysHeld || (!typing && std::any_of(b->keys.begin(), b->keys.end(),
                                                       [&](KeyCode k) { return in.GetKey(k); }));
        // Counts only with the cursor locked, because a free cursor uses the same button to click
        // on the interface.
        mouseHeld = b->mouseLeft && in.cursorLocked() && in.GetMouseButton(kMouseLeft);
        padHeld = std::any_of(b->padButtons.begin(), b->padButtons.end(),
                              [&](GamepadButton g) { return in.GetGamepadButton(g); }) ||
                  std::any_of(b->padTriggers.begin(), b->padTriggers.end(), [&](GamepadAxis a) {
                      return in.GetGamepadAxis(a) > Bindings::Get().triggerThreshold;
                  });
    }
    SetSource(kKeys, keysHeld);
    SetSource(kMouse, mouseHeld);
    SetSource(kPad, padHeld);
    SetSource(kScript, in.EventButton(name));

    // Published after all sources are merged; the flag is cleared right after, so a short tap
    // lasts one step.
    Input::state().PublishButton(name, isPressed() || downSinceStep_);
    downSinceStep_ = false;
    // A button widget on the same object tints the picture itself.
    if (l.tintsItself && l.graphic) l.graphic->tint = isPressed() ? pressedColor : Color::white();
}

void TouchButton::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    bindingName = ReadString(f, "binding", bindingName);
    keys = ReadKeys(f, "keys", keys);
    useBindings = ReadBool(f, "useBindings", useBindings);
    activated = ReadBool(f, "activated", activated);
    pressedColor = ReadColor(f, "pressedColor", pressedColor);
    onDown.persistent = ui::ReadPersistentCalls(f, "onDown", ctx, gameObject());
    onUp.persistent = ui::ReadPersistentCalls(f, "onUp", ctx, gameObject());
    onClick.persistent = ui::ReadPersistentCalls(f, "onClick", ctx, gameObject());
}

void TouchButton::RemapReferences(const CloneMap& map) {
    ui::RemapCalls(onDown.persistent, map);
    ui::RemapCalls(onUp.persistent, map);
    ui::RemapCalls(onClick.persistent, map);
    pointers_.clear();
    slidOff_.clear();
    // Cleared directly rather than through LetGo, so no onUp is raised for a press that belongs to
    // the copied object.
    sources_ = 0;
}

// ---- ControlsSystem ----

void ControlsSystem::BeginFrame() {
    Controls().ForEach([](TouchControl& c) {
        // Checked for each control as its turn comes, since the callbacks of an earlier one may
        // have disabled it.
        if (c.isActiveAndEnabled()) c.Step();
    });
}

}  // namespace engine::touch
