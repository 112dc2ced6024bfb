#pragma once
// The backend behind a Device: a set of voices, each playing one clip. The device keeps
// the game-facing state (sources, gains, one-shots); a mixer only plays what it is told.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_math.h"

namespace engine::audio {

using VoiceId = uint32_t;

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceParams {
    float gain = 1.0f;   // final gain, distance attenuation already applied
    float pitch = 1.0f;  // playback-rate multiplier
    bool loop = false;
    bool relative = true;  // true: at the listener (2D), false: at `position` in the world
    Vector3 position;
};

struct ListenerState {
    Vector3 position;
    Vector3 forward{0.0f, 0.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    float gain = 1.0f;
};

class Mixer {
  public:
    virtual ~Mixer() = default;
    virtual std::string Name() const = 0;
    virtual bool IsNull() const = 0;

    // Nothing when the backend has no voice left.
    virtual std::optional<VoiceId> CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;

    // Starts `clip` from `offset` seconds with the given parameters.
    virtual void Start(VoiceId voice, const ClipPtr& clip, float offset, const VoiceParams& params) = 0;
    virtual void Apply(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Seek(VoiceId voice, float offset) = 0;
    virtual VoiceState State(VoiceId voice) const = 0;
    virtual float Offset(VoiceId voice) const = 0;

    virtual void SetListener(const ListenerState& listener) = 0;
    // Advances by one frame. Only a simulated mixer moves its clock here.
    virtual void Step(float dt) = 0;
};

std::unique_ptr<Mixer> MakeNullMixer();
// Nothing when no OpenAL device or context can be made; `error` then says why.
std::unique_ptr<Mixer> MakeOpenALMixer(std::string* error);

}  // namespace engine::audio
