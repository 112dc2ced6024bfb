/*
 * Turns queued input events into per-frame state that game code polls. Push queues; ApplyFrame,
 * meant to run once a frame, clears the last frame's edges, completes the queued events and
 * applies them in order. PublishAxis and PublishButton add values from code straight to the
 * current frame and must be repeated each frame to last. Edges of named buttons come from
 * comparing the present with `lastButtons_`, whereas key, mouse and pad edges are recorded as
 * events are applied. Input wraps one shared InputState and passes cursor and text-input requests
 * to the platform hooks.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine::input {

InputEvent InputEvent::KeyEvent(KeyCode k, bool down, bool repeat) {
    InputEvent e;
    e.type = EventType::Key;
    e.key = k;
    e.down = down;
    e.repeat = repeat;
    return e;
}

InputEvent InputEvent::MouseMoveTo(Vector2 position) {
    InputEvent e;
    e.type = EventType::MouseMove;
    e.position = position;
    return e;
}

InputEvent InputEvent::MouseMotionBy(Vector2 delta) {
    InputEvent e;
    e.type = EventType::MouseMotion;
    e.delta = delta;
    // The sender knows the movement but not the place; ApplyFrame works out the position when the
    // event's turn comes.
    e.hasPosition = false;
    return e;
}

InputEvent InputEvent::MouseButtonEvent(int button, bool down) {
    InputEvent e;
    e.type = EventType::MouseButton;
    e.id = button;
    e.down = down;
    e.hasPosition = false;
    return e;
}

InputEvent InputEvent::Wheel(Vector2 delta) {
    InputEvent e;
    e.type = EventType::MouseWheel;
    e.delta = delta;
    e.hasPosition = false;
    return e;
}

// The caller picks the touch phase through `type`, so this serves presses, moves and releases
// whose position is known.
InputEvent InputEvent::Touch(EventType type, int finger, Vector2 position) {
    InputEvent e;
    e.type = type;
    e.id = finger;
    e.position = position;
    return e;
}

InputEvent InputEvent::TouchRelease(int finger) {
    InputEvent e;
    e.type = EventType::TouchUp;
    e.id = finger;
    // ApplyFrame puts in the finger's last known position, so the release adds no movement.
    e.hasPosition = false;
    return e;
}

InputEvent InputEvent::PadAxis(GamepadAxis axis, float value) {
    InputEvent e;
    e.type = EventType::GamepadAxis;
    e.id = static_cast<int>(axis);
    e.value = value;
    return e;
}

InputEvent InputEvent::PadButton(GamepadButton button, bool down) {
    InputEvent e;
    e.type = EventType::GamepadButton;
    e.id = static_cast<int>(button);
    e.down = down;
    return e;
}

InputEvent InputEvent::TextTyped(std::string utf8) {
    InputEvent e;
    e.type = EventType::Text;
    e.text = std::move(utf8);
    return e;
}

InputEvent InputEvent::Composing(std::string utf8, int cursor) {
    InputEvent e;
    e.type = EventType::Composition;
    e.text = std::move(utf8);
    e.cursor = cursor;
    return e;
}

InputEvent InputEvent::NamedAxis(std::string name, float value) {
    InputEvent e;
    e.type = EventType::Axis;
    // Named axes and buttons carry their name in `text`, which Apply uses as the map key.
    e.text = std::move(name);
    e.value = value;
    return e;
}

InputEvent InputEvent::NamedButton(std::string name, bool down) {
    InputEvent e;
    e.type = EventType::Button;
    e.text = std::move(name);
    e.down = down;
    return e;
}

InputEvent InputEvent::LostFocus() {
    InputEvent e;
    e.type = EventType::FocusLost;
    return e;
}

InputState::InputState() = default;

// Nothing readable changes until the next ApplyFrame, so an event pushed in mid-frame shows in the
// following one.
void InputState::Push(InputEvent e) {
    queue_.push_back(std::move(e));
}

void InputState::Reset() {
    *this = InputState();
}

// Moves what the ending frame showed into `lastButtons_`. It must run before new events are
// applied, or a press would be compared with itself and GetButtonDown would miss it.
void InputState::RememberButtons() {
    // Names stay in the map as not held, so one that is no longer published reads as released.
    for (auto& [name, held] : lastButtons_) held = false;
    // Both maps are in name order: one walk finds each published name's place.
    auto last = lastButtons_.begin();
    for (auto& [name, held] : publishedButtons_) {
        while (last != lastButtons_.end() && last->first < name) ++last;
        if (last == lastButtons_.end() || last->first != name)
            last = lastButtons_.emplace_hint(last, name, held);
        else
            last->second = held;
        // Wiped once it is noted: a publisher has to say again each frame that its button is held.
        held = false;
    }
    // A name may come from both sources; it counts as held if either held it.
    for (auto& [name, held] : eventButtons_) lastButtons_[name] = lastButtons_[name] || held;
}

void InputState::ApplyFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    mouseDelta_ = {};
    wheel_ = {};
    text_.clear();
    mouseFrameStart_ = mousePosition_;

    // Button edges compare with what the previous frame showed.
    RememberButtons();
    // The old number stays but no longer counts: GetAxis passes over it and the next PublishAxis
    // starts again from 0.
    for (auto& [name, axis] : publishedAxes_) axis.published = false;

    // A finished touch was kept through one frame so that its end could be seen. It goes before
    // the loop below, which would otherwise turn it into a resting one.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    frameEvents_ = std::move(queue_);
    // A moved-from vector has no promised contents, so it is emptied explicitly before new events
    // are pushed.
    queue_.clear();
    // Each event is completed and applied before the next is looked at. With the mouse at (10,10),
    // a motion of (5,0) followed by a click gives the click position (15,10).
    for (InputEvent& e : frameEvents_) {
        // Fill in what the event left to the state, so replaying listeners see full data.
        if (e.type == EventType::MouseMotion) e.position = mousePosition_ + e.delta;
        if ((e.type == EventType::MouseButton || e.type == EventType::MouseWheel))
            e.position = mousePosition_;
        if (e.type == EventType::TouchUp && !e.hasPosition) {
            if (const Touch* t = FindTouch(e.id)) e.position = t->position;
        }
        e.hasPosition = true;
        Apply(e);
    }
}

void InputState::Apply(const InputEvent& e) {
    switch (e.type) {
        case EventType::Key:
            if (auto i = Index(e.key)) {
                // An edge needs a change of the held state, so a repeated key-down gives no second
                // press. A press and release within one frame set both edges and leave the key not
                // held.
                if (e.down && !held_[*i]) down_[*i] = true;
                if (!e.down && held_[*i]) up_[*i] = true;
                held_[*i] = e.down;
            }
            break;
        case EventType::MouseMove:
            // Steps add up over the frame: moves from x 10 to 15 and then to 12 leave a delta of
            // 2.
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            mousePresent_ = true;
            break;
        case EventType::MouseMotion:
            mouseDelta_ += e.delta;
            mousePosition_ += e.delta;
            mousePresent_ = true;
            break;
        case EventType::MouseButton:
            if (e.id >= 0 && e.id < kMouseButtonCount) {
                if (e.down && !mouseHeld_[e.id]) mouseDown_[e.id] = true;
                if (!e.down && mouseHeld_[e.id]) mouseUp_[e.id] = true;
                mouseHeld_[e.id] = e.down;
                mousePresent_ = true;
            }
            break;
        case EventType::MouseWheel:
            wheel_ += e.delta;
            break;
        case EventType::TouchDown: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.id; });
            Touch t;
            t.fingerId = e.id;
            t.position = e.position;
            t.startPosition = e.position;
            t.phase = TouchPhase::Began;
            // A finger has one entry at most. If it comes down again before its old entry is
            // removed, the new touch takes that place.
            if (it != touches_.end())
                *it = t;
            else
                touches_.push_back(t);
            break;
        }
        case EventType::TouchMove:
            for (Touch& t : touches_) {
                // A move that arrives after the release must not bring the touch back to life.
                if (t.fingerId != e.id || t.phase == TouchPhase::Ended) continue;
                t.deltaPosition += e.position - t.position;
                t.position = e.position;
                // A touch that began this frame stays Began even if it also moved, so GetPointer
                // still reports the press.
                if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            }
            break;
        case EventType::TouchUp:
            for (Touch& t : touches_) {
                if (t.fingerId != e.id) continue;
                t.deltaPosition += e.position - t.position;
                t.position = e.position;
                t.phase = TouchPhase::Ended;
            }
            break;
        case EventType::GamepadAxis:
            if (e.id >= 0 && e.id < static_cast<int>(kPadAxes)) padAxes_[e.id] = e.value;
            break;
        case EventType::GamepadButton:
            if (e.id >= 0 && e.id < static_cast<int>(kPadButtons)) {
                if (e.down && !padHeld_[e.id]) padDown_[e.id] = true;
                if (!e.down && padHeld_[e.id]) padUp_[e.id] = true;
                padHeld_[e.id] = e.down;
            }
            break;
        case EventType::Text:
            text_ += e.text;
            // Typed text ends the composition that led to it, so the unfinished text must not
            // linger beside it.
            composition_.clear();
            compositionCursor_ = 0;
            break;
        case EventType::Composition:
            composition_ = e.text;
            compositionCursor_ = e.cursor;
            break;
        case EventType::Axis:
            // Stays until another event names the same axis, unlike a published value, which lasts
            // one frame.
            eventAxes_[e.text] = e.value;
            break;
        case EventType::Button:
            eventButtons_[e.text] = e.down;
            break;
        case EventType::FocusLost:
            ReleaseAll();
            break;
    }
}

// Lets go of held keys, mouse buttons and pad buttons as if each had been released, so their up
// edges show this frame. The edges must be set before the held flags are cleared. A release that
// still arrives later finds nothing held and gives no second edge.
void InputState::ReleaseAll() {
    for (size_t i = 0; i < kKeys; ++i)
        if (held_[i]) up_[i] = true;
    held_.fill(false);
    for (int b = 0; b < kMouseButtonCount; ++b)
        if (mouseHeld_[b]) mouseUp_[b] = true;
    mouseHeld_.fill(false);
    for (size_t i = 0; i < kPadButtons; ++i)
        if (padHeld_[i]) padUp_[i] = true;
    padHeld_.fill(false);
    padAxes_.fill(0.0f);
    composition_.clear();
}

// Counts presses of keys and mouse buttons; pad buttons and touches do not count.
bool InputState::anyKeyDown() const {
    for (bool d : down_)
        if (d) return true;
    for (bool d : mouseDown_)
        if (d) return true;
    return false;
}

// A bad index gives a placeholder with finger -1 and phase Canceled, plus a warning. Do not keep
// the reference past the next ApplyFrame, which may move or remove touches.
const Touch& InputState::GetTouch(int i) const {
    if (i >= 0 && i < touchCount()) return touches_[static_cast<size_t>(i)];
    static const Touch none{-1, {}, {}, {}, TouchPhase::Canceled};
    LogWarning("input: no touch " + std::to_string(i) + " (there are " + std::to_string(touchCount()) + ")");
    return none;
}

// The pointer leads into `touches_`, so it holds until that list next changes; null means no such
// finger.
const Touch* InputState::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

std::optional<Pointer> InputState::GetPointer(int id) const {
    if (id == kMousePointer) {
        // A locked cursor points at nothing, and before the first mouse event there is no position
        // to trust.
        if (cursorLocked_ || !mousePresent_) return std::nullopt;
        Pointer p;
        p.id = kMousePointer;
        p.position = mousePosition_;
        p.delta = mousePosition_ - mouseFrameStart_;
        p.held = mouseHeld_[kMouseLeft];
        p.pressed = mouseDown_[kMouseLeft];
        p.released = mouseUp_[kMouseLeft];
        return p;
    }
    const Touch* t = FindTouch(id);
    if (!t) return std::nullopt;
    Pointer p;
    p.id = id;
    p.position = t->position;
    p.delta = t->deltaPosition;
    // A touch that ended this frame is still listed, and so gives a pointer that is released and
    // not held.
    p.held = t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
    p.pressed = t->phase == TouchPhase::Began;
    p.released = !p.held;
    return p;
}

// The mouse comes first if it is there, then the touches in list order.
std::vector<Pointer> InputState::pointers() const {
    std::vector<Pointer> out;
    if (auto m = GetPointer(kMousePointer)) out.push_back(*m);
    for (const Touch& t : touches_)
        if (auto p = GetPointer(t.fingerId)) out.push_back(*p);
    return out;
}

void InputState::PublishAxis(const std::string& name, float value) {
    PublishedAxis& a = publishedAxes_[name];
    // The first call in a frame starts from 0 and later ones add to it: 0.5 and 0.25 give 0.75,
    // with no clamping.
    if (!a.published) a = {0.0f, true};
    a.value += value;
}

void InputState::PublishButton(const std::string& name, bool held) {
    bool& b = publishedButtons_[name];
    // One publisher that holds the button is enough; another's false does not undo it.
    b = b || held;
}

// Empty rather than 0 when no event named the axis, so that GetAxis can go on to the built-in
// mouse names.
std::optional<float> InputState::EventAxis(std::string_view name) const {
    auto it = eventAxes_.find(name);
    if (it == eventAxes_.end()) return std::nullopt;
    return it->second;
}

bool InputState::EventButton(std::string_view name) const {
    auto it = eventButtons_.find(name);
    return it != eventButtons_.end() && it->second;
}

// The first source that has the name wins: a value published this frame, even 0, hides an event
// value, and that hides the built-in mouse axes.
float InputState::GetAxis(std::string_view name) const {
    if (auto it = publishedAxes_.find(name); it != publishedAxes_.end() && it->second.published)
        return it->second.value;
    if (auto v = EventAxis(name)) return *v;
    if (name == "Mouse X") return mouseDelta_.x;
    if (name == "Mouse Y") return mouseDelta_.y;
    if (name == "Mouse ScrollWheel") return wheel_.y;
    return 0.0f;
}

bool InputState::GetButton(std::string_view name) const {
    if (auto it = publishedButtons_.find(name); it != publishedButtons_.end() && it->second) return true;
    return EventButton(name);
}

// Compares both sources together with the last frame, so a button that passes from an event to a
// publisher while held gives no new press. A name not seen before counts as not held.
bool InputState::GetButtonDown(std::string_view name) const {
    if (!GetButton(name)) return false;
    auto it = lastButtons_.find(name);
    return it == lastButtons_.end() || !it->second;
}

bool InputState::GetButtonUp(std::string_view name) const {
    if (GetButton(name)) return false;
    auto it = lastButtons_.find(name);
    return it != lastButtons_.end() && it->second;
}

namespace {
// Built at first use, so code that runs during static start-up can already reach it.
PlatformHooks& Hooks() {
    static PlatformHooks h;
    return h;
}
bool& TextInputOn() {
    static bool on = false;
    return on;
}
}  // namespace

InputState& Input::state() {
    static InputState s;
    return s;
}

void Input::SetPlatformHooks(PlatformHooks hooks) {
    Hooks() = std::move(hooks);
}

namespace {
bool g_devicesMuted = false;
}  // namespace

// Push and ApplyFrame do not look at this flag; it is for the code that feeds in device events to
// ask.
void Input::SetDevicesMuted(bool muted) {
    g_devicesMuted = muted;
}

bool Input::devicesMuted() {
    return g_devicesMuted;
}

void Input::SetCursorLocked(bool locked) {
    // The state changes even without a hook, so GetPointer hides the mouse either way.
    state().set_cursorLocked(locked);
    if (Hooks().setRelativeMouse) Hooks().setRelativeMouse(locked);
}

// A call while text input is already on passes the new rectangle to the platform again.
void Input::StartTextInput(float x, float y, float w, float h) {
    TextInputOn() = true;
    if (Hooks().setTextInput) Hooks().setTextInput(true, x, y, w, h);
}

void Input::StopTextInput() {
    // The platform is told to stop only if input was on, so repeated calls do nothing.
    if (!TextInputOn()) return;
    TextInputOn() = false;
    if (Hooks().setTextInput) Hooks().setTextInput(false, 0, 0, 0, 0);
}

bool Input::textInputActive() {
    return TextInputOn();
}

}  // namespace engine::input
