/*
 * Builds the art library's primitives, weapons, soldiers and props and measures the resulting
 * geometry. Two shared helpers do most of the mesh checking: IsSound compares indices, attribute
 * counts, normal lengths and winding within a mesh, and SignedVolume tells whether a closed mesh
 * is turned outward. Primitives are appended to local meshes and compared with textbook volumes,
 * while catalogue models are mostly fetched by name through the Library singleton. Named
 * attachments, bones and parts are looked up first and asserted present, because the position and
 * mesh checks that follow read through the result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/art/library.h"
#include "content/art/mesh_builder.h"
#include "content/art/props.h"
#include "content/art/soldier_models.h"
#include "content/art/weapon_models.h"
#include "mesh_check.h"

namespace {

using art_test::IsSound;
using art_test::SignedVolume;
using engine::MeshData;
using engine::Vector3;

constexpr float kPi = engine::Mathf::PI;

// A mesh whose winding and normals are both turned inward still passes IsSound, since the two
// agree with each other. Each case therefore also needs a positive signed volume close to that of
// the ideal solid.
TEST(Primitives, AreClosedSoundAndFaceOutward) {
    const engine::Color c{1, 1, 1, 1};
    struct Case {
        const char* name;
        std::function<void(MeshData&)> build;
        float volume;     // of the ideal solid
        float tolerance;  // facets make round solids a little smaller
    };
    // Runs counter-clockwise with y up, so the extrusion case passes it through reverse iterators
    // to get the clockwise order. Its area is 2 x 2 less the 1 x 1 notch, which is 3, and a
    // thickness of 0.5 gives the expected volume of 1.5.
    const std::vector<engine::Vector2> notched = {{0, 0},    {2, 0},    {2, 2},    {1.5f, 2},
                                                  {1.5f, 1}, {0.5f, 1}, {0.5f, 2}, {0, 2}};
    // The capsule's height of 3 includes both caps: with radius 0.5 the straight part is 3 - 1 = 2
    // long, and the two caps add one full sphere. The frustum uses pi * h * (r1² + r1 * r2 + r2²)
    // / 3, and the torus 2 * pi² * R * r². A 32-sided polygon inscribed in a circle has about 0.6%
    // less area than the circle, which fits within the 2% allowed to the cylinder.
    const Case cases[] = {
        {"box",
         [&](MeshData& m) {
             art::AddBox(m, {1, 2, 3}, c);
         },
         6.0f, 0.001f},
        {"cylinder", [&](MeshData& m) { art::AddCylinder(m, 1, 1, 2, 32, c); }, 2 * kPi, 0.02f},
        {"cone", [&](MeshData& m) { art::AddCylinder(m, 1, 0, 3, 32, c); }, kPi, 0.02f},
        {"frustum", [&](MeshData& m) { art::AddCylinder(m, 0.5f, 1, 1, 32, c); },
         kPi * (0.25f + 0.5f + 1) / 3, 0.02f},
        {"sphere", [&](MeshData& m) { art::AddSphere(m, 1, 32, c); }, 4 * kPi / 3, 0.04f},
        {"capsule", [&](MeshData& m) { art::AddCapsule(m, 0.5f, 3, 32, c); },
         kPi * 0.25f * 2 + 4 * kPi * 0.125f / 3, 0.04f},
        {"torus", [&](MeshData& m) { art::AddTorus(m, 2, 0.5f, 48, 16, c); }, 2 * kPi * kPi * 2 * 0.25f,
         0.03f},
        // a concave outline (a 2 x 2 square with a 1 x 1 notch), given clockwise, extruded 0.5 thick
        {"extrusion",
         [&](MeshData& m) {
             art::AddExtrusion(m, {notched.rbegin(), notched.rend()}, 0.5f, c);
         },
         1.5f, 0.001f},
        // a placed primitive keeps facing outward (rotation, scale, translation)
        {"placed box",
         [&](MeshData& m) {
             // Rotation and translation leave the volume of a closed mesh unchanged, so only the
             // scale counts: a unit box stretched by 2 along one axis has volume 2.
             art::AddBox(m, {1, 1, 1}, c, art::Place({5, 1, -2}, {30, 45, 10}, {2, 1, 1}));
         },
         2.0f, 0.001f},
    };
    for (const Case& k : cases) {
        // A fresh mesh for each case, because the builders add to what the mesh already holds and
        // the volumes would otherwise pile up.
        MeshData m;
        k.build(m);
        EXPECT_TRUE(IsSound(m)) << k.name;
        const float v = SignedVolume(m);
        EXPECT_GT(v, 0) << k.name << " faces inward";
        // The tolerance is relative, plus a small absolute allowance for rounding. For the box it
        // is 6 * 0.001 + 0.0001 = 0.0061.
        EXPECT_NEAR(v, k.volume, k.volume * k.tolerance + 1e-4f) << k.name;
    }
}

TEST(Primitives, WindingMatchesTheEngineNormals) {
    // The engine recomputes normals from the winding; ours must agree with what it finds.
    MeshData m;
    art::AddBox(m, {1, 1, 1}, {1, 1, 1, 1}, art::Place({0, 0, 0}, {10, 20, 30}));
    // Placed at x = 2 so that the sphere stays clear of the box around the origin; both share one
    // mesh, which also exercises appending to a mesh that is not empty.
    art::AddSphere(m, 0.5f, 12, {1, 1, 1, 1}, art::Place({2, 0, 0}));
    // The recalculation runs on a copy, so the builders' own normals remain in m for the
    // comparison.
    MeshData recomputed = m;
    recomputed.RecalculateNormals();
    for (size_t i = 0; i < m.normals.size(); ++i) {
        if (recomputed.normals[i].sqrMagnitude() == 0)
            continue;  // a seam copy of a pole that no triangle uses
        // For unit vectors a dot product above 0.5 means less than 60 degrees apart. That leaves
        // room for the difference between a smooth normal and one averaged from facets, yet
        // rejects a flipped one.
        EXPECT_GT(Vector3::Dot(m.normals[i], recomputed.normals[i]), 0.5f) << "vertex " << i;
    }
}

TEST(WeaponModels, EveryCatalogueWeaponIsSoundWithItsAttachments) {
    ASSERT_EQ(art::WeaponCatalogue().size(), 76u);
    for (const art::WeaponEntry& entry : art::WeaponCatalogue()) {
        const art::WeaponModel& w = art::Library::Get().GetWeaponModel(entry.name);
        const std::string name(entry.name);
        ASSERT_TRUE(IsSound(w.mesh)) << name;
        // The skinned part must exist, fit inside the index list and consist of whole triangles; a
        // count that is not a multiple of three would cut a triangle in two.
        EXPECT_GT(w.skinnedIndexCount, 0u) << name;
        EXPECT_LE(w.skinnedIndexCount, w.mesh.indices.size()) << name;
        EXPECT_EQ(w.skinnedIndexCount % 3, 0u) << name;
        Vector3 lo, hi;
        w.mesh.Bounds(lo, hi);
        ASSERT_NE(w.Find("grip"), nullptr) << name;
        // The attachments a model must have depend on its slot, while the length limits below
        // depend on its shape. A Minor weapon that is not pistol-shaped would have to meet the
        // long-gun limits.
        switch (art::SlotOf(entry.shape)) {
            case art::SlotKind::Main:
            case art::SlotKind::Minor: {
                ASSERT_NE(w.Find("muzzle"), nullptr) << name;
                ASSERT_NE(w.Find("magazine"), nullptr) << name;
                // the barrel points along +Z: the muzzle is the front of the gun
                EXPECT_GT(w.Find("muzzle")->position.z, hi.z - 0.03f) << name;
                // Length is measured along Z, the barrel axis. The two ranges do not overlap: a
                // model 0.45 long fails as a pistol and as a long gun.
                const float length = hi.z - lo.z;
                if (entry.shape == art::WeaponShape::Pistol) {
                    EXPECT_GT(length, 0.15f) << name;
                    EXPECT_LT(length, 0.4f) << name;
                } else {
                    EXPECT_GT(length, 0.5f) << name;
                    EXPECT_LT(length, 1.6f) << name;
                }
                if (entry.shape == art::WeaponShape::SniperRifle) {
                    EXPECT_NE(w.Find("scope"), nullptr) << name;
                }
                break;
            }
            case art::SlotKind::Melee:
                ASSERT_NE(w.Find("tip"), nullptr) << name;
                break;
            case art::SlotKind::Grenade:
                ASSERT_NE(w.Find("pin"), nullptr) << name;
                EXPECT_LT(hi.y - lo.y, 0.2f) << name;
                break;
        }
        // Attachments may lie at most 0.01 beyond the mesh along Z; their X and Y are left
        // unchecked.
        for (const art::Attachment& a : w.attachments) {
            EXPECT_GE(a.position.z, lo.z - 0.01f) << name << " " << a.name;
            EXPECT_LE(a.position.z, hi.z + 0.01f) << name << " " << a.name;
        }
    }
}

TEST(WeaponModels, ThirdPersonNameGivesTheSameModel) {
    auto& lib = art::Library::Get();
    // Addresses are compared rather than contents, so both names must lead to one stored model and
    // not to two equal copies.
    EXPECT_EQ(&lib.GetWeaponModel("AK47_3P"), &lib.GetWeaponModel("AK47"));
    EXPECT_EQ(lib.FindMesh("AK47_3P"), &lib.GetWeaponMesh("AK47"));
}

TEST(SoldierModels, BonesCarryTheNamesTheGameLooksUp) {
    for (const art::SoldierEntry& entry : art::SoldierCatalogue()) {
        for (const char* team : {"GR", "BL"}) {
            const art::SoldierModel& s = art::Library::Get().GetSoldierModel(entry.name, team);
            const std::string what = std::string(entry.name) + team;
            EXPECT_EQ(s.gender, entry.gender) << what;
            const int hand = s.FindBone("M-bone R Hand");
            // Stops here if the bone is absent, since the index is passed on to BonePath and
            // BoneToModel.
            ASSERT_GE(hand, 0) << what;
            // The whole path is pinned, so renaming or reparenting any bone between the root and
            // the hand fails here even if the hand keeps its own name.
            EXPECT_EQ(s.BonePath(hand),
                      "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/"
                      "M-bone R UpperArm/M-bone R Forearm/M-bone R Hand");
            EXPECT_EQ(s.BonePath(s.FindBone("上半身BOX")), "Scene Root/M-bone/上半身BOX");
            EXPECT_EQ(s.BonePath(s.FindBone("下半身BOX")), "Scene Root/M-bone/下半身BOX");
            // the right hand is on the soldier's right (+X), at about hip height
            const Vector3 handPos = s.BoneToModel(hand).MultiplyPoint3x4({0, 0, 0});
            EXPECT_GT(handPos.x, 0.1f) << what;
            for (const char* part : {"Head", "Helmet", "Torso", "Vest", "UpperArm_L", "LowerArm_R", "Hand_R",
                                     "UpperLeg_L", "LowerLeg_R", "Foot_L"}) {
                const art::ModelPart* p = s.FindPart(part);
                ASSERT_NE(p, nullptr) << what << " " << part;
                EXPECT_TRUE(IsSound(p->mesh)) << what << " " << part;
            }
            // Height is measured on the assembled rest pose rather than on single parts, so a
            // misplaced part that moves the lowest or highest point shows up here.
            const MeshData body = s.RestPoseMesh();
            Vector3 lo, hi;
            body.Bounds(lo, hi);
            EXPECT_NEAR(lo.y, 0.0f, 0.01f) << what << " stands on the ground";
            EXPECT_GT(hi.y, 1.6f) << what;
            EXPECT_LT(hi.y, 1.95f) << what;
        }
    }
}

TEST(SoldierModels, TeamsAndModelsLookDifferent) {
    // The first pair varies only the team and the second only the model, so each inequality can be
    // put down to one input.
    const auto a = art::LookOf("刀锋", "GR"), b = art::LookOf("刀锋", "BL"), c = art::LookOf("灵狐者", "GR");
    EXPECT_NE(a.team, b.team);
    EXPECT_NE(a.uniform, c.uniform);
    EXPECT_EQ(art::BuildSoldierModel("夜玫瑰", "GR").gender, art::Gender::Woman);
}

TEST(Props, StandOnTheGroundAndAreSound) {
    for (const std::string& name : art::PropNames()) {
        const MeshData* m = art::Library::Get().FindMesh(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(IsSound(*m)) << name;
        Vector3 lo, hi;
        m->Bounds(lo, hi);
        EXPECT_NEAR(lo.y, 0.0f, 0.02f) << name;
        // The sum of the two X bounds is twice the centre's offset, so a tolerance of 0.1 lets the
        // centre lie up to 0.05 from zero.
        EXPECT_NEAR(lo.x + hi.x, 0.0f, 0.1f) << name << " is centred";
    }
    // An unknown name is reported differently by the two calls: BuildProp returns an empty mesh,
    // FindMesh a null pointer.
    EXPECT_TRUE(art::BuildProp("NoSuchProp").empty());
    EXPECT_EQ(art::Library::Get().FindMesh("NoSuchProp"), nullptr);
}

}  // namespace
