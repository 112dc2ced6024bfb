#pragma once
// Clip-based animation (the weapon models' kind): named clips played directly, cross-faded by
// weight, with events at authored times sent to the object's components by method name.
//
//   auto* anim = model->GetComponent<engine::anim::Animation>();
//   anim->GetState("Reload")->set_speed(item->ReloadSpeed);
//   if (!anim->IsPlaying("Reload")) anim->CrossFade("Idle");
//
// Every event of a clip fires once per play of the clip and once per cycle of a loop, whatever the
// speed and frame time. A clip that a cross-fade leaves stops firing events.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/clip.h"
#include "engine/anim/rig.h"
#include "engine/core/component.h"

namespace engine::anim {

class Animation;

// The playing side of one clip of an Animation.
class AnimationState {
  public:
    const std::string& name() const { return name_; }
    const ClipPtr& clip() const { return clip_; }
    float length() const { return clip_ ? clip_->length() : 0.0f; }

    // Seconds since the start, growing past the length on a loop. Setting it jumps without firing
    // the events in between; an event at the new time fires on the next step.
    float time() const { return static_cast<float>(time_); }
    void set_time(float seconds);
    float normalizedTime() const;
    void set_normalizedTime(float t);
    // Playback rate; 1 = authored speed.
    float speed() const { return speed_; }
    void set_speed(float s);
    float weight() const { return weight_; }
    void set_weight(float w);
    // Whether the state plays (it may be fading out).
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    WrapMode wrapMode() const { return wrap_; }
    void set_wrapMode(WrapMode w) { wrap_ = w; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

  private:
    friend class Animation;
    std::string name_;
    ClipPtr clip_;
    double time_ = 0.0;
    float speed_ = 1.0f;
    float weight_ = 0.0f;
    bool enabled_ = false;
    bool fresh_ = true;   // the next step counts events at the current time
    bool muted_ = false;  // faded away from: no events
    bool fading_ = false;
    float fadeTarget_ = 0.0f;
    float fadeRate_ = 0.0f;  // weight per second
    bool stopWhenFaded_ = false;
    WrapMode wrap_ = WrapMode::Default;
    int layer_ = 0;
};

class Animation final : public ComponentT<Animation>, public Ticker {
  public:
    enum class PlayMode { StopSameLayer, StopAll };

    Animation() = default;
    Animation(const Animation& other);
    ~Animation() override;

    // The default clip: played by Play() and, with playAutomatically, whenever the component is enabled.
    const ClipPtr& clip() const { return defaultClip_; }
    void set_clip(ClipPtr clip);
    bool playAutomatically = true;
    // Mode of every state that does not set its own; Default leaves it to each clip.
    WrapMode wrapMode = WrapMode::Default;
    UpdateMode updateMode = UpdateMode::Normal;

    // Adds (or replaces) a state; the name defaults to the clip's.
    void AddClip(ClipPtr clip, std::string name = "");
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

    // Plays at full weight at once and stops the others of its layer (or all). A clip that already
    // plays carries on from where it is; a stopped one starts from its time (0 unless set).
    // False, logged, when there is no such clip.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the clip in and the others of its layer (or all) out over `fadeLength` seconds.
    void CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Fades one clip toward a weight, leaving the others alone.
    void Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    // Stops and rewinds; the bones keep their pose.
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    // Poses the bones at the current times without advancing them or firing events.
    void Sample();

    // Finds the bones again (after bones were added or replaced below the object).
    void Rebind() { rig_.Clear(); }
    // Advances the playing clips by `dt` seconds, poses the bones and fires the events passed.
    void Tick(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;
    void TickFrame() override;

    // Names for calls by name.
    void PlayByName(const std::string& name) { Play(name); }
    void CrossFadeByName(const std::string& name) { CrossFade(name); }
    void StopAll() { Stop(); }

  private:
    AnimationState* Find(std::string_view name, const char* what);
    bool Loops(const AnimationState& s) const;
    WrapMode EffectiveWrap(const AnimationState& s) const;
    void StopState(AnimationState& s);
    void PoseStates();
    void WarnOnce(const std::string& key, const std::string& line);

    std::vector<std::unique_ptr<AnimationState>> states_;
    ClipPtr defaultClip_;
    std::string defaultName_;
    Rig rig_;
    std::vector<PendingEvent> pending_;
    std::vector<int> scratch_;
    std::unordered_set<std::string> warned_;
};

}  // namespace engine::anim
