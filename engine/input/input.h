#pragma once
// The input state of a frame, device-neutral.
//
// Devices (the window's SDL adapter, input scripts) push events into one queue; at the start of
// every frame the queue is applied in order and the state below answers for the whole frame.
// Positions are screen pixels from the bottom-left corner with y up; the mouse is pointer -1,
// touches are pointers with their finger ids (0 and up).
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/keycode.h"

namespace engine::input {

enum class EventType {
    Key,            // key, down, repeat
    MouseMove,      // absolute position
    MouseMotion,    // relative delta (locked cursor)
    MouseButton,    // id = button index, down
    MouseWheel,     // delta (x, y); y positive away from the user
    TouchDown,      // id = finger, position
    TouchMove,      // id = finger, position
    TouchUp,        // id = finger (position optional: the last one is kept when absent)
    GamepadAxis,    // id = GamepadAxis, value
    GamepadButton,  // id = GamepadButton, down
    Text,           // text typed (UTF-8, committed)
    Composition,    // text being composed by an input method, cursor in code points; empty ends it
    Axis,           // text = axis name, value: holds until set again
    Button,         // text = button name, down
    FocusLost,      // the window lost the keyboard: everything held is released
};

struct InputEvent {
    EventType type = EventType::Key;
    KeyCode key = KeyCode::None;
    bool down = false;
    bool repeat = false;
    bool hasPosition = true;
    int id = 0;
    Vector2 position;
    Vector2 delta;
    float value = 0.0f;
    int cursor = 0;
    std::string text;

    static InputEvent KeyEvent(KeyCode k, bool down, bool repeat = false);
    static InputEvent MouseMoveTo(Vector2 position);
    static InputEvent MouseMotionBy(Vector2 delta);
    static InputEvent MouseButtonEvent(int button, bool down);
    static InputEvent Wheel(Vector2 delta);
    static InputEvent Touch(EventType type, int finger, Vector2 position);
    static InputEvent TouchRelease(int finger);
    static InputEvent PadAxis(GamepadAxis axis, float value);
    static InputEvent PadButton(GamepadButton button, bool down);
    static InputEvent TextTyped(std::string utf8);
    static InputEvent Composing(std::string utf8, int cursor);
    static InputEvent NamedAxis(std::string name, float value);
    static InputEvent NamedButton(std::string name, bool down);
    static InputEvent LostFocus();
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    Vector2 startPosition;
    TouchPhase phase = TouchPhase::Began;
};

// A finger or the mouse as the interface sees it.
struct Pointer {
    int id = -1;
    Vector2 position;
    Vector2 delta;          // movement this frame
    bool held = false;      // finger on the screen / left button down
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
};

inline constexpr int kMousePointer = -1;

class InputState {
  public:
    InputState();

    // Queued until the next ApplyFrame.
    void Push(InputEvent e);
    // Start of a frame: clears the edges of the last frame and applies the queue in order.
    void ApplyFrame();
    // Forgets everything (held keys, touches, queue, published values).
    void Reset();

    // Keys.
    bool GetKey(KeyCode k) const { return Index(k) ? held_[*Index(k)] : false; }
    bool GetKeyDown(KeyCode k) const { return Index(k) ? down_[*Index(k)] : false; }
    bool GetKeyUp(KeyCode k) const { return Index(k) ? up_[*Index(k)] : false; }
    bool anyKeyDown() const;

    // Mouse.
    bool GetMouseButton(int b) const { return b >= 0 && b < kMouseButtonCount && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtonCount && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtonCount && mouseUp_[b]; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    Vector2 mouseScrollDelta() const { return wheel_; }
    bool mousePresent() const { return mousePresent_; }

    // Touches, in the order the fingers went down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // An index out of range gives a touch that has ended (and a warning), never an exception.
    const Touch& GetTouch(int i) const;
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;

    // Pointers for the interface: every touch, and the mouse while the cursor is free.
    std::optional<Pointer> GetPointer(int id) const;
    std::vector<Pointer> pointers() const;

    // Gamepad (all connected pads together).
    float GetGamepadAxis(GamepadAxis a) const { return padAxes_[static_cast<size_t>(a)]; }
    bool GetGamepadButton(GamepadButton b) const { return padHeld_[static_cast<size_t>(b)]; }
    bool GetGamepadButtonDown(GamepadButton b) const { return padDown_[static_cast<size_t>(b)]; }
    bool GetGamepadButtonUp(GamepadButton b) const { return padUp_[static_cast<size_t>(b)]; }

    // Text typed this frame and the input method's composition in progress.
    const std::string& inputString() const { return text_; }
    const std::string& compositionString() const { return composition_; }
    int compositionCursor() const { return compositionCursor_; }

    // Named axes and buttons. Touch controls publish theirs every frame (after ApplyFrame); a name
    // that no control published falls back to the value set by an Axis event, then to the built-in
    // mouse axes ("Mouse X", "Mouse Y", "Mouse ScrollWheel").
    void PublishAxis(const std::string& name, float value);
    void PublishButton(const std::string& name, bool held);
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // What Axis / Button events (scripts) set, for the controls that own those names.
    std::optional<float> EventAxis(std::string_view name) const;
    bool EventButton(std::string_view name) const;

    // Everything applied this frame, in order (the interface replays pointer and key events).
    const std::vector<InputEvent>& frameEvents() const { return frameEvents_; }

    // The cursor is locked (relative mouse look): the mouse stops being a pointer.
    bool cursorLocked() const { return cursorLocked_; }
    void set_cursorLocked(bool v) { cursorLocked_ = v; }

  private:
    // What the last frame showed of each button, for the edges of this one.
    void RememberButtons();
    static std::optional<size_t> Index(KeyCode k) {
        auto i = static_cast<size_t>(k);
        if (k == KeyCode::None || i >= static_cast<size_t>(KeyCode::Count)) return std::nullopt;
        return i;
    }
    void Apply(const InputEvent& e);
    void ReleaseAll();

    static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
    static constexpr size_t kPadButtons = static_cast<size_t>(GamepadButton::Count);
    static constexpr size_t kPadAxes = static_cast<size_t>(GamepadAxis::Count);

    std::vector<InputEvent> queue_;
    std::vector<InputEvent> frameEvents_;
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kMouseButtonCount> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vector2 mousePosition_, mouseDelta_, mouseFrameStart_, wheel_;
    bool mousePresent_ = false;
    std::vector<Touch> touches_;
    std::array<float, kPadAxes> padAxes_{};
    std::array<bool, kPadButtons> padHeld_{}, padDown_{}, padUp_{};
    std::string text_;
    std::string composition_;
    int compositionCursor_ = 0;
    std::map<std::string, float, std::less<>> eventAxes_;
    std::map<std::string, bool, std::less<>> eventButtons_;
    // Names stay from frame to frame (the same controls publish every frame); an axis counts only
    // in the frame it was published, a button that is not held is as good as none.
    struct PublishedAxis {
        float value = 0.0f;
        bool published = false;
    };
    std::map<std::string, PublishedAxis, std::less<>> publishedAxes_;
    std::map<std::string, bool, std::less<>> publishedButtons_, lastButtons_;
    bool cursorLocked_ = false;
};

// What the platform layer does for the input (set by the SDL adapter; empty when headless).
struct PlatformHooks {
    std::function<void(bool)> setRelativeMouse;
    // Text input on (with the caret rectangle in screen pixels, y up) or off.
    std::function<void(bool on, float x, float y, float w, float h)> setTextInput;
};

// The game's view of the input: one state for the process.
class Input {
  public:
    static InputState& state();
    static void SetPlatformHooks(PlatformHooks hooks);

    static bool GetKey(KeyCode k) { return state().GetKey(k); }
    static bool GetKeyDown(KeyCode k) { return state().GetKeyDown(k); }
    static bool GetKeyUp(KeyCode k) { return state().GetKeyUp(k); }
    static bool anyKeyDown() { return state().anyKeyDown(); }
    static bool GetMouseButton(int b) { return state().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return state().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return state().GetMouseButtonUp(b); }
    static Vector2 mousePosition() { return state().mousePosition(); }
    static Vector2 mouseDelta() { return state().mouseDelta(); }
    static Vector2 mouseScrollDelta() { return state().mouseScrollDelta(); }
    static int touchCount() { return state().touchCount(); }
    static const Touch& GetTouch(int i) { return state().GetTouch(i); }
    static float GetAxis(std::string_view name) { return state().GetAxis(name); }
    static bool GetButton(std::string_view name) { return state().GetButton(name); }
    static bool GetButtonDown(std::string_view name) { return state().GetButtonDown(name); }
    static bool GetButtonUp(std::string_view name) { return state().GetButtonUp(name); }
    static const std::string& inputString() { return state().inputString(); }
    static const std::string& compositionString() { return state().compositionString(); }

    // While muted, the devices' events are dropped before they reach the queue (a recording plays
    // back undisturbed); scripts still push theirs.
    static void SetDevicesMuted(bool muted);
    static bool devicesMuted();

    // Locks the cursor for mouse look (relative mode) or frees it for the menus.
    static void SetCursorLocked(bool locked);
    static bool cursorLocked() { return state().cursorLocked(); }
    // Keyboard text entry for input fields (shows the input method's window near the caret).
    static void StartTextInput(float x, float y, float w, float h);
    static void StopTextInput();
    static bool textInputActive();
};

}  // namespace engine::input

namespace engine {
using Input = input::Input;
using KeyCode = input::KeyCode;
}  // namespace engine
