/*
 * Builds a blocky soldier from code: a fixed skeleton plus coloured boxes, spheres, capsules and
 * cylinders, each part attached to one bone. BuildSoldierModel first fills the bone list from a
 * table, then picks colours by model and team, then adds the parts, which look up their bones by
 * name and so need the skeleton to be complete. Part geometry is stored relative to its bone.
 * BoneToModel chains the bone transforms up to the root, and RestPoseMesh uses it to merge the
 * parts into one mesh.
 */
#include "content/art/soldier_models.h"

#include "content/art/mesh_builder.h"

namespace art {

namespace {

// One row of the skeleton table. A parent must be listed above its children, because
// BuildSoldierModel looks it up among the bones added so far. Only the root has a null parent.
struct BoneDef {
    const char* name;
    const char* parent;
    Vector3 position;
};

// Rest pose, metres, relative to the parent. Left is -X (the soldier faces +Z).
constexpr BoneDef kBones[] = {
    {"Scene Root", nullptr, {0, 0, 0}},
    {"M-bone", "Scene Root", {0, 0.95f, 0}},
    {"上半身BOX", "M-bone", {0, 0, 0}},
    {"M-bone Spine", "上半身BOX", {0, 0.08f, 0}},
    {"M-bone Spine1", "M-bone Spine", {0, 0.18f, 0}},
    {"M-bone Neck", "M-bone Spine1", {0, 0.24f, 0}},
    {"M-bone Head", "M-bone Neck", {0, 0.08f, 0}},
    {"M-bone L Clavicle", "M-bone Neck", {-0.04f, -0.02f, 0}},
    {"M-bone L UpperArm", "M-bone L Clavicle", {-0.15f, 0, 0}},
    {"M-bone L Forearm", "M-bone L UpperArm", {0, -0.28f, 0}},
    {"M-bone L Hand", "M-bone L Forearm", {0, -0.25f, 0}},
    {"M-bone R Clavicle", "M-bone Neck", {0.04f, -0.02f, 0}},
    {"M-bone R UpperArm", "M-bone R Clavicle", {0.15f, 0, 0}},
    {"M-bone R Forearm", "M-bone R UpperArm", {0, -0.28f, 0}},
    {"M-bone R Hand", "M-bone R Forearm", {0, -0.25f, 0}},
    {"下半身BOX", "M-bone", {0, 0, 0}},
    {"M-bone L Thigh", "下半身BOX", {-0.1f, -0.04f, 0}},
    {"M-bone L Calf", "M-bone L Thigh", {0, -0.42f, 0}},
    {"M-bone L Foot", "M-bone L Calf", {0, -0.41f, 0}},
    {"M-bone R Thigh", "下半身BOX", {0.1f, -0.04f, 0}},
    {"M-bone R Calf", "M-bone R Thigh", {0, -0.42f, 0}},
    {"M-bone R Foot", "M-bone R Calf", {0, -0.41f, 0}},
};

// Colours for one model, filled by position. LookOf passes them on in this same order.
struct ModelLook {
    std::string_view name;
    Color uniform, vest, helmet, skin, gloves, boots, hair, accent;
};

// FindLook falls back to a row by its index, so inserting or moving rows before the fourth one
// changes the default look.
const ModelLook kLooks[] = {
    {"刀锋",
     {0.20f, 0.21f, 0.23f},
     {0.08f, 0.08f, 0.09f},
     {0.10f, 0.10f, 0.11f},
     {0.80f, 0.62f, 0.48f},
     {0.06f, 0.06f, 0.06f},
     {0.05f, 0.05f, 0.05f},
     {0.10f, 0.08f, 0.07f},
     {0.85f, 0.12f, 0.12f}},
    {"夜玫瑰",
     {0.18f, 0.12f, 0.22f},
     {0.10f, 0.07f, 0.12f},
     {0.14f, 0.08f, 0.16f},
     {0.95f, 0.80f, 0.70f},
     {0.08f, 0.05f, 0.08f},
     {0.06f, 0.04f, 0.06f},
     {0.06f, 0.05f, 0.07f},
     {0.85f, 0.10f, 0.30f}},
    {"新奥摩",
     {0.70f, 0.60f, 0.42f},
     {0.45f, 0.35f, 0.22f},
     {0.55f, 0.47f, 0.32f},
     {0.62f, 0.44f, 0.32f},
     {0.30f, 0.24f, 0.16f},
     {0.28f, 0.20f, 0.12f},
     {0.12f, 0.09f, 0.07f},
     {0.90f, 0.75f, 0.30f}},
    {"新斯沃特",
     {0.13f, 0.17f, 0.30f},
     {0.07f, 0.08f, 0.11f},
     {0.09f, 0.10f, 0.14f},
     {0.86f, 0.68f, 0.54f},
     {0.05f, 0.05f, 0.06f},
     {0.05f, 0.05f, 0.06f},
     {0.20f, 0.14f, 0.10f},
     {0.90f, 0.90f, 0.90f}},
    {"新赛斯",
     {0.30f, 0.36f, 0.22f},
     {0.22f, 0.26f, 0.16f},
     {0.26f, 0.30f, 0.19f},
     {0.74f, 0.55f, 0.40f},
     {0.16f, 0.14f, 0.10f},
     {0.12f, 0.10f, 0.07f},
     {0.18f, 0.12f, 0.08f},
     {0.70f, 0.62f, 0.30f}},
    {"灵狐者",
     {0.85f, 0.87f, 0.90f},
     {0.55f, 0.60f, 0.66f},
     {0.80f, 0.82f, 0.86f},
     {0.97f, 0.84f, 0.75f},
     {0.30f, 0.33f, 0.38f},
     {0.30f, 0.32f, 0.36f},
     {0.90f, 0.86f, 0.70f},
     {0.30f, 0.75f, 1.00f}},
    {"猎狐者",
     {0.55f, 0.45f, 0.32f},
     {0.36f, 0.27f, 0.18f},
     {0.42f, 0.33f, 0.22f},
     {0.93f, 0.76f, 0.62f},
     {0.20f, 0.15f, 0.10f},
     {0.18f, 0.13f, 0.09f},
     {0.40f, 0.24f, 0.12f},
     {1.00f, 0.55f, 0.15f}},
    {"猎狐者-X",
     {0.12f, 0.10f, 0.11f},
     {0.20f, 0.05f, 0.06f},
     {0.12f, 0.08f, 0.09f},
     {0.93f, 0.76f, 0.62f},
     {0.06f, 0.05f, 0.05f},
     {0.06f, 0.05f, 0.05f},
     {0.70f, 0.10f, 0.08f},
     {1.00f, 0.20f, 0.15f}},
};

// Needs an exact name match, so "猎狐者" and "猎狐者-X" do not get mixed up. The reference points into
// the static table and stays valid.
const ModelLook& FindLook(std::string_view model) {
    for (const ModelLook& l : kLooks) {
        if (l.name == model) return l;
    }
    return kLooks[3];  // 新斯沃特, the default model
}

// The gender comes from the catalogue, not from kLooks. A model with colours here but no catalogue
// entry is built as a man.
Gender GenderOf(std::string_view model) {
    for (const SoldierEntry& e : SoldierCatalogue()) {
        if (e.name == model) return e.gender;
    }
    return Gender::Man;
}

}  // namespace

// Anything other than exactly "BL", including an empty string, gets the blue colour.
Color TeamColor(std::string_view team) {
    return team == "BL" ? Color{0.90f, 0.25f, 0.15f, 1} : Color{0.20f, 0.45f, 0.95f, 1};
}

SoldierLook LookOf(std::string_view model, std::string_view team) {
    const ModelLook& l = FindLook(model);
    return {l.uniform, l.vest, l.helmet, l.skin, l.gloves, l.boots, l.hair, l.accent, TeamColor(team)};
}

// An unknown model name still gives a complete soldier, with the default colours and a man's
// shape, but keeps the name it was given.
SoldierModel BuildSoldierModel(std::string_view modelName, std::string_view team) {
    SoldierModel model;
    model.name = std::string(modelName);
    model.team = std::string(team);
    model.gender = GenderOf(modelName);
    for (const BoneDef& def : kBones) {
        Bone bone;
        bone.name = def.name;
        // Finds the parent among the bones already pushed. The root gets -1, which is what ends
        // the upward walks in BonePath and BoneToModel.
        bone.parent = def.parent ? model.FindBone(def.parent) : -1;
        bone.localPosition = def.position;
        model.bones.push_back(bone);
    }
    const SoldierLook look = LookOf(modelName, team);
    const bool woman = model.gender == Gender::Woman;
    // Narrows body and limb parts for women but leaves heights and bone positions alone, so both
    // genders share one skeleton. A torso width of 0.34 becomes about 0.30.
    const float slim = woman ? 0.88f : 1.0f;

    // Adds an empty part and returns its mesh to be filled. The reference points into model.parts,
    // and the next call may move that vector's storage, so finish one part before starting
    // another.
    const auto part = [&](std::string name, std::string_view bone) -> MeshData& {
        model.parts.push_back({std::move(name), model.FindBone(bone), {}});
        // Reads the name back from the stored part because the parameter has already been moved
        // from.
        model.parts.back().mesh.name = model.parts.back().name;
        return model.parts.back().mesh;
    };

    {
        MeshData& m = part("Hips", "下半身BOX");
        AddBox(m, {0.32f * slim, 0.16f, 0.2f}, look.uniform, Place({0, -0.02f, 0}));
        // Slightly wider and deeper than the hips, so the belt stands out instead of sharing their
        // surfaces.
        AddBox(m, {0.33f * slim, 0.04f, 0.21f}, look.boots, Place({0, 0.05f, 0}));  // belt
    }
    AddBox(part("Torso", "M-bone Spine"), {0.34f * slim, 0.38f, 0.2f * slim}, look.uniform,
           Place({0, 0.18f, 0}));
    {
        // Hangs from Spine1 while the torso hangs from Spine, so turning the upper spine moves the
        // vest without the torso.
        MeshData& m = part("Vest", "M-bone Spine1");
        AddBox(m, {0.37f * slim, 0.32f, 0.25f * slim}, look.vest, Place({0, 0.04f, 0}));
        for (const float x : {-0.09f, 0.0f, 0.09f}) {
            AddBox(m, {0.07f * slim, 0.08f, 0.04f},
                   Color{look.vest.r * 0.8f, look.vest.g * 0.8f, look.vest.b * 0.8f, 1},
                   Place({x * slim, -0.04f, 0.13f * slim}));
        }
        for (const float x : {-0.16f, 0.16f}) {  // team patches on the shoulders
            AddBox(m, {0.06f, 0.03f, 0.16f}, look.team, Place({x * slim, 0.19f, 0}));
        }
    }
    {
        MeshData& m = part("Head", "M-bone Head");
        // The scale turns the sphere into an egg shape: 0.105 * 0.95 is about 0.10 to each side,
        // and 0.105 * 1.1 about 0.116 up and down.
        AddSphere(m, 0.105f, 16, look.skin, Place({0, 0.08f, 0.01f}, {}, {0.95f, 1.1f, 1.0f}));
        AddBox(m, {0.07f, 0.09f, 0.07f}, look.skin, Place({0, -0.03f, 0}));  // neck
        // The eyes reach only to about z = 0.11, and the skin there lies near 0.107. Moving them
        // back or enlarging the head would bury them.
        for (const float x : {-0.035f, 0.035f})
            AddBox(m, {0.022f, 0.012f, 0.01f}, {0.05f, 0.05f, 0.05f, 1}, Place({x, 0.1f, 0.105f}));
    }
    {
        MeshData& m = part("Helmet", "M-bone Head");
        if (woman) {
            AddSphere(m, 0.115f, 16, look.helmet,
                      Place({0, 0.14f, -0.005f}, {-8, 0, 0}, {1.05f, 0.55f, 1.05f}));  // beret
            AddBox(m, {0.05f, 0.03f, 0.01f}, look.team, Place({0.05f, 0.16f, 0.1f}));
        } else {
            AddSphere(m, 0.125f, 16, look.helmet, Place({0, 0.12f, 0}, {}, {1.0f, 0.8f, 1.06f}));
            AddBox(m, {0.2f, 0.018f, 0.06f}, look.helmet, Place({0, 0.085f, 0.11f}, {-12, 0, 0}));  // brim
            AddBox(m, {0.2f, 0.025f, 0.02f}, look.accent, Place({0, 0.15f, 0.12f}));                // goggles
            // The helmet's top is at 0.12 + 0.125 * 0.8 = 0.22 and this strip reaches 0.225, so it
            // just shows along the crown. Changing the helmet's size means moving the strip too.
            AddBox(m, {0.04f, 0.02f, 0.2f}, look.team, Place({0, 0.215f, 0}));
        }
    }
    // Only women have this part, so FindPart("Hair") returns null for a man.
    if (woman) {
        MeshData& m = part("Hair", "M-bone Head");
        // Larger than the head but set further back: its front ends near z = 0.10 while the face
        // reaches 0.115, so the face stays uncovered.
        AddSphere(m, 0.112f, 16, look.hair, Place({0, 0.1f, -0.015f}, {}, {1.0f, 0.95f, 1.02f}));
        AddCapsule(m, 0.035f, 0.22f, 10, look.hair, Place({0, 0.0f, -0.12f}, {20, 0, 0}));  // ponytail
    }
    // Both sides use the same shapes, since no limb part is offset along x. The bones alone put
    // them left or right. The side letter builds both names, such as "UpperArm_L" on "M-bone L
    // UpperArm".
    for (const char side : {'L', 'R'}) {
        const std::string s(1, side);
        const std::string suffix = "_" + s;
        // The capsule is centred halfway down the 0.28 m between shoulder and elbow and is longer
        // than that, so it overlaps its neighbours and leaves no gap at the joints. The forearm
        // and leg capsules follow the same rule.
        AddCapsule(part("UpperArm" + suffix, "M-bone " + s + " UpperArm"), 0.055f * slim, 0.32f, 12,
                   look.uniform, Place({0, -0.14f, 0}));
        AddCapsule(part("LowerArm" + suffix, "M-bone " + s + " Forearm"), 0.045f * slim, 0.28f, 12,
                   look.uniform, Place({0, -0.125f, 0}));
        AddBox(part("Hand" + suffix, "M-bone " + s + " Hand"), {0.06f * slim, 0.1f, 0.09f * slim},
               look.gloves, Place({0, -0.05f, 0.01f}));
        AddCapsule(part("UpperLeg" + suffix, "M-bone " + s + " Thigh"), 0.075f * slim, 0.46f, 12,
                   look.uniform, Place({0, -0.21f, 0}));
        {
            MeshData& m = part("LowerLeg" + suffix, "M-bone " + s + " Calf");
            AddCapsule(m, 0.06f * slim, 0.42f, 12, look.uniform, Place({0, -0.2f, 0}));
            // Wider than the calf, 0.065 against 0.06, so the boot encloses it.
            AddCylinder(m, 0.065f * slim, 0.065f * slim, 0.16f, 12, look.boots,
                        Place({0, -0.36f, 0}));                                            // boot top
            AddBox(m, {0.13f * slim, 0.1f, 0.04f}, look.vest, Place({0, -0.02f, 0.06f}));  // knee pad
        }
        // The foot bone sits at 0.95 - 0.04 - 0.42 - 0.41 = 0.08 m. The box is 0.08 high and
        // placed 0.04 lower, which brings the sole to the ground at y = 0.
        AddBox(part("Foot" + suffix, "M-bone " + s + " Foot"), {0.1f * slim, 0.08f, 0.25f}, look.boots,
               Place({0, -0.04f, 0.05f}));
    }
    return model;
}

// Returns the first match, or -1 if there is none. The root is index 0, so callers must compare
// with -1 and not treat 0 as a failure.
int SoldierModel::FindBone(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == boneName) return static_cast<int>(i);
    }
    return -1;
}

// Walks up to the root and puts each parent's name in front, giving for example "Scene
// Root/M-bone/上半身BOX/M-bone Spine". An index outside the list gives an empty string.
std::string SoldierModel::BonePath(int bone) const {
    std::string path;
    for (int b = bone; b >= 0 && b < static_cast<int>(bones.size()); b = bones[b].parent) {
        path = path.empty() ? bones[b].name : bones[b].name + "/" + path;
    }
    return path;
}

// An index of -1 gives the identity, so a part whose bone was not found lands at the model's
// origin. The walk ends because parents always come before their children in a built skeleton; a
// loop in edited parents would never finish.
engine::Matrix4x4 SoldierModel::BoneToModel(int bone) const {
    engine::Matrix4x4 m = engine::Matrix4x4::Identity();
    for (int b = bone; b >= 0 && b < static_cast<int>(bones.size()); b = bones[b].parent) {
        // The parent goes on the left, so a point is moved by its own bone first and by the root
        // last. Reversing the order would go wrong as soon as a bone is rotated.
        m = engine::Matrix4x4::TRS(bones[b].localPosition, bones[b].localRotation, {1, 1, 1}) * m;
    }
    return m;
}

// The pointer refers to an element of parts, so it is no longer valid once that vector grows.
// Returns null for an unknown name.
const ModelPart* SoldierModel::FindPart(std::string_view partName) const {
    for (const ModelPart& p : parts) {
        if (p.name == partName) return &p;
    }
    return nullptr;
}

// Bakes every part into model space with the current bone transforms. The model itself is left
// unchanged, and bone links are not kept in the merged mesh.
engine::MeshData SoldierModel::RestPoseMesh() const {
    engine::MeshData mesh;
    mesh.name = name + team + "Model";
    for (const ModelPart& p : parts) mesh.Append(p.mesh, BoneToModel(p.bone));
    return mesh;
}

}  // namespace art
