#pragma once
// Scene components over the audio device: AudioSource (a voice on a GameObject, following
// its world position) and AudioListener (the ears, usually on the main camera).
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/device.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::audio {

class AudioSource final : public engine::ComponentT<AudioSource> {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);  // copies the settings, not what is playing

    const ClipPtr& clip() const { return clip_; }
    void set_clip(ClipPtr clip);

    // Plays the clip from the start. A disabled source plays nothing and says so.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once without replacing the source's clip.
    void PlayOneShot(ClipPtr clip, float volumeScale = 1.0f);
    // A fully 3D one-shot at `position`, tied to no object.
    static void PlayClipAtPoint(ClipPtr clip, const Vector3& position, float volume = 1.0f);

    bool isPlaying() const;
    float time() const;
    void set_time(float seconds);

    bool playOnAwake() const { return playOnAwake_; }
    void set_playOnAwake(bool v) { playOnAwake_ = v; }
    bool loop() const { return loop_; }
    void set_loop(bool v);
    float volume() const { return volume_; }
    void set_volume(float v);
    float pitch() const { return pitch_; }
    void set_pitch(float v);
    float spatialBlend() const { return spatialBlend_; }
    void set_spatialBlend(float v);
    float minDistance() const { return minDistance_; }
    void set_minDistance(float v);
    float maxDistance() const { return maxDistance_; }
    void set_maxDistance(float v);

    // The gain the mixer plays the clip at now (distance to the listener included).
    float effectiveGain() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // Fields: "clip" (a clip name), "playOnAwake", "loop", "volume", "pitch",
    // "spatialBlend", "minDistance", "maxDistance".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    Source& source();  // made on first use, with the component's settings
    void ApplySettings();
    void FollowTransform();

    ClipPtr clip_;
    bool playOnAwake_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    Source source_;
};

class AudioListener final : public engine::ComponentT<AudioListener> {
  public:
    // Master volume of everything heard.
    static void set_volume(float volume);
    static float volume();

    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Follow();
};

// Clip fields of scene files hold clip names; these find them in the audio system's
// library. A name that is not there is logged and gives null (in its place in a list, so
// the other entries keep their index).
ClipPtr ReadClip(const nlohmann::json& fields, std::string_view key);
std::vector<ClipPtr> ReadClips(const nlohmann::json& fields, std::string_view key);

}  // namespace engine::audio
