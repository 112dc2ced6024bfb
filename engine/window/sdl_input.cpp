/*
 * Translates SDL events into engine input events and pushes them into the shared input state, and
 * carries requests for cursor lock and text input back the other way. FeedSdlEvent is the entrance
 * for events: it picks a case by event type, maps SDL codes with the From... helpers, converts
 * positions to pixels with y up, and pushes the result. Two function-local statics live between
 * calls: the last viewport, written by FeedSdlEvent and read by SetTextInputRect, and the numbers
 * given to fingers on the screen. InstallSdlBackend and ConnectInput set the platform hooks;
 * ConnectInput also registers a window listener that calls FeedSdlEvent, while a program using
 * InstallSdlBackend has to call it itself.
 */
#include "engine/window/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "engine/input/input.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"

namespace engine {

using input::EventType;
using input::GamepadAxis;
using input::GamepadButton;
using input::Input;
using input::InputEvent;
using input::InputState;
using input::KeyCode;
using input::kMouseLeft;
using input::kMouseMiddle;
using input::kMouseRight;
using input::PlatformHooks;

namespace {

// All zeros until the first event is fed; SetTextInputRect then falls back to a scale of 1.
SdlViewport& LastViewport() {
    static SdlViewport v;
    return v;
}

// Scancodes name the physical position of a key, so a binding stays in the same place whatever
// keyboard layout is active. Keys with no counterpart give KeyCode::None, which FeedSdlEvent
// drops.
KeyCode FromScancode(SDL_Scancode s) {
    // The four ranges work by offset, so KeyCode has to list these keys consecutively and in SDL's
    // order. For example SDL_SCANCODE_C lies 2 after SDL_SCANCODE_A and becomes KeyCode::A + 2.
    // Inserting a value inside one of those KeyCode runs would shift every key after it.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (s - SDL_SCANCODE_KP_1));
    // SDL places 0 after 9, both in the top row and on the keypad, so the zeros cannot join the
    // ranges above and are matched here.
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        default:
            return KeyCode::None;
    }
}

// Buttons outside this list, such as paddles or a touchpad press, give nullopt and their events
// are ignored.
std::optional<GamepadButton> FromControllerButton(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

std::optional<GamepadAxis> FromControllerAxis(int a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

// SDL finger ids are large numbers that change per touch; the game sees small ones (0, 1, ...),
// the lowest free one for every new finger.
std::map<SDL_FingerID, int>& Fingers() {
    static std::map<SDL_FingerID, int> f;
    return f;
}

// Returns the small number of an SDL finger. Only a touch that starts may create one; for an
// unknown finger with `create` false the result is -1, and the caller skips the event.
int FingerFor(SDL_FingerID id, bool create) {
    auto& fingers = Fingers();
    auto it = fingers.find(id);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    int next = 0;
    // The map is ordered by SDL id, not by our numbers, so each time `next` moves on, the whole
    // map has to be checked again. With 0 and 2 in use, the first pass raises `next` to 1, the
    // second finds no match and 1 is handed out.
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [sdl, ours] : fingers)
            if (ours == next) {
                taken = true;
                ++next;
            }
    }
    fingers[id] = next;
    return next;
}

// Scales a window position to pixels and flips y, since SDL counts down from the top. In an
// 800x600 window with 1600x1200 pixels, (100, 50) becomes (200, 1100). A window size of 0 gives a
// scale of 1 instead of a division by zero.
Vector2 WindowToPixels(float x, float y, const SdlViewport& v) {
    float sx = v.windowWidth > 0 ? static_cast<float>(v.pixelWidth) / v.windowWidth : 1.0f;
    float sy = v.windowHeight > 0 ? static_cast<float>(v.pixelHeight) / v.windowHeight : 1.0f;
    return {x * sx, static_cast<float>(v.pixelHeight) - y * sy};
}

// The raw range is lopsided, -32768 to 32767, so each sign has its own divisor and both ends reach
// exactly -1 and 1.
float AxisValue(int16_t raw, bool invert) {
    float v = raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
    return invert ? -v : v;
}

}  // namespace

bool FeedSdlEvent(const SDL_Event& e, const SdlViewport& viewport) {
    // Stored before the event type is looked at, so even events that are ignored below keep the
    // viewport current for SetTextInputRect.
    LastViewport() = viewport;
    InputState& s = Input::state();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = FromScancode(e.key.keysym.scancode);
            if (k == KeyCode::None) return false;
            s.Push(InputEvent::KeyEvent(k, e.type == SDL_KEYDOWN, e.key.repeat != 0));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // already seen as a touch
            // With the cursor locked only the movement counts, not the position. It is scaled like
            // a position, but y is merely negated, as a difference has no origin to flip around:
            // at a scale of 2, a motion of (3, 4) becomes (6, -8).
            if (SDL_GetRelativeMouseMode()) {
                float sx = viewport.windowWidth > 0
                               ? static_cast<float>(viewport.pixelWidth) / viewport.windowWidth
                               : 1.0f;
                float sy = viewport.windowHeight > 0
                               ? static_cast<float>(viewport.pixelHeight) / viewport.windowHeight
                               : 1.0f;
                s.Push(InputEvent::MouseMotionBy({e.motion.xrel * sx, -e.motion.yrel * sy}));
            } else {
                s.Push(InputEvent::MouseMoveTo(WindowToPixels(static_cast<float>(e.motion.x),
                                                              static_cast<float>(e.motion.y), viewport)));
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse clicks; those are dropped here because the finger
            // events already cover them, and one tap would otherwise count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            int b = e.button.button == SDL_BUTTON_LEFT     ? kMouseLeft
                    : e.button.button == SDL_BUTTON_RIGHT  ? kMouseRight
                    : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                           : -1;
            // Buttons other than these three, such as the side buttons, are not passed on.
            if (b < 0) return false;
            // The position goes first so that the press or release lands where the click happened,
            // even if no motion event came before it. A locked cursor has no useful position, so
            // it is left out then.
            if (!SDL_GetRelativeMouseMode())
                s.Push(InputEvent::MouseMoveTo(WindowToPixels(static_cast<float>(e.button.x),
                                                              static_cast<float>(e.button.y), viewport)));
            s.Push(InputEvent::MouseButtonEvent(b, e.type == SDL_MOUSEBUTTONDOWN));
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // With a flipped ("natural") wheel SDL reports the opposite sign; multiplying by -1
            // gives both settings the same meaning.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            s.Push(InputEvent::Wheel({e.wheel.x * flip, e.wheel.y * flip}));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;  // a mouse pretending to be a finger
            // Only a touch down may allocate a number. A move or lift of a finger whose start was
            // not seen gets -1 and is ignored.
            int finger = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (finger < 0) return false;
            // Finger positions arrive as fractions of the window from 0 to 1, so they are
            // multiplied by the pixel size directly. With a height of 1200, y = 0.25 from the top
            // becomes 900 from the bottom.
            Vector2 p{e.tfinger.x * viewport.pixelWidth, (1.0f - e.tfinger.y) * viewport.pixelHeight};
            EventType t = e.type == SDL_FINGERDOWN     ? EventType::TouchDown
                          : e.type == SDL_FINGERMOTION ? EventType::TouchMove
                                                       : EventType::TouchUp;
            s.Push(InputEvent::Touch(t, finger, p));
            // Frees the number for the next finger that comes down. Without this the map would
            // keep growing and the numbers would climb with every touch.
            if (t == EventType::TouchUp) Fingers().erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto a = FromControllerAxis(e.caxis.axis);
            if (!a) return false;
            // SDL's stick axes are positive downwards, while the input has y up. Triggers and
            // horizontal axes keep their sign.
            bool invert = *a == GamepadAxis::LeftY || *a == GamepadAxis::RightY;
            s.Push(InputEvent::PadAxis(*a, AxisValue(e.caxis.value, invert)));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto b = FromControllerButton(e.cbutton.button);
            if (!b) return false;
            s.Push(InputEvent::PadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN));
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, as SDL_GameControllerOpen expects; in the removal
            // event below it is an instance id. The two are not interchangeable.
            SDL_GameControllerOpen(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which))
                SDL_GameControllerClose(c);
            // A removed pad sends no further events, so every axis is centred and every button
            // released here; otherwise a stick or button held at that moment would stay active.
            for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
                s.Push(InputEvent::PadAxis(static_cast<GamepadAxis>(a), 0.0f));
            for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
                s.Push(InputEvent::PadButton(static_cast<GamepadButton>(b), false));
            return true;
        case SDL_TEXTINPUT:
            s.Push(InputEvent::TextTyped(e.text.text));
            return true;
        // Text the input method is still composing; the finished text arrives as SDL_TEXTINPUT.
        case SDL_TEXTEDITING:
            s.Push(InputEvent::Composing(e.edit.text, e.edit.start));
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                s.Push(InputEvent::LostFocus());
                return true;
            }
            return false;
        default:
            return false;
    }
}

// The SDL_WasInit check lets this be called again without starting the subsystem a second time.
bool OpenGameControllers() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    // The joystick list also holds devices SDL has no controller mapping for, so each index is
    // tested before it is opened.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
    return true;
}

void RumbleGamepads(float strength, int milliseconds) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // Clamping keeps the product within 16 bits: 0.6 gives 39321, and anything from 1 up gives
    // 65535.
    auto level = static_cast<Uint16>(Mathf::Clamp01(strength) * 0xFFFF);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The lookup finds only controllers that are already open; others give null and are
        // skipped. A negative duration becomes 0, since as an unsigned value it would turn into a
        // very long rumble.
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            SDL_GameControllerRumble(c, level, level, static_cast<Uint32>(std::max(0, milliseconds)));
    }
}

void SetTextInputRect(float x, float y, float w, float h) {
    // Back from pixels with y up to window coordinates with y down.
    const SdlViewport& v = LastViewport();
    float sx = v.pixelWidth > 0 ? static_cast<float>(v.windowWidth) / v.pixelWidth : 1.0f;
    float sy = v.pixelHeight > 0 ? static_cast<float>(v.windowHeight) / v.pixelHeight : 1.0f;
    // With y up the top edge is y + h, which becomes SDL's y. For 1600x1200 pixels in an 800x600
    // window, the rectangle (200, 100, 300, 40) becomes (100, 530, 150, 20).
    SDL_Rect r{static_cast<int>(x * sx), static_cast<int>((v.pixelHeight - (y + h)) * sy),
               static_cast<int>(w * sx), static_cast<int>(h * sy)};
    SDL_SetTextInputRect(&r);
}

void InstallSdlBackend() {
    PlatformHooks hooks;
    hooks.setRelativeMouse = [](bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); };
    hooks.setTextInput = [](bool on, float x, float y, float w, float h) {
        if (!on) {
            SDL_StopTextInput();
            return;
        }
        // The rectangle is set before text input starts, so the input method already knows where
        // the field is when it appears.
        SetTextInputRect(x, y, w, h);
        SDL_StartTextInput();
    };
    Input::SetPlatformHooks(std::move(hooks));
    SDL_StopTextInput();
    OpenGameControllers();
}

// The window owns the listener, but the hooks are held by Input and can outlive the window, so the
// text hook checks the pointer before using it.
void ConnectInput(Window& window) {
    OpenGameControllers();
    Window* w = &window;
    PlatformHooks hooks;
    // Goes through Screen rather than straight to the window, so the lock state that Screen
    // reports agrees with what was asked for.
    hooks.setRelativeMouse = [](bool on) { Screen::SetCursorLocked(on); };
    hooks.setTextInput = [w](bool on, float x, float y, float width, float height) {
        // Compares the pointer without dereferencing it: once this window is closed, the request
        // is dropped.
        if (Window::Current() != w) return;
        if (!on) {
            w->StopTextInput();
            return;
        }
        SetTextInputRect(x, y, width, height);
        w->StartTextInput();
    };
    Input::SetPlatformHooks(std::move(hooks));
    window.StopTextInput();  // on only while an input field has the keyboard
    window.AddEventListener([w](const SDL_Event& e) {
        if (Input::devicesMuted()) return;
        // Uses the render size, not the drawable size, so positions match the picture the game
        // draws. In a 1920x1080 window drawing at 1280x720, the mouse at (960, 540) arrives as
        // (640, 360).
        SdlViewport v{w->width(), w->height(), w->renderWidth(), w->renderHeight()};
        FeedSdlEvent(e, v);
    });
}

}  // namespace engine
