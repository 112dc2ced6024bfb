/*
 * Builds a weapon's mesh out of simple solids and marks named points on it, such as the muzzle,
 * grip or blade tip. BuildWeaponModel creates a Builder for one skin and passes it to the function
 * for the weapon's shape; several of those also search the weapon's name for words that select a
 * variant. Parts are placed in metres with +Y up, and guns and melee weapons extend along +Z. The
 * Builder sorts triangles into a textured and a plain mesh as parts arrive. Finish joins the two
 * and hands everything over, so it has to be the last call.
 */
#include "content/art/weapon_models.h"

#include <cmath>

#include "content/art/mesh_builder.h"

namespace art {

namespace {

// The colour of every skinned part, whose look is left to the skin texture.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kPolymer{0.08f, 0.08f, 0.09f, 1};
constexpr Color kRubber{0.04f, 0.04f, 0.04f, 1};
constexpr Color kGlass{0.20f, 0.50f, 0.85f, 1};
constexpr Color kWoodHandle{0.45f, 0.28f, 0.12f, 1};
constexpr float kSkinTile = 0.25f;  // metres per repeat of the skin texture

// A byte-wise, case-sensitive search anywhere in the name, so "AK" also matches a longer name
// containing it. The Chinese words match only if the name uses the same encoding as the literals
// in this source.
bool Has(std::string_view name, std::string_view word) {
    return name.find(word) != std::string_view::npos;
}

// Collects skinned and plain triangles apart so that the skinned ones come first in the mesh.
class Builder {
  public:
    explicit Builder(const Skin& skin) : skin_(skin) {}

    const Skin& skin() const { return skin_; }

    // `pos` is the middle of the box and `euler` is in degrees. A positive x angle tips the top
    // forward and the bottom back; a negative one swings the bottom forward, as the rifle
    // magazines do.
    void SkinBox(Vector3 size, Vector3 pos, Vector3 euler = {}) {
        AddBox(skinned_, size, kWhite, Place(pos, euler));
    }
    void Box(Vector3 size, Vector3 pos, Color c, Vector3 euler = {}) {
        AddBox(plain_, size, c, Place(pos, euler));
    }
    void MetalBox(Vector3 size, Vector3 pos, Vector3 euler = {}) { Box(size, pos, skin_.metal, euler); }
    void AccentBox(Vector3 size, Vector3 pos, Vector3 euler = {}) { Box(size, pos, skin_.accent, euler); }

    // Cylinder along +Z from z0 to z1 through (x, y).
    void Tube(MeshData& m, float r0, float r1, float x, float y, float z0, float z1, Color c, int seg = 14) {
        // The cylinder starts at its base and grows along +Y, and the 90 degree turn about X lays
        // it along +Z. So r0 is the radius at z0 and r1 the one at z1, and z1 must be larger than
        // z0 for a positive length.
        AddCylinder(m, r0, r1, z1 - z0, seg, c, Place({x, y, z0}, {90, 0, 0}));
    }
    void MetalTube(float r, float x, float y, float z0, float z1, int seg = 14) {
        Tube(plain_, r, r, x, y, z0, z1, skin_.metal, seg);
    }
    void SkinTube(float r0, float r1, float x, float y, float z0, float z1, int seg = 16) {
        Tube(skinned_, r0, r1, x, y, z0, z1, kWhite, seg);
    }
    void PlainTube(float r, float x, float y, float z0, float z1, Color c, int seg = 14) {
        Tube(plain_, r, r, x, y, z0, z1, c, seg);
    }
    // Cylinder along X (drums, bolt handles).
    void CrossTube(float r, float length, Vector3 centre, Color c, bool skinned = false) {
        // The turn about Z lays the cylinder along -X from its base, so the base is first moved
        // half a length toward +X to centre it. A length of 0.07 at x = 0 runs from 0.035 to
        // -0.035. When `skinned` is set, `c` is ignored.
        AddCylinder(skinned ? skinned_ : plain_, r, r, length, 18, skinned ? kWhite : c,
                    Place(centre + Vector3{length * 0.5f, 0, 0}, {0, 0, 90}));
    }
    // Outline points are (z, y) pairs, so a list reads as a side view with the front at larger z;
    // the thickness goes along X.
    void SkinProfile(const std::vector<Vector2>& zy, float thickness, Vector3 offset = {},
                     Vector3 euler = {}) {
        AddExtrusion(skinned_, zy, thickness, kWhite, Place(offset, euler));
    }
    void Profile(const std::vector<Vector2>& zy, float thickness, Color c, Vector3 offset = {},
                 Vector3 euler = {}) {
        AddExtrusion(plain_, zy, thickness, c, Place(offset, euler));
    }
    // `scale` squashes or stretches the ball along each axis, for example to 0.6 in z for the
    // club's flattened end. As in CrossTube, `c` has no effect on a skinned part.
    void Sphere(float r, Vector3 centre, Color c, Vector3 scale = {1, 1, 1}, bool skinned = false) {
        AddSphere(skinned ? skinned_ : plain_, r, 16, skinned ? kWhite : c, Place(centre, {}, scale));
    }
    // Upright cylinder on the Y axis from y0 to y1.
    void Column(float r0, float r1, float y0, float y1, Color c) {
        AddCylinder(plain_, r0, r1, y1 - y0, 18, c, Place({0, y0, 0}));
    }
    void SkinColumn(float r, float y0, float y1) {
        AddCylinder(skinned_, r, r, y1 - y0, 20, kWhite, Place({0, y0, 0}));
    }
    void Ring(float r, float tube, Vector3 centre, Vector3 euler, Color c) {
        AddTorus(plain_, r, tube, 16, 6, c, Place(centre, euler));
    }

    // Names should be unique within a model, since WeaponModel::Find returns the first match.
    // `forward` defaults to +Z, the direction a barrel or blade points.
    void Attach(std::string name, Vector3 pos, Vector3 forward = {0, 0, 1}) {
        attachments_.push_back({std::move(name), pos, forward});
    }

    // Can be called once per Builder, because it moves the meshes and attachments out.
    WeaponModel Finish(std::string_view name, WeaponShape shape) {
        WeaponModel model;
        model.name = std::string(name);
        model.shape = shape;
        ProjectUvs(skinned_, kSkinTile);
        // Plain parts read one texel; they are drawn without the texture anyway.
        PinUvs(plain_, {0.5f, 0.5f}, 0, plain_.positions.size());
        model.mesh = std::move(skinned_);
        // Has to be read before the plain mesh is appended, as it marks where the textured
        // triangles end. With 300 skinned and 120 plain indices it is 300, and the plain ones
        // occupy the 120 after that.
        model.skinnedIndexCount = model.mesh.indices.size();
        model.mesh.Append(plain_);
        model.mesh.name = model.name;
        model.attachments = std::move(attachments_);
        return model;
    }

  private:
    // Held by reference, so the skin must stay alive as long as the Builder does.
    const Skin& skin_;
    MeshData skinned_;
    MeshData plain_;
    std::vector<Attachment> attachments_;
};

// ---- guns ----

void PistolGrip(Builder& b, Vector3 at, float height = 0.10f) {
    // `at` is the middle of the handle. The guard and trigger keep fixed offsets from it, so
    // changing `height` lengthens the handle without moving them.
    b.Box({0.032f, height, 0.045f}, at, kPolymer, {18, 0, 0});
    b.Box({0.008f, 0.035f, 0.05f}, at + Vector3{0, 0.03f, 0.05f}, kPolymer);  // trigger guard
    b.MetalBox({0.004f, 0.02f, 0.008f}, at + Vector3{0, 0.04f, 0.035f});      // trigger
}

void Rifle(Builder& b, std::string_view name) {
    const bool ak = Has(name, "AK");
    // An exact comparison, unlike the substring tests beside it: a longer name that merely
    // contains "M16" gets the other body.
    const bool m16 = name == "M16";
    const bool king = Has(name, "王者") || Has(name, "♂");
    // Barrel, muzzle device and muzzle point all follow this value. For the M16 the barrel ends at
    // 0.72, the device at 0.77, and the attachment sits at 0.77 too.
    const float barrelEnd = m16 ? 0.72f : (ak ? 0.66f : 0.62f);

    b.SkinBox({0.05f, 0.075f, 0.34f}, {0, 0.05f, 0.06f});  // receiver
    if (ak) {
        b.SkinBox({0.058f, 0.062f, 0.22f}, {0, 0.043f, 0.34f});  // wooden handguard
        b.MetalTube(0.009f, 0, 0.088f, 0.24f, 0.46f);            // gas tube
        b.MetalTube(0.011f, 0, 0.045f, 0.45f, barrelEnd);
        b.MetalBox({0.012f, 0.055f, 0.015f}, {0, 0.07f, barrelEnd - 0.03f});  // front sight post
        b.MetalBox({0.046f, 0.012f, 0.30f}, {0, 0.093f, 0.05f});              // dust cover
        // curved magazine: two segments bending forward
        b.SkinBox({0.03f, 0.10f, 0.065f}, {0, -0.035f, 0.13f}, {-10, 0, 0});
        // Steeper than the upper segment, and set lower and further forward. The two overlap by
        // roughly a centimetre, so the bend shows no gap.
        b.SkinBox({0.03f, 0.10f, 0.065f}, {0, -0.115f, 0.16f}, {-28, 0, 0});
        b.SkinBox({0.048f, 0.085f, 0.26f}, {0, 0.015f, -0.23f}, {6, 0, 0});  // stock
    } else {
        b.SkinBox({0.056f, 0.06f, 0.24f}, {0, 0.045f, 0.35f});  // handguard
        b.MetalTube(0.011f, 0, 0.05f, 0.47f, barrelEnd);
        b.MetalBox({0.025f, 0.012f, 0.30f}, {0, 0.094f, 0.12f});            // top rail
        b.MetalBox({0.01f, 0.05f, 0.015f}, {0, 0.1f, 0.45f});               // front sight
        b.SkinBox({0.028f, 0.16f, 0.06f}, {0, -0.06f, 0.12f}, {-8, 0, 0});  // magazine
        if (m16) {
            b.SkinBox({0.02f, 0.035f, 0.15f}, {0, 0.13f, 0.04f});  // carry handle
            b.SkinBox({0.02f, 0.04f, 0.02f}, {0, 0.105f, -0.02f});
            b.SkinBox({0.02f, 0.04f, 0.02f}, {0, 0.105f, 0.10f});
            b.SkinBox({0.045f, 0.09f, 0.30f}, {0, 0.025f, -0.26f}, {4, 0, 0});
        } else {
            // Bridges the space between the receiver's rear face, at 0.06 - 0.17 = -0.11, and the
            // stock, whose front is at -0.24.
            b.MetalTube(0.01f, 0, 0.04f, -0.36f, -0.11f);            // buffer tube
            b.SkinBox({0.045f, 0.085f, 0.14f}, {0, 0.02f, -0.31f});  // collapsible stock
        }
    }
    b.PlainTube(0.016f, 0, ak ? 0.045f : 0.05f, barrelEnd, barrelEnd + 0.05f, kRubber);  // muzzle device
    b.Box({0.05f, 0.09f, 0.02f}, {0, 0.015f, m16 ? -0.41f : -0.385f}, kRubber);          // butt pad
    PistolGrip(b, {0, -0.035f, 0});
    // A mirrored pair, 0.032 to each side, just outside the handguard's half width of 0.029 or
    // 0.028. It is added to whichever body was built above.
    if (king) {
        // ornamental fins along the handguard
        b.Profile({{0.24f, 0.0f}, {0.46f, 0.0f}, {0.52f, 0.05f}, {0.30f, 0.035f}}, 0.006f, b.skin().accent,
                  {0.032f, 0.04f, 0});
        b.Profile({{0.24f, 0.0f}, {0.46f, 0.0f}, {0.52f, 0.05f}, {0.30f, 0.035f}}, 0.006f, b.skin().accent,
                  {-0.032f, 0.04f, 0});
    }
    b.Attach("muzzle", {0, ak ? 0.045f : 0.05f, barrelEnd + 0.05f});
    b.Attach("magazine", {0, 0.012f, 0.12f}, {0, -1, 0});
    // The model's origin is the point where the hand holds it. This is so for all shapes except
    // the Gatling and the club, which put their grip further back.
    b.Attach("grip", {0, 0, 0});
}

void MachineGun(Builder& b) {
    b.SkinBox({0.07f, 0.10f, 0.40f}, {0, 0.05f, 0.05f});
    b.SkinBox({0.06f, 0.07f, 0.22f}, {0, 0.04f, 0.36f});  // forend
    b.MetalTube(0.014f, 0, 0.05f, 0.47f, 0.88f);
    // Four rings, each 0.03 long and 0.08 apart: 0.50 to 0.53, then 0.58, 0.66 and finally 0.74 to
    // 0.77, all on the barrel that ends at 0.88.
    for (int i = 0; i < 4; ++i)
        b.PlainTube(0.02f, 0, 0.05f, 0.50f + 0.08f * i, 0.53f + 0.08f * i, b.skin().metal);
    b.PlainTube(0.02f, 0, 0.05f, 0.88f, 0.93f, kRubber);
    b.Box({0.06f, 0.09f, 0.11f}, {-0.065f, -0.02f, 0.08f}, b.skin().accent);  // ammo box
    b.MetalBox({0.018f, 0.02f, 0.12f}, {0, 0.125f, 0.08f});                   // carry handle
    b.MetalBox({0.018f, 0.03f, 0.015f}, {0, 0.11f, 0.04f});
    b.MetalBox({0.018f, 0.03f, 0.015f}, {0, 0.11f, 0.12f});
    // bipod legs spread forward and out
    b.MetalBox({0.01f, 0.22f, 0.012f}, {0.04f, -0.05f, 0.74f}, {-25, 0, -18});
    b.MetalBox({0.01f, 0.22f, 0.012f}, {-0.04f, -0.05f, 0.74f}, {-25, 0, 18});
    b.SkinBox({0.05f, 0.10f, 0.28f}, {0, 0.02f, -0.29f}, {5, 0, 0});
    b.Box({0.055f, 0.10f, 0.02f}, {0, 0.01f, -0.44f}, kRubber);
    PistolGrip(b, {0, -0.045f, 0});
    b.Attach("muzzle", {0, 0.05f, 0.93f});
    // Lies on the inner face of the ammo box, at -0.065 + 0.03 = -0.035, and points sideways
    // because the box hangs on the left rather than below.
    b.Attach("magazine", {-0.035f, 0.03f, 0.08f}, {-1, 0, 0});
    b.Attach("grip", {0, 0, 0});
}

void Gatling(Builder& b) {
    constexpr int kBarrels = 6;
    for (int i = 0; i < kBarrels; ++i) {
        // Spaces the barrels 60 degrees apart on a circle of radius 0.032 around the axis at y =
        // 0.06; barrel 1 lands at x = 0.016, y = 0.088. The cast must come before the division, or
        // integer division would put all of them at angle 0.
        const float a = static_cast<float>(i) / kBarrels * 2.0f * engine::Mathf::PI;
        b.MetalTube(0.009f, std::cos(a) * 0.032f, 0.06f + std::sin(a) * 0.032f, 0.10f, 0.78f, 10);
    }
    // The barrels reach 0.032 + 0.009 = 0.041 from the axis, so both clamps, at 0.052 and 0.05,
    // enclose them.
    b.SkinTube(0.052f, 0.052f, 0, 0.06f, 0.30f, 0.34f);               // middle clamp
    b.SkinTube(0.05f, 0.05f, 0, 0.06f, 0.70f, 0.73f);                 // front clamp
    b.SkinTube(0.075f, 0.06f, 0, 0.06f, -0.22f, 0.10f, 20);           // motor housing
    b.CrossTube(0.09f, 0.07f, {0, -0.07f, -0.04f}, b.skin().accent);  // ammo drum
    b.MetalBox({0.02f, 0.02f, 0.22f}, {0, 0.16f, -0.04f});            // top handle
    b.MetalBox({0.02f, 0.05f, 0.02f}, {0, 0.14f, -0.13f});
    b.MetalBox({0.02f, 0.05f, 0.02f}, {0, 0.14f, 0.05f});
    PistolGrip(b, {0, -0.04f, -0.24f});
    // On the axis of the barrel cluster, not at the mouth of a particular barrel.
    b.Attach("muzzle", {0, 0.06f, 0.78f});
    b.Attach("magazine", {0, -0.02f, -0.04f}, {0, -1, 0});
    b.Attach("grip", {0, 0, -0.24f});
}

void SubMachineGun(Builder& b, std::string_view name) {
    const bool conqueror = Has(name, "征服者");
    if (conqueror) {
        b.SkinBox({0.065f, 0.095f, 0.32f}, {0, 0.05f, 0.08f});
        b.SkinTube(0.03f, 0.03f, 0, 0.05f, 0.24f, 0.40f, 16);  // shroud
        b.MetalTube(0.012f, 0, 0.05f, 0.40f, 0.46f);
        // The last argument puts the drum among the skinned parts, so the colour passed before it
        // is not used.
        b.CrossTube(0.075f, 0.045f, {0, -0.07f, 0.12f}, kWhite, true);  // drum magazine
        b.SkinBox({0.05f, 0.09f, 0.20f}, {0, 0.03f, -0.17f});
        // Slightly wider than the receiver, 0.067 against 0.065, so its sides stand clear instead
        // of lying in the same plane.
        b.AccentBox({0.067f, 0.012f, 0.30f}, {0, 0.1f, 0.08f});
    } else {
        b.SkinBox({0.045f, 0.065f, 0.26f}, {0, 0.05f, 0.07f});
        b.SkinBox({0.05f, 0.05f, 0.12f}, {0, 0.04f, 0.25f});  // forend
        b.MetalTube(0.01f, 0, 0.05f, 0.31f, 0.38f);
        b.PlainTube(0.014f, 0, 0.05f, 0.38f, 0.40f, kRubber);
        b.SkinBox({0.024f, 0.12f, 0.04f}, {0, -0.045f, 0.10f}, {-16, 0, 0});  // curved magazine
        b.SkinBox({0.024f, 0.07f, 0.04f}, {0, -0.12f, 0.13f}, {-30, 0, 0});
        b.MetalBox({0.008f, 0.008f, 0.2f}, {0.016f, 0.06f, -0.14f});  // stock rods
        b.MetalBox({0.008f, 0.008f, 0.2f}, {-0.016f, 0.06f, -0.14f});
        b.Box({0.04f, 0.08f, 0.015f}, {0, 0.04f, -0.245f}, kRubber);
        b.MetalTube(0.012f, 0, 0.095f, 0.04f, 0.14f);  // rear drum sight
    }
    PistolGrip(b, {0, -0.03f, 0}, 0.09f);
    // Matches the front end of the last barrel piece in each branch; change the two together.
    const float muzzleZ = conqueror ? 0.46f : 0.40f;
    b.Attach("muzzle", {0, 0.05f, muzzleZ});
    b.Attach("magazine", {0, 0.015f, conqueror ? 0.12f : 0.10f}, {0, -1, 0});
    b.Attach("grip", {0, 0, 0});
}

void Shotgun(Builder& b) {
    b.SkinBox({0.05f, 0.07f, 0.26f}, {0, 0.05f, 0.05f});
    b.MetalTube(0.012f, 0, 0.065f, 0.18f, 0.76f);
    // Runs 0.03 below the barrel and stops at 0.63, short of the muzzle. With radii of 0.012 the
    // two tubes stay 0.006 apart.
    b.MetalTube(0.012f, 0, 0.035f, 0.18f, 0.63f);          // tube magazine
    b.SkinBox({0.05f, 0.05f, 0.2f}, {0, 0.04f, 0.32f});    // forend
    b.MetalBox({0.014f, 0.03f, 0.014f}, {0, 0.1f, 0.0f});  // ghost ring
    b.MetalBox({0.008f, 0.02f, 0.01f}, {0, 0.085f, 0.74f});
    b.SkinBox({0.05f, 0.10f, 0.30f}, {0, 0.015f, -0.24f}, {8, 0, 0});
    b.Box({0.052f, 0.11f, 0.025f}, {0, -0.005f, -0.395f}, kRubber);
    PistolGrip(b, {0, -0.035f, 0});
    b.Attach("muzzle", {0, 0.065f, 0.76f});
    // Placed on the underside of the receiver, at 0.05 - 0.035 = 0.015, and not on the tube
    // magazine.
    b.Attach("magazine", {0, 0.015f, 0.08f}, {0, -1, 0});
    b.Attach("grip", {0, 0, 0});
}

// `y` is the height of the optical axis, `z0` the eye end and `z1` the front. The range must be
// longer than 0.11, which the eyepiece and bell take up, or the middle tube gets a negative
// length. `y` must be above 0.08 for the mounts.
void Scope(Builder& b, float y, float z0, float z1) {
    b.SkinTube(0.019f, 0.019f, 0, y, z0 + 0.05f, z1 - 0.06f);
    b.SkinTube(0.02f, 0.028f, 0, y, z1 - 0.06f, z1);  // objective bell
    b.SkinTube(0.026f, 0.02f, 0, y, z0, z0 + 0.05f);  // eyepiece
    b.PlainTube(0.024f, 0, y, z1, z1 + 0.004f, kGlass);
    b.PlainTube(0.02f, 0, y, z0 - 0.004f, z0, kGlass);
    b.CrossTube(0.01f, 0.05f, {0, y, (z0 + z1) * 0.5f}, b.skin().metal);  // turrets
    b.MetalTube(0.008f, 0, y + 0.025f, (z0 + z1) * 0.5f - 0.008f, (z0 + z1) * 0.5f + 0.008f);
    // Each mount spans from 0.08 up to the axis: for y = 0.145 it is 0.065 high. Its foot sits
    // below the top of both receivers, at 0.10 and 0.085, so no gap shows.
    b.MetalBox({0.02f, y - 0.08f, 0.02f}, {0, (y + 0.08f) * 0.5f, z0 + 0.09f});  // mounts
    b.MetalBox({0.02f, y - 0.08f, 0.02f}, {0, (y + 0.08f) * 0.5f, z1 - 0.09f});
    // At the outer face of the rear glass and facing backwards, toward the shooter's eye.
    b.Attach("scope", {0, y, z0 - 0.004f}, {0, 0, -1});
}

void SniperRifle(Builder& b, std::string_view name) {
    // This picks the body, while `premium` adds blades to either body. The two overlap: a name
    // with "王者之力" also contains "王者" and gets both.
    const bool m82 = Has(name, "M82") || Has(name, "王者之力") || Has(name, "王者之怒");
    const bool premium = Has(name, "王者") || Has(name, "龙") || Has(name, "毁灭");
    float muzzleZ;
    if (m82) {
        b.SkinBox({0.06f, 0.10f, 0.52f}, {0, 0.05f, 0.10f});
        b.MetalTube(0.016f, 0, 0.06f, 0.36f, 0.95f);
        b.SkinTube(0.028f, 0.028f, 0, 0.06f, 0.36f, 0.58f);     // barrel shroud
        b.MetalBox({0.06f, 0.04f, 0.07f}, {0, 0.06f, 0.98f});   // muzzle brake
        b.SkinBox({0.035f, 0.12f, 0.08f}, {0, -0.06f, 0.16f});  // magazine
        b.MetalBox({0.012f, 0.24f, 0.014f}, {0.05f, -0.06f, 0.55f}, {-20, 0, -22});
        b.MetalBox({0.012f, 0.24f, 0.014f}, {-0.05f, -0.06f, 0.55f}, {-20, 0, 22});
        b.SkinBox({0.05f, 0.11f, 0.22f}, {0, 0.02f, -0.27f});
        b.Box({0.055f, 0.12f, 0.03f}, {0, 0.02f, -0.39f}, kRubber);
        // The brake's front face: 0.98 plus half of its 0.07 length. The other branch gets 0.94 +
        // 0.025 = 0.965 the same way.
        muzzleZ = 1.015f;
        Scope(b, 0.145f, -0.06f, 0.26f);
    } else {
        b.SkinBox({0.05f, 0.07f, 0.34f}, {0, 0.05f, 0.08f});
        b.MetalTube(0.012f, 0, 0.05f, 0.25f, 0.92f);
        b.MetalBox({0.035f, 0.03f, 0.05f}, {0, 0.05f, 0.94f});  // muzzle brake
        b.SkinBox({0.03f, 0.08f, 0.07f}, {0, -0.03f, 0.12f});   // magazine
        // stock with a thumbhole, drawn as a flat outline
        b.SkinProfile({{-0.08f, 0.03f},
                       {-0.46f, 0.06f},
                       {-0.48f, -0.09f},
                       {-0.36f, -0.09f},
                       {-0.22f, -0.03f},
                       {-0.10f, -0.05f},
                       {-0.06f, -0.01f}},
                      0.045f);
        b.Box({0.047f, 0.15f, 0.02f}, {0, -0.015f, -0.475f}, kRubber);
        b.CrossTube(0.006f, 0.06f, {0.045f, 0.07f, 0.0f}, b.skin().metal);  // bolt handle
        // Sits over the outer end of the bolt handle, which reaches x = 0.075.
        b.Sphere(0.011f, {0.08f, 0.07f, 0.0f}, b.skin().metal);
        muzzleZ = 0.965f;
        Scope(b, 0.13f, -0.04f, 0.26f);
    }
    if (premium) {
        // ornamental blades along the barrel
        b.Profile({{0.30f, 0.0f}, {0.62f, 0.0f}, {0.70f, 0.07f}, {0.38f, 0.04f}}, 0.006f, b.skin().accent,
                  {0.03f, 0.04f, 0});
        b.Profile({{0.30f, 0.0f}, {0.62f, 0.0f}, {0.70f, 0.07f}, {0.38f, 0.04f}}, 0.006f, b.skin().accent,
                  {-0.03f, 0.04f, 0});
    }
    PistolGrip(b, {0, -0.035f, 0});
    b.Attach("muzzle", {0, m82 ? 0.06f : 0.05f, muzzleZ});
    b.Attach("magazine", {0, 0.0f, m82 ? 0.16f : 0.12f}, {0, -1, 0});
    b.Attach("grip", {0, 0, 0});
}

void Pistol(Builder& b, std::string_view name) {
    const bool glock = Has(name, "Glock");
    const float slideLen = glock ? 0.19f : 0.26f;
    const float slideH = glock ? 0.033f : 0.042f;
    const float slideY = 0.085f;
    // The slide always starts at z = -0.04, so this is its front face: 0.15 for the Glock and 0.22
    // otherwise. The front sight and muzzle are placed from it.
    const float front = -0.04f + slideLen;
    b.SkinBox({glock ? 0.026f : 0.032f, slideH, slideLen}, {0, slideY, -0.04f + slideLen * 0.5f});
    // A little narrower than the slide and only 80 percent of its length, so the slide overhangs
    // it at the front; on the Glock it ends at 0.122.
    b.Box({glock ? 0.024f : 0.03f, 0.025f, slideLen * 0.8f},
          {0, slideY - slideH * 0.5f - 0.01f, -0.03f + slideLen * 0.4f},
          glock ? kPolymer : b.skin().metal);  // frame
    b.PlainTube(glock ? 0.007f : 0.01f, 0, slideY, front, front + 0.003f, kRubber);
    b.MetalBox({0.006f, 0.008f, 0.008f}, {0, slideY + slideH * 0.5f + 0.004f, front - 0.01f});
    b.MetalBox({0.014f, 0.008f, 0.008f}, {0, slideY + slideH * 0.5f + 0.004f, -0.03f});
    if (glock) {
        b.Box({0.028f, 0.10f, 0.045f}, {0, 0.01f, -0.005f}, kPolymer, {16, 0, 0});
    } else {
        b.SkinBox({0.032f, 0.11f, 0.05f}, {0, 0.01f, -0.005f}, {16, 0, 0});
    }
    b.Box({0.008f, 0.03f, 0.045f}, {0, 0.05f, 0.045f}, kPolymer);  // trigger guard
    b.MetalBox({0.004f, 0.018f, 0.006f}, {0, 0.055f, 0.03f});
    b.Attach("muzzle", {0, slideY, front + 0.003f});
    b.Attach("magazine", {0, -0.045f, -0.02f}, {0, -1, 0});
    b.Attach("grip", {0, 0, 0});
}

// ---- melee ----

void Knife(Builder& b, std::string_view name) {
    const bool kukri = Has(name, "尼泊尔") || Has(name, "万圣节");
    // Tested before `kukri`, so a name with words from both lists becomes a sword.
    const bool sword = Has(name, "屠龙") || Has(name, "擎天") || Has(name, "龙啸");
    float tipZ;
    if (sword) {
        b.PlainTube(0.015f, 0, 0, -0.16f, 0.07f, kPolymer);
        b.Sphere(0.022f, {0, 0, -0.17f}, b.skin().accent);
        b.AccentBox({0.03f, 0.16f, 0.025f}, {0, 0, 0.085f});
        // The blade starts at 0.095, inside the crossguard that reaches 0.0975, so the two join
        // without a gap.
        b.SkinProfile({{0.095f, -0.028f}, {0.095f, 0.028f}, {0.62f, 0.022f}, {0.72f, 0.0f}, {0.62f, -0.022f}},
                      0.009f);
        tipZ = 0.72f;
    } else if (kukri) {
        b.PlainTube(0.016f, 0, 0, -0.07f, 0.06f, kWoodHandle);
        b.MetalBox({0.022f, 0.04f, 0.01f}, {0, 0, 0.065f});
        b.SkinProfile({{0.07f, -0.014f},
                       {0.07f, 0.016f},
                       {0.16f, 0.022f},
                       {0.27f, 0.004f},
                       {0.32f, -0.04f},
                       {0.29f, -0.065f},
                       {0.21f, -0.04f},
                       {0.13f, -0.022f}},
                      0.006f);
        tipZ = 0.32f;
    } else {
        b.PlainTube(0.014f, 0, 0, -0.06f, 0.06f, kPolymer);
        b.MetalBox({0.02f, 0.05f, 0.01f}, {0, 0, 0.065f});
        b.Sphere(0.016f, {0, 0, -0.065f}, b.skin().metal);
        b.SkinProfile({{0.07f, -0.013f}, {0.07f, 0.018f}, {0.22f, 0.014f}, {0.27f, 0.0f}, {0.235f, -0.013f}},
                      0.005f);
        tipZ = 0.27f;
    }
    b.Attach("grip", {0, 0, 0});
    b.Attach("tip", {0, 0, tipZ});
}

void Axe(Builder& b) {
    b.PlainTube(0.014f, 0, 0, -0.18f, 0.37f, kWoodHandle);
    // head: a narrow neck round the handle widening to a curved edge above it
    b.SkinProfile({{0.30f, -0.035f},
                   {0.36f, -0.035f},
                   {0.36f, 0.03f},
                   {0.40f, 0.09f},
                   {0.405f, 0.12f},
                   {0.37f, 0.135f},
                   {0.32f, 0.14f},
                   {0.275f, 0.13f},
                   {0.26f, 0.10f},
                   {0.30f, 0.03f}},
                  0.016f);
    b.Box({0.018f, 0.012f, 0.10f}, {0, 0.138f, 0.335f}, b.skin().accent);  // cutting edge
    b.Attach("grip", {0, 0, 0});
    // Marks the cutting edge instead of the end of the handle, and faces +Y because the head
    // strikes sideways to it.
    b.Attach("tip", {0, 0.14f, 0.33f}, {0, 1, 0});
}

void Shovel(Builder& b) {
    b.PlainTube(0.014f, 0, 0, -0.24f, 0.26f, kWoodHandle);
    b.MetalBox({0.10f, 0.02f, 0.02f}, {0, 0, -0.25f});  // T grip
    // Covers the joint between the handle, which ends at 0.26, and the blade, which begins at
    // 0.27.
    b.MetalTube(0.018f, 0, 0, 0.22f, 0.28f);            // socket
    b.SkinProfile({{0.27f, -0.075f}, {0.41f, -0.075f}, {0.49f, 0.0f}, {0.41f, 0.075f}, {0.27f, 0.075f}},
                  0.007f);
    b.Attach("grip", {0, 0, 0});
    b.Attach("tip", {0, 0, 0.49f});
}

void Club(Builder& b) {
    b.SkinTube(0.016f, 0.042f, 0, 0, -0.05f, 0.55f, 18);
    // Closes the wide end with a ball of the same radius as the tube. Flattened to 0.6 it reaches
    // 0.55 + 0.025 = 0.575, just short of the tip point.
    b.Sphere(0.042f, {0, 0, 0.55f}, kWhite, {1, 1, 0.6f}, true);
    b.PlainTube(0.018f, 0, 0, -0.16f, -0.05f, kRubber);  // grip tape
    b.Sphere(0.022f, {0, 0, -0.165f}, kRubber, {1, 1, 0.6f});
    b.Attach("grip", {0, 0, -0.1f});
    b.Attach("tip", {0, 0, 0.58f});
}

// ---- grenades (upright, centred on the body) ----

void Grenade(Builder& b, WeaponShape shape) {
    float top;
    if (shape == WeaponShape::Grenade) {
        b.Sphere(0.032f, {0, 0, 0}, kWhite, {1, 1.15f, 1}, true);
        b.Column(0.009f, 0.009f, -0.04f, -0.03f, b.skin().metal);  // base plug
        // The fuse, spoon and pin are all placed from `top`. It is set slightly under the ball's
        // real height of 0.032 * 1.15 = 0.0368, so the fuse sinks into the body.
        top = 0.034f;
    } else {
        const float r = shape == WeaponShape::SmokeGrenade ? 0.03f : 0.026f;
        const float half = shape == WeaponShape::SmokeGrenade ? 0.055f : 0.05f;
        b.SkinColumn(r, -half, half);
        if (shape == WeaponShape::SmokeGrenade) {
            // Two percent wider than the body, so the band lies just outside its surface and is
            // not hidden by it.
            b.Column(r * 1.02f, r * 1.02f, 0.015f, 0.03f, b.skin().accent);  // marking band
        } else {
            for (const float y : {-0.03f, 0.0f, 0.03f})
                b.Column(r * 1.03f, r * 1.03f, y - 0.004f, y + 0.004f, kPolymer);
        }
        top = half;
    }
    b.Column(0.011f, 0.01f, top - 0.002f, top + 0.016f, b.skin().metal);            // fuse
    b.MetalBox({0.012f, 0.07f, 0.004f}, {0, top - 0.02f, -0.036f}, {-8, 0, 0});     // spoon
    b.Ring(0.011f, 0.0022f, {0.022f, top + 0.01f, 0}, {0, 0, 90}, b.skin().metal);  // pin ring
    b.Attach("grip", {0, 0, 0});
    b.Attach("pin", {0.022f, top + 0.01f, 0}, {1, 0, 0});
}

}  // namespace

WeaponModel BuildWeaponModel(std::string_view weaponName) {
    // A skin returned by value would live until this whole expression ends, so the reference kept
    // by the Builder stays valid throughout the build.
    return BuildWeaponModel(weaponName, ShapeOf(weaponName), SkinFor(weaponName));
}

WeaponModel BuildWeaponModel(std::string_view name, WeaponShape shape, const Skin& skin) {
    Builder b(skin);
    // There is no default: a shape without a case adds no parts, and the result is a model with an
    // empty mesh and no attachments.
    switch (shape) {
        case WeaponShape::Rifle:
            Rifle(b, name);
            break;
        case WeaponShape::MachineGun:
            MachineGun(b);
            break;
        case WeaponShape::Gatling:
            Gatling(b);
            break;
        case WeaponShape::SubMachineGun:
            SubMachineGun(b, name);
            break;
        case WeaponShape::Shotgun:
            Shotgun(b);
            break;
        case WeaponShape::SniperRifle:
            SniperRifle(b, name);
            break;
        case WeaponShape::Pistol:
            Pistol(b, name);
            break;
        case WeaponShape::Knife:
            Knife(b, name);
            break;
        case WeaponShape::Axe:
            Axe(b);
            break;
        case WeaponShape::Shovel:
            Shovel(b);
            break;
        case WeaponShape::Club:
            Club(b);
            break;
        case WeaponShape::Grenade:
        case WeaponShape::SmokeGrenade:
        case WeaponShape::Flashbang:
            Grenade(b, shape);
            break;
    }
    return b.Finish(name, shape);
}

// Returns nullptr when the model lacks the point, for example "muzzle" on a knife, so callers must
// check. The pointer refers into `attachments` and is valid only while the model exists and that
// list is unchanged.
const Attachment* WeaponModel::Find(std::string_view attachment) const {
    for (const Attachment& a : attachments) {
        if (a.name == attachment) return &a;
    }
    return nullptr;
}

}  // namespace art
