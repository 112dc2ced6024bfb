#pragma once
// Animation clips: key-framed curves for the local position, rotation and scale of bones, addressed
// by their path below the animated object ("Scene Root/M-bone/上半身BOX"), plus events that call a
// method by name at an authored time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::anim {

// Shape of the segment that starts at a key.
enum class Interp : uint8_t {
    Step,    // holds the key's value until the next key
    Linear,  // straight line (slerp for rotations)
    Smooth,  // eases out of the key and into the next one
};

// What a clip does when its time runs past its length.
enum class WrapMode : uint8_t {
    Default,       // take the clip's (or the component's) own mode
    Once,          // plays to the end and stops
    Loop,          // starts over
    ClampForever,  // holds the last frame and keeps playing
};

// Spherical interpolation of rotations the short way round, without trigonometry: a normalized lerp
// whose parameter is corrected to follow the arc (within 0.05 degrees of an exact slerp).
inline Quaternion SlerpRotation(const Quaternion& a, const Quaternion& bIn, float t) {
    float d = Quaternion::Dot(a, bIn);
    Quaternion b = d < 0.0f ? Quaternion{-bIn.x, -bIn.y, -bIn.z, -bIn.w} : bIn;
    d = d < 0.0f ? -d : d;
    const float A = 1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f));
    const float B = 0.848013f + d * (-1.06021f + d * 0.215638f);
    const float k = A * (t - 0.5f) * (t - 0.5f) + B;
    const float u = t + t * (t - 0.5f) * (t - 1.0f) * k;
    return Quaternion{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u,
                      a.w + (b.w - a.w) * u}
        .normalized();
}

template <class T>
struct Keyframe {
    float time = 0.0f;
    T value{};
    Interp interp = Interp::Linear;
};

// Where the last key search of one player of a curve ended: the next search starts there, since
// a playing clip's time mostly stays in its segment or moves to the next one.
struct CurveCursor {
    uint32_t key = 0;
};

// Keys kept in time order. Before the first key the curve holds the first value, after the last key
// the last value.
template <class T>
class Curve {
  public:
    void AddKey(float time, const T& value, Interp interp = Interp::Linear);
    T Evaluate(float time) const;
    T Evaluate(float time, CurveCursor& cursor) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<Keyframe<T>>& keys() const { return keys_; }
    float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  private:
    T Between(size_t key, float time) const;

    std::vector<Keyframe<T>> keys_;
    bool constant_ = true;  // every key holds the same value: no blending to do
};

using Vector3Curve = Curve<Vector3>;
using RotationCurve = Curve<Quaternion>;

// The curves of one bone. Empty curves leave that part of the bone alone.
struct BoneTrack {
    std::string path;  // relative to the animated object; "" is the object itself
    Vector3Curve position;
    RotationCurve rotation;
    Vector3Curve scale;
};

// A call by method name at `time` seconds into the clip, sent to the animated object.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    MessageArg argument;
};

class AnimationClip {
  public:
    explicit AnimationClip(std::string name = "", float length = 0.0f, WrapMode wrap = WrapMode::Once);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    // Seconds. Adding a key or an event past the end lengthens the clip.
    float length() const { return length_; }
    void set_length(float seconds);
    WrapMode wrapMode() const { return wrap_; }
    void set_wrapMode(WrapMode wrap) { wrap_ = wrap; }
    bool isLooping() const { return wrap_ == WrapMode::Loop; }

    // The track of a bone path, added when absent.
    BoneTrack& Track(std::string_view path);
    const BoneTrack* FindTrack(std::string_view path) const;
    const std::vector<BoneTrack>& tracks() const { return tracks_; }

    void AddPositionKey(std::string_view path, float time, const Vector3& position,
                        Interp interp = Interp::Linear);
    void AddRotationKey(std::string_view path, float time, const Quaternion& rotation,
                        Interp interp = Interp::Linear);
    // Euler angles in degrees (the Transform's convention); stored as a rotation key.
    void AddEulerKey(std::string_view path, float time, const Vector3& degrees,
                     Interp interp = Interp::Linear);
    void AddScaleKey(std::string_view path, float time, const Vector3& scale, Interp interp = Interp::Linear);

    void AddEvent(float time, std::string functionName, MessageArg argument = {});
    // In time order; events at the same time keep the order they were added in.
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Clip-local time of a play time: wrapped for a loop, held at the ends otherwise.
    float LocalTime(double playTime, bool loop) const;

  private:
    void Extend(float time);

    std::string name_;
    float length_ = 0.0f;
    WrapMode wrap_ = WrapMode::Once;
    std::vector<BoneTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// Loops shorter than this are played as single poses (a zero-length loop would never advance).
inline constexpr float kMinLoopLength = 1e-4f;
// A frame that spans more loop cycles than this fires the events of the first ones only.
inline constexpr int kMaxEventCyclesPerStep = 64;

// Appends to `out` the indices of the events passed while a play's time moved from `from` to `to`
// (seconds, unwrapped), in the order they are passed. The `to` end counts; the `from` end only when
// `includeFrom` (the first step of a play). Consecutive steps therefore fire each event once per
// play of a clip, and once per cycle of a loop.
void CollectEvents(const AnimationClip& clip, bool loop, double from, double to, bool includeFrom,
                   std::vector<int>& out);

}  // namespace engine::anim
