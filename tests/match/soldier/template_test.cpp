// The soldier template: every object the behaviour code looks up, with the engine parts it needs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/components.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "match/soldier/minimap_follow.h"
#include "tests/match/soldier/soldier_fixture.h"

using namespace soldier;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using soldier_test::SoldierTest;

namespace {

// Builds the list of paths, relative to the soldier's root, that ExpectLayout looks up one by one.
// An object the behaviour code starts to look up belongs in this list too, or its absence goes
// unnoticed here.
std::vector<std::string> SoldierPaths() {
    std::vector<std::string> paths = {
        kFpCam,           kMainCamera,          kSeeThroughCamera, kNameProbe,
        kWeaponCamera,    kWeaponCameraCamera,  kWeaponRoot,       kMuzzle,
        kMuzzleFlash,     kWeaponSound,         kWeaponSound1,     kHitFx,
        kMinimapCamera,   kMinimapMarkerCamera, kMinimapMarker,    kPointLookat,
        kEspBox,          kDamageLookat,        kWeapon3PPoint,    kPlayerModelHolder,
        kAimAssistTarget, kVoiceSource,         kFootSource,       kSkeleton};
    // The bone constants are relative to the skeleton, so each one gets the skeleton's path and a
    // slash in front.
    for (const char* bone :
         {kSceneRoot, kUpperBody, kLowerBody, kHead, kRightHand, kLeftHand, kLeftFoot, kRightFoot})
        paths.push_back(std::string(kSkeleton) + "/" + bone);
    // Hit box paths come from the same table and function the game code offers, so a new row in
    // kHitBoxes is covered without a change here.
    for (const HitBoxLayout& box : kHitBoxes) paths.push_back(HitBoxPath(box));
    return paths;
}

// Checks one soldier root against the whole path list. The ASSERT lines return from this helper
// alone and not from the calling test, so a caller that goes on to use the root has to check it
// again.
void ExpectLayout(GameObject* soldierRoot) {
    ASSERT_NE(soldierRoot, nullptr);
    // EXPECT rather than ASSERT, so one run reports every missing path and not just the first.
    for (const std::string& path : SoldierPaths())
        EXPECT_NE(soldierRoot->transform()->Find(path), nullptr) << path;
    // The paths as the behaviour code spells them.
    EXPECT_NE(soldierRoot->transform()->Find("fpCam/Camera/CameraTS"), nullptr);
    // Written out by hand on purpose: a constant and the template could change together and still
    // agree, while code that spells the path itself would break.
    EXPECT_NE(soldierRoot->transform()->Find("WeaponCamera/Camera"), nullptr);
    EXPECT_NE(soldierRoot->transform()->Find("HitBoxAnimation/Scene Root/M-bone/上半身BOX"), nullptr);
    EXPECT_NE(soldierRoot->transform()->Find("HitBoxAnimation/Scene Root/M-bone/下半身BOX"), nullptr);
    // The bone tree that carries the hit boxes is the skeleton's first child.
    Transform* skeleton = soldierRoot->transform()->Find(kSkeleton);
    ASSERT_NE(skeleton, nullptr);
    // Checked first because GetChild(0) needs at least one child.
    ASSERT_GT(skeleton->childCount(), 0);
    EXPECT_EQ(skeleton->GetChild(0)->gameObject()->name(), kSceneRoot);
}

}  // namespace

TEST_F(SoldierTest, TemplateAndItsCopyCarryEveryPath) {
    // The template is checked twice, once as built from its file and once as a copy of that live
    // object, because copying is a separate route on which children or components could be lost.
    GameObject* built = Make(kSoldierTemplate);
    ExpectLayout(built);
    // Matches are made of copies of the template.
    GameObject* copy = engine::Instantiate(built);
    ExpectLayout(copy);
    // ExpectLayout already failed on a null copy, but its ASSERT only left the helper; this one
    // keeps the next line from dereferencing null.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->transform()->Find(kMinimapCamera)->gameObject()->GetComponent<MinimapFollow>(), nullptr);
}

TEST_F(SoldierTest, RootCarriesMovementNavigationAndHearing) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tag(), "Player");
    EXPECT_EQ(s->layer(), kSoldierLayer);
    auto* cc = s->GetComponent<engine::CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->height(), 2.05f);
    // The capsule's lower end is its centre minus half its height. With a height of 2.05 the
    // centre has to sit at y = 1.025 for the difference to be 0; a change to the height alone
    // would lift the feet or sink them.
    EXPECT_NEAR(cc->center().y - cc->height() / 2, 0.0f, 1e-5f);  // feet at the root
    auto* agent = s->GetComponent<engine::nav::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    // The agent is present but off in the template, so it must be enabled before it can steer a
    // soldier.
    EXPECT_FALSE(agent->enabled());
    EXPECT_NE(s->GetComponent<engine::nav::NavMeshObstacle>(), nullptr);
    EXPECT_NE(s->GetComponent<engine::audio::AudioListener>(), nullptr);
    auto* sense = s->GetComponent<engine::SphereCollider>();
    ASSERT_NE(sense, nullptr);
    // A trigger reports overlaps without blocking, so the sphere on the root does not push against
    // level geometry or other soldiers.
    EXPECT_TRUE(sense->isTrigger());
    for (const char* path : {kVoiceSource, kFootSource, kWeaponSound, kWeaponSound1})
        EXPECT_NE(Find(s, path)->gameObject()->GetComponent<engine::audio::AudioSource>(), nullptr) << path;
    Transform* weapon = Find(s, kWeaponRoot);
    EXPECT_FLOAT_EQ(weapon->localPosition().y, 0.869f);
    EXPECT_FLOAT_EQ(weapon->localPosition().z, 0.55f);
}

TEST_F(SoldierTest, CamerasDrawTheirLayers) {
    namespace render = engine::render;
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    auto* main = Find(s, kMainCamera)->gameObject()->GetComponent<render::Camera>();
    auto* weapon = Find(s, kWeaponCameraCamera)->gameObject()->GetComponent<render::Camera>();
    auto* ts = Find(s, kSeeThroughCamera)->gameObject()->GetComponent<render::Camera>();
    auto* minimap = Find(s, kMinimapCamera)->gameObject()->GetComponent<render::Camera>();
    auto* markers = Find(s, kMinimapMarkerCamera)->gameObject()->GetComponent<render::Camera>();
    // All five cameras are checked together before the first one is dereferenced.
    ASSERT_TRUE(main && weapon && ts && minimap && markers);
    EXPECT_EQ(Find(s, kMainCamera)->gameObject()->tag(), "MainCamera");
    // The main camera's mask is probed layer by layer, so it may gain other layers without failing
    // here. First-person weapons and minimap markers must stay out of it, as other cameras draw
    // those.
    EXPECT_TRUE(main->DrawsLayer(kModelLayer));
    EXPECT_FALSE(main->DrawsLayer(kFirstPersonWeaponLayer));
    EXPECT_FALSE(main->DrawsLayer(kMinimapMarkerLayer));
    // Compared as a whole mask: exactly one bit is set, so this camera draws the weapon layer and
    // nothing else. The see-through and marker cameras below are held to the same rule.
    EXPECT_EQ(weapon->cullingMask, 1u << kFirstPersonWeaponLayer);
    EXPECT_GT(weapon->depth, main->depth);
    EXPECT_FALSE(Find(s, kSeeThroughCamera)->gameObject()->activeSelf());
    EXPECT_EQ(ts->cullingMask, 1u << kModelLayer);
    EXPECT_TRUE(minimap->orthographic);
    EXPECT_FALSE(minimap->DrawsLayer(kModelLayer));
    EXPECT_EQ(markers->cullingMask, 1u << kMinimapMarkerLayer);
    // The minimap is drawn into two named textures, one for the map and one for the markers. Both
    // pointers are checked before their names are read.
    ASSERT_TRUE(minimap->targetTexture && markers->targetTexture);
    EXPECT_EQ(minimap->targetTexture->name(), kMinimapTexture);
    EXPECT_EQ(markers->targetTexture->name(), kMinimapMarkerTexture);
    EXPECT_EQ(Find(s, kMinimapMarker)->gameObject()->layer(), kMinimapMarkerLayer);
}

TEST_F(SoldierTest, HitCollidersAreKinematicCapsulesTaggedHitBox) {
    GameObject* s = Make(kSoldierTemplate);
    for (const HitBoxLayout& box : kHitBoxes) {
        Transform* t = Find(s, HitBoxPath(box));
        // Fatal, because the object behind the transform is used right below; the box name in the
        // message tells which row of the table failed.
        ASSERT_NE(t, nullptr) << box.name;
        GameObject* go = t->gameObject();
        EXPECT_EQ(go->tag(), "HitBox") << box.name;
        EXPECT_EQ(go->layer(), kHitLayerGR) << box.name;
        auto* capsule = go->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr) << box.name;
        EXPECT_FALSE(capsule->isTrigger());
        auto* body = go->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr) << box.name;
        // Kinematic bodies follow their transforms instead of gravity and forces, so the boxes
        // stay on the animated bones.
        EXPECT_TRUE(body->isKinematic());
    }
    // kReferenceHitBox is an index into kHitBoxes. Reordering the table without changing the index
    // would silently point it at another body part, and this line catches that.
    EXPECT_STREQ(kHitBoxes[kReferenceHitBox].name, "Hit_Chest");
}

TEST_F(SoldierTest, ShotsReachHitBoxesNotTheMovementCapsule) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    // No frame runs in this test, so the colliders are brought up to date with their transforms by
    // hand before the first ray.
    engine::Physics::SyncTransforms();
    // A shot at chest height from in front, with a GR enemy's mask (level layers + BL hit layer)
    // and with a BL enemy's mask (+ GR hit layer, where the template's boxes lie).
    engine::RaycastHit hit;
    // The ray starts at z = 5, runs towards negative z and may travel 20 units, so it passes z = 0
    // after 5 units and would end at z = -15, well behind the soldier.
    const Vector3 from(0, 1.3f, 5), dir(0, 0, -1);
    ASSERT_TRUE(engine::Physics::Raycast(from, dir, 20, kShotMask | LayerBit(kHitLayerGR), &hit));
    EXPECT_EQ(hit.tag(), "HitBox");
    EXPECT_EQ(hit.gameObject()->name(), "Hit_Chest");
    // The same ray with the other team's hit layer must find nothing at all. The movement capsule
    // stands in its way too, so a miss also shows that the shot mask leaves that capsule out.
    EXPECT_FALSE(engine::Physics::Raycast(from, dir, 20, kShotMask | LayerBit(kHitLayerBL), &hit));
    // The aim assist's ray finds the target sphere.
    ASSERT_TRUE(engine::Physics::Raycast(from, dir, 20, kAimAssistMask, &hit));
    EXPECT_EQ(hit.gameObject()->name(), kAimAssistTarget);
}

TEST_F(SoldierTest, MinimapCamerasFollowButDoNotTurn) {
    GameObject* s = Make(kSoldierTemplate);
    ASSERT_NE(s, nullptr);
    // The soldier is moved and turned before the frame runs, and the cameras are checked after it.
    // The turn matters: a camera that looks down and simply turned with its parent by 75 degrees
    // would have up.z = cos 75, about 0.26, instead of 1.
    s->transform()->set_position({10, 0, -4});
    s->transform()->set_localEulerAngles({0, 75, 0});
    engine::Engine::Get().Frame(0.02f);
    for (const char* path : {kMinimapCamera, kMinimapMarkerCamera}) {
        Transform* cam = Find(s, path);
        const Vector3 p = cam->position();
        EXPECT_NEAR(p.x, 10, 1e-3f) << path;
        EXPECT_NEAR(p.z, -4, 1e-3f) << path;
        EXPECT_NEAR(p.y, 60.0f, 1e-3f) << path;  // high above the map's roofs
        const Vector3 fwd = cam->forward(), up = cam->up();
        EXPECT_NEAR(fwd.y, -1, 1e-4f) << path;
        EXPECT_NEAR(up.z, 1, 1e-4f) << path;  // north up
    }
}

TEST_F(SoldierTest, MissingBehaviourTypesAreLeftOutQuietly) {
    // The test only means something while this type is unregistered, so it stops here if something
    // linked into the test program has registered it.
    ASSERT_FALSE(engine::ComponentRegistry::Get().Has("PlayerMove"));
    engine::LogCapture log;
    GameObject* a = Make(kSoldierTemplate);
    // Two soldiers, because a second line in the log could only come from a second creation.
    GameObject* b = Make(kSoldierTemplate);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponentByName("PlayerMove"), nullptr);
    // One line per missing type for the whole run, not one per soldier.
    const std::string& text = log.Text();
    const std::string line = "no component type 'PlayerMove'";
    const size_t first = text.find(line);
    // Zero lines pass as well as one, since an earlier test in the same process may already have
    // used up the single report. When nothing is found the first half is true and the second
    // search does not run; otherwise it starts one character later, so it cannot find the same
    // line again.
    EXPECT_TRUE(first == std::string::npos || text.find(line, first + 1) == std::string::npos);
}

TEST_F(SoldierTest, TemplateAndEveryModelLoadWithoutAProblem) {
    // The list is the soldier itself plus one template for each pair of model and team, so 3
    // models and 2 teams, say, would give 7 names.
    std::vector<std::string> names = {kSoldierTemplate};
    for (const char* model : kModelNames)
        for (const char* team : kTeams) names.push_back(ModelTemplateName(model, team));
    for (const std::string& name : names) {
        engine::LoadResult r = engine::Resources::InstantiateChecked(name);
        ASSERT_NE(r.root, nullptr) << name;
        // Each load error becomes its own failure and the loop goes on, so one run lists the
        // problems of all the templates that produced a root.
        for (const engine::LoadError& e : r.errors) ADD_FAILURE() << e.text();
    }
}

namespace {

// Loads "Soldier" from a copy of content/prefabs in which `from` became `to`.
engine::LoadResult LoadEditedSoldier(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two test programs that run at the same time from sharing a
    // directory.
    const fs::path copy =
        fs::temp_directory_path() / ("skirmish-soldier-content-" + std::to_string(::getpid()));
    // A run that was cut short may have left files behind under the same process id, so the
    // directory starts out empty.
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(engine::Engine::ContentDir() + "/prefabs", copy / "prefabs", fs::copy_options::recursive);
    std::ifstream in(copy / "prefabs" / "Soldier.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string file = text.str();
    // A plain text search that replaces the first match only, so `from` has to be distinctive and
    // has to match the file's spacing exactly. Without a match the failure is recorded and the
    // unedited file is loaded.
    const size_t at = file.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) file.replace(at, from.size(), to);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens the file.
    std::ofstream(copy / "prefabs" / "Soldier.json") << file;
    engine::Engine::SetContentDir(copy.string());
    // The cache has to go after the switch of directory; a soldier already cached by an earlier
    // load would otherwise be returned without reading the edited file.
    engine::Resources::ClearCache();
    engine::LoadResult r = engine::Resources::InstantiateChecked(kSoldierTemplate);
    engine::Engine::SetContentDir("");
    // Cleared a second time so that later loads do not receive the edited soldier from the cache.
    engine::Resources::ClearCache();
    fs::remove_all(copy);
    return r;
}

}  // namespace

TEST_F(SoldierTest, AHitBoxTheGameLooksUpMissingFromTheFileIsNamed) {
    // The quotes are part of the search text, so only the whole JSON string matches and not a
    // longer name that contains it.
    engine::LoadResult r = LoadEditedSoldier("\"Hit_Belly\"", "\"Hit_Bely\"");
    ASSERT_NE(r.root, nullptr);
    ASSERT_EQ(r.errors.size(), 1u);
    // The root is still returned, so a missing object is an error in the list and not a failed
    // load. The path in the message is the one the game looks up, with the correct spelling, and
    // index 2 must remain the belly's row in kHitBoxes.
    EXPECT_EQ(r.errors[0].text(), "content/prefabs/Soldier.json: Soldier/" + HitBoxPath(kHitBoxes[2]) +
                                      ": missing (the game looks it up)");
}

TEST_F(SoldierTest, AMissingPictureOrMeshIsNamedWithItsField) {
    engine::LoadResult r =
        LoadEditedSoldier("\"sprite\": \"MuzzleFlash_0\"", "\"sprite\": \"MuzzleFlash_9\"");
    ASSERT_EQ(r.errors.size(), 1u);
    // The message names the file by its content path although it was read from the temporary copy,
    // and then gives the object, the component and field, and the value that was not found.
    EXPECT_EQ(r.errors[0].text(),
              "content/prefabs/Soldier.json: Soldier/1PWeapon/WeaponGunfireSprite: "
              "Billboard.sprite: unknown picture 'MuzzleFlash_9'");
    // The second edit starts again from the untouched file, so the picture error above is gone and
    // the mesh error is the only one. Reformatting this entry in Soldier.json would make the
    // search text miss.
    r = LoadEditedSoldier(
        "{ \"name\": \"PlayerModel\", \"layer\": 15 }",
        "{ \"name\": \"PlayerModel\", \"layer\": 15, \"components\": [ { \"type\": \"MeshFilter\", "
        "\"mesh\": \"Teapot\" } ] }");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].text(),
              "content/prefabs/Soldier.json: Soldier/PlayerModel: MeshFilter.mesh: unknown mesh 'Teapot'");
}
