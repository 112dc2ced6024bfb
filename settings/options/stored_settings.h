#pragma once
// Reading the stored options. Each reader gives the value to apply; a stored value that does not
// fit gives the default or the nearest valid value and one log line naming the record, and leaves
// the record as it is (it is written again when the user changes the setting).
#include <optional>
#include <string_view>

namespace settings {

// A switch stored as "True" / "False" (any case).
bool ReadSwitch(std::string_view record, bool fallback);
// A sensitivity: a float record in 0..100 on the even steps the buttons make. A number stored as
// text is read as that number; anything else gives `fallback`.
float ReadSensitivity(std::string_view record, float fallback);
// The nearest value the sensitivity buttons can reach (0..100, even).
float NearestSensitivity(float value);
// A crosshair choice 0..2; nothing for any other stored value.
std::optional<int> ReadChoice(std::string_view record);
// The quality level the user chose last (a record of our own, kQualityRecord); nothing before the
// first choice or for a stored value outside 0..5.
inline constexpr std::string_view kQualityRecord = "QualityLevel";
std::optional<int> StoredQualityLevel();
// The text "True" or "False" read without regard to case.
std::optional<bool> ParseSwitch(std::string_view text);

}  // namespace settings
