/*
 * Builds the arm and ornament meshes that go with a weapon model out of boxes, capsules, tori and
 * extrusions. BuildWeaponArms poses the right arm the same way for each shape and adds a left arm
 * from SupportHand when TwoHanded says so. BuildPremiumParts instead measures the weapon through
 * its "muzzle" and "scope" attachments in the Library, so its parts follow the barrel.
 */
#include "content/art/arm_models.h"

#include "content/art/library.h"
#include "content/art/mesh_builder.h"

namespace art {

namespace {

constexpr Color kGlove{0.09f, 0.09f, 0.08f, 1};
constexpr Color kCuff{0.16f, 0.15f, 0.13f, 1};
constexpr Color kSleeveGR{0.17f, 0.27f, 0.45f, 1};
constexpr Color kSleeveBL{0.52f, 0.44f, 0.30f, 1};

struct Pose {
    Vector3 hand;   // the palm's centre
    Vector3 elbow;  // where the forearm leaves the view
};

// A capsule from `a` to `b`.
void Limb(MeshData& mesh, Vector3 a, Vector3 b, float radius, Color c) {
    const Vector3 d = b - a;
    const Quaternion turn = Quaternion::FromToRotation(Vector3::up(), d.normalized());
    // The added radius at either end carries the capsule past `a` and `b`, so limbs that share a
    // joint overlap there and leave no gap.
    AddCapsule(mesh, radius, d.magnitude() + 2 * radius, 12, c,
               Matrix4x4::TRS((a + b) * 0.5f, turn, Vector3::one()));
}

void Arm(MeshData& mesh, const Pose& pose, float slim, Color sleeve) {
    // The wrist lies 0.07 from the palm toward the elbow. The first 18 percent of the way from
    // there is cuff and the rest sleeve. `slim` scales the thickness and the hand, not the joints,
    // so slimmer arms still meet the grip.
    const Vector3 wrist = pose.hand + (pose.elbow - pose.hand).normalized() * 0.07f;
    AddBox(mesh, Vector3{0.048f, 0.085f, 0.075f} * slim, kGlove,
           Matrix4x4::TRS(pose.hand, Quaternion::LookRotation(pose.hand - wrist), Vector3::one()));
    Limb(mesh, wrist, wrist + (pose.elbow - wrist) * 0.18f, 0.034f * slim, kCuff);
    Limb(mesh, wrist + (pose.elbow - wrist) * 0.18f, pose.elbow, 0.042f * slim, sleeve);
}

bool TwoHanded(WeaponShape shape) {
    switch (shape) {
        case WeaponShape::Rifle:
        case WeaponShape::MachineGun:
        case WeaponShape::Gatling:
        case WeaponShape::SubMachineGun:
        case WeaponShape::Shotgun:
        case WeaponShape::SniperRifle:
        case WeaponShape::Pistol:
            return true;
        // A shape not listed above gets the right arm alone, so a new gun shape has to be added
        // here to be held with both hands.
        default:
            return false;
    }
}

Pose SupportHand(WeaponShape shape) {
    switch (shape) {
        case WeaponShape::Pistol:
            return {{-0.02f, -0.06f, 0.0f}, {-0.16f, -0.26f, -0.32f}};  // cupping the right hand
        case WeaponShape::SubMachineGun:
            return {{0, -0.02f, 0.22f}, {-0.16f, -0.22f, -0.12f}};
        case WeaponShape::MachineGun:
        case WeaponShape::Gatling:
            return {{0, -0.03f, 0.36f}, {-0.18f, -0.24f, 0.0f}};
        // Serves the rifle, shotgun and sniper rifle; shapes that are not two-handed do not reach
        // this function.
        default:
            return {{0, -0.01f, 0.32f}, {-0.17f, -0.23f, -0.06f}};
    }
}

}  // namespace

MeshData BuildWeaponArms(WeaponShape shape, Gender gender, std::string_view team) {
    MeshData mesh;
    const float slim = gender == Gender::Woman ? 0.84f : 1.0f;
    // Any team other than "GR" gets the sand sleeve, while the mesh name still carries the team as
    // given.
    const Color sleeve = team == "GR" ? kSleeveGR : kSleeveBL;
    Arm(mesh, {{0.0f, -0.035f, -0.01f}, {0.12f, -0.24f, -0.36f}}, slim, sleeve);
    if (TwoHanded(shape)) Arm(mesh, SupportHand(shape), slim, sleeve);
    mesh.name = std::string("Arms_") + (gender == Gender::Woman ? "Woman" : "Man") + std::string(team);
    return mesh;
}

MeshData BuildPremiumParts(std::string_view weaponName) {
    MeshData mesh;
    const WeaponModel& model = Library::Get().GetWeaponModel(weaponName);
    const Color glow = Library::Get().GetSkin(weaponName).accent;
    const Attachment* muzzle = model.Find("muzzle");
    const Attachment* scope = model.Find("scope");
    // Without a muzzle attachment the barrel is taken to end at 0.8, at a height of 0.05.
    const float end = muzzle ? muzzle->position.z : 0.8f;
    const float y = muzzle ? muzzle->position.y : 0.05f;
    for (int i = 0; i < 3; ++i) {
        // The rings sit at 0.45, 0.61 and 0.77 of the barrel, so at 0.36, 0.488 and 0.616 for an
        // end of 0.8.
        const float z = end * (0.45f + 0.16f * static_cast<float>(i));
        AddTorus(mesh, 0.026f, 0.005f, 16, 6, glow, Place({0, y, z}, {90, 0, 0}));
    }
    // The same plate is placed on both sides of the barrel, and its outline scales with `end`.
    AddExtrusion(mesh, {{end * 0.35f, 0.0f}, {end * 0.8f, 0.0f}, {end * 0.9f, 0.045f}, {end * 0.45f, 0.03f}},
                 0.005f, glow, Place({0.03f, y - 0.02f, 0}));
    AddExtrusion(mesh, {{end * 0.35f, 0.0f}, {end * 0.8f, 0.0f}, {end * 0.9f, 0.045f}, {end * 0.45f, 0.03f}},
                 0.005f, glow, Place({-0.03f, y - 0.02f, 0}));
    // A ring round the scope's front, away from the eye.
    if (scope)
        AddTorus(mesh, 0.033f, 0.005f, 16, 6, glow,
                 Place(scope->position + Vector3{0, 0, 0.22f}, {90, 0, 0}));
    mesh.name = "Premium_" + std::string(weaponName);
    return mesh;
}

}  // namespace art
