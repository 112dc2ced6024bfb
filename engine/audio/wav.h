#pragma once
// RIFF/WAVE reading and writing. Reading accepts uncompressed PCM (8, 16, 24 or 32 bit,
// any channel count, mixed down to mono) and refuses everything else with a reason.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {

struct WavResult {
    ClipPtr clip;       // null on failure
    std::string error;  // why it failed; empty on success
    explicit operator bool() const { return clip != nullptr; }
};

WavResult ParseWav(std::span<const uint8_t> bytes, std::string clipName);
WavResult ReadWavFile(const std::filesystem::path& path, std::string clipName);

// A mono 16-bit PCM file of the clip.
std::vector<uint8_t> EncodeWav(const AudioClip& clip);
// Writes through a temporary file and a rename, so a crash never leaves half a file.
bool WriteWavFile(const std::filesystem::path& path, const AudioClip& clip, std::string* error);

// A writer that cannot seek (for example a pipe) leaves placeholder sizes in the header.
// When the data chunk is the last one, this sets both sizes from the bytes really present.
void FixStreamedWavSizes(std::vector<uint8_t>& bytes);

}  // namespace engine::audio
