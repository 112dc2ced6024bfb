#pragma once
// The bones an animation component moves and the blending of clip samples into one pose per frame.
// Bones are found by path below the component's object the first time a clip needs them; their local
// pose at that moment is their rest pose, which a layer at partial weight blends from.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine::anim {

class Rig {
  public:
    using Mask = std::vector<std::string>;

    // Forgets every bone and binding (after the hierarchy or the clips changed).
    void Clear();
    // Finds the bones of the tracks of `clip` below `root` (a track whose path names no bone, or
    // that the mask leaves out, moves nothing) and returns the binding's number for AddSample.
    // Bound once per clip and mask.
    int Bind(const ClipPtr& clip, Transform* root, const Mask* mask);
    size_t boneCount() const { return bones_.size(); }
    Transform* bone(int index) const { return bones_[index].transform.get(); }

    // One frame: layers from the bottom up, each a weighted set of clip samples.
    void BeginFrame();
    void BeginLayer(bool additive);
    void AddSample(int binding, float localTime, float weight);
    // `normalizer` divides the state weights of a layer whose weights add up to more than 1.
    void EndLayer(float layerWeight, float normalizer = 1.0f);
    // Writes what the layers produced. Bones and channels no layer touched keep their pose.
    void Write();

  private:
    enum : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    struct Bone {
        Handle<Transform> transform;
        Vector3 restPosition;
        Quaternion restRotation;
        Vector3 restScale;
    };
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        uint8_t written = 0;
    };
    struct Accum {
        Vector3 position;
        Quaternion rotation{0, 0, 0, 0};
        Vector3 scale;
        float positionWeight = 0, rotationWeight = 0, scaleWeight = 0;
        bool touched = false;
    };
    // A track that moves a bone, and where the last search of each of its curves ended.
    struct BoundTrack {
        uint32_t track;
        int bone;
        CurveCursor position, rotation, scale;
    };
    struct Binding {
        ClipPtr clip;
        const Mask* mask;
        std::vector<BoundTrack> tracks;
    };

    int BoneFor(Transform* t);
    void Touch(int bone) {
        Accum& a = accum_[bone];
        if (a.touched) return;
        a = Accum{};
        a.touched = true;
        layerTouched_.push_back(bone);
    }

    std::vector<Bone> bones_;
    std::unordered_map<const Transform*, int> boneIndex_;
    std::vector<Binding> bindings_;
    std::vector<Pose> pose_;
    std::vector<Accum> accum_;
    std::vector<int> frameTouched_;
    std::vector<int> layerTouched_;
    bool additive_ = false;
};

}  // namespace engine::anim
