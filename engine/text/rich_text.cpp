/*
 * Turns colour-tagged text into runs of plain text, each with one colour, and reads the colour
 * values those tags carry. ParseRichText looks for '<', asks ParseColor for the value of an
 * opening tag and keeps the open colours on a stack, whose top colours the text until a closing
 * tag pops it. ParseColor hands values with '#' to ParseHex and looks up the rest by name.
 * StripRichText runs the same parser and joins the pieces, so both agree on what counts as a tag.
 */
#include "engine/text/rich_text.h"

#include <array>
#include <cctype>

namespace text {

namespace {

struct NamedColor {
    std::string_view name;
    TextColor color;
};

// The names a Unity-style rich text understands, with its values.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", {0, 255, 255, 255}},    {"black", {0, 0, 0, 255}},           {"blue", {0, 0, 255, 255}},
    {"brown", {165, 42, 42, 255}},   {"cyan", {0, 255, 255, 255}},        {"darkblue", {0, 0, 160, 255}},
    {"fuchsia", {255, 0, 255, 255}}, {"green", {0, 128, 0, 255}},         {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},  {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
    {"magenta", {255, 0, 255, 255}}, {"maroon", {128, 0, 0, 255}},        {"navy", {0, 0, 128, 255}},
    {"olive", {128, 128, 0, 255}},   {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}},
    {"red", {255, 0, 0, 255}},       {"silver", {192, 192, 192, 255}},    {"teal", {0, 128, 128, 255}},
    {"white", {255, 255, 255, 255}}, {"yellow", {255, 255, 0, 255}},
}};

// Gives -1 for a character that is no hex digit, which makes ParseHex reject the whole value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for most negative values, and UTF-8 bytes
        // above 0x7F are negative where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::optional<TextColor> ParseHex(std::string_view digits) {
    const size_t n = digits.size();
    // This check also keeps the loop below within the eight slots of v.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> v{};
    for (size_t i = 0; i < digits.size(); ++i) {
        v[i] = HexDigit(digits[i]);
        if (v[i] < 0) return std::nullopt;
    }
    const auto pair = [&](int i) { return static_cast<uint8_t>(v[i] * 16 + v[i + 1]); };
    // Multiplying by 17 repeats the digit in both halves of the byte: 8 becomes 136 (0x88) and F
    // becomes 255.
    const auto single = [&](int i) { return static_cast<uint8_t>(v[i] * 17); };
    switch (digits.size()) {
        case 3:
            return TextColor{single(0), single(1), single(2), 255};
        case 4:
            return TextColor{single(0), single(1), single(2), single(3)};
        case 6:
            return TextColor{pair(0), pair(2), pair(4), 255};
        case 8:
            return TextColor{pair(0), pair(2), pair(4), pair(6)};
        default:
            return std::nullopt;
    }
}

// Keeps runs non-empty and neighbours different in colour: text in a red tag that follows red text
// joins the run before it.
void Append(std::vector<TextRun>& runs, std::string_view piece, TextColor color) {
    if (piece.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(piece);
    } else {
        runs.push_back({std::string(piece), color});
    }
}

}  // namespace

std::optional<TextColor> ParseColor(std::string_view value) {
    // The size test keeps a lone quote from counting as both ends. An empty pair of quotes leaves
    // nothing and is refused just below.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty()) return std::nullopt;
    if (value.front() == '#') return ParseHex(value.substr(1));
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoreCase(named.name, value)) return named.color;
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view source, TextColor base) {
    std::vector<TextRun> runs;
    std::vector<TextColor> open;
    const auto current = [&] { return open.empty() ? base : open.back(); };
    size_t textStart = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        if (source[pos] != '<') {
            ++pos;
            continue;
        }
        const size_t close = source.find('>', pos);
        // With no '>' left in the source no later tag can be complete either, so the rest is
        // appended as plain text after the loop.
        if (close == std::string_view::npos) break;
        const std::string_view tag = source.substr(pos + 1, close - pos - 1);
        bool consumed = false;
        std::optional<TextColor> opened;
        if (StartsWithIgnoreCase(tag, "color=")) {
            opened = ParseColor(tag.substr(6));
            consumed = opened.has_value();
        } else if (EqualsIgnoreCase(tag, "/color")) {
            consumed = !open.empty();
        }
        if (!consumed) {
            // Moves one character on, not past the '>', since another tag may start before it:
            // with "<<" ahead of a colour tag, the first '<' stays text and the second opens the
            // tag.
            ++pos;  // not a tag we honour: it stays in the text
            continue;
        }
        // Must come before the stack changes, because current() has to give the colour that held
        // in front of the tag.
        Append(runs, source.substr(textStart, pos - textStart), current());
        if (opened) {
            open.push_back(*opened);
        } else {
            // The stack cannot be empty here: a closing tag is consumed only while a colour is
            // open.
            open.pop_back();
        }
        pos = close + 1;
        textStart = pos;
    }
    Append(runs, source.substr(textStart), current());
    return runs;
}

std::string StripRichText(std::string_view source) {
    std::string out;
    for (const TextRun& run : ParseRichText(source, TextColor{})) out += run.text;
    return out;
}

}  // namespace text
