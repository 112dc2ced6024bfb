// Silent mixer that keeps every voice's clock in simulated time, stepped by the frame
// time, so headless runs see clips start, play for their length and end.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/mixer.h"

namespace engine::audio {
namespace {

// Limit on voices existing at one time; destroying one makes room for another.
constexpr size_t kMaxVoices = 256;

struct NullVoice {
    ClipPtr clip;
    VoiceParams params;
    VoiceState state = VoiceState::Stopped;
    // Position in clip seconds, not wall time. A double keeps rounding small when many short frame
    // times are added up.
    double time = 0.0;
};

// Ids that are not in the map are tolerated throughout: commands do nothing, State reports Stopped
// and Offset reports 0.
class NullMixer final : public Mixer {
  public:
    std::string Name() const override { return "null"; }
    bool IsNull() const override { return true; }

    std::optional<VoiceId> CreateVoice() override {
        if (voices_.size() >= kMaxVoices) return std::nullopt;
        const VoiceId id = next_++;
        voices_.emplace(id, NullVoice{});
        return id;
    }
    void DestroyVoice(VoiceId voice) override { voices_.erase(voice); }

    // Lets a voice become Playing only with a clip of positive length, which Step relies on when
    // it reads the clip and takes the remainder. An offset at or past the end leaves the voice
    // stopped at 0, even when looping.
    void Start(VoiceId voice, const ClipPtr& clip, float offset, const VoiceParams& params) override {
        NullVoice* v = Find(voice);
        if (!v) return;
        v->clip = clip;
        v->params = params;
        const double length = clip ? clip->Length() : 0.0;
        if (!clip || length <= 0.0 || offset >= length) {
            v->state = VoiceState::Stopped;
            v->time = 0.0;
            return;
        }
        v->time = std::max(0.0, static_cast<double>(offset));
        v->state = VoiceState::Playing;
    }
    void Apply(VoiceId voice, const VoiceParams& params) override {
        if (NullVoice* v = Find(voice)) v->params = params;
    }
    // Only a playing voice can pause and only a paused one can resume, so Source may call these on
    // all its voices without reviving an ended one.
    void Pause(VoiceId voice) override {
        NullVoice* v = Find(voice);
        if (v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
    }
    void Resume(VoiceId voice) override {
        NullVoice* v = Find(voice);
        if (v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
    }
    void Stop(VoiceId voice) override {
        if (NullVoice* v = Find(voice)) {
            v->state = VoiceState::Stopped;
            v->time = 0.0;
        }
    }
    // Seeking a 3 s clip to 5 clamps to 3, which ends a playing or paused voice unless it loops. A
    // looping voice stays at 3 until the next Step wraps it.
    void Seek(VoiceId voice, float offset) override {
        NullVoice* v = Find(voice);
        if (!v || !v->clip) return;
        const double length = v->clip->Length();
        v->time = std::clamp(static_cast<double>(offset), 0.0, length);
        if (v->time >= length && v->state != VoiceState::Stopped && !v->params.loop) Stop(voice);
    }
    VoiceState State(VoiceId voice) const override {
        const NullVoice* v = Find(voice);
        return v ? v->state : VoiceState::Stopped;
    }
    float Offset(VoiceId voice) const override {
        const NullVoice* v = Find(voice);
        return v ? static_cast<float>(v->time) : 0.0f;
    }
    void SetListener(const ListenerState&) override {}

    // Pitch scales the clock: 0.5 s at pitch 2 moves the clip on by 1 s. Paused voices hold their
    // place, and a zero or negative step changes nothing.
    void Step(float dt) override {
        if (dt <= 0.0f) return;
        for (auto& [id, v] : voices_) {
            if (v.state != VoiceState::Playing) continue;
            const double length = v.clip->Length();
            v.time += static_cast<double>(dt) * v.params.pitch;
            if (v.time < length) continue;
            if (v.params.loop) {
                // Keeps the overshoot so loops stay in time: a 3 s clip at 2.8 s stepped by 0.5
                // lands on 0.3. The remainder also copes with a step longer than the whole clip.
                v.time = std::fmod(v.time, length);
            } else {
                v.state = VoiceState::Stopped;
                v.time = 0.0;
            }
        }
    }

  private:
    NullVoice* Find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    const NullVoice* Find(VoiceId id) const {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }

    std::unordered_map<VoiceId, NullVoice> voices_;
    VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<Mixer> MakeNullMixer() {
    return std::make_unique<NullMixer>();
}

}  // namespace engine::audio
