/*
 * Turns game-side sound state into voice commands for a Mixer. A Source is only an id plus a
 * shared pointer to DeviceState, and its methods look up the SourceData behind that id, so a
 * handle whose entry is gone reads defaults and does nothing. Starting a sound sends its
 * parameters once; later changes to gain, pitch, loop or position are just stored, and Update
 * sends them to the live voices. Update also returns the voices of finished one-shots and point
 * sounds, so it has to run regularly or the backend runs out of voices.
 */
#include "engine/audio/device.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace detail {

struct SourceData {
    ClipPtr clip;
    bool loop = false;
    float gain = 1.0f;
    float pitch = 1.0f;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    Vector3 position;
    float startTime = 0.0f;  // where the next Play() begins
    // Created by the first Play() and kept after the clip ends or is stopped, so replaying needs
    // no new voice. Only ReleaseSource gives it back.
    std::optional<VoiceId> main;
    struct OneShot {
        VoiceId voice;
        // Stored rather than baked into a gain, because Update recomputes the shot's gain from the
        // source's current settings.
        float volumeScale;
    };
    // Each entry owns its voice: whoever removes an entry must free the voice too, as Update and
    // StopSource do.
    std::vector<OneShot> oneShots;
};

// A sound with no source behind it. Position and volume stay as given at the start; only the
// listener can change how it is heard.
struct PointVoice {
    VoiceId voice;
    Vector3 position;
    float volume;
};

struct DeviceState {
    std::unique_ptr<Mixer> mixer;
    ListenerState listener;
    std::unordered_map<uint32_t, SourceData> sources;
    std::vector<PointVoice> points;
    // Ids start at 1 because 0 marks an empty handle.
    uint32_t nextSource = 1;
    // Never set back, so running out of voices is logged once per device and not for each dropped
    // sound.
    bool warnedFull = false;

    SourceData* Find(uint32_t id) {
        auto it = sources.find(id);
        return it == sources.end() ? nullptr : &it->second;
    }

    // A source with no spatial blend skips the distance maths and passes an attenuation of 1, so
    // moving it or the listener leaves its gain alone.
    float Attenuated(float gain, float blend, Vector3 position, float minD, float maxD) const {
        if (blend <= 0.0f) return SpatialGain(gain, 0.0f, 1.0f);
        const float atten = DistanceAttenuation(Vector3::Distance(position, listener.position), minD, maxD);
        return SpatialGain(gain, blend, atten);
    }

    // The one place where source settings become mixer parameters, used at start, on update and by
    // EffectiveGain. With gain 0.5 and a one-shot scale of 0.5, 0.25 goes into the distance maths.
    // `loop` is a separate argument because one-shots must end even on a looping source.
    VoiceParams ParamsFor(const SourceData& s, float volumeScale, bool loop) const {
        VoiceParams p;
        p.gain = Attenuated(s.gain * volumeScale, s.spatialBlend, s.position, s.minDistance, s.maxDistance);
        p.pitch = s.pitch;
        p.loop = loop;
        // Mostly-flat sounds sit on the listener; mostly-positional ones pan from where they are.
        p.relative = s.spatialBlend < 0.5f;
        p.position = s.position;
        return p;
    }

    // Empty when the device has been destroyed or the backend is full; callers then drop the
    // sound.
    std::optional<VoiceId> NewVoice() {
        if (!mixer) return std::nullopt;
        std::optional<VoiceId> v = mixer->CreateVoice();
        if (!v && !warnedFull) {
            LogWarning("audio: out of voices, dropping sounds");
            warnedFull = true;
        }
        return v;
    }

    void FreeVoice(VoiceId voice) {
        if (mixer) mixer->DestroyVoice(voice);
    }

    // The main voice is stopped but stays allocated for the next Play(), while one-shot voices are
    // destroyed. The list is cleared at once so that no freed id is used again.
    void StopSource(SourceData& s) {
        if (s.main && mixer) mixer->Stop(*s.main);
        for (const auto& shot : s.oneShots) FreeVoice(shot.voice);
        s.oneShots.clear();
    }

    // Voices are freed before the erase, since `s` points into the map and dangles afterwards. An
    // unknown id does nothing, which is the case for sources that outlive their device.
    void ReleaseSource(uint32_t id) {
        SourceData* s = Find(id);
        if (!s) return;
        StopSource(*s);
        if (s->main) FreeVoice(*s->main);
        sources.erase(id);
    }
};

}  // namespace detail

using detail::DeviceState;
using detail::SourceData;

// --- Source ---

Source::Source(Source&& other) noexcept : state_(std::move(other.state_)), id_(other.id_) {
    // The pointer was already emptied by the move, so the other handle's destructor will release
    // nothing; clearing the id leaves it like a default-constructed one.
    other.id_ = 0;
}

// Whatever this handle was playing is released before it takes over the other one. Without the
// self check, that release would destroy the very source being assigned.
Source& Source::operator=(Source&& other) noexcept {
    if (this != &other) {
        Release();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Source::~Source() {
    Release();
}

// Safe to repeat, as the second call finds no state. Dropping the pointer can also free the
// DeviceState when the device is gone and this was the last handle.
void Source::Release() {
    if (state_) state_->ReleaseSource(id_);
    state_.reset();
    id_ = 0;
}

namespace {
// Clip() returns a reference, so the "no source" case needs an object that outlives the call.
const ClipPtr kNoClip;
SourceData* DataOf(const std::shared_ptr<DeviceState>& state, uint32_t id) {
    return state ? state->Find(id) : nullptr;
}
}  // namespace

// A voice already playing keeps the clip it was started with; the new one is heard from the next
// Play().
void Source::SetClip(ClipPtr clip) {
    if (SourceData* s = DataOf(state_, id_)) s->clip = std::move(clip);
}

const ClipPtr& Source::Clip() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->clip : kNoClip;
}

// Playing again while the clip is running restarts it on the same voice. The stored start time is
// used up here: after SetTime(2) on a stopped source, the first Play() begins at 2 s and the next
// at 0. If no voice is free, the time is kept for a later try.
void Source::Play() {
    SourceData* s = DataOf(state_, id_);
    if (!s || !state_->mixer || !s->clip) return;
    if (!s->main) s->main = state_->NewVoice();
    if (!s->main) return;
    state_->mixer->Start(*s->main, s->clip, s->startTime, state_->ParamsFor(*s, 1.0f, s->loop));
    s->startTime = 0.0f;
}

// Forgets a pending start time as well, so SetTime(2), Stop(), Play() begins at 0.
void Source::Stop() {
    SourceData* s = DataOf(state_, id_);
    if (!s) return;
    state_->StopSource(*s);
    s->startTime = 0.0f;
}

void Source::Pause() {
    SourceData* s = DataOf(state_, id_);
    if (!s || !state_->mixer) return;
    if (s->main) state_->mixer->Pause(*s->main);
    for (const auto& shot : s->oneShots) state_->mixer->Pause(shot.voice);
}

void Source::UnPause() {
    SourceData* s = DataOf(state_, id_);
    if (!s || !state_->mixer) return;
    if (s->main) state_->mixer->Resume(*s->main);
    for (const auto& shot : s->oneShots) state_->mixer->Resume(shot.voice);
}

// Every call takes its own voice, so shots overlap instead of cutting each other off. Empty clips
// are turned away before a voice is taken.
void Source::PlayOneShot(ClipPtr clip, float volumeScale) {
    SourceData* s = DataOf(state_, id_);
    if (!s || !clip || clip->SampleCount() == 0) return;
    std::optional<VoiceId> voice = state_->NewVoice();
    if (!voice) return;
    const float scale = std::max(volumeScale, 0.0f);
    state_->mixer->Start(*voice, clip, 0.0f, state_->ParamsFor(*s, scale, false));
    s->oneShots.push_back({*voice, scale});
}

bool Source::IsPlaying() const {
    const SourceData* s = DataOf(state_, id_);
    if (!s || !state_->mixer) return false;
    if (s->main && state_->mixer->State(*s->main) == VoiceState::Playing) return true;
    return std::any_of(s->oneShots.begin(), s->oneShots.end(), [&](const auto& shot) {
        return state_->mixer->State(shot.voice) == VoiceState::Playing;
    });
}

// A playing or paused voice reports its own offset. Otherwise this is where the next Play() will
// begin, which is 0 unless SetTime moved it.
float Source::Time() const {
    const SourceData* s = DataOf(state_, id_);
    if (!s || !state_->mixer) return 0.0f;
    if (s->main && state_->mixer->State(*s->main) != VoiceState::Stopped)
        return state_->mixer->Offset(*s->main);
    return s->startTime;
}

// Clamped to the current clip: with a 3 s clip, 5 becomes 3 and -1 becomes 0, and without a clip
// the result is 0. A live voice is moved at once; a stopped one only has its next start point
// stored.
void Source::SetTime(float seconds) {
    SourceData* s = DataOf(state_, id_);
    if (!s) return;
    const float length = s->clip ? s->clip->Length() : 0.0f;
    const float t = std::clamp(seconds, 0.0f, length);
    if (s->main && state_->mixer && state_->mixer->State(*s->main) != VoiceState::Stopped)
        state_->mixer->Seek(*s->main, t);
    else
        s->startTime = t;
}

void Source::SetLoop(bool value) {
    if (SourceData* s = DataOf(state_, id_)) s->loop = value;
}
bool Source::Loop() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->loop : false;
}

void Source::SetGain(float value) {
    if (SourceData* s = DataOf(state_, id_)) s->gain = std::max(value, 0.0f);
}
float Source::Gain() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->gain : 0.0f;
}

void Source::SetPitch(float value) {
    if (SourceData* s = DataOf(state_, id_)) s->pitch = std::clamp(value, 0.01f, 4.0f);
}
float Source::Pitch() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->pitch : 1.0f;
}

void Source::SetSpatialBlend(float value) {
    if (SourceData* s = DataOf(state_, id_)) s->spatialBlend = std::clamp(value, 0.0f, 1.0f);
}
float Source::SpatialBlend() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->spatialBlend : 0.0f;
}

void Source::SetMinDistance(float value) {
    if (SourceData* s = DataOf(state_, id_)) s->minDistance = std::max(value, 0.0f);
}
float Source::MinDistance() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->minDistance : 1.0f;
}

void Source::SetMaxDistance(float value) {
    if (SourceData* s = DataOf(state_, id_)) s->maxDistance = std::max(value, 0.0f);
}
float Source::MaxDistance() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->maxDistance : 500.0f;
}

void Source::SetPosition(Vector3 value) {
    if (SourceData* s = DataOf(state_, id_)) s->position = value;
}
Vector3 Source::Position() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? s->position : Vector3{};
}

// Computed from the stored settings, not read back from the mixer, so it already reflects a move
// that Update has yet to send.
float Source::EffectiveGain() const {
    const SourceData* s = DataOf(state_, id_);
    return s ? state_->ParamsFor(*s, 1.0f, s->loop).gain : 0.0f;
}

// --- Device ---

std::unique_ptr<Device> Device::Open(DeviceKind kind) {
    auto state = std::make_shared<DeviceState>();
    if (kind != DeviceKind::Null) {
        std::string error;
        state->mixer = MakeOpenALMixer(&error);
        if (!state->mixer) {
            if (kind == DeviceKind::OpenAL)
                LogError("audio: " + error + ", running silent");
            else
                LogWarning("no sound: " + error + ", running silent");
        }
    }
    // From here until the destructor the mixer is never null, which is why the Device methods use
    // it unchecked.
    if (!state->mixer) state->mixer = MakeNullMixer();
    LogDebug("audio: device " + state->mixer->Name());
    // Gives the backend the default listener, so both sides agree before any listener setter is
    // called.
    state->mixer->SetListener(state->listener);
    return std::unique_ptr<Device>(new Device(std::move(state)));
}

Device::~Device() {
    // Sources may outlive the device; they go quiet once the mixer is gone.
    state_->points.clear();
    // With the map empty, lookups from surviving handles find nothing. Voices need no freeing one
    // by one, because they go with the mixer.
    state_->sources.clear();
    state_->mixer.reset();
}

bool Device::IsNull() const {
    return state_->mixer->IsNull();
}
std::string Device::Name() const {
    return state_->mixer->Name();
}

// Panning follows at once, but distance gains are worked out per voice and catch up at the next
// Update.
void Device::SetListenerPosition(Vector3 position) {
    state_->listener.position = position;
    state_->mixer->SetListener(state_->listener);
}

void Device::SetListenerOrientation(Vector3 forward, Vector3 up) {
    state_->listener.forward = forward;
    state_->listener.up = up;
    state_->mixer->SetListener(state_->listener);
}

void Device::SetListenerGain(float gain) {
    state_->listener.gain = std::max(gain, 0.0f);
    state_->mixer->SetListener(state_->listener);
}

Vector3 Device::ListenerPosition() const {
    return state_->listener.position;
}
float Device::ListenerGain() const {
    return state_->listener.gain;
}

// Takes no voice yet; that waits until something is played.
Source Device::CreateSource() {
    const uint32_t id = state_->nextSource++;
    state_->sources.emplace(id, SourceData{});
    return Source(state_, id);
}

void Device::PlayClipAtPoint(ClipPtr clip, Vector3 position, float volume) {
    if (!clip || clip->SampleCount() == 0) return;
    std::optional<VoiceId> voice = state_->NewVoice();
    if (!voice) return;
    // A temporary source supplies the remaining defaults (pitch 1, distances 1 to 500), so point
    // sounds go through the same ParamsFor as real sources.
    SourceData shape;
    shape.spatialBlend = 1.0f;
    shape.position = position;
    shape.gain = std::max(volume, 0.0f);
    state_->mixer->Start(*voice, clip, 0.0f, state_->ParamsFor(shape, 1.0f, false));
    state_->points.push_back({*voice, position, shape.gain});
}

// The clock moves first, so a simulated voice that ends in this step is seen as finished and, if
// it is a one-shot or point sound, freed in the same call.
void Device::Update(float dt) {
    DeviceState& st = *state_;
    st.mixer->Step(dt);
    auto finished = [&](VoiceId v) { return st.mixer->State(v) == VoiceState::Stopped; };

    for (auto& [id, s] : st.sources) {
        // A finished main voice is left alone but kept; the next Play() sends it fresh parameters.
        if (s.main && !finished(*s.main)) st.mixer->Apply(*s.main, st.ParamsFor(s, 1.0f, s.loop));
        auto& shots = s.oneShots;
        for (auto it = shots.begin(); it != shots.end();) {
            if (finished(it->voice)) {
                st.FreeVoice(it->voice);
                // erase() returns the following element, so the iterator advances only in the
                // other branch.
                it = shots.erase(it);
            } else {
                st.mixer->Apply(it->voice, st.ParamsFor(s, it->volumeScale, false));
                ++it;
            }
        }
    }

    for (auto it = st.points.begin(); it != st.points.end();) {
        if (finished(it->voice)) {
            st.FreeVoice(it->voice);
            it = st.points.erase(it);
            continue;
        }
        // Rebuilt each time with the values used at the start, because the listener may have
        // moved.
        SourceData shape;
        shape.spatialBlend = 1.0f;
        shape.position = it->position;
        shape.gain = it->volume;
        st.mixer->Apply(it->voice, st.ParamsFor(shape, 1.0f, false));
        ++it;
    }
}

// Paused voices are not counted.
int Device::PlayingVoices() const {
    const DeviceState& st = *state_;
    int n = 0;
    auto playing = [&](VoiceId v) { return st.mixer->State(v) == VoiceState::Playing; };
    for (const auto& [id, s] : st.sources) {
        if (s.main && playing(*s.main)) ++n;
        for (const auto& shot : s.oneShots) n += playing(shot.voice) ? 1 : 0;
    }
    for (const auto& p : st.points) n += playing(p.voice) ? 1 : 0;
    return n;
}

}  // namespace engine::audio
