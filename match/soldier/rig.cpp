#include "match/soldier/rig.h"

namespace soldier {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// World rotation (relative to the soldier) of the two body boxes at rest.
Quaternion BoxRestWorld() {
    return Quaternion::Euler(0, 90, 0) * Quaternion::Euler(-90, 90, 0);
}

bool IsBox(const std::string& name) {
    return name == "上半身BOX" || name == "下半身BOX";
}

}  // namespace

Transform* RigBones::Bone(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

RigBones BuildRig(engine::Scene& scene, Transform* root, const art::SoldierModel& model, int layer) {
    RigBones rig;
    // Rest rotation of each bone relative to the soldier, to place its children.
    std::vector<Quaternion> world(model.bones.size(), Quaternion::identity());
    std::vector<Transform*> made(model.bones.size(), nullptr);
    const Quaternion tilt = root->localRotation();
    const float lift = root->localPosition().y;
    const float scale = root->localScale().x;
    for (size_t i = 0; i < model.bones.size(); ++i) {
        const art::Bone& bone = model.bones[i];
        const bool top = bone.parent < 0;
        Transform* parent = top ? root : made[static_cast<size_t>(bone.parent)];
        if (!parent) continue;
        engine::GameObject* go = scene.CreateGameObject(bone.name, parent);
        go->set_layer(layer);
        Transform* t = go->transform();
        if (top) {
            // Undo the root's lift, tilt and scale, and turn the tree a quarter right, as the
            // imported rig stands.
            const Quaternion undo = Quaternion::Inverse(tilt);
            t->set_localRotation(undo * Quaternion::Euler(0, 90, 0));
            t->set_localPosition((undo * Vector3(0, -lift, 0)) * (1.0f / scale));
            t->set_localScale(Vector3::one() * (1.0f / scale));
            world[i] = Quaternion::Euler(0, 90, 0);
        } else {
            const Quaternion& up = world[static_cast<size_t>(bone.parent)];
            t->set_localPosition(Quaternion::Inverse(up) * bone.localPosition);
            if (bone.name == "M-bone") {
                world[i] = up;
            } else if (IsBox(bone.name)) {
                t->set_localEulerAngles({-90, 90, 0});
                world[i] = BoxRestWorld();
            } else {
                // Everything below the boxes rests in the soldier's own frame.
                t->set_localRotation(Quaternion::Inverse(up));
                world[i] = Quaternion::identity();
            }
        }
        made[i] = t;
        rig.byName[bone.name] = t;
        if (top) rig.sceneRoot = t;
    }
    return rig;
}

}  // namespace soldier
