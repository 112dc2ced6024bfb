#pragma once
// Numbers as the save data writes them: integers as plain decimal digits with a
// leading "-" when negative, floats in their shortest general decimal form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace save {

std::string IntText(std::int32_t value);
std::string FloatText(float value);
// Strict: an optional "-" and decimal digits only, within the 32-bit range.
std::optional<std::int32_t> ParseInt(std::string_view text);
// A decimal or exponent form ("0.5", "-3", "1E-05"), "NaN" and "Infinity" forms included.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace save
