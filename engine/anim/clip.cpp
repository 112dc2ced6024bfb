/*
 * Builds key-framed clips and works out, for a play time, the value of a curve and the events a
 * step passed. Adding keys or events keeps them sorted by time and lengthens the clip to cover
 * them; the binary search in Evaluate and the firing order in CollectEvents rely on that sorting.
 * LocalTime turns an unwrapped play time into a time within the clip, while CollectEvents takes
 * the unwrapped times themselves so that it can tell one loop cycle from the next.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>

namespace engine::anim {

namespace {

Vector3 Blend(const Vector3& a, const Vector3& b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
Quaternion Blend(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpRotation(a, b, t);
}

// Turns the linear fraction u of a segment into a blend weight. At u = 0.25, Step gives 0, Linear
// 0.25 and Smooth 0.0625 * 2.5 = 0.15625.
float Shape(Interp interp, float u) {
    switch (interp) {
        case Interp::Step:
            return 0.0f;
        case Interp::Linear:
            return u;
        case Interp::Smooth:
            return u * u * (3.0f - 2.0f * u);
    }
    return u;
}

}  // namespace

template <class T>
void Curve<T>::AddKey(float time, const T& value, Interp interp) {
    // upper_bound puts a key behind those with the same time, so equal times keep the order they
    // were added in.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe<T>& k) { return t < k.time; });
    // Must run before the insert: a key that lands at the front would otherwise be compared with
    // itself. Comparing with one key is enough, since all keys are equal while constant_ is true.
    if (!keys_.empty() && !(keys_.front().value == value)) constant_ = false;
    keys_.insert(at, Keyframe<T>{time, value, interp});
}

template <class T>
T Curve<T>::Evaluate(float time) const {
    CurveCursor fromStart;
    return Evaluate(time, fromStart);
}

template <class T>
T Curve<T>::Evaluate(float time, CurveCursor& cursor) const {
    if (keys_.empty()) return T{};
    if (constant_ || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [key, key + 1) that holds `time` is the only one with key.time <= time < next.time.
    size_t key = cursor.key;
    auto holds = [&](size_t k) {
        return k + 1 < keys_.size() && keys_[k].time <= time && time < keys_[k + 1].time;
    };
    // The cursor is only a hint. holds() checks the range too, so a stale index costs a search but
    // cannot give a wrong segment.
    if (!holds(key)) {
        if (holds(key + 1)) {
            ++key;
        } else {
            auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                         [](float t, const Keyframe<T>& k) { return t < k.time; });
            // A NaN time passes the end checks above and finds no later key; without this return,
            // Between would read past the last key.
            if (next == keys_.end()) return keys_.back().value;
            key = static_cast<size_t>(next - keys_.begin()) - 1;
        }
    }
    cursor.key = static_cast<uint32_t>(key);
    return Between(key, time);
}

template <class T>
T Curve<T>::Between(size_t key, float time) const {
    const Keyframe<T>& a = keys_[key];
    const Keyframe<T>& b = keys_[key + 1];
    float span = b.time - a.time;
    float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    return Blend(a.value, b.value, Shape(a.interp, u));
}

// The template bodies live in this source file, so each key type used elsewhere needs an
// instantiation here and a Blend overload.
template class Curve<Vector3>;
template class Curve<Quaternion>;

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrap)
    : name_(std::move(name)), length_(std::max(0.0f, length)), wrap_(wrap) {}

void AnimationClip::set_length(float seconds) {
    // NaN and infinity become 0. The new length may lie before existing events; CollectEvents then
    // treats those as happening at the clip's end.
    length_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void AnimationClip::Extend(float time) {
    if (time > length_) length_ = time;
}

// The reference lasts only until another track is added, because push_back may move the whole
// vector.
BoneTrack& AnimationClip::Track(std::string_view path) {
    for (BoneTrack& t : tracks_)
        if (t.path == path) return t;
    tracks_.push_back(BoneTrack{std::string(path), {}, {}, {}});
    return tracks_.back();
}

const BoneTrack* AnimationClip::FindTrack(std::string_view path) const {
    for (const BoneTrack& t : tracks_)
        if (t.path == path) return &t;
    return nullptr;
}

void AnimationClip::AddPositionKey(std::string_view path, float time, const Vector3& position,
                                   Interp interp) {
    Track(path).position.AddKey(time, position, interp);
    Extend(time);
}

void AnimationClip::AddRotationKey(std::string_view path, float time, const Quaternion& rotation,
                                   Interp interp) {
    Track(path).rotation.AddKey(time, rotation.normalized(), interp);
    Extend(time);
}

void AnimationClip::AddEulerKey(std::string_view path, float time, const Vector3& degrees, Interp interp) {
    AddRotationKey(path, time, Quaternion::Euler(degrees), interp);
}

void AnimationClip::AddScaleKey(std::string_view path, float time, const Vector3& scale, Interp interp) {
    Track(path).scale.AddKey(time, scale, interp);
    Extend(time);
}

void AnimationClip::AddEvent(float time, std::string functionName, MessageArg argument) {
    time = std::max(0.0f, time);
    auto at = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, AnimationEvent{time, std::move(functionName), std::move(argument)});
    Extend(time);
}

float AnimationClip::LocalTime(double playTime, bool loop) const {
    if (loop && length_ >= kMinLoopLength) {
        double r = std::fmod(playTime, static_cast<double>(length_));
        // fmod keeps the sign of the play time: -0.5 in a 2 second loop gives -0.5, which becomes
        // 1.5.
        if (r < 0.0) r += length_;
        return static_cast<float>(r);
    }
    return static_cast<float>(std::clamp(playTime, 0.0, static_cast<double>(length_)));
}

namespace {

// Whether `t` lies between the two ends of a step, with the `to` end always counted.
bool InStep(double t, double from, double to, bool includeFrom) {
    // When from equals to, only includeFrom lets an event through, so a step of no time repeats
    // nothing.
    if (to >= from) return (includeFrom ? t >= from : t > from) && t <= to;
    return (includeFrom ? t <= from : t < from) && t >= to;
}

}  // namespace

void CollectEvents(const AnimationClip& clip, bool loop, double from, double to, bool includeFrom,
                   std::vector<int>& out) {
    const auto& events = clip.events();
    if (events.empty()) return;
    const int count = static_cast<int>(events.size());
    const double length = clip.length();
    const bool forward = to >= from;

    if (!loop || length < kMinLoopLength) {
        // Once a play is past the end, both ends clamp to the length, so later steps do not fire
        // an event at the end again.
        double a = std::clamp(from, 0.0, length);
        double b = std::clamp(to, 0.0, length);
        if (forward) {
            for (int i = 0; i < count; ++i)
                if (InStep(std::min<double>(events[i].time, length), a, b, includeFrom)) out.push_back(i);
        } else {
            for (int i = count; i-- > 0;)
                if (InStep(std::min<double>(events[i].time, length), a, b, includeFrom)) out.push_back(i);
        }
        return;
    }

    // Each event happens at c * length + its time for every cycle c; a step fires the instants it
    // passes, cycle by cycle in the direction of play.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // One cycle early: the end of the cycle before `lo` happens exactly at `lo` when `lo` is a cycle start.
    long first = static_cast<long>(std::floor(lo / length)) - 1;
    long last = static_cast<long>(std::floor(hi / length));
    // Limits the work when a step spans many short loops. The cycles nearest `from` are kept and
    // events in the others are dropped, not postponed.
    if (last - first > kMaxEventCyclesPerStep) {
        if (forward)
            last = first + kMaxEventCyclesPerStep;
        else
            first = last - kMaxEventCyclesPerStep;
    }
    // The start of a play belongs to the cycle it starts in: the end of the cycle before does not fire.
    const long startCycle = static_cast<long>(std::floor(from / length));
    auto fire = [&](long c, int i) {
        double t = c * length + std::min<double>(events[i].time, length);
        if (!InStep(t, from, to, includeFrom)) return;
        // With length 2 and a play starting at 2, an event at time 2 in cycle 0 also falls on t =
        // 2 but is skipped, while an event at time 0 in cycle 1 fires.
        if (includeFrom && t == from && c < startCycle) return;
        out.push_back(i);
    };
    if (forward) {
        for (long c = first; c <= last; ++c)
            for (int i = 0; i < count; ++i) fire(c, i);
    } else {
        // Playing backward reverses cycles and events alike, so `out` lists the latest instant
        // first.
        for (long c = last; c >= first; --c)
            for (int i = count; i-- > 0;) fire(c, i);
    }
}

}  // namespace engine::anim
