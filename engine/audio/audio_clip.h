#pragma once
// A named, mono, 16-bit PCM sound held in memory. Clips are immutable once made and
// shared between the library, sources and the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class AudioClip {
  public:
    AudioClip(std::string name, std::vector<int16_t> samples, int frequency);

    const std::string& Name() const { return name_; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    int Frequency() const { return frequency_; }
    int Channels() const { return 1; }
    size_t SampleCount() const { return samples_.size(); }
    // Length in seconds.
    float Length() const;

  private:
    std::string name_;
    std::vector<int16_t> samples_;
    int frequency_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

ClipPtr MakeClip(std::string name, std::vector<int16_t> samples, int frequency);

}  // namespace engine::audio
