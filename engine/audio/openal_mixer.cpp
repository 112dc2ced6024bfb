// Mixer on OpenAL Soft. Distance attenuation is computed by the device (the same maths
// the null mixer reports), so OpenAL's own distance model is off and it only pans.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/backend_log.h"
#include "engine/audio/mixer.h"

namespace engine::audio {
namespace {

// OpenAL is right-handed; the game is left-handed with Z forward. Mirroring Z keeps
// "right" on the right.
void ToAL(Vector3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Owns the OpenAL device and context, one OpenAL source per voice, and one buffer per clip shared
// by the voices that play it.
class OpenALMixer final : public Mixer {
  public:
    // Expects the context to be current already, since the al* calls here act on the current
    // context.
    OpenALMixer(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("openal: ") + (name ? name : "default");
        alDistanceModel(AL_NONE);
        // Turns Doppler off, so the pitch heard comes from VoiceParams alone.
        alDopplerFactor(0.0f);
    }

    // The order matters. OpenAL refuses to delete a buffer that is still attached to a source, so
    // the sources go first; the context must stay current until its objects are deleted, and the
    // device can close only after its context is destroyed.
    ~OpenALMixer() override {
        for (auto& [id, source] : voices_) {
            alSourceStop(source.al);
            alSourcei(source.al, AL_BUFFER, 0);
            alDeleteSources(1, &source.al);
        }
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.al);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string Name() const override { return name_; }
    bool IsNull() const override { return false; }

    std::optional<VoiceId> CreateVoice() override {
        // Clears any older error, so the check below reports on alGenSources alone.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return std::nullopt;
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        const VoiceId id = next_++;
        voices_.emplace(id, Voice{source, nullptr});
        return id;
    }

    // Only the source is deleted. The clip's buffer stays cached for other voices and later
    // starts.
    void DestroyVoice(VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second.al);
        alSourcei(it->second.al, AL_BUFFER, 0);
        alDeleteSources(1, &it->second.al);
        voices_.erase(it);
    }

    // The voice is stopped and emptied first because OpenAL rejects a buffer change on a playing
    // or paused source. If the clip is empty or its upload fails, the voice simply stays silent
    // with no clip.
    void Start(VoiceId voice, const ClipPtr& clip, float offset, const VoiceParams& params) override {
        Voice* v = Find(voice);
        if (!v) return;
        alSourceStop(v->al);
        alSourcei(v->al, AL_BUFFER, 0);
        v->clip = nullptr;
        if (!clip || clip->SampleCount() == 0) return;
        const ALuint buffer = BufferFor(clip);
        if (buffer == 0) return;
        alSourcei(v->al, AL_BUFFER, static_cast<ALint>(buffer));
        v->clip = clip;
        // Set before playback begins, so that the first samples already have the right gain and
        // position.
        Apply(voice, params);
        alSourcePlay(v->al);
        // A stopped source plays from its beginning, so an offset of 0 needs no seek.
        if (offset > 0.0f) alSourcef(v->al, AL_SEC_OFFSET, std::min(offset, clip->Length()));
    }

    void Apply(VoiceId voice, const VoiceParams& params) override {
        Voice* v = Find(voice);
        if (!v) return;
        alSourcef(v->al, AL_GAIN, std::max(params.gain, 0.0f));
        alSourcef(v->al, AL_PITCH, params.pitch);
        alSourcei(v->al, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
        alSourcei(v->al, AL_SOURCE_RELATIVE, params.relative ? AL_TRUE : AL_FALSE);
        // A relative voice sits at the origin, which for OpenAL then means on the listener, so it
        // is not panned.
        ALfloat p[3] = {0.0f, 0.0f, 0.0f};
        if (!params.relative) ToAL(params.position, p);
        alSourcefv(v->al, AL_POSITION, p);
    }

    void Pause(VoiceId voice) override {
        if (Voice* v = Find(voice); v && State(voice) == VoiceState::Playing) alSourcePause(v->al);
    }
    // The Paused check is essential: alSourcePlay would restart a playing source from the
    // beginning and start a stopped one again, and Source::UnPause calls this on all its voices.
    void Resume(VoiceId voice) override {
        if (Voice* v = Find(voice); v && State(voice) == VoiceState::Paused) alSourcePlay(v->al);
    }
    void Stop(VoiceId voice) override {
        if (Voice* v = Find(voice)) alSourceStop(v->al);
    }
    void Seek(VoiceId voice, float offset) override {
        if (Voice* v = Find(voice); v && v->clip)
            alSourcef(v->al, AL_SEC_OFFSET, std::clamp(offset, 0.0f, v->clip->Length()));
    }

    // A source that has never played is in OpenAL's initial state and counts as Stopped here. The
    // preset value stands if the query fails.
    VoiceState State(VoiceId voice) const override {
        const Voice* v = Find(voice);
        if (!v) return VoiceState::Stopped;
        ALint state = AL_STOPPED;
        alGetSourcei(v->al, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return VoiceState::Playing;
        if (state == AL_PAUSED) return VoiceState::Paused;
        return VoiceState::Stopped;
    }

    // Stopped voices report 0, matching the null mixer.
    float Offset(VoiceId voice) const override {
        const Voice* v = Find(voice);
        if (!v || State(voice) == VoiceState::Stopped) return 0.0f;
        ALfloat seconds = 0.0f;
        alGetSourcef(v->al, AL_SEC_OFFSET, &seconds);
        return seconds;
    }

    void SetListener(const ListenerState& listener) override {
        ALfloat pos[3];
        ToAL(listener.position, pos);
        alListenerfv(AL_POSITION, pos);
        // OpenAL takes six floats, forward first and then up, both mirrored like positions. The
        // default forward of (0, 0, 1) becomes (0, 0, -1).
        ALfloat orientation[6];
        ToAL(listener.forward, orientation);
        ToAL(listener.up, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, std::max(listener.gain, 0.0f));
    }

    // OpenAL plays in real time by itself, so there is no clock to move.
    void Step(float) override {}

  private:
    struct Voice {
        ALuint al;
        // Null while no buffer is attached; Seek needs it for the clip's length.
        ClipPtr clip;
    };
    struct Buffer {
        ClipPtr clip;  // keeps the key's address from being reused while the buffer lives
        ALuint al;
    };

    Voice* Find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    const Voice* Find(VoiceId id) const {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }

    // Uploads a clip on first use and returns the same buffer afterwards. 0 means failure, and
    // since failures are not cached, the next Start tries again.
    ALuint BufferFor(const ClipPtr& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.al;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        // The size is in bytes: 1000 mono samples make 2000. OpenAL copies the data during the
        // call.
        alBufferData(buffer, AL_FORMAT_MONO16, clip->Samples().data(),
                     static_cast<ALsizei>(clip->SampleCount() * sizeof(int16_t)), clip->Frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        // Holding the clip here keeps it alive until the mixer is destroyed, even if the game
        // drops it.
        buffers_.emplace(clip.get(), Buffer{clip, buffer});
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    VoiceId next_ = 1;
};

}  // namespace

// On failure, undoes whatever was already opened, in reverse order. The context has to be current
// before the mixer is constructed.
std::unique_ptr<Mixer> MakeOpenALMixer(std::string* error) {
    QuietBackendLogs();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "no OpenAL output device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "cannot create an OpenAL context";
        return nullptr;
    }
    return std::make_unique<OpenALMixer>(device, context);
}

}  // namespace engine::audio
