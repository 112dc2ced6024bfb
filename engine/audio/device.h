#pragma once
// The audio device: a listener, sources that play clips in 2D or 3D, and one-shots.
//
//   auto device = engine::audio::Device::Open(engine::audio::DeviceKind::Auto);
//   engine::audio::Source voice = device->CreateSource();
//   voice.PlayOneShot(clip);
//   ... every frame: device->Update(frameTime);
//
// A null device plays nothing but keeps every clock in simulated time (stepped by
// Update), so a headless run sees a clip playing for exactly its length.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_math.h"

namespace engine::audio {

enum class DeviceKind {
    Auto,    // OpenAL when an output device opens, the null device otherwise (logged)
    OpenAL,  // OpenAL only; still falls back to null, with an error line, when it cannot open
    Null,    // silent, simulated time
};

namespace detail {
struct DeviceState;
}

class Source {
  public:
    Source() = default;
    Source(Source&& other) noexcept;
    Source& operator=(Source&& other) noexcept;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    // Stops everything the source is playing, one-shots included.
    ~Source();

    bool Valid() const { return state_ != nullptr; }

    void SetClip(ClipPtr clip);
    const ClipPtr& Clip() const;

    // Plays the source's clip from the start (or from the time set while stopped).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once beside the source's own clip, with this source's position and
    // settings; Stop() ends it too.
    void PlayOneShot(ClipPtr clip, float volumeScale = 1.0f);

    // True while the source's clip or any of its one-shots plays (not while paused).
    bool IsPlaying() const;
    // Seconds into the source's clip.
    float Time() const;
    void SetTime(float seconds);

    void SetLoop(bool loop);
    bool Loop() const;
    void SetGain(float gain);
    float Gain() const;
    void SetPitch(float pitch);  // kept within [0.01, 4]
    float Pitch() const;
    void SetSpatialBlend(float blend);  // 0 = 2D, 1 = 3D
    float SpatialBlend() const;
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float MinDistance() const;
    float MaxDistance() const;
    void SetPosition(Vector3 position);
    Vector3 Position() const;

    // The gain handed to the mixer for the source's clip now (distance included,
    // listener gain not).
    float EffectiveGain() const;

  private:
    friend class Device;
    Source(std::shared_ptr<detail::DeviceState> state, uint32_t id) : state_(std::move(state)), id_(id) {}
    void Release();

    std::shared_ptr<detail::DeviceState> state_;
    uint32_t id_ = 0;
};

class Device {
  public:
    // Always returns a device: the null one when nothing else opens.
    static std::unique_ptr<Device> Open(DeviceKind kind = DeviceKind::Auto);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool IsNull() const;
    std::string Name() const;

    void SetListenerPosition(Vector3 position);
    // `forward` and `up` in world space; need not be normalised.
    void SetListenerOrientation(Vector3 forward, Vector3 up);
    void SetListenerGain(float gain);
    Vector3 ListenerPosition() const;
    float ListenerGain() const;

    Source CreateSource();

    // Fire and forget: a fully 3D voice at `position` that frees itself when done.
    void PlayClipAtPoint(ClipPtr clip, Vector3 position, float volume = 1.0f);

    // Once per frame: advances simulated time, follows moved sources and the listener,
    // frees finished one-shots.
    void Update(float dt);

    // Voices playing now (sources' clips, one-shots and point sounds).
    int PlayingVoices() const;

  private:
    explicit Device(std::shared_ptr<detail::DeviceState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::DeviceState> state_;
};

}  // namespace engine::audio
