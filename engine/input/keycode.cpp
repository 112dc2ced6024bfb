/*
 * Translates keys, gamepad buttons and gamepad axes to names and back. Each enum has a table
 * indexed by its values, so naming is a bounds-checked lookup and parsing is a linear search that
 * ignores case. Keys also have a list of aliases, read only when parsing, so an alias comes back
 * from KeyName as the table's spelling: "LeftControl" parses to a key that is named "LeftCtrl".
 */
#include "engine/input/keycode.h"

#include <array>
#include <cctype>
#include <string>

namespace engine::input {

namespace {

// Must follow the order of KeyCode entry for entry: Alpha0 has the value 27, so "0" stands at
// index 27. A missing entry at the end still compiles but leaves a null pointer, which the name
// search would then read.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",        "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "0",
    "1",           "2",
    "3",           "4",
    "5",           "6",
    "7",           "8",
    "9",           "Space",
    "Return",      "Escape",
    "Backspace",   "Tab",
    "Delete",      "Insert",
    "Home",        "End",
    "PageUp",      "PageDown",
    "Up",          "Down",
    "Left",        "Right",
    "LeftShift",   "RightShift",
    "LeftCtrl",    "RightCtrl",
    "LeftAlt",     "RightAlt",
    "F1",          "F2",
    "F3",          "F4",
    "F5",          "F6",
    "F7",          "F8",
    "F9",          "F10",
    "F11",         "F12",
    "Minus",       "Equals",
    "LeftBracket", "RightBracket",
    "Semicolon",   "Quote",
    "Comma",       "Period",
    "Slash",       "Backslash",
    "BackQuote",   "Keypad0",
    "Keypad1",     "Keypad2",
    "Keypad3",     "Keypad4",
    "Keypad5",     "Keypad6",
    "Keypad7",     "Keypad8",
    "Keypad9",     "KeypadEnter",
};

struct Alias {
    const char* name;
    KeyCode key;
};
// Searched after kKeyNames. A modifier named without a side means the left one.
constexpr Alias kKeyAliases[] = {
    {"Esc", KeyCode::Escape},
    {"Enter", KeyCode::Return},
    {"Ctrl", KeyCode::LeftControl},
    {"LeftControl", KeyCode::LeftControl},
    {"RightControl", KeyCode::RightControl},
    {"Shift", KeyCode::LeftShift},
    {"Alt", KeyCode::LeftAlt},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"LeftArrow", KeyCode::LeftArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"Alpha0", KeyCode::Alpha0},
    {"Alpha1", KeyCode::Alpha1},
    {"Alpha2", KeyCode::Alpha2},
    {"Alpha3", KeyCode::Alpha3},
    {"Alpha4", KeyCode::Alpha4},
    {"Alpha5", KeyCode::Alpha5},
    {"Alpha6", KeyCode::Alpha6},
    {"Alpha7", KeyCode::Alpha7},
    {"Alpha8", KeyCode::Alpha8},
    {"Alpha9", KeyCode::Alpha9},
};

// In the order of GamepadButton, since the index is the value.
constexpr std::array<const char*, static_cast<size_t>(GamepadButton::Count)> kButtonNames = {
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DpadUp",
    "DpadDown",
    "DpadLeft",
    "DpadRight",
};

constexpr std::array<const char*, static_cast<size_t>(GamepadAxis::Count)> kAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Turns the index of the first match back into the enum value, so it relies on the tables' order.
template <class E, size_t N>
std::optional<E> FindName(const std::array<const char*, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (SameName(names[i], name)) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

const char* KeyName(KeyCode key) {
    // A negative value wraps to a huge index, so the one comparison below rejects both ends, Count
    // included.
    auto i = static_cast<size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    // "None" is in the table at index 0 and would otherwise be returned as a key that was found.
    if (name.empty() || SameName(name, "None")) return std::nullopt;
    if (auto k = FindName<KeyCode>(kKeyNames, name)) return k;
    for (const Alias& a : kKeyAliases)
        if (SameName(a.name, name)) return a.key;
    return std::nullopt;
}

const char* GamepadButtonName(GamepadButton b) {
    auto i = static_cast<size_t>(b);
    return i < kButtonNames.size() ? kButtonNames[i] : "";
}

// An empty name finds nothing, as no entry is empty; so the "" that GamepadButtonName gives for a
// bad value does not parse.
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return FindName<GamepadButton>(kButtonNames, name);
}

const char* GamepadAxisName(GamepadAxis a) {
    auto i = static_cast<size_t>(a);
    return i < kAxisNames.size() ? kAxisNames[i] : "";
}

std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return FindName<GamepadAxis>(kAxisNames, name);
}

}  // namespace engine::input
