/*
 * Runs a controller's state machine on its layers, where a layer holds a current state and, during
 * a blend, a next one. Setting a controller builds clip and transition tables indexed by its layer
 * and state numbers, so they hold for that controller alone. A tick advances the clocks and
 * gathers clip events, completes a blend that is due, and tries transitions on layers that are not
 * blending; then it poses and sends the events last. Calls from code and fired transitions write
 * the same two slots per layer. Parameters of all types are stored as floats.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/library.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"

namespace engine::anim {

namespace {

// Negative infinity means that no start time was given. Test for it before Finite, which would
// turn it into 0.
bool KeepsTime(float normalizedTime) {
    return std::isinf(normalizedTime) && normalizedTime < 0.0f;
}

// A NaN in a clock, weight or parameter would persist and make ordered comparisons false, so it is
// replaced on the way in.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    // An empty name marks an info that describes no state; without this test an empty query would
    // match it.
    if (name.empty()) return false;
    if (stateName == name) return true;
    // Accepts the layer-qualified form: for layer "Base" and state "Run", "Base.Run" has 4 + 1 + 3
    // characters. Checking the size first keeps the index and substr calls within the string.
    return stateName.size() == layerName.size() + 1 + name.size() &&
           stateName.substr(0, layerName.size()) == layerName && stateName[layerName.size()] == '.' &&
           stateName.substr(layerName.size() + 1) == name;
}

// The controller is missing from the list because set_controller has to store it together with the
// tables derived from it.
Animator::Animator(const Animator& o)
    : ComponentT<Animator>(o),
      Ticker(o),
      updateMode(o.updateMode),
      cullingMode(o.cullingMode),
      keepAnimatorStateOnDisable(o.keepAnimatorStateOnDisable),
      controllerName_(o.controllerName_),
      speed_(o.speed_) {
    // A copy starts from the controller's defaults with bones of its own.
    set_controller(o.controller_);
}

// Leaves the step list while the members still exist.
Animator::~Animator() {
    StopTicking();
}

// Replaces the whole machine: states, layer weights and parameter values start from the new
// controller's defaults. Null leaves no layers, and Tick then does nothing.
void Animator::set_controller(ControllerPtr controller) {
    controller_ = std::move(controller);
    rig_.Clear();
    clips_.clear();
    routes_.clear();
    if (controller_) {
        for (const AnimatorLayerDef& l : controller_->layers) {
            clips_.emplace_back(l.states.size());
            LayerRoutes& routes = routes_.emplace_back();
            // Slot 0 serves a layer without a current state; slot s + 1 lists the transitions that
            // may leave state s.
            routes.leaving.resize(l.states.size() + 1);
            for (int i = 0; i < static_cast<int>(l.transitions.size()); ++i) {
                const AnimatorTransitionDef& t = l.transitions[i];
                if (t.from.empty()) routes.leaving[0].push_back(i);
                // An empty `from` means any state except the target itself. With states Idle, Run
                // and Die, such a transition to Die goes into slots 0, 1 and 2 but not 3, so Die
                // does not re-enter itself. Indices are added in the controller's order, which is
                // also their priority.
                for (size_t st = 0; st < l.states.size(); ++st)
                    if (!t.from.empty() ? t.from == l.states[st].name : t.to != l.states[st].name)
                        routes.leaving[st + 1].push_back(i);
                // Kept parallel to the transitions. An unknown target is stored as a negative
                // index and reported when the transition would fire.
                routes.to.push_back(l.FindState(t.to));
            }
        }
    }
    ResetToDefaults();
}

// Clip and route tables are left alone: they depend on the controller, not on what is playing, so
// this may run again on re-enable.
void Animator::ResetToDefaults() {
    layers_.clear();
    parameters_.clear();
    if (!controller_) return;
    for (const AnimatorLayerDef& def : controller_->layers) {
        LayerState l;
        l.weight = std::clamp(Finite(def.defaultWeight, 1.0f), 0.0f, 1.0f);
        l.current.state = def.DefaultStateIndex();
        layers_.push_back(l);
    }
    // Values follow the controller's parameter order, so an index from FindParameter fits both
    // lists.
    for (const AnimatorParameterDef& p : controller_->parameters) parameters_.push_back(p.defaultValue);
}

// Const because read-only queries warn too.
void Animator::WarnOnce(const std::string& key, const std::string& line) const {
    if (warned_.insert(key).second) LogWarning(line);
}

// Null for any index out of range, including the negative state of an empty slot, so callers may
// pass a slot's state unchecked.
const AnimatorStateDef* Animator::StateDef(int layer, int state) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers.size())) return nullptr;
    const auto& states = controller_->layers[layer].states;
    if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
    return &states[state];
}

// Fills the state's slot in clips_ on first use: a clip held by the definition comes first, then a
// library lookup by name.
const Animator::StateClip& Animator::Resolve(int layer, int state) const {
    // Static because the function returns a reference, which has to outlive the call.
    static const StateClip kNone;
    const AnimatorStateDef* def = StateDef(layer, state);
    if (!def) return kNone;
    StateClip& slot = clips_[layer][state];
    if (slot.known) return slot;
    if (!slot.clip) slot.clip = def->clip;
    if (!slot.clip && !def->clipName.empty()) {
        slot.clip = AnimationLibrary::Get().FindClip(def->clipName);
        if (!slot.clip)
            WarnOnce("clip:" + def->clipName,
                     "Animator: state \"" + def->name + "\" has no clip \"" + def->clipName + "\"");
    }
    // The state's own loop setting overrides the clip's. FromClip without a clip means no loop.
    switch (def->loop) {
        case AnimatorStateDef::Loop::Yes:
            slot.loops = true;
            break;
        case AnimatorStateDef::Loop::No:
            slot.loops = false;
            break;
        case AnimatorStateDef::Loop::FromClip:
            slot.loops = slot.clip && slot.clip->isLooping();
            break;
    }
    // A clip missing from the library is looked up again on the next use.
    slot.known = slot.clip || def->clipName.empty();
    return slot;
}

const ClipPtr& Animator::ClipOf(int layer, int state) const {
    return Resolved(layer, state).clip;
}

// Does not return 0, so callers can divide by it. A state without a clip, or with one below
// kMinLoopLength, counts as 1 s long: at speed 1 it reaches an exit time of 0.5 after half a
// second.
float Animator::StateLength(int layer, int state) const {
    const ClipPtr& clip = ClipOf(layer, state);
    return clip && clip->length() >= kMinLoopLength ? clip->length() : 1.0f;
}

bool Animator::StateLoops(int layer, int state) const {
    return Resolved(layer, state).loops;
}

// Returns a layer that contains the state, or -1 after a warning. A result of 0 or more thus
// proves that the controller exists and FindState will succeed, and callers index on that basis.
int Animator::ResolveLayer(std::string_view stateName, int layer, const char* what) {
    std::string objectName = gameObject() ? gameObject()->name() : std::string();
    if (!controller_) {
        WarnOnce("nocontroller",
                 std::string("Animator.") + what + ": \"" + objectName + "\" has no controller");
        return -1;
    }
    const int count = static_cast<int>(controller_->layers.size());
    if (layer == -1) {
        // If several layers have a state of this name, the lowest one wins.
        for (int l = 0; l < count; ++l)
            if (controller_->layers[l].FindState(stateName) >= 0) return l;
        WarnOnce("state:-1:" + std::string(stateName), std::string("Animator.") + what + ": no state \"" +
                                                           std::string(stateName) + "\" on \"" + objectName +
                                                           "\"");
        return -1;
    }
    if (layer < 0 || layer >= count) {
        WarnOnce("layer:" + std::to_string(layer), std::string("Animator.") + what + ": no layer " +
                                                       std::to_string(layer) + " on \"" + objectName + "\"");
        return -1;
    }
    if (controller_->layers[layer].FindState(stateName) < 0) {
        // The key holds the layer, so the same name missing on another layer gets its own warning.
        WarnOnce("state:" + std::to_string(layer) + ":" + std::string(stateName),
                 std::string("Animator.") + what + ": no state \"" + std::string(stateName) + "\" on layer " +
                     std::to_string(layer) + " of \"" + objectName + "\"");
        return -1;
    }
    return layer;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int l = ResolveLayer(stateName, layer, "Play");
    if (l < 0) return;
    int s = controller_->layers[l].FindState(stateName);
    LayerState& L = layers_[l];
    // Without a start time, a state already playing or being blended to carries on from its clock.
    if (KeepsTime(normalizedTime)) {
        // The blend is cut short: the target becomes current at once and keeps its time.
        if (L.next.state == s) {
            L.current = L.next;
            L.current.muted = false;
        } else if (L.current.state == s) {
            // As the source of a blend it was muted; staying on it has to bring its events back.
            L.current.muted = false;
        } else {
            L.current = Playing{s, 0.0, true, false};
        }
    } else {
        // The start is a fraction of the state's length: 0.5 of a 2 s state starts at 1 s. Being
        // fresh, it also fires an event at exactly that time.
        L.current =
            Playing{s, Finite(normalizedTime, 0.0f) * static_cast<double>(StateLength(l, s)), true, false};
    }
    // Emptying the next slot ends any blend, whichever branch was taken.
    L.next = Playing{};
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer,
                         float normalizedTimeOffset) {
    int l = ResolveLayer(stateName, layer, "CrossFade");
    if (l < 0) return;
    int s = controller_->layers[l].FindState(stateName);
    const LayerState& L = layers_[l];
    // The duration is a fraction of the current state's length, not the target's: 0.25 with a 2 s
    // current state gives 0.5 s. Without a current state it is 0, which switches at once.
    float seconds =
        L.current.state >= 0 ? Finite(normalizedDuration, 0.0f) * StateLength(l, L.current.state) : 0.0f;
    // The offset is a fraction of the target's length: 0.5 of a 4 s state starts it at 2 s.
    double start =
        KeepsTime(normalizedTimeOffset) ? 0.0 : Finite(normalizedTimeOffset, 0.0f) * StateLength(l, s);
    StartTransition(l, s, seconds, start);
}

// Takes both values in seconds. No KeepsTime test is needed, since Finite turns negative infinity
// into 0 as well.
void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer,
                                    float offsetSeconds) {
    int l = ResolveLayer(stateName, layer, "CrossFadeInFixedTime");
    if (l < 0) return;
    int s = controller_->layers[l].FindState(stateName);
    StartTransition(l, s, Finite(seconds, 0.0f), Finite(offsetSeconds, 0.0f));
}

void Animator::StartTransition(int layer, int state, float seconds, double startTime) {
    LayerState& L = layers_[layer];
    // With nothing to blend from, or no time to blend in, the switch is immediate; the negated
    // test includes NaN. It precedes the checks for being there already, so a zero-length fade to
    // the current state restarts it.
    if (L.current.state < 0 || !(seconds > 0.0f)) {
        L.current = Playing{state, startTime, true, false};
        L.next = Playing{};
        return;
    }
    if (L.next.state == state) return;                         // already heading there
    if (L.next.state < 0 && L.current.state == state) return;  // already there
    if (L.next.state >= 0) {
        // Interrupted: the state that dominates the blend becomes the source of the new one.
        if (L.transitionElapsed >= 0.5f * L.transitionDuration) L.current = L.next;
        // Unmuted before the return below, which may leave this state playing on its own. Take a
        // 0.4 s blend from Idle to Run and a request for Idle: at 0.1 s Idle still dominates and
        // simply stays, at 0.3 s Run becomes current and a new blend to Idle begins.
        L.current.muted = false;
        L.next = Playing{};
        if (L.current.state == state) return;
    }
    // From here the source is still posed but sends no events, so two states do not fire side by
    // side.
    L.current.muted = true;
    L.next = Playing{state, startTime, true, false};
    L.transitionElapsed = 0.0f;
    L.transitionDuration = seconds;
}

AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    if (controller_ && layer >= 0 && layer < static_cast<int>(controller_->layers.size()))
        info.layerName = controller_->layers[layer].name;
    // Set before the early return, so an info without a state still tells the layer's name and the
    // overall speed.
    info.speedMultiplier = speed_;
    const AnimatorStateDef* def = StateDef(layer, p.state);
    if (!def) return info;
    info.name = def->name;
    info.tag = def->tag;
    info.length = StateLength(layer, p.state);
    // Not wrapped: 2.5 on a loop means halfway through the third cycle.
    info.normalizedTime = static_cast<float>(p.time / info.length);
    info.speed = def->speed;
    info.loop = StateLoops(layer, p.state);
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) {
        WarnOnce("layer:" + std::to_string(layer), "Animator: no layer " + std::to_string(layer));
        return {};
    }
    return Info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // No warning here, because having no next state is the normal case outside a blend.
    if (layer < 0 || layer >= layerCount() || layers_[layer].next.state < 0) return {};
    return Info(layer, layers_[layer].next);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    std::vector<AnimatorClipInfo> out;
    if (layer < 0 || layer >= layerCount()) return out;
    const LayerState& L = layers_[layer];
    float t = L.next.state >= 0 && L.transitionDuration > 0.0f
                  ? std::clamp(L.transitionElapsed / L.transitionDuration, 0.0f, 1.0f)
                  : 0.0f;
    // Lists the current state's clip alone, with its share of the blend: 0.1 s into a 0.4 s blend
    // gives 0.75. A state without a clip gives an empty list.
    if (const ClipPtr& clip = ClipOf(layer, L.current.state)) out.push_back({clip, 1.0f - t});
    return out;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].next.state >= 0;
}

// A plain query: unlike ResolveLayer it logs nothing on a miss.
bool Animator::HasState(int layer, std::string_view stateName) const {
    if (!controller_) return false;
    if (layer == -1) {
        for (const auto& l : controller_->layers)
            if (l.FindState(stateName) >= 0) return true;
        return false;
    }
    return layer >= 0 && layer < layerCount() && controller_->layers[layer].FindState(stateName) >= 0;
}

std::string Animator::GetLayerName(int layer) const {
    // A layer number in range implies a controller, since ResetToDefaults makes no layers without
    // one.
    return layer >= 0 && layer < layerCount() ? controller_->layers[layer].name : std::string();
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    return controller_ ? controller_->FindLayer(layerName) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) {
        WarnOnce("layer:" + std::to_string(layer), "Animator: no layer " + std::to_string(layer));
        return 0.0f;
    }
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) {
        WarnOnce("layer:" + std::to_string(layer), "Animator: no layer " + std::to_string(layer));
        return;
    }
    // A bad weight counts as 0. At 0 the layer is no longer posed, but its states, transitions and
    // events keep running.
    layers_[layer].weight = std::clamp(Finite(weight, 0.0f), 0.0f, 1.0f);
}

// Does not check the parameter's type, so any setter can write any parameter as a float.
int Animator::Parameter(std::string_view name, const char* what) const {
    int p = controller_ ? controller_->FindParameter(name) : -1;
    if (p < 0)
        WarnOnce("param:" + std::string(name), std::string("Animator.") + what + ": parameter \"" +
                                                   std::string(name) + "\" does not exist");
    return p;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int p = Parameter(name, "SetFloat"); p >= 0) parameters_[p] = Finite(value, 0.0f);
}
float Animator::GetFloat(std::string_view name) const {
    int p = Parameter(name, "GetFloat");
    return p >= 0 ? parameters_[p] : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // A float holds integers exactly up to 16777216; larger ones may be rounded.
    if (int p = Parameter(name, "SetInteger"); p >= 0) parameters_[p] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    int p = Parameter(name, "GetInteger");
    // Drops the fraction, so 2.9 set through SetFloat reads as 2.
    return p >= 0 ? static_cast<int>(parameters_[p]) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int p = Parameter(name, "SetBool"); p >= 0) parameters_[p] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int p = Parameter(name, "GetBool");
    return p >= 0 && parameters_[p] != 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    // Stays set until a transition that tests it fires, or until it is reset.
    if (int p = Parameter(name, "SetTrigger"); p >= 0) parameters_[p] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int p = Parameter(name, "ResetTrigger"); p >= 0) parameters_[p] = 0.0f;
}

// All conditions have to hold. An empty list holds, which leaves a transition to its exit time or
// lets it go at once.
bool Animator::ConditionsHold(const AnimatorTransitionDef& t) const {
    using Mode = AnimatorConditionDef::Mode;
    for (const AnimatorConditionDef& c : t.conditions) {
        int p = controller_->FindParameter(c.parameter);
        // An unknown parameter blocks the transition for every mode, IfNot and NotEqual included.
        if (p < 0) return false;
        float v = parameters_[p];
        bool ok = false;
        switch (c.mode) {
            case Mode::If:
                ok = v != 0.0f;
                break;
            case Mode::IfNot:
                ok = v == 0.0f;
                break;
            case Mode::Greater:
                // Greater and Less are strict: a value equal to the threshold satisfies neither.
                ok = v > c.threshold;
                break;
            case Mode::Less:
                ok = v < c.threshold;
                break;
            case Mode::Equals:
                // Compares floats exactly, which suits whole numbers and values stored just as
                // set.
                ok = v == c.threshold;
                break;
            case Mode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears parameters of Trigger type alone; a bool tested by the same transition keeps its value.
// Layers share the parameters and run in order, so a trigger used up on layer 0 is gone when layer
// 1 looks for it in the same tick.
void Animator::ConsumeTriggers(const AnimatorTransitionDef& t) {
    for (const AnimatorConditionDef& c : t.conditions) {
        int p = controller_->FindParameter(c.parameter);
        if (p >= 0 && controller_->parameters[p].type == ParameterType::Trigger) parameters_[p] = 0.0f;
    }
}

void Animator::CheckTransitions(int layer) {
    const AnimatorLayerDef& def = controller_->layers[layer];
    LayerState& L = layers_[layer];
    const AnimatorStateDef* current = StateDef(layer, L.current.state);
    const LayerRoutes& routes = routes_[layer];
    for (int i : routes.leaving[current ? L.current.state + 1 : 0]) {
        const AnimatorTransitionDef& t = def.transitions[i];
        if (t.hasExitTime && current) {
            // Uses the unwrapped clock: an exit time of 0.75 stays passed in later cycles of a
            // loop, and 1.5 waits until halfway through the second. Without a current state the
            // exit time is ignored.
            double normalized = L.current.time / StateLength(layer, L.current.state);
            if (normalized < t.exitTime) continue;
        }
        if (!ConditionsHold(t)) continue;
        int to = routes.to[i];
        // Skipped before the triggers are cleared, so a later transition in the list can still use
        // them.
        if (to < 0) {
            WarnOnce("transition:" + t.to, "Animator: transition to unknown state \"" + t.to + "\"");
            continue;
        }
        ConsumeTriggers(t);
        // The duration is in seconds, while the offset is a fraction of the target's length.
        StartTransition(layer, to, t.duration, static_cast<double>(t.offset) * StateLength(layer, to));
        // The first match wins, so a layer starts at most one transition per call.
        return;
    }
}

void Animator::Advance(int layer, Playing& p, double dt) {
    const AnimatorStateDef* def = StateDef(layer, p.state);
    if (!def) return;
    double from = p.time;
    // `dt` already includes the animator's speed, so the two speeds multiply: 2 on the animator
    // and 0.5 on the state play at the authored rate.
    p.time += dt * def->speed;
    // A muted state keeps its clock moving for the pose but collects nothing.
    if (!p.muted) {
        if (const ClipPtr& clip = ClipOf(layer, p.state); clip && !clip->events().empty()) {
            scratch_.clear();
            CollectEvents(*clip, StateLoops(layer, p.state), from, p.time, p.fresh, scratch_);
            for (int i : scratch_) pending_.push_back({clip, i});
        }
    }
    // Cleared after the collection, so an event at the start time counts in the first step alone.
    p.fresh = false;
}

void Animator::Pose() {
    rig_.BeginFrame();
    Transform* root = transform();
    // Layers are added in the controller's order. One with weight 0 or without a current state
    // contributes nothing.
    for (int l = 0; l < layerCount(); ++l) {
        const LayerState& L = layers_[l];
        if (L.weight <= 0.0f || L.current.state < 0) continue;
        const AnimatorLayerDef& def = controller_->layers[l];
        const Rig::Mask* mask = def.mask.empty() ? nullptr : &def.mask;
        float t = L.next.state >= 0 && L.transitionDuration > 0.0f
                      ? std::clamp(L.transitionElapsed / L.transitionDuration, 0.0f, 1.0f)
                      : 0.0f;
        rig_.BeginLayer(def.blending == LayerBlending::Additive);
        auto add = [&](const Playing& p, float w) {
            const ClipPtr& clip = ClipOf(l, p.state);
            if (!clip || w <= 0.0f) return;
            const int binding = rig_.Bind(clip, root, mask);
            rig_.AddSample(binding, clip->LocalTime(p.time, StateLoops(l, p.state)), w);
        };
        // The two shares add up to 1: 0.1 s into a 0.4 s blend they are 0.75 and 0.25. A state
        // without a clip adds no sample.
        add(L.current, 1.0f - t);
        if (L.next.state >= 0) add(L.next, t);
        rig_.EndLayer(L.weight);
    }
    rig_.Write();
}

void Animator::Tick(float dt) {
    if (!controller_ || layers_.empty()) return;
    // Speed scales blends as well as clips: at speed 2 a 0.4 s blend is over in 0.2 s. A bad `dt`
    // becomes 0.
    const double step = static_cast<double>(Finite(dt, 0.0f)) * speed_;
    pending_.clear();
    for (int l = 0; l < layerCount(); ++l) {
        LayerState& L = layers_[l];
        if (L.current.state < 0) continue;
        Advance(l, L.current, step);
        if (L.next.state >= 0) {
            Advance(l, L.next, step);
            // The absolute value lets a blend finish even when the clocks run backwards.
            L.transitionElapsed += static_cast<float>(std::fabs(step));
            // The tolerance absorbs rounding in the summed steps, which could otherwise hold the
            // blend open for one more frame.
            if (L.transitionElapsed >= L.transitionDuration - 1e-5f) {
                // The target keeps the clock it has been running since the blend began, so the
                // handover does not jump.
                L.current = L.next;
                L.current.muted = false;
                L.next = Playing{};
            }
        }
        // Also runs in the tick that ends a blend, so one transition can follow another without an
        // idle frame. During a blend none are tried, and just calls from code can interrupt it. A
        // state entered here starts moving on the next tick.
        if (L.next.state < 0) CheckTransitions(l);
    }
    // The visibility probe is asked just when culling is on. Unseen bones keep their last pose.
    // Posing comes before the dispatch, so that receivers find the bones already moved when they
    // are posed at all.
    if (cullingMode == CullingMode::AlwaysAnimate || SeenLastFrame(gameObject())) Pose();
    if (!pending_.empty()) {
        // Moved to a local list because a receiver may tick this animator again and refill
        // pending_. Nothing touches the members after the dispatch, as a receiver may destroy the
        // animator.
        std::vector<PendingEvent> events = std::move(pending_);
        pending_.clear();
        DispatchEvents(*this, events, warned_);
    }
}

// Drops the bone bindings and leaves states, clocks and parameters as they are; the next pose
// binds again.
void Animator::Rebind() {
    rig_.Clear();
}

void Animator::OnEnable() {
    // The first enable resets nothing, so parameters and states set before it are kept.
    if (wasDisabled_ && !keepAnimatorStateOnDisable) ResetToDefaults();
    StartTicking();
}

void Animator::OnDisable() {
    // The reset waits for the next enable, so the states can still be read while the component is
    // off.
    wasDisabled_ = true;
    StopTicking();
}

void Animator::TickFrame() {
    Tick(FrameTime(updateMode));
}

void Animator::Deserialize(const nlohmann::json& fields, SceneLoadContext& /*ctx*/) {
    speed_ = ReadFloat(fields, "speed", speed_);
    keepAnimatorStateOnDisable = ReadBool(fields, "keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
    // Just this word changes the mode; a missing or different one leaves it as it was.
    if (ReadString(fields, "updateMode") == "unscaled") updateMode = UpdateMode::UnscaledTime;
    if (ReadString(fields, "cullingMode") == "cullUpdateTransforms")
        cullingMode = CullingMode::CullUpdateTransforms;
    const nlohmann::json* it = FindField(fields, "controller");
    // Without the field, a controller set earlier stays.
    if (!it) return;
    if (it->is_string()) {
        controllerName_ = it->get<std::string>();
        ControllerPtr c = AnimationLibrary::Get().FindController(controllerName_);
        if (!c) ReportFieldError("no animator controller named '" + controllerName_ + "'");
        // If the lookup fails this clears the machine, but the name is kept and Serialize writes
        // it back.
        set_controller(std::move(c));
    } else if (it->is_object()) {
        std::string error;
        if (auto parsed = ParseController(*it, error)) {
            // A controller given inline was not looked up by name, so an older name must not be
            // saved in its place. If parsing fails, the previous controller and name both stay.
            controllerName_.clear();
            set_controller(std::make_shared<AnimatorController>(std::move(*parsed)));
        } else {
            LogError("Animator: bad controller on \"" + name() + "\": " + error);
        }
    }
}

// Saves the controller by name, preferring the name it was requested under. Current states, layer
// weights and parameter values are not written.
void Animator::Serialize(nlohmann::json& fields) const {
    if (!controllerName_.empty())
        fields["controller"] = controllerName_;
    else if (controller_)
        fields["controller"] = controller_->name;
    fields["speed"] = speed_;
    fields["keepAnimatorStateOnDisable"] = keepAnimatorStateOnDisable;
    fields["updateMode"] = updateMode == UpdateMode::UnscaledTime ? "unscaled" : "normal";
    fields["cullingMode"] =
        cullingMode == CullingMode::CullUpdateTransforms ? "cullUpdateTransforms" : "alwaysAnimate";
}

}  // namespace engine::anim
