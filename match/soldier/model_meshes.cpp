/*
 * Builds the mesh parts of a soldier model for a team, each tied to a bone by name, and keeps them
 * for later requests. A request first looks in the cache; on a miss the library's body parts are
 * copied and recoloured, the model's own headgear and kit are added, and the parts that hold
 * geometry are handed out. Body parts refer to their bone by index and kit parts by text, so both
 * end as a name. Everything is gathered in one part list, which is used up by its final step.
 */
#include "match/soldier/model_meshes.h"

#include <map>

#include "content/art/library.h"
#include "content/art/mesh_builder.h"
#include "content/art/soldier_models.h"
#include "match/soldier/soldier_layout.h"

namespace soldier {

using art::AddBox;
using art::AddCapsule;
using art::AddCylinder;
using art::AddSphere;
using art::Place;
using engine::Color;
using engine::MeshData;

namespace {

constexpr const char* kHeadBone = "M-bone Head";
constexpr const char* kChestBone = "M-bone Spine1";

// Scales only red, green and blue; the result is fully opaque whatever alpha came in.
Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, 1};
}

// Compares within 0.002 per channel and ignores alpha, so a colour that differs only by rounding
// still matches: 0.500 and 0.501 do, 0.500 and 0.503 do not.
bool SameColor(const Color& a, const Color& b) {
    auto near = [](float x, float y) { return x - y < 0.002f && y - x < 0.002f; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b);
}

// Builds one model's parts, adding meshes through `add(name, bone)`.
class PartList {
  public:
    // The reference points into the vector, and the next Add may move its elements. Fill a mesh
    // completely before adding another part, as the kit code below does.
    MeshData& Add(std::string name, std::string bone) {
        meshes_.push_back({std::move(name), std::move(bone), {}});
        meshes_.back().mesh.name = meshes_.back().name;
        return meshes_.back().mesh;
    }
    std::vector<ModelPart> Finish() {
        std::vector<ModelPart> out;
        for (auto& m : meshes_) {
            // A part that got no geometry is left out. The other meshes are moved away, so the
            // list must not be used again after this.
            if (m.mesh.empty()) continue;
            out.push_back({m.name, m.bone, std::make_shared<const MeshData>(std::move(m.mesh))});
        }
        return out;
    }

  private:
    struct Pending {
        std::string name;
        std::string bone;
        MeshData mesh;
    };
    std::vector<Pending> meshes_;
};

// Headgear, faces and kit that set each model apart at a distance.
void AddModelKit(PartList& parts, std::string_view model, const art::SoldierLook& look, Color team,
                 float slim) {
    // One branch runs, and a name that matches none gets the last one, so no model leaves here
    // without headgear. `team` is the accent colour, not the library's team colour, so pieces
    // painted with it need no recolouring.
    if (model == "刀锋") {
        // Helmet with night-vision mount, balaclava.
        MeshData& h = parts.Add("Helmet", kHeadBone);
        // One sphere serves as the shell, scaled to 0.8 in height and 1.06 from front to back.
        AddSphere(h, 0.125f, 16, look.helmet, Place({0, 0.12f, 0}, {}, {1.0f, 0.8f, 1.06f}));
        AddBox(h, {0.06f, 0.05f, 0.05f}, Darker(look.helmet, 0.7f), Place({0, 0.19f, 0.12f}));
        for (float x : {-0.028f, 0.028f})
            AddCylinder(h, 0.018f, 0.02f, 0.07f, 10, look.accent, Place({x, 0.17f, 0.13f}, {90, 0, 0}));
        AddBox(h, {0.04f, 0.022f, 0.22f}, team, Place({0, 0.222f, 0}));
        MeshData& m = parts.Add("Mask", kHeadBone);
        AddBox(m, {0.175f, 0.085f, 0.06f}, look.gloves, Place({0, 0.03f, 0.085f}));
        AddCylinder(m, 0.06f, 0.06f, 0.07f, 12, look.gloves, Place({0, -0.07f, 0}));
    } else if (model == "新奥摩") {
        // Bush hat, beard, big pack.
        MeshData& h = parts.Add("Hat", kHeadBone);
        AddCylinder(h, 0.112f, 0.1f, 0.08f, 16, look.helmet, Place({0, 0.15f, 0}));
        AddCylinder(h, 0.2f, 0.19f, 0.014f, 20, Darker(look.helmet, 0.85f), Place({0, 0.15f, 0}));
        // At 0.114 the team band is just wider than the crown's 0.112, so it stands out instead of
        // lying inside the crown.
        AddCylinder(h, 0.114f, 0.114f, 0.024f, 16, team, Place({0, 0.158f, 0}));
        MeshData& b = parts.Add("Beard", kHeadBone);
        AddBox(b, {0.15f, 0.07f, 0.05f}, look.hair, Place({0, 0.0f, 0.09f}));
        MeshData& p = parts.Add("Pack", kChestBone);
        AddBox(p, {0.3f, 0.34f, 0.15f}, Darker(look.vest, 0.8f), Place({0, 0.0f, -0.2f}));
        AddCylinder(p, 0.07f, 0.07f, 0.3f, 12, look.uniform, Place({0.15f, 0.2f, -0.2f}, {0, 0, 90}));
    } else if (model == "新斯沃特") {
        // Heavy helmet with visor, armour plates, shoulder guards.
        MeshData& h = parts.Add("Helmet", kHeadBone);
        AddSphere(h, 0.14f, 16, look.helmet, Place({0, 0.12f, -0.005f}, {}, {1.0f, 0.85f, 1.08f}));
        AddBox(h, {0.2f, 0.09f, 0.02f}, Color{0.1f, 0.12f, 0.16f, 1}, Place({0, 0.1f, 0.14f}, {-10, 0, 0}));
        for (float x : {-0.135f, 0.135f}) AddBox(h, {0.02f, 0.05f, 0.12f}, team, Place({x, 0.12f, 0}));
        MeshData& a = parts.Add("Armour", kChestBone);
        AddBox(a, {0.44f, 0.34f, 0.31f}, look.vest, Place({0, 0.03f, 0}));
        AddBox(a, {0.3f, 0.2f, 0.03f}, Darker(look.vest, 0.75f), Place({0, 0.04f, 0.16f}));
        for (const char side : {'L', 'R'}) {
            // The side letter completes both names: 'L' gives "Guard_L" on "M-bone L UpperArm".
            MeshData& s =
                parts.Add(std::string("Guard_") + side, std::string("M-bone ") + side + " UpperArm");
            AddBox(s, {0.14f, 0.09f, 0.14f}, look.vest, Place({0, -0.02f, 0}));
        }
    } else if (model == "新赛斯") {
        // Beret worn to the side, sunglasses, headset.
        MeshData& h = parts.Add("Beret", kHeadBone);
        AddSphere(h, 0.116f, 16, look.helmet,
                  Place({0.02f, 0.16f, -0.005f}, {0, 0, -12}, {1.12f, 0.42f, 1.05f}));
        AddBox(h, {0.035f, 0.035f, 0.012f}, team, Place({-0.05f, 0.17f, 0.1f}));
        MeshData& g = parts.Add("Glasses", kHeadBone);
        AddBox(g, {0.18f, 0.032f, 0.016f}, Color{0.03f, 0.03f, 0.04f, 1}, Place({0, 0.1f, 0.114f}));
        AddBox(g, {0.03f, 0.06f, 0.06f}, Color{0.1f, 0.1f, 0.1f, 1}, Place({0.105f, 0.07f, 0.0f}));
        AddCylinder(g, 0.008f, 0.008f, 0.1f, 6, Color{0.1f, 0.1f, 0.1f, 1},
                    Place({0.1f, 0.05f, 0.02f}, {90, -25, 0}));
    } else if (model == "夜玫瑰") {
        // Long hair to the shoulders with a band.
        MeshData& h = parts.Add("Hair", kHeadBone);
        AddSphere(h, 0.114f, 16, look.hair, Place({0, 0.1f, -0.015f}, {}, {1.02f, 0.97f, 1.04f}));
        AddBox(h, {0.21f, 0.3f, 0.07f}, look.hair, Place({0, -0.03f, -0.085f}));
        for (float x : {-0.1f, 0.1f}) AddBox(h, {0.03f, 0.22f, 0.06f}, look.hair, Place({x, 0.0f, 0.0f}));
        AddCylinder(h, 0.116f, 0.116f, 0.022f, 16, look.accent, Place({0, 0.14f, -0.01f}, {-20, 0, 0}));
    } else if (model == "灵狐者") {
        // Hood with a point, scarf.
        MeshData& h = parts.Add("Hood", kHeadBone);
        AddSphere(h, 0.137f, 16, look.uniform, Place({0, 0.1f, -0.04f}, {}, {1.0f, 1.05f, 1.05f}));
        AddCylinder(h, 0.07f, 0.0f, 0.14f, 12, look.uniform, Place({0, 0.12f, -0.15f}, {-115, 0, 0}));
        MeshData& s = parts.Add("Scarf", kHeadBone);
        AddCylinder(s, 0.08f, 0.075f, 0.06f, 14, look.accent, Place({0, -0.08f, 0}));
        AddBox(s, {0.05f, 0.16f, 0.02f}, look.accent, Place({0.04f, -0.14f, 0.07f}));
    } else if (model == "猎狐者") {
        // Beret and ponytail.
        MeshData& h = parts.Add("Hair", kHeadBone);
        AddSphere(h, 0.112f, 16, look.hair, Place({0, 0.1f, -0.015f}, {}, {1.0f, 0.95f, 1.02f}));
        AddCapsule(h, 0.036f, 0.24f, 10, look.hair, Place({0, 0.0f, -0.125f}, {20, 0, 0}));
        MeshData& b = parts.Add("Beret", kHeadBone);
        AddSphere(b, 0.117f, 16, look.helmet, Place({0, 0.145f, -0.005f}, {-8, 0, 0}, {1.08f, 0.5f, 1.06f}));
        AddBox(b, {0.045f, 0.03f, 0.012f}, team, Place({0.05f, 0.16f, 0.105f}));
    } else {
        // 猎狐者-X and anything unknown: cap, half mask, two tails.
        MeshData& h = parts.Add("Hair", kHeadBone);
        AddSphere(h, 0.112f, 16, look.hair, Place({0, 0.1f, -0.015f}, {}, {1.0f, 0.95f, 1.02f}));
        // The tilt changes sign with the side, so the two tails mirror each other: -12 degrees at
        // x = 0.095 and 12 at x = -0.095.
        for (float x : {-0.095f, 0.095f})
            AddCapsule(h, 0.032f, 0.22f, 10, look.hair,
                       Place({x, -0.01f, -0.07f}, {15, 0, x > 0 ? -12.0f : 12.0f}));
        MeshData& c = parts.Add("Cap", kHeadBone);
        AddSphere(c, 0.117f, 16, look.helmet, Place({0, 0.15f, 0}, {}, {1.0f, 0.55f, 1.05f}));
        AddBox(c, {0.16f, 0.014f, 0.1f}, Darker(look.helmet, 0.8f), Place({0, 0.135f, 0.13f}, {-8, 0, 0}));
        AddBox(c, {0.12f, 0.03f, 0.012f}, team, Place({0, 0.19f, 0.105f}));
        MeshData& m = parts.Add("Mask", kHeadBone);
        AddBox(m, {0.15f, 0.06f, 0.045f}, look.accent, Place({0, 0.02f, 0.1f}));
    }
    // Team marks everybody wears: arm bands and a patch on the back.
    for (const char side : {'L', 'R'}) {
        // The radius shrinks with the slimmer models: 0.064 * 0.88 is about 0.056.
        MeshData& band =
            parts.Add(std::string("Armband_") + side, std::string("M-bone ") + side + " UpperArm");
        AddCylinder(band, 0.064f * slim, 0.064f * slim, 0.06f, 12, team, Place({0, -0.13f, 0}));
    }
    MeshData& patch = parts.Add("TeamPatch", kChestBone);
    // Width and distance behind the bone both shrink with `slim`, at 0.88 to about 0.194 and
    // 0.119, while the height stays, so the patch follows a narrower back.
    AddBox(patch, {0.22f * slim, 0.15f, 0.02f}, team, Place({0, 0.06f, -0.135f * slim}));
}

std::vector<ModelPart> BuildParts(std::string_view model, std::string_view team) {
    const art::SoldierModel& body = art::Library::Get().GetSoldierModel(model, team);
    const art::SoldierLook look = art::LookOf(model, team);
    const Color accent = TeamAccent(team);
    const Color artTeam = art::TeamColor(team);
    // Only the arm bands and the back patch use this; the kit pieces have fixed sizes.
    const float slim = IsWomanModel(model) ? 0.88f : 1.0f;
    PartList parts;
    for (const art::ModelPart& p : body.parts) {
        // Headgear and hair come from the model's own kit below.
        if (p.name == "Helmet" || p.name == "Hair") continue;
        // A part without a valid bone index has nothing to hang on, and the lookup below would
        // read outside the bone list.
        if (p.bone < 0 || p.bone >= static_cast<int>(body.bones.size())) continue;
        MeshData& mesh = parts.Add(p.name, body.bones[static_cast<size_t>(p.bone)].name);
        // A copy, so the recolouring leaves the library's own mesh alone. The assignment also
        // overwrites the name Add set, hence the line after it.
        mesh = p.mesh;
        mesh.name = p.name;
        // Vertices in the library's team colour take the accent but keep their alpha; other
        // colours stay as they are.
        for (Color& c : mesh.colors)
            if (SameColor(c, artTeam)) c = {accent.r, accent.g, accent.b, c.a};
    }
    AddModelKit(parts, model, look, accent, slim);
    return parts.Finish();
}

}  // namespace

Color TeamAccent(std::string_view team) {
    // Any text other than "BL" gets the green, not just "GR".
    return team == "BL" ? Color{0.16f, 0.42f, 0.95f, 1} : Color{0.42f, 0.6f, 0.14f, 1};
}

const std::vector<ModelPart>& ModelParts(std::string_view model, std::string_view team) {
    static std::map<std::string, std::vector<ModelPart>, std::less<>> cache;
    const std::string key = ModelTemplateName(model, team);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, BuildParts(model, team)).first;
    // The reference stays good for later callers: a std::map does not move its entries when it
    // grows, and nothing here erases one.
    return it->second;
}

}  // namespace soldier
