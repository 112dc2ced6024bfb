#pragma once
// Models made of named parts: weapons with attachment points, soldiers with a bone tree.
// Units are metres; Y up, Z forward, X right (left-handed), as in the rest of the engine.
#include <string>
#include <string_view>
#include <vector>

#include "content/art/items.h"
#include "engine/core/math.h"
#include "engine/core/meshdata.h"

namespace art {

// A named point of a model, with the direction it faces (the muzzle faces where bullets go).
struct Attachment {
    std::string name;
    engine::Vector3 position;
    engine::Vector3 forward{0, 0, 1};
};

// A weapon: barrel along +Z, the grip at the origin. Guns carry the attachments "muzzle",
// "magazine" and "grip" (sniper rifles also "scope"); melee weapons "grip" and "tip"; grenades
// "grip" and "pin".
//
// The mesh holds the skinned triangles first: indices [0, skinnedIndexCount) are drawn with the
// skin texture (their vertex colour is white, their UVs tile it), the rest with their vertex
// colours alone (bare metal, grips, lenses).
struct WeaponModel {
    std::string name;
    WeaponShape shape = WeaponShape::Rifle;
    engine::MeshData mesh;
    size_t skinnedIndexCount = 0;
    std::vector<Attachment> attachments;

    const Attachment* Find(std::string_view attachment) const;
};

struct Bone {
    std::string name;
    int parent = -1;
    engine::Vector3 localPosition;
    engine::Quaternion localRotation;
};

// A body part, modelled in the space of the bone that carries it.
struct ModelPart {
    std::string name;
    int bone = 0;
    engine::MeshData mesh;
};

// A soldier standing in its rest pose: feet on y = 0, facing +Z, about 1.8 m tall. The bones carry
// the names the game looks up ("Scene Root/M-bone/上半身BOX/.../M-bone R Hand").
struct SoldierModel {
    std::string name;  // the model's display name, e.g. "刀锋"
    std::string team;  // "GR" or "BL"
    Gender gender = Gender::Man;
    std::vector<Bone> bones;
    std::vector<ModelPart> parts;

    int FindBone(std::string_view boneName) const;
    // "Scene Root/M-bone/..." down to the bone.
    std::string BonePath(int bone) const;
    // Bone space to model space in the rest pose.
    engine::Matrix4x4 BoneToModel(int bone) const;
    const ModelPart* FindPart(std::string_view partName) const;
    // Every part placed on its bone, in one mesh.
    engine::MeshData RestPoseMesh() const;
};

}  // namespace art
