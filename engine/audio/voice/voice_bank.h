#pragma once
// Voice lines: a table of lines (content/audio/voice_lines.json) spoken by espeak-ng for
// each gender and team, kept as WAV files in a cache folder so only the first run speaks.
// Clip names are gender + line + team, for example "ManRound_End_Win_GR".
// Without espeak-ng every line becomes a short tone pattern instead.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {

struct VoiceStyle {
    std::string voice;  // espeak-ng voice, for example "en-us+f3"
    int pitch = 50;     // 0..99
    int speed = 165;    // words per minute, 80..450
};

struct VoiceLine {
    std::string clip;                             // the middle part of the clip name
    std::string text;                             // what is said
    std::map<std::string, std::string> teamText;  // other words for one team
    const std::string& TextFor(const std::string& team) const;
};

struct VoiceTable {
    std::vector<std::string> genders;
    std::vector<std::string> teams;
    std::map<std::string, VoiceStyle> styles;  // by gender + team
    std::vector<VoiceLine> lines;

    // Every clip name of the table, gender by gender, team by team, line by line.
    std::vector<std::string> ClipNames() const;
};

struct VoiceTableResult {
    std::optional<VoiceTable> table;
    std::string error;
};

VoiceTableResult ParseVoiceTable(std::string_view json);
VoiceTableResult LoadVoiceTable(const std::filesystem::path& path);

std::string VoiceClipName(std::string_view gender, std::string_view line, std::string_view team);

// $XDG_CACHE_HOME/skirmish/voices, else ~/.cache/skirmish/voices, else a folder under the
// system's temporary directory.
std::filesystem::path DefaultVoiceCacheDir();

struct VoiceBuildOptions {
    std::filesystem::path cacheDir;  // empty: DefaultVoiceCacheDir()
    std::string espeak = "espeak-ng";
    int parallel = 8;
    double timeoutSeconds = 30.0;
};

struct VoiceBuildReport {
    int fromCache = 0;
    int spoken = 0;
    int tones = 0;
};

std::vector<ClipPtr> BuildVoiceClips(const VoiceTable& table, const VoiceBuildOptions& options,
                                     VoiceBuildReport* report = nullptr);

// The stand-in for a line when it cannot be spoken: one tone per syllable, pitched by
// gender and team.
ClipPtr MakeToneVoice(const std::string& clipName, const std::string& text, bool female, int teamIndex);

}  // namespace engine::audio
