/*
 * Blends weighted clip samples into one local pose per bone and writes it to the transforms. Bind
 * turns a clip's tracks into bone indices once. Each frame then runs BeginFrame, for each layer
 * BeginLayer, AddSample and EndLayer, and at last Write. AddSample sums into accum_, EndLayer
 * folds the sums over pose_, and Write copies pose_ out. bones_, pose_ and accum_ grow together
 * and share one index.
 */
#include "engine/anim/rig.h"

#include <algorithm>

namespace engine::anim {

namespace {

// An entry admits its own path and whatever lies below it: "Spine" allows "Spine/Arm" but not
// "Spine2", because a slash must follow the prefix. No mask, an empty mask or an empty entry
// allows every path.
bool MaskAllows(const Rig::Mask* mask, const std::string& path) {
    if (!mask || mask->empty()) return true;
    for (const std::string& m : *mask) {
        if (m.empty() || path == m) return true;
        if (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/') return true;
    }
    return false;
}

void AddWeighted(Quaternion& acc, const Quaternion& q, float w) {
    // Keep every sample in the same hemisphere as the sum so opposite signs do not cancel.
    float s = Quaternion::Dot(acc, q) < 0.0f ? -w : w;
    acc.x += q.x * s;
    acc.y += q.y * s;
    acc.z += q.z * s;
    acc.w += q.w * s;
}

// A zero reference component gives 1, which leaves the scale as it is, instead of dividing by
// zero.
Vector3 Ratio(const Vector3& v, const Vector3& ref) {
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 1.0f; };
    return {div(v.x, ref.x), div(v.y, ref.y), div(v.z, ref.z)};
}

}  // namespace

void Rig::Clear() {
    bones_.clear();
    boneIndex_.clear();
    bindings_.clear();
    pose_.clear();
    accum_.clear();
    frameTouched_.clear();
    layerTouched_.clear();
}

int Rig::BoneFor(Transform* t) {
    auto it = boneIndex_.find(t);
    // An entry whose handle has gone empty is not reused: the transform now at that address gets a
    // new index and its own rest pose. The old slot stays, so indices held by bindings remain
    // valid.
    if (it != boneIndex_.end() && bones_[it->second].transform) return it->second;
    int index = static_cast<int>(bones_.size());
    bones_.push_back(Bone{Handle<Transform>(t), t->localPosition(), t->localRotation(), t->localScale()});
    pose_.emplace_back();
    accum_.emplace_back();
    boneIndex_[t] = index;
    return index;
}

int Rig::Bind(const ClipPtr& clip, Transform* root, const Mask* mask) {
    // Masks are compared by address, and root is not part of the key. After a mask's contents or
    // the root change, Clear must run before Bind looks up the tracks again.
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].clip == clip && bindings_[i].mask == mask) return static_cast<int>(i);
    Binding b{clip, mask, {}};
    const auto& tracks = clip->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const BoneTrack& track = tracks[i];
        Transform* t = nullptr;
        if (root && MaskAllows(mask, track.path)) t = track.path.empty() ? root : root->Find(track.path);
        if (t) b.tracks.push_back(BoundTrack{static_cast<uint32_t>(i), BoneFor(t), {}, {}, {}});
    }
    bindings_.push_back(std::move(b));
    return static_cast<int>(bindings_.size()) - 1;
}

void Rig::BeginFrame() {
    for (int b : frameTouched_) pose_[b].written = 0;
    frameTouched_.clear();
}

void Rig::BeginLayer(bool additive) {
    additive_ = additive;
    layerTouched_.clear();
}

void Rig::AddSample(int binding, float localTime, float weight) {
    if (weight <= 0.0f) return;
    Binding& bound = bindings_[binding];
    const auto& tracks = bound.clip->tracks();
    for (BoundTrack& bt : bound.tracks) {
        if (bt.track >= tracks.size()) continue;
        const BoneTrack& track = tracks[bt.track];
        const int b = bt.bone;
        Touch(b);
        Accum& a = accum_[b];
        if (!track.position.empty()) {
            Vector3 v = track.position.Evaluate(localTime, bt.position);
            // Additive layers add the offset from the clip's value at time 0. That lookup passes
            // no cursor, so bt.position keeps its place for the playing time.
            if (additive_) v -= track.position.Evaluate(0.0f);
            a.position += v * weight;
            a.positionWeight += weight;
        }
        if (!track.rotation.empty()) {
            Quaternion q = track.rotation.Evaluate(localTime, bt.rotation);
            // The turn from the first key to q, in the order that lets EndLayer apply it on the
            // right of the base rotation.
            if (additive_) q = Quaternion::Inverse(track.rotation.Evaluate(0.0f)) * q;
            AddWeighted(a.rotation, q, weight);
            a.rotationWeight += weight;
        }
        if (!track.scale.empty()) {
            Vector3 s = track.scale.Evaluate(localTime, bt.scale);
            if (additive_) s = Ratio(s, track.scale.Evaluate(0.0f));
            a.scale += s * weight;
            a.scaleWeight += weight;
        }
    }
}

void Rig::EndLayer(float layerWeight, float normalizer) {
    // Weights that add up to less than 1 are not scaled up, so the layer stays partial.
    if (normalizer < 1.0f) normalizer = 1.0f;
    if (layerWeight <= 0.0f) {
        // Without this reset Touch would return early in the next layer and add to these stale
        // sums.
        for (int b : layerTouched_) accum_[b].touched = false;
        layerTouched_.clear();
        return;
    }
    for (int b : layerTouched_) {
        Accum& a = accum_[b];
        a.touched = false;
        Pose& p = pose_[b];
        const Bone& bone = bones_[b];
        const bool firstWrite = p.written == 0;
        if (a.positionWeight > 0.0f) {
            // Blends from what lower layers wrote this frame, or from the rest pose if none wrote
            // this channel.
            Vector3 base = (p.written & kPosition) ? p.position : bone.restPosition;
            if (additive_) {
                p.position = base + a.position * (layerWeight / normalizer);
            } else {
                // State weights 0.5 and 0.25 with normalizer 1 and layer weight 0.8 give e = 0.75
                // * 0.8 = 0.6, so the bone goes 60% of the way from base to the weighted average.
                float e = std::min(a.positionWeight / normalizer, 1.0f) * layerWeight;
                Vector3 v = a.position / a.positionWeight;
                p.position = e >= 1.0f ? v : Vector3::LerpUnclamped(base, v, e);
            }
            p.written |= kPosition;
        }
        if (a.rotationWeight > 0.0f) {
            Quaternion base = (p.written & kRotation) ? p.rotation : bone.restRotation;
            if (additive_) {
                Quaternion delta = a.rotation;
                // Identity fills the weight the samples leave free: with normalizer 1 and a
                // rotation weight of 0.25 it counts 0.75, which keeps normalized() from turning a
                // weak sample into a full one.
                AddWeighted(delta, Quaternion::identity(), std::max(0.0f, normalizer - a.rotationWeight));
                p.rotation = (base * SlerpRotation(Quaternion::identity(), delta.normalized(), layerWeight))
                                 .normalized();
            } else {
                float e = std::min(a.rotationWeight / normalizer, 1.0f) * layerWeight;
                Quaternion q = a.rotation.normalized();
                p.rotation = e >= 1.0f ? q : SlerpRotation(base, q, e);
            }
            p.written |= kRotation;
        }
        if (a.scaleWeight > 0.0f) {
            Vector3 base = (p.written & kScale) ? p.scale : bone.restScale;
            if (additive_) {
                // A ratio of 2 at weight 0.5 becomes (2 * 0.5 + 1 * 0.5) / 1 = 1.5, and a layer
                // weight of 0.5 then multiplies the base by 1.25.
                Vector3 ratio =
                    (a.scale + Vector3::one() * std::max(0.0f, normalizer - a.scaleWeight)) / normalizer;
                p.scale = Vector3::Scale(base, Vector3::one() + (ratio - Vector3::one()) * layerWeight);
            } else {
                float e = std::min(a.scaleWeight / normalizer, 1.0f) * layerWeight;
                p.scale = Vector3::LerpUnclamped(base, a.scale / a.scaleWeight, e);
            }
            p.written |= kScale;
        }
        // firstWrite was read before the channels set their bits, so a bone moved by several
        // layers is listed once per frame.
        if (firstWrite && p.written != 0) frameTouched_.push_back(b);
    }
    layerTouched_.clear();
}

void Rig::Write() {
    for (int b : frameTouched_) {
        Transform* t = bones_[b].transform.get();
        const Pose& p = pose_[b];
        if (!t) continue;
        if (p.written & kPosition) t->set_localPosition(p.position);
        if (p.written & kRotation) t->set_localRotation(p.rotation);
        if (p.written & kScale) t->set_localScale(p.scale);
    }
}

}  // namespace engine::anim
