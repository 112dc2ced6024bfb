/*
 * Converts numbers to text and back for the save data, independent of the locale. The parsers take
 * the whole text or nothing: stray characters, blanks and values out of range give nullopt.
 */
#include "save/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace save {

std::string IntText(std::int32_t value) {
    return std::to_string(value);
}

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // Gives the shortest text that reads back as the same float, such as "0.1" or "1e+10". That is
    // well under 32 characters, so ec needs no test.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
    // Only '-' is a sign here; "+5" fails the digit check and a lone "-" leaves nothing.
    std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "2147483648" passes the digit check but is refused here as out of range, while "-2147483648"
    // is accepted.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    // from_chars would read "inf" and "nan" as well; the save data never writes those.
    for (char c : text) {
        // '+' is allowed for exponents such as "1e+10"; a leading one was refused above.
        bool ok = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
        if (!ok) return std::nullopt;
    }
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test catches allowed characters in a wrong order: "1.5-2" stops after "1.5".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace save
