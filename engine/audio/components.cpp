/*
 * Connects scene objects to the audio device. An AudioSource keeps its settings in its own fields
 * and makes a device source only when one is needed; from then on its setters write to both.
 * AudioSource and AudioListener pass on their transforms in LateUpdate, ahead of the audio
 * system's device step in the same frame. Scene files refer to clips by name, and ReadClip and
 * ReadClips look those up in the system's library.
 */
#include "engine/audio/components.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace engine::audio {

// --- AudioSource ---

AudioSource::AudioSource(const AudioSource& other)
    : ComponentT<AudioSource>(other),
      clip_(other.clip_),
      playOnAwake_(other.playOnAwake_),
      loop_(other.loop_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      spatialBlend_(other.spatialBlend_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_) {}

// Setters called before this point only stored their values, so a new source is given the whole
// set at once. Methods that merely stop, pause or query test Valid() instead and so never create
// one.
Source& AudioSource::source() {
    if (!source_.Valid()) {
        source_ = AudioSystem::Get().device().CreateSource();
        ApplySettings();
    }
    return source_;
}

void AudioSource::ApplySettings() {
    if (!source_.Valid()) return;
    source_.SetClip(clip_);
    source_.SetLoop(loop_);
    source_.SetGain(volume_);
    source_.SetPitch(pitch_);
    source_.SetSpatialBlend(spatialBlend_);
    source_.SetMinDistance(minDistance_);
    source_.SetMaxDistance(maxDistance_);
}

void AudioSource::FollowTransform() {
    if (source_.Valid() && transform()) source_.SetPosition(transform()->position());
}

// The field is kept even without a device source; source() applies it later.
void AudioSource::set_clip(ClipPtr clip) {
    clip_ = std::move(clip);
    if (source_.Valid()) source_.SetClip(clip_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        LogWarning("Can not play a disabled audio source");
        return;
    }
    // The order matters: the source must exist before it can be placed, and it is placed before it
    // starts, so the sound does not begin at an old position.
    source();
    FollowTransform();
    source_.Play();
}

void AudioSource::Stop() {
    if (source_.Valid()) source_.Stop();
}

void AudioSource::Pause() {
    if (source_.Valid()) source_.Pause();
}

void AudioSource::UnPause() {
    if (source_.Valid()) source_.UnPause();
}

// Follows the same steps as Play but leaves `clip_` alone. The one-shot goes through this
// component's source, so it needs the component enabled.
void AudioSource::PlayOneShot(ClipPtr clip, float volumeScale) {
    if (!isActiveAndEnabled()) {
        LogWarning("Can not play a disabled audio source");
        return;
    }
    source();
    FollowTransform();
    source_.PlayOneShot(std::move(clip), volumeScale);
}

void AudioSource::PlayClipAtPoint(ClipPtr clip, const Vector3& position, float volume) {
    AudioSystem::Get().device().PlayClipAtPoint(std::move(clip), position, volume);
}

bool AudioSource::isPlaying() const {
    return source_.Valid() && source_.IsPlaying();
}
float AudioSource::time() const {
    return source_.Valid() ? source_.Time() : 0.0f;
}
// Unlike the getter, this creates the source, because the device source holds the playback time
// and no field here stores it.
void AudioSource::set_time(float seconds) {
    source().SetTime(seconds);
}

void AudioSource::set_loop(bool v) {
    loop_ = v;
    if (source_.Valid()) source_.SetLoop(v);
}
// The clamped value is both stored and sent, so setting 1.5 reads back as 1.
void AudioSource::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (source_.Valid()) source_.SetGain(volume_);
}
// Passed on as given, without the clamping that volume and blend get.
void AudioSource::set_pitch(float v) {
    pitch_ = v;
    if (source_.Valid()) source_.SetPitch(v);
}
void AudioSource::set_spatialBlend(float v) {
    spatialBlend_ = std::clamp(v, 0.0f, 1.0f);
    if (source_.Valid()) source_.SetSpatialBlend(spatialBlend_);
}
// Only negative values are cut. The two distances are not compared here, so they can be set in
// either order; DistanceAttenuation raises a maximum that lies below the minimum.
void AudioSource::set_minDistance(float v) {
    minDistance_ = std::max(v, 0.0f);
    if (source_.Valid()) source_.SetMinDistance(minDistance_);
}
void AudioSource::set_maxDistance(float v) {
    maxDistance_ = std::max(v, 0.0f);
    if (source_.Valid()) source_.SetMaxDistance(maxDistance_);
}

float AudioSource::effectiveGain() const {
    return source_.Valid() ? source_.EffectiveGain() : 0.0f;
}

// Runs on every enable, not just the first, so switching a source off and on restarts its clip.
void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// Replaces the handle with an empty one, after which queries such as isPlaying and time take their
// no-source path.
void AudioSource::OnDestroy() {
    source_ = Source();
}

void AudioSource::LateUpdate() {
    FollowTransform();
}

// Values go through the setters, so they are clamped and reach a device source that already
// exists. The current value is handed to each read as the fallback.
void AudioSource::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    // An absent key keeps the current clip, while a present but unknown name clears it.
    if (fields.contains("clip")) set_clip(ReadClip(fields, "clip"));
    playOnAwake_ = ReadBool(fields, "playOnAwake", playOnAwake_);
    set_loop(ReadBool(fields, "loop", loop_));
    set_volume(ReadFloat(fields, "volume", volume_));
    set_pitch(ReadFloat(fields, "pitch", pitch_));
    set_spatialBlend(ReadFloat(fields, "spatialBlend", spatialBlend_));
    set_minDistance(ReadFloat(fields, "minDistance", minDistance_));
    set_maxDistance(ReadFloat(fields, "maxDistance", maxDistance_));
}

void AudioSource::Serialize(nlohmann::json& fields) const {
    // A null clip writes no key, so loading these fields into a source that has a clip leaves that
    // clip in place.
    if (clip_) fields["clip"] = clip_->Name();
    fields["playOnAwake"] = playOnAwake_;
    fields["loop"] = loop_;
    fields["volume"] = volume_;
    fields["pitch"] = pitch_;
    fields["spatialBlend"] = spatialBlend_;
    fields["minDistance"] = minDistance_;
    fields["maxDistance"] = maxDistance_;
}

// --- AudioListener ---

void AudioListener::set_volume(float volume) {
    // Acts on the device, so the volume is shared by all listeners and outlives any one of them.
    AudioSystem::Get().device().SetListenerGain(volume);
}
float AudioListener::volume() {
    return AudioSystem::Get().device().ListenerGain();
}

// Places the ears at once, so a sound started before the first LateUpdate is heard from the right
// spot.
void AudioListener::OnEnable() {
    Follow();
}
void AudioListener::LateUpdate() {
    Follow();
}

void AudioListener::Follow() {
    Transform* t = transform();
    if (!t) return;
    Device& device = AudioSystem::Get().device();
    device.SetListenerPosition(t->position());
    device.SetListenerOrientation(t->forward(), t->up());
}

// --- clip fields ---

ClipPtr ReadClip(const nlohmann::json& fields, std::string_view key) {
    const std::string name = ReadString(fields, key);
    // An empty name means no clip was chosen and gives null without a warning.
    if (name.empty()) return nullptr;
    ClipPtr clip = AudioSystem::Get().clips().Find(name);
    if (!clip) LogWarning("audio: no clip named " + name);
    return clip;
}

std::vector<ClipPtr> ReadClips(const nlohmann::json& fields, std::string_view key) {
    std::vector<ClipPtr> clips;
    NoteField(fields, key);
    auto it = fields.find(key);
    // A missing key or a value that is not an array gives an empty list.
    if (it == fields.end() || !it->is_array()) return clips;
    for (const auto& entry : *it) {
        // An entry that is not a string is looked up under an empty name instead of being skipped,
        // so three entries in the file always give three in the result.
        const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
        ClipPtr clip = AudioSystem::Get().clips().Find(name);
        if (!clip) LogWarning("audio: no clip named " + name);
        clips.push_back(std::move(clip));  // null in place, so the others keep their index
    }
    return clips;
}

}  // namespace engine::audio
