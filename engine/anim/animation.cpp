/*
 * Plays named clips on one object by weight: the play, fade and blend calls just change per-state
 * records, and bones move when a tick or an explicit sample poses them. A tick advances the clocks
 * of enabled states, gathers the events passed and moves the fades, then poses, retires finished
 * states and sends the events last. That order shows a clip's last frame before it stops, and
 * keeps receivers that start or remove clips out of the loops over the states. States sit behind
 * unique_ptr, so a pointer from a lookup survives later additions, until its own state is removed.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/library.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"

namespace engine::anim {

namespace {

// Keeps NaN and infinity out of clocks and weights, where they would stick through later sums.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Serialize writes these words and Deserialize passes the same field to ParseWrapMode, so changing
// one affects saved data.
std::string WrapName(WrapMode w) {
    switch (w) {
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::ClampForever:
            return "clamp";
        case WrapMode::Default:
            break;
    }
    return "default";
}

}  // namespace

// Marking the state fresh makes the next step count an event lying exactly at the new time. NaN
// rewinds to 0; a negative time is kept.
void AnimationState::set_time(float seconds) {
    time_ = Finite(seconds, 0.0f);
    fresh_ = true;
}

// Not wrapped on a loop: 3 s into a 2 s clip reads 1.5. A state without length reads 0.
float AnimationState::normalizedTime() const {
    float len = length();
    return len > 0.0f ? static_cast<float>(time_ / len) : 0.0f;
}

void AnimationState::set_normalizedTime(float t) {
    set_time(Finite(t, 0.0f) * length());
}

// A bad value keeps the old speed. Zero holds the clock still and a negative speed runs it
// backwards.
void AnimationState::set_speed(float s) {
    speed_ = Finite(s, speed_);
}

// Ends a running fade, which would otherwise pull the weight away again on the next tick. A state
// being faded out by CrossFade and set to 0 here is stopped by that tick.
void AnimationState::set_weight(float w) {
    weight_ = std::max(0.0f, Finite(w, 0.0f));
    fading_ = false;
}

// The weight is untouched: a state enabled at weight 0 runs its clock and fires events but is not
// posed.
void AnimationState::set_enabled(bool on) {
    if (on && !enabled_) fresh_ = true;
    enabled_ = on;
}

// The rig is left out because it is bound to bones below the source object; the copy binds its own
// when it first poses.
Animation::Animation(const Animation& o)
    : ComponentT<Animation>(o),
      Ticker(o),
      playAutomatically(o.playAutomatically),
      wrapMode(o.wrapMode),
      updateMode(o.updateMode),
      defaultClip_(o.defaultClip_),
      defaultName_(o.defaultName_) {
    // A copy keeps the clips and their settings, not what was playing.
    for (const auto& s : o.states_) {
        auto copy = std::make_unique<AnimationState>();
        copy->name_ = s->name_;
        copy->clip_ = s->clip_;
        copy->speed_ = s->speed_;
        copy->wrap_ = s->wrap_;
        copy->layer_ = s->layer_;
        states_.push_back(std::move(copy));
    }
}

// Leaves the step list before the states and rig are destroyed; the call in the base destructor
// then does nothing.
Animation::~Animation() {
    StopTicking();
}

// DispatchEvents shares this set under keys starting with "event:", so keys made here need other
// prefixes.
void Animation::WarnOnce(const std::string& key, const std::string& line) {
    if (warned_.insert(key).second) LogWarning(line);
}

// Null clears the default but removes no state. A state that already has the clip's name keeps its
// own clip and settings.
void Animation::set_clip(ClipPtr clip) {
    defaultClip_ = std::move(clip);
    defaultName_ = defaultClip_ ? defaultClip_->name() : std::string();
    if (defaultClip_ && !GetState(defaultName_)) AddClip(defaultClip_, defaultName_);
}

void Animation::AddClip(ClipPtr clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->name();
    if (AnimationState* existing = GetState(name)) {
        // The old clock and fade mean nothing for the new clip. Speed, wrap mode and layer carry
        // over.
        StopState(*existing);
        existing->clip_ = std::move(clip);
        rig_.Clear();
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name_ = std::move(name);
    s->clip_ = std::move(clip);
    states_.push_back(std::move(s));
}

// Pointers to the removed state dangle afterwards. An unknown name removes nothing.
void Animation::RemoveClip(std::string_view name) {
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name_ == name; });
    rig_.Clear();
}

// Names are unique because AddClip replaces a state of the same name. A miss returns null without
// a log line, unlike Find.
AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// The key leaves out `what`, so a missing clip is logged once even when both Play and CrossFade
// ask for it.
AnimationState* Animation::Find(std::string_view name, const char* what) {
    AnimationState* s = GetState(name);
    if (!s) {
        std::string objectName = gameObject() ? gameObject()->name() : std::string();
        WarnOnce("state:" + std::string(name), std::string("Animation.") + what + ": no clip \"" +
                                                   std::string(name) + "\" on \"" + objectName + "\"");
    }
    return s;
}

// The first explicit mode wins: state, component, clip, then Once. With the state on Default, the
// component on Loop and the clip on Once, the result is Loop.
WrapMode Animation::EffectiveWrap(const AnimationState& s) const {
    if (s.wrap_ != WrapMode::Default) return s.wrap_;
    if (wrapMode != WrapMode::Default) return wrapMode;
    if (s.clip_ && s.clip_->wrapMode() != WrapMode::Default) return s.clip_->wrapMode();
    return WrapMode::Once;
}

bool Animation::Loops(const AnimationState& s) const {
    return EffectiveWrap(s) == WrapMode::Loop;
}

// Resets what belongs to one playing; speed, wrap mode and layer are settings and stay. Fresh is
// set so that events at time 0 count on the next play.
void Animation::StopState(AnimationState& s) {
    s.enabled_ = false;
    s.time_ = 0.0;
    s.weight_ = 0.0f;
    s.fading_ = false;
    s.muted_ = false;
    s.stopWhenFaded_ = false;
    s.fresh_ = true;
}

bool Animation::Play(PlayMode mode) {
    if (defaultName_.empty()) {
        WarnOnce("nodefault",
                 "Animation.Play: no default clip on \"" + (gameObject() ? gameObject()->name() : "") + "\"");
        return false;
    }
    return Play(defaultName_, mode);
}

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* s = Find(name, "Play");
    if (!s) return false;
    // States that are not enabled are passed over, so a start time set on a stopped one is not
    // wiped.
    for (auto& o : states_)
        if (o.get() != s && o->enabled_ && (mode == PlayMode::StopAll || o->layer_ == s->layer_))
            StopState(*o);
    // A clip already playing keeps its clock, so calling Play each frame does not restart it.
    if (!s->enabled_) {
        s->enabled_ = true;
        s->fresh_ = true;
    }
    // Undoes an earlier fade away from this state, which would otherwise keep it silent and stop
    // it.
    s->weight_ = 1.0f;
    s->fading_ = false;
    s->muted_ = false;
    s->stopWhenFaded_ = false;
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    // The negated test also catches NaN. An infinite length would give a rate of 0 and a fade that
    // never ends.
    if (!(fadeLength > 0.0f) || !std::isfinite(fadeLength)) {
        Play(name, mode);
        return;
    }
    AnimationState* s = Find(name, "CrossFade");
    if (!s) return;
    // The rate covers a full unit of weight: 0.25 s gives 4 per second, so a state already at 0.5
    // reaches 1 in 0.125 s.
    const float rate = 1.0f / fadeLength;
    // A state still fading out is enabled and turns round from its present weight, without a jump
    // to 0.
    if (!s->enabled_) {
        s->enabled_ = true;
        s->fresh_ = true;
        s->weight_ = 0.0f;
    }
    s->muted_ = false;
    s->stopWhenFaded_ = false;
    s->fading_ = s->weight_ != 1.0f;
    s->fadeTarget_ = 1.0f;
    s->fadeRate_ = rate;
    for (auto& o : states_) {
        if (o.get() == s || !o->enabled_ || (mode != PlayMode::StopAll && o->layer_ != s->layer_)) continue;
        // The outgoing clip goes silent at once but is posed until its weight reaches 0, when Tick
        // stops it.
        o->muted_ = true;
        o->fading_ = true;
        o->fadeTarget_ = 0.0f;
        o->fadeRate_ = rate;
        o->stopWhenFaded_ = true;
    }
}

// Unlike CrossFade, a blend down to 0 leaves the state enabled, with its clock running and its
// events firing.
void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = Find(name, "Blend");
    if (!s) return;
    if (!s->enabled_) {
        s->enabled_ = true;
        s->fresh_ = true;
        s->weight_ = 0.0f;
    }
    targetWeight = std::max(0.0f, Finite(targetWeight, 1.0f));
    s->muted_ = false;
    s->stopWhenFaded_ = false;
    if (!(fadeLength > 0.0f) || !std::isfinite(fadeLength)) {
        s->weight_ = targetWeight;
        s->fading_ = false;
        return;
    }
    s->fading_ = true;
    s->fadeTarget_ = targetWeight;
    // Going from 0 to 0.5 with a length of 0.3 s takes 0.15 s, as the rate is per full unit of
    // weight.
    s->fadeRate_ = 1.0f / fadeLength;
}

void Animation::Stop() {
    for (auto& s : states_) StopState(*s);
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) StopState(*s);
}

void Animation::Rewind() {
    for (auto& s : states_) s->set_time(0.0f);
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->set_time(0.0f);
}

// True as well for a state that is fading out or has weight 0.
bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->enabled_;
}

// A ClampForever state counts until something stops it, since reaching its end does not disable
// it.
bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

void Animation::PoseStates() {
    rig_.BeginFrame();
    Transform* root = transform();
    // Layers from the bottom up; in practice nearly always layer 0 alone.
    int lowest = 0, highest = -1;
    bool found = false;
    for (const auto& s : states_) {
        if (!s->enabled_ || s->weight_ <= 0.0f || !s->clip_) continue;
        if (!found || s->layer_ < lowest) lowest = s->layer_;
        if (!found || s->layer_ > highest) highest = s->layer_;
        found = true;
    }
    // Walks each number in the range; with states on layers 0 and 5, layers 1 to 4 total 0 and are
    // skipped. `found` covers the case of nothing to pose.
    for (int layer = lowest; found && layer <= highest; ++layer) {
        float total = 0.0f;
        for (const auto& s : states_)
            if (s->enabled_ && s->clip_ && s->layer_ == layer) total += s->weight_;
        if (total <= 0.0f) continue;
        rig_.BeginLayer(false);
        for (const auto& s : states_) {
            if (!s->enabled_ || !s->clip_ || s->layer_ != layer || s->weight_ <= 0.0f) continue;
            const int binding = rig_.Bind(s->clip_, root, nullptr);
            // The stored clock keeps growing on a loop, so LocalTime has to map it into the clip
            // first.
            rig_.AddSample(binding, s->clip_->LocalTime(s->time_, Loops(*s)), s->weight_);
        }
        // The sum goes along because weights here need not add up to 1: a lone state may be at
        // 0.5, two may total 2.
        rig_.EndLayer(1.0f, total);
    }
    rig_.Write();
}

// Shows just the enabled states with weight above 0; setting a time on a stopped state is not
// enough.
void Animation::Sample() {
    PoseStates();
}

void Animation::Tick(float dt) {
    dt = Finite(dt, 0.0f);
    pending_.clear();
    bool any = false;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled_) continue;
        any = true;
        const double from = s.time_;
        // A double keeps small steps from being lost on a loop left running for hours.
        s.time_ += static_cast<double>(s.speed_) * dt;
        if (!s.muted_ && s.clip_) {
            scratch_.clear();
            CollectEvents(*s.clip_, Loops(s), from, s.time_, s.fresh_, scratch_);
            // The event carries its clip, so it stays usable if a receiver removes or replaces the
            // state.
            for (int i : scratch_) pending_.push_back({s.clip_, i});
        }
        // Cleared after the events are collected, so one at the start time is not counted again
        // next step.
        s.fresh_ = false;
        if (s.fading_) {
            s.weight_ = Mathf::MoveTowards(s.weight_, s.fadeTarget_, s.fadeRate_ * dt);
            // Rounding must not leave a fade a hair short of its end for one more frame.
            if (std::fabs(s.weight_ - s.fadeTarget_) < 1e-5f) s.weight_ = s.fadeTarget_;
            if (s.weight_ == s.fadeTarget_) s.fading_ = false;
        }
    }
    // With nothing playing the bones are left alone, so a pose set elsewhere survives.
    if (!any) return;
    PoseStates();
    // A clip played once stops after its last frame is posed; a faded-out clip once it reaches 0.
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled_) continue;
        // A negative clock ends a clip played backwards. A clip of length 0 ends after one tick.
        const bool ended = EffectiveWrap(s) == WrapMode::Once && (s.time_ >= s.length() || s.time_ < 0.0);
        const bool fadedOut = s.stopWhenFaded_ && !s.fading_ && s.weight_ <= 0.0f;
        if (ended || fadedOut) StopState(s);
    }
    if (!pending_.empty()) {
        // A receiver may tick this component again and refill pending_; the local list is
        // unaffected. No member is used after the dispatch, since a receiver may destroy the
        // component.
        std::vector<PendingEvent> events = std::move(pending_);
        pending_.clear();
        DispatchEvents(*this, events, warned_);
    }
}

void Animation::OnEnable() {
    StartTicking();
    // The name test spares a component without a default clip the warning from Play.
    if (playAutomatically && !defaultName_.empty()) Play();
}

void Animation::OnDisable() {
    StopTicking();
    // Switching the object off and on again starts over (a weapon model draws again when re-shown).
    Stop();
}

void Animation::TickFrame() {
    Tick(FrameTime(updateMode));
}

void Animation::Deserialize(const nlohmann::json& fields, SceneLoadContext& /*ctx*/) {
    playAutomatically = ReadBool(fields, "playAutomatically", playAutomatically);
    // A missing field reads as default and resets the mode, while a word that does not parse
    // leaves it unchanged.
    if (auto w = ParseWrapMode(ReadString(fields, "wrapMode", "default"))) wrapMode = *w;
    if (ReadString(fields, "updateMode") == "unscaled") updateMode = UpdateMode::UnscaledTime;
    auto& library = AnimationLibrary::Get();
    if (auto it = fields.find("clips"); it != fields.end() && it->is_array()) {
        for (const auto& entry : *it) {
            std::string stateName, clipName;
            float speed = 1.0f;
            // A plain string names both state and clip. In an object the clip falls back to the
            // state's name, and a missing state name falls back to the clip's.
            if (entry.is_string()) {
                stateName = clipName = entry.get<std::string>();
            } else if (entry.is_object()) {
                stateName = ReadString(entry, "name");
                clipName = ReadString(entry, "clip", stateName);
                speed = ReadFloat(entry, "speed", 1.0f);
            }
            ClipPtr clip = clipName.empty() ? nullptr : library.FindClip(clipName);
            if (!clip) {
                LogWarning("Animation: no clip \"" + clipName + "\" for \"" + name() + "\"");
                continue;
            }
            AddClip(clip, stateName);
            // AddClip has just filled this name by the same rule, so the lookup cannot return
            // null.
            GetState(stateName.empty() ? clip->name() : stateName)->set_speed(speed);
        }
    }
    // Read after the list because it may name a state whose clip is called something else; the
    // library is tried second.
    std::string def = ReadString(fields, "clip");
    if (!def.empty()) {
        if (const AnimationState* s = GetState(def)) {
            defaultClip_ = s->clip_;
            defaultName_ = def;
        } else if (ClipPtr clip = library.FindClip(def)) {
            set_clip(clip);
        } else {
            LogWarning("Animation: no clip \"" + def + "\" for \"" + name() + "\"");
        }
    }
}

// Clips are saved by name and looked up in the library on load. What is playing is not saved.
void Animation::Serialize(nlohmann::json& fields) const {
    nlohmann::json clips = nlohmann::json::array();
    for (const auto& s : states_) {
        nlohmann::json e;
        e["name"] = s->name_;
        e["clip"] = s->clip_ ? s->clip_->name() : std::string();
        e["speed"] = s->speed_;
        clips.push_back(std::move(e));
    }
    fields["clips"] = std::move(clips);
    fields["clip"] = defaultName_;
    fields["playAutomatically"] = playAutomatically;
    fields["wrapMode"] = WrapName(wrapMode);
    fields["updateMode"] = updateMode == UpdateMode::UnscaledTime ? "unscaled" : "normal";
}

}  // namespace engine::anim
