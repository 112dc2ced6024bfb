/*
 * Copies weapon meshes, arms and pictures out of the art library into the renderer's library,
 * under the names that templates use. Registering a weapon sets up the shared materials, splits
 * its model into a skinned and a bare part, builds the skin material and adds the arms of its
 * shape. Pictures can also be registered alone or by walking a JSON description. Each step first
 * looks whether its result is already there, so repeated calls are cheap.
 */
#include "combat/catalogue/weapon_art.h"

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "content/art/arm_models.h"
#include "content/art/library.h"
#include "engine/render/resources.h"

namespace combat {

namespace {

namespace render = engine::render;

constexpr const char* kPartsMaterial = "WeaponParts";
constexpr const char* kGlowMaterial = "WeaponGlow";

void RegisterSharedMaterials() {
    // The two shared materials are registered together, so finding the first one stands for both.
    if (render::Library::FindMaterial(kPartsMaterial)) return;
    auto parts = std::make_shared<render::Material>();
    parts->name = kPartsMaterial;
    render::Library::RegisterMaterial(kPartsMaterial, parts);
    auto glow = std::make_shared<render::Material>();
    glow->name = kGlowMaterial;
    glow->emission = {0.6f, 0.6f, 0.6f, 1};
    render::Library::RegisterMaterial(kGlowMaterial, glow);
}

// Keeps every vertex and replaces only the index list with the range from `first` up to but not
// including `end`, so no index needs renumbering. With 900 skinned indices out of 1200, the skin
// takes 0 to 899 and the parts 900 to 1199.
std::shared_ptr<const engine::MeshData> Slice(const engine::MeshData& mesh, size_t first, size_t end) {
    auto out = std::make_shared<engine::MeshData>(mesh);
    out->indices.assign(mesh.indices.begin() + static_cast<std::ptrdiff_t>(first),
                        mesh.indices.begin() + static_cast<std::ptrdiff_t>(end));
    return out;
}

void RegisterArms(art::WeaponShape shape) {
    const std::string prefix = "Arms_" + std::string(art::ShapeName(shape)) + "_";
    // The loops below register ManGR last, so its presence means that all four arm meshes of this
    // shape exist.
    if (render::Library::FindMesh(prefix + "ManGR")) return;
    for (art::Gender gender : {art::Gender::Woman, art::Gender::Man})
        for (const char* team : {"BL", "GR"})
            render::Library::RegisterMesh(
                prefix + (gender == art::Gender::Woman ? "Woman" : "Man") + team,
                std::make_shared<const engine::MeshData>(art::BuildWeaponArms(shape, gender, team)));
}

}  // namespace

void RegisterArtPicture(std::string_view name) {
    // A name the art library does not have registers nothing, and a later call looks for it again.
    if (render::Library::FindImage(name)) return;
    if (const engine::Image* image = art::Library::Get().FindImage(name))
        render::Library::RegisterImage(std::string(name), std::make_shared<const engine::Image>(*image));
}

void RegisterArtPicturesIn(const nlohmann::json& desc) {
    // Descends through objects and arrays to any depth; a "sprite" that is not a string is not
    // registered but is still searched.
    if (desc.is_object()) {
        for (const auto& [key, value] : desc.items()) {
            if (key == "sprite" && value.is_string()) RegisterArtPicture(value.get<std::string>());
            RegisterArtPicturesIn(value);
        }
    } else if (desc.is_array()) {
        for (const auto& e : desc) RegisterArtPicturesIn(e);
    }
}

void RegisterWeaponArt(const std::string& weapon, bool premiumParts) {
    // Premium parts are tracked apart from the meshes because a later call may ask for them after
    // the weapon was registered without.
    static std::set<std::string> meshes, premium;
    RegisterSharedMaterials();
    // The renderer's library may have been emptied since (tests do): look again.
    if (!render::Library::FindMesh("Weapon_" + weapon + "_Skin")) meshes.erase(weapon);
    if (meshes.insert(weapon).second) {
        const art::WeaponModel& model = art::Library::Get().GetWeaponModel(weapon);
        const size_t skinned = model.skinnedIndexCount;
        render::Library::RegisterMesh("Weapon_" + weapon + "_Skin", Slice(model.mesh, 0, skinned));
        render::Library::RegisterMesh("Weapon_" + weapon + "_Parts",
                                      Slice(model.mesh, skinned, model.mesh.indices.size()));
        auto skin = std::make_shared<render::Material>();
        skin->name = "Weapon_" + weapon + "_Skin";
        // Must come before the look-up on the next line, which finds the picture only once it is
        // registered.
        RegisterArtPicture("Skin_" + weapon);
        skin->mainTexture = render::Library::FindImage("Skin_" + weapon);
        skin->useVertexColors = false;
        render::Library::RegisterMaterial(skin->name, skin);
        RegisterArms(model.shape);
        // The meshes are being registered anew, so the premium parts are forgotten too and get
        // registered again when asked for.
        premium.erase(weapon);
    }
    // The insert runs only when premium parts are asked for, so a plain call does not mark them as
    // done.
    if (premiumParts && premium.insert(weapon).second)
        render::Library::RegisterMesh("Weapon_" + weapon + "_VVIP", std::make_shared<const engine::MeshData>(
                                                                        art::BuildPremiumParts(weapon)));
}

}  // namespace combat
