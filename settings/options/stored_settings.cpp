/*
 * Turns stored preference records into values the options code can apply without checking type or
 * range again. Switches and sensitivities always yield a value, using the caller's fallback if
 * need be, while the quality level and crosshair choices yield nothing when unusable, so the
 * caller can leave the current state alone. No function here writes a record.
 */
#include "settings/options/stored_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "save/number_text.h"

namespace settings {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: std::tolower is undefined for negative values, which a plain
               // char can hold for non-ASCII text.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void SaySkipped(std::string_view record, const std::string& what, const std::string& used) {
    engine::LogWarning("setting " + std::string(record) + ": " + what + "; using " + used);
}

// The record's number, whatever type it was stored with.
std::optional<float> StoredNumber(std::string_view record, engine::PrefType type) {
    switch (type) {
        case engine::PrefType::Float:
            return engine::Prefs::GetFloat(record);
        case engine::PrefType::Int:
            return static_cast<float>(engine::Prefs::GetInt(record));
        case engine::PrefType::String:
            return save::ParseFloat(engine::Prefs::GetString(record));
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> ParseSwitch(std::string_view text) {
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

bool ReadSwitch(std::string_view record, bool fallback) {
    const std::string text = engine::Prefs::GetString(record);
    if (std::optional<bool> on = ParseSwitch(text)) return *on;
    std::string what = text;
    what.insert(0, 1, '\'');
    what += "' is not True or False";
    SaySkipped(record, what, fallback ? "True" : "False");
    return fallback;
}

// Halving, rounding and doubling gives the nearest even number, with ties going away from zero: 33
// becomes 16.5, 17, then 34. 101 becomes 102 and is clamped to 100. Both bounds are even, so
// clamping keeps the result even.
float NearestSensitivity(float value) {
    const float even = 2.0f * std::round(value / 2.0f);
    return std::clamp(even, 0.0f, 100.0f);
}

float ReadSensitivity(std::string_view record, float fallback) {
    engine::PrefType type = engine::PrefType::Float;
    // An absent record is normal before the first change, so it gives the fallback without a log
    // line.
    if (!engine::Prefs::GetType(record, type)) return fallback;
    std::optional<float> stored = StoredNumber(record, type);
    // NaN has to be stopped here, because it would pass through the rounding and the clamp
    // unchanged.
    if (!stored || !std::isfinite(*stored)) {
        std::string what = engine::Prefs::GetString(record);
        what.insert(0, 1, '\'');
        what += "' is not a number";
        SaySkipped(record, what, save::FloatText(fallback));
        return fallback;
    }
    const float nearest = NearestSensitivity(*stored);
    // The type is tested too, so an integer record of 30 is used as 30 but still logged. Exact
    // comparison works because small whole numbers are exact in a float.
    if (nearest != *stored || type != engine::PrefType::Float)
        SaySkipped(record,
                   save::FloatText(*stored) + " is not a value of 0 to 100 in steps of 2 stored as a number",
                   save::FloatText(nearest));
    return nearest;
}

std::optional<int> StoredQualityLevel() {
    if (!engine::Prefs::HasKey(kQualityRecord)) return std::nullopt;
    // The default of -1 lies outside 0..5, so it is refused below instead of passing for a real
    // level.
    const int level = engine::Prefs::GetInt(kQualityRecord, -1);
    if (level >= 0 && level <= 5) return level;
    std::string line = "setting ";
    line += kQualityRecord;
    line += ": ";
    line += save::IntText(level);
    line += " is no quality level 0 to 5; the level stays as it is";
    engine::LogWarning(line);
    return std::nullopt;
}

std::optional<int> ReadChoice(std::string_view record) {
    const int value = engine::Prefs::GetInt(record);
    if (value >= 0 && value <= 2) return value;
    engine::LogWarning("setting " + std::string(record) + ": " + std::to_string(value) +
                       " is not 0, 1 or 2; the crosshair keeps its look");
    return std::nullopt;
}

}  // namespace settings
