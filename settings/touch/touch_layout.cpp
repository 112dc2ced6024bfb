/*
 * Reads four-number layout texts into a TouchPlacement, writes them back, and limits scale and
 * opacity. Parsing does not apply the limits, so a caller that wants them runs ClampTouchLook on
 * the result.
 */
#include "settings/touch/touch_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "save/number_text.h"

namespace settings {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Two decimals, halves away from zero, of the number to a ten-thousandth (a control's place is
// float arithmetic, so a move of 12.345 may leave 12.344998): 12.345 gives "12.35".
std::string TwoDecimals(float v) {
    const double tenThousandths = std::round(static_cast<double>(v) * 10000.0);
    // 12.344998 becomes 123450 ten-thousandths, then 1234.5, which rounds to 1235 hundredths.
    const double hundredths = std::round(tenThousandths / 100.0);
    char text[64];
    // -0.001 rounds to negative zero, which would print as "-0.00"; the comparison swaps it for
    // plain zero.
    std::snprintf(text, sizeof text, "%.2f", hundredths == 0.0 ? 0.0 : hundredths / 100.0);
    return text;
}

}  // namespace

std::optional<TouchPlacement> ParseTouchPlacement(std::string_view text) {
    float values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // A comma must follow each of the first three numbers and none may follow the fourth: both
        // "1,2,3" and "1,2,3,4,5" give nothing.
        if ((comma == std::string_view::npos) != (i == 3)) return std::nullopt;
        std::optional<float> v = save::ParseFloat(Trim(text.substr(start, comma - start)));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        values[i] = *v;
        start = comma + 1;
    }
    return TouchPlacement{values[0], values[1], values[2], values[3]};
}

std::string TouchRecordText(const TouchPlacement& p) {
    return TwoDecimals(p.x) + "," + TwoDecimals(p.y) + "," + TwoDecimals(p.scale) + "," +
           TwoDecimals(p.alpha);
}

bool ClampTouchLook(TouchPlacement& p) {
    const TouchPlacement before = p;
    p.scale = std::clamp(p.scale, kMinTouchScale, kMaxTouchScale);
    p.alpha = std::clamp(p.alpha, kMinTouchAlpha, kMaxTouchAlpha);
    return p.scale != before.scale || p.alpha != before.alpha;
}

}  // namespace settings
