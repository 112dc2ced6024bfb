#include "match/soldier/soldier_templates.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "content/art/library.h"
#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/audio/components.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "match/soldier/behaviours.h"
#include "match/soldier/minimap_follow.h"
#include "match/soldier/model_meshes.h"
#include "match/soldier/rig.h"
#include "match/soldier/soldier_layout.h"

namespace soldier {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using nlohmann::json;
namespace render = engine::render;

namespace {

GameObject* Child(Scene& scene, Transform* parent, const std::string& name, Vector3 position = {},
                  int layer = kSoldierLayer) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->set_layer(layer);
    go->transform()->set_localPosition(position);
    return go;
}

// Builds under an inactive holder, so no component wakes before the object is complete, then
// moves the result under `parent`, which wakes it when `parent` is active.
template <class Build>
GameObject* BuildInactive(Scene& scene, Transform* parent, Build build) {
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    GameObject* root = build(holder->transform());
    if (root) root->transform()->SetParent(parent, false);
    scene.DestroyImmediate(holder);
    return root;
}

// Pictures of the art library as renderer images; copied once.
render::ImagePtr ArtImage(std::string_view name) {
    static std::map<std::string, render::ImagePtr, std::less<>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    render::ImagePtr image;
    if (const engine::Image* found = art::Library::Get().FindImage(name))
        image = std::make_shared<const engine::Image>(*found);
    cache.emplace(std::string(name), image);
    return image;
}

// A white rectangle outline, tinted by whoever shows the outline box.
render::ImagePtr OutlineImage() {
    static render::ImagePtr image = [] {
        auto img = std::make_shared<engine::Image>(32, 64);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                if (x < 2 || y < 2 || x >= img->width - 2 || y >= img->height - 2)
                    img->SetPixel(x, y, engine::Color::white());
        return render::ImagePtr(img);
    }();
    return image;
}

render::MaterialPtr SoldierMaterial() {
    static render::MaterialPtr material = [] {
        auto m = std::make_shared<render::Material>();
        m->name = "Soldier";
        m->useVertexColors = true;
        return m;
    }();
    return material;
}

std::shared_ptr<const engine::anim::AnimatorController> SoldierController() {
    auto controller = engine::anim::AnimationLibrary::Get().FindController(kController);
    if (!controller) {
        static bool reported = false;
        if (!reported)
            engine::LogWarning("soldier: no animator controller 'Soldier'; the skeletons stand still");
        reported = true;
    }
    return controller;
}

engine::anim::Animator* AddAnimator(GameObject* go) {
    auto* animator = go->AddComponent<engine::anim::Animator>();
    animator->set_controller(SoldierController());
    return animator;
}

std::string PathFrom(const std::string& root, std::string_view path) {
    return root + "/" + std::string(path);
}

render::Camera* AddCamera(GameObject* go, unsigned mask, float depth, render::CameraClearFlags clear) {
    auto* cam = go->AddComponent<render::Camera>();
    cam->cullingMask = mask;
    cam->depth = depth;
    cam->clearFlags = clear;
    return cam;
}

engine::audio::AudioSource* AddSource(GameObject* go, float volume) {
    auto* source = go->AddComponent<engine::audio::AudioSource>();
    source->set_spatialBlend(1.0f);
    source->set_minDistance(2.0f);
    source->set_maxDistance(80.0f);
    source->set_volume(volume);
    return source;
}

void BuildCameras(Scene& scene, Transform* root, GameObject* fpCam) {
    GameObject* main = Child(scene, fpCam->transform(), "Camera");
    main->set_tag("MainCamera");
    auto* cam = AddCamera(main, kMainCameraMask, 0.0f, render::CameraClearFlags::Skybox);
    // Far enough that the user's own head, which stands around the eye, is never drawn.
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 800.0f;
    // Walls do not hide soldiers from this one; it is shown by the see-through assist.
    GameObject* ts = Child(scene, main->transform(), "CameraTS");
    ts->InitActiveSelf(false);
    AddCamera(ts, kSeeThroughCameraMask, 0.5f, render::CameraClearFlags::Depth)->nearClipPlane = 0.05f;
    Child(scene, fpCam->transform(), "Muzzle_static");

    GameObject* weaponCam = Child(scene, root, kWeaponCamera, {0, kEyeHeight, 0});
    GameObject* weaponView = Child(scene, weaponCam->transform(), "Camera");
    auto* wc = AddCamera(weaponView, kWeaponCameraMask, 1.0f, render::CameraClearFlags::Depth);
    wc->nearClipPlane = 0.01f;
    wc->farClipPlane = 20.0f;
    weaponView->AddComponent<render::ColorCurves>()->set_enabled(false);
    weaponView->AddComponent<render::VignetteAndChromaticAberration>()->set_enabled(false);
    weaponView->AddComponent<render::Bloom>()->set_enabled(false);

    auto topDown = [&](const char* name, unsigned mask, const char* texture, float depth,
                       engine::Color clear) {
        GameObject* go = Child(scene, root, name, {0, kMinimapCameraHeight, 0});
        go->transform()->set_rotation(engine::Quaternion::Euler(90, 0, 0));
        auto* c = AddCamera(go, mask, depth, render::CameraClearFlags::SolidColor);
        c->orthographic = true;
        c->orthographicSize = kMinimapSize;
        c->nearClipPlane = 1.0f;
        c->farClipPlane = kMinimapCameraHeight + 40.0f;
        c->backgroundColor = clear;
        c->targetTexture = render::RenderTexture::Named(texture, 256, 256);
        go->AddComponent<MinimapFollow>()->height = kMinimapCameraHeight;
    };
    topDown(kMinimapCamera, kMinimapCameraMask, kMinimapTexture, -10.0f, {0.1f, 0.12f, 0.14f, 1});
    topDown(kMinimapMarkerCamera, kMinimapMarkerCameraMask, kMinimapMarkerTexture, -9.0f, {0, 0, 0, 0});
}

void BuildWeaponRoot(Scene& scene, Transform* root, BehaviourFields& behaviours) {
    GameObject* weapon = Child(scene, root, kWeaponRoot, {kWeaponRootX, kWeaponRootY, kWeaponRootZ});
    weapon->transform()->set_localScale({2.458763f, kWeaponRootScale, kWeaponRootScale});
    GameObject* flash =
        Child(scene, weapon->transform(), "WeaponGunfireSprite", {0, 0.05f, 0.4f}, kFirstPersonWeaponLayer);
    flash->InitActiveSelf(false);
    auto* sprite = flash->AddComponent<render::Billboard>();
    sprite->sprite = ArtImage("MuzzleFlash_0");
    sprite->size = {0.12f, 0.12f};
    sprite->blend = render::BlendMode::Additive;
    Child(scene, weapon->transform(), "Muzzle");
    AddSource(Child(scene, root, kWeaponSound, {0.2f, 1.4f, 0.3f}), 1.0f);
    AddSource(Child(scene, root, kWeaponSound1, {0.2f, 1.4f, 0.3f}), 1.0f);
    Child(scene, root, kHitFx, {0, 1.3f, 0})->InitActiveSelf(false);

    const std::string s = kSoldierTemplate;
    behaviours.Attach(weapon, "WeaponFrame",
                      {{"Muzzle", PathFrom(s, kMuzzle)},
                       {"Muzzle_static", PathFrom(s, kNameProbe)},
                       {"SceneMainCamera", PathFrom(s, kMainCamera)},
                       {"WeaponCamera", PathFrom(s, kWeaponCameraCamera)},
                       {"WeaponSound", PathFrom(s, kWeaponSound)},
                       {"WeaponSound_1", PathFrom(s, kWeaponSound1)},
                       {"HitFx", PathFrom(s, kHitFx)},
                       {"MarkRadial_Mask", kShotMask},
                       {"MarkRadial_Mask_static", kNameProbeMask}});
}

void BuildMarkers(Scene& scene, Transform* root, BehaviourFields& behaviours) {
    GameObject* marker =
        Child(scene, root, kMinimapMarker, {0, kMinimapMarkerHeight, 0}, kMinimapMarkerLayer);
    marker->transform()->set_localEulerAngles({90, 0, 0});  // faces the cameras above
    auto* dot = marker->AddComponent<render::SpriteRenderer>();
    dot->sprite = ArtImage(kMarkerSprites[3]);
    dot->size = {3.0f, 3.0f};
    Child(scene, root, kPointLookat);
    Child(scene, root, kDamageLookat);
    Child(scene, root, kWeapon3PPoint, {0.25f, 1.4f, 0.5f})->transform()->set_localEulerAngles({-15, 0, 0});
    Child(scene, root, kPlayerModelHolder);

    GameObject* esp = Child(scene, root, kEspBox, {0, 1.05f, 0}, kModelLayer);
    esp->InitActiveSelf(false);
    auto* outline = esp->AddComponent<render::SpriteRenderer>();
    outline->sprite = OutlineImage();
    outline->size = {1.0f, 2.15f};
    behaviours.Attach(esp, "EspBox");

    GameObject* target = Child(scene, root, kAimAssistTarget, {0, 1.3f, 0}, kAimAssistLayer);
    target->AddComponent<engine::SphereCollider>()->set_radius(kRadius);

    AddSource(Child(scene, root, kVoiceSource, {0, kEyeHeight, 0}), 1.0f);
    AddSource(Child(scene, root, kFootSource, {0, 0.1f, 0}), 0.6f);
}

void BuildSkeleton(Scene& scene, Transform* root, BehaviourFields& behaviours) {
    GameObject* skeleton = Child(scene, root, kSkeleton);
    PoseSkeletonRoot(skeleton->transform());
    const art::SoldierModel& body = art::Library::Get().GetSoldierModel(kModelNames[3], kTeams[0]);
    RigBones rig = BuildRig(scene, skeleton->transform(), body, kSoldierLayer);
    AddAnimator(skeleton);
    for (const HitBoxSpec& box : kHitBoxes) {
        Transform* bone = skeleton->transform()->Find(box.bone);
        if (!bone) {
            engine::LogWarning(std::string("soldier: no bone for ") + box.name);
            continue;
        }
        GameObject* hit = Child(scene, bone, box.name, {}, kHitLayerGR);
        hit->set_tag("HitBox");
        auto* capsule = hit->AddComponent<engine::CapsuleCollider>();
        capsule->set_center({0, box.centerY, 0});
        capsule->set_radius(box.radius);
        capsule->set_height(box.height);
        capsule->set_direction(1);
        auto* body = hit->AddComponent<engine::Rigidbody>();
        body->set_isKinematic(true);
        body->set_useGravity(false);
        behaviours.Attach(hit, "HitBox",
                          {{"isHand", box.isHand},
                           {"Move", kSoldierTemplate},
                           {"Damiage", box.damage},
                           {"DeadAnimation", box.death}});
    }
}

json PlayerMoveFields() {
    const std::string s = kSoldierTemplate;
    json hits = json::array();
    for (const HitBoxSpec& box : kHitBoxes) hits.push_back(PathFrom(s, HitBoxPath(box)));
    json models = json::array(), portraits = json::array(), skins = json::array();
    for (const char* model : kModelNames) {
        portraits.push_back(std::string(model) + "Up");
        portraits.push_back(std::string(model) + "Down");
        for (const char* team : kTeams) {
            models.push_back(ModelTemplateName(model, team));
            skins.push_back(std::string(model) + "Hand" + team);
            skins.push_back(std::string(model) + "Arm" + team);
        }
    }
    json sprites = json::array();
    for (const char* name : kMarkerSprites) sprites.push_back(name);
    return {{"isPlayer", true},
            {"HP", kStartHP},
            {"playerSpeed", kPlayerSpeed},
            {"gravity", kGravity},
            {"friction", kFriction},
            {"fpCam", PathFrom(s, kFpCam)},
            {"WeaponCamera", PathFrom(s, kWeaponCamera)},
            {"MinmapCamera", PathFrom(s, kMinimapCamera)},
            {"MinmapPointCamera", PathFrom(s, kMinimapMarkerCamera)},
            {"AimAssist", PathFrom(s, kAimAssistTarget)},
            {"Weapon", PathFrom(s, kWeaponRoot)},
            {"Hit", hits},
            {"PlayerModelPrefabs", models},
            {"is3PLayerMask", kThirdPersonCameraStopMask},
            {"sprite", sprites},
            {"CtrlUpSpr", "Touch_Crouch"},
            {"CtrlDownSpr", "Touch_Stand"},
            {"PlayerSPR", portraits},
            {"HandTexture", skins},
            {"playerSound", s},
            {"PlayerSoundAudio", PathFrom(s, kVoiceSource)},
            {"PlayerSoundFoot", PathFrom(s, kFootSource)}};
}

json FootClips(const char* prefix) {
    json clips = json::array();
    for (int i = 0; i < kFootClipCount; ++i) clips.push_back(prefix + std::to_string(i));
    return clips;
}

GameObject* BuildSoldierRoot(Scene& scene, Transform* holder) {
    BehaviourFields behaviours;
    GameObject* root = Child(scene, holder, kSoldierTemplate);
    root->set_tag("Player");
    Transform* t = root->transform();

    auto* controller = root->AddComponent<engine::CharacterController>();
    controller->set_height(kStandingHeight);
    controller->set_radius(kRadius);
    controller->set_center({0, kStandingHeight * 0.5f, 0});
    controller->set_stepOffset(0.45f);
    controller->set_slopeLimit(50.0f);
    controller->set_skinWidth(0.05f);
    auto* sense = root->AddComponent<engine::SphereCollider>();
    sense->set_isTrigger(true);
    sense->set_radius(kSenseRadius);
    sense->set_center({0, 1.0f, 0});
    auto* agent = root->AddComponent<engine::nav::NavMeshAgent>();
    agent->set_radius(kRadius);
    agent->set_height(kStandingHeight);
    agent->set_speed(3.5f);
    agent->set_acceleration(30.0f);
    agent->set_angularSpeed(360.0f);
    agent->set_stoppingDistance(0.5f);
    agent->set_enabled(false);
    auto* obstacle = root->AddComponent<engine::nav::NavMeshObstacle>();
    obstacle->set_shape(engine::nav::NavMeshObstacle::Shape::Capsule);
    obstacle->set_radius(kRadius);
    obstacle->set_height(kStandingHeight);
    obstacle->set_center({0, kStandingHeight * 0.5f, 0});
    root->AddComponent<engine::audio::AudioListener>();

    GameObject* fpCam = Child(scene, t, kFpCam, {0, kEyeHeight, 0});
    BuildCameras(scene, t, fpCam);
    BuildWeaponRoot(scene, t, behaviours);
    BuildMarkers(scene, t, behaviours);
    BuildSkeleton(scene, t, behaviours);
    // The main camera's hit box names the user's soldier to the other components.
    behaviours.Attach(
        t->Find(kMainCamera)->gameObject(), "HitBox",
        {{"isHand", false}, {"Move", kSoldierTemplate}, {"Damiage", 0}, {"DeadAnimation", kDeathStates[0]}});

    behaviours.Attach(root, "PlayerMove", PlayerMoveFields());
    behaviours.Attach(root, "WeaponBAG");
    behaviours.Attach(
        root, "PlayerSound",
        {{"FootClip_Metal", FootClips(kFootClipPrefix)}, {"FootClip_ysc", FootClips(kShipFootClipPrefix)}});
    behaviours.Attach(root, "AimAssist",
                      {{"move", kSoldierTemplate},
                       {"Player", kSoldierTemplate},
                       {"cameraUP", PathFrom(kSoldierTemplate, kFpCam)},
                       {"MarkRadial_Mask_static", kAimAssistMask}});
    behaviours.Attach(root, "Option");

    engine::SceneLoadContext ctx(scene);
    ctx.AddRoot(root);
    behaviours.Apply(ctx);
    return root;
}

GameObject* BuildModelRoot(Scene& scene, Transform* holder, std::string_view model, std::string_view team) {
    BehaviourFields behaviours;
    const std::string name = ModelTemplateName(model, team);
    GameObject* root = Child(scene, holder, name, {}, kModelLayer);
    PoseSkeletonRoot(root->transform());
    const art::SoldierModel& body = art::Library::Get().GetSoldierModel(model, team);
    RigBones rig = BuildRig(scene, root->transform(), body, kModelLayer);
    for (const ModelPart& part : ModelParts(model, team)) {
        Transform* bone = rig.Bone(part.bone);
        if (!bone) continue;
        GameObject* go = Child(scene, bone, part.name, {}, kModelLayer);
        go->AddComponent<render::MeshFilter>()->set_mesh(part.mesh);
        go->AddComponent<render::MeshRenderer>()->set_sharedMaterial(SoldierMaterial());
    }
    // Only seen models need a pose; the hit-box skeleton always animates (shots and contacts
    // follow it).
    AddAnimator(root)->cullingMode = engine::anim::CullingMode::CullUpdateTransforms;
    behaviours.Attach(root, "AnimationPlay");
    behaviours.Attach(root, "ThirdHit",
                      {{"HitTrans_1", PathFrom(name, kFlinchBones[0])},
                       {"HitTrans_2", PathFrom(name, kFlinchBones[1])},
                       {"HitTrans_3", PathFrom(name, kFlinchBones[2])}});
    if (Transform* head = root->transform()->Find(kHead)) behaviours.Attach(head->gameObject(), "BigHead");

    engine::SceneLoadContext ctx(scene);
    ctx.AddRoot(root);
    behaviours.Apply(ctx);
    return root;
}

}  // namespace

GameObject* BuildSoldier(Scene& scene, Transform* parent) {
    return BuildInactive(scene, parent, [&](Transform* holder) { return BuildSoldierRoot(scene, holder); });
}

GameObject* BuildSoldierModel(Scene& scene, Transform* parent, std::string_view model,
                              std::string_view team) {
    return BuildInactive(scene, parent,
                         [&](Transform* holder) { return BuildModelRoot(scene, holder, model, team); });
}

void RegisterSoldierTemplates() {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has("MinimapFollow")) registry.Register<MinimapFollow>("MinimapFollow");
    engine::Resources::RegisterBuilder(
        kSoldierTemplate, [](Scene& scene, Transform* parent) { return BuildSoldier(scene, parent); });
    for (const char* model : kModelNames) {
        for (const char* team : kTeams) {
            std::string m = model, tm = team;
            engine::Resources::RegisterBuilder(
                ModelTemplateName(model, team),
                [m, tm](Scene& scene, Transform* parent) { return BuildSoldierModel(scene, parent, m, tm); });
        }
    }
}

}  // namespace soldier
