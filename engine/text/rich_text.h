#pragma once
// Colour tags inside HUD and ranking texts: "<color=#00FF00>name</color>".
//
// Accepted forms (tag names and hex digits in any case, the value optionally in double quotes):
//   <color=#RRGGBB>  <color=#RRGGBBAA>  <color=#RGB>  <color=#RGBA>  <color=red>  ...  </color>
// Tags nest. A closing tag with nothing open, an opening tag with a colour we cannot read and any
// other tag are ordinary text and are shown as typed. A tag left open colours the text to the end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

struct TextColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const TextColor&) const = default;
};

struct TextRun {
    std::string text;  // UTF-8, tags removed
    TextColor color;
    bool operator==(const TextRun&) const = default;
};

// "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name (red, green, yellow, white, black, blue,
// cyan, magenta, orange, grey, ...). Nothing when the text is none of these.
std::optional<TextColor> ParseColor(std::string_view value);

// Splits `source` into runs of one colour each; runs are never empty and neighbours differ in colour.
std::vector<TextRun> ParseRichText(std::string_view source, TextColor base);

// The text without its colour tags (what a player reads).
std::string StripRichText(std::string_view source);

}  // namespace text
