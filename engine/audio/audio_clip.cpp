/*
 * Builds shared, read-only clips; the frequency is raised to at least 1, so Length never divides
 * by zero.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

namespace engine::audio {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), frequency_(std::max(frequency, 1)) {}

// With one channel, 22050 samples at 44100 Hz last 0.5 seconds.
float AudioClip::Length() const {
    return static_cast<float>(static_cast<double>(samples_.size()) / frequency_);
}

ClipPtr MakeClip(std::string name, std::vector<int16_t> samples, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), frequency);
}

}  // namespace engine::audio
