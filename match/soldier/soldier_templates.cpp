/*
 * Registers what the soldier content files refer to by name: pictures, a material, component
 * types, the rig generator and one variant per model and team. GenerateRig and CheckSoldierTree
 * are only handed to the engine here and run when a file is built or checked. GenerateRig fetches
 * its material by name, so RegisterPictures has to come before the first model is made.
 */
#include "match/soldier/soldier_templates.h"

#include <memory>
#include <string>

#include "content/art/library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_components.h"
#include "engine/render/components.h"
#include "engine/render/resources.h"
#include "match/soldier/minimap_follow.h"
#include "match/soldier/model_meshes.h"
#include "match/soldier/rig.h"
#include "match/soldier/soldier_layout.h"

namespace soldier {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using nlohmann::json;
namespace render = engine::render;

namespace {

// Pictures of the art library the soldier's sprites name, as renderer images.
constexpr const char* kSoldierPictures[] = {"MuzzleFlash_0", "Minimap_Self_Dead", "Minimap_Self",
                                            "Minimap_Mate_Dead", "Minimap_Mate"};
constexpr const char* kOutlinePicture = "Soldier_Outline";
constexpr const char* kMaterial = "Soldier";

// A white rectangle outline, tinted by whoever shows the outline box.
render::ImagePtr OutlineImage() {
    // Only a frame two pixels thick is written: columns 0, 1, 30, 31 and rows 0, 1, 62, 63. The
    // inner 28 by 60 pixels stay as a new Image has them.
    auto img = std::make_shared<engine::Image>(32, 64);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            if (x < 2 || y < 2 || x >= img->width - 2 || y >= img->height - 2)
                img->SetPixel(x, y, engine::Color::white());
    return img;
}

render::MaterialPtr SoldierMaterial() {
    auto m = std::make_shared<render::Material>();
    m->name = kMaterial;
    m->useVertexColors = true;
    return m;
}

void RegisterPictures() {
    for (const char* name : kSoldierPictures) {
        // A name that is already registered keeps its image, which makes repeated calls harmless.
        // A picture the art library lacks is skipped without a message.
        if (render::Library::FindImage(name)) continue;
        if (const engine::Image* found = art::Library::Get().FindImage(name))
            render::Library::RegisterImage(name, std::make_shared<const engine::Image>(*found));
    }
    if (!render::Library::FindImage(kOutlinePicture))
        render::Library::RegisterImage(kOutlinePicture, OutlineImage());
    if (!render::Library::FindMaterial(kMaterial))
        render::Library::RegisterMaterial(kMaterial, SoldierMaterial());
}

// { "generate": "SoldierRig", "model": "刀锋", "team": "GR", "layer": 9, "parts": true }: the
// bones of that model below the entry's parent, and with "parts" the model's meshes on them.
void GenerateRig(Scene& scene, Transform* parent, const json& entry) {
    const std::string model = engine::ReadString(entry, "model");
    const std::string team = engine::ReadString(entry, "team");
    const int layer = engine::ReadInt(entry, "layer", kSoldierLayer);
    const art::SoldierModel& body = art::Library::Get().GetSoldierModel(model, team);
    RigBones rig = BuildRig(scene, parent, body, layer);
    // Bones alone are the default; an entry must set "parts" to get anything visible.
    if (!engine::ReadBool(entry, "parts", false)) return;
    render::MaterialPtr material = render::Library::FindMaterial(kMaterial);
    for (const ModelPart& part : ModelParts(model, team)) {
        // Parts name their bone by its own name, not by a path. A part whose bone this body lacks
        // is dropped and the rest are still made.
        Transform* bone = rig.Bone(part.bone);
        if (!bone) continue;
        GameObject* go = scene.CreateGameObject(part.name, bone);
        go->set_layer(layer);
        go->AddComponent<render::MeshFilter>()->set_mesh(part.mesh);
        go->AddComponent<render::MeshRenderer>()->set_sharedMaterial(material);
    }
}

const char* const kSoldierPaths[] = {
    kFpCam,           kMainCamera,          kSeeThroughCamera, kNameProbe,
    kWeaponCamera,    kWeaponCameraCamera,  kWeaponRoot,       kMuzzle,
    kMuzzleFlash,     kWeaponSound,         kWeaponSound1,     kHitFx,
    kMinimapCamera,   kMinimapMarkerCamera, kMinimapMarker,    kPointLookat,
    kEspBox,          kDamageLookat,        kWeapon3PPoint,    kPlayerModelHolder,
    kAimAssistTarget, kVoiceSource,         kFootSource,       kSkeleton,
};

}  // namespace

// A null soldier counts as lacking everything: it yields 35 problems, 24 for the fixed paths and
// 11 for the hit boxes, under the template's name, for example "Soldier/fpCam/Camera".
void CheckSoldierTree(GameObject* soldier, std::vector<engine::LoadError>& problems) {
    const std::string root = soldier ? soldier->name() : kSoldierTemplate;
    auto expect = [&](const std::string& path) {
        if (!soldier || !soldier->transform()->Find(path))
            problems.push_back({"", root + "/" + path, "", "missing (the game looks it up)"});
    };
    for (const char* path : kSoldierPaths) expect(path);
    for (const HitBoxLayout& box : kHitBoxes) expect(HitBoxPath(box));
}

void RegisterSoldierTemplates() {
    // The engine parts the files name, also where their systems are not installed (tests, tools).
    auto& registry = engine::ComponentRegistry::Get();
    render::RegisterComponents();
    engine::audio::RegisterAudioComponents();
    // The Has tests leave a type alone if its own system registered it earlier.
    if (!registry.Has("NavMeshAgent")) registry.Register<engine::nav::NavMeshAgent>("NavMeshAgent");
    if (!registry.Has("NavMeshObstacle")) registry.Register<engine::nav::NavMeshObstacle>("NavMeshObstacle");
    if (!registry.Has("MinimapFollow")) registry.Register<MinimapFollow>("MinimapFollow");
    RegisterPictures();
    engine::Resources::RegisterGenerator("SoldierRig", GenerateRig);
    // Eight models times two teams give the 16 names, all bound to the one file "SoldierModel";
    // the two parameters tell them apart.
    for (const char* model : kModelNames)
        for (const char* team : kTeams)
            engine::Resources::RegisterVariant(ModelTemplateName(model, team), "SoldierModel",
                                               {{"model", model}, {"team", team}});
    // The flag outlives the call, so the check is added once however often this function runs.
    static bool checked = false;
    if (!checked) engine::Resources::RegisterCheck(kSoldierTemplate, CheckSoldierTree);
    checked = true;
}

}  // namespace soldier
