/*
 * Builds the scene that the weapon tests run in: a match with its pool, soldiers with a camera,
 * hit boxes and a weapon frame, and one HUD shared by all of them. A test stores a bag, starts the
 * match, adds soldiers and then runs a frame so that the weapon frames start. The match comes
 * before the soldiers because AddSoldier hands it to the weapon frame and enters the soldier in
 * its list. `match` and `hud` are the state these steps share, and FreshEngine clears both when a
 * test starts over.
 */
#include "tests/combat/frame/frame_fixture.h"

#include "combat/frame/frame_hud.h"
#include "combat/pool/pool_templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/touch/install.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "save/records.h"

namespace combat_test {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

enum class Kind { Object, Image, Text, Button };

// The path is a view and owns no text, so it must point at a literal or a constant that outlives
// the list.
struct Widget {
    std::string_view path;
    Kind kind;
};

// The widgets the frame and the bag write, by the kind their readers expect.
std::vector<Widget> HudWidgets() {
    namespace p = combat::hud_path;
    std::vector<Widget> w = {
        {p::kKillIcon, Kind::Image},
        {p::kWeaponText, Kind::Text},
        {p::kAmmoMainText, Kind::Text},
        {p::kAmmoMinorText, Kind::Text},
        {p::kWeaponUI, Kind::Image},
        {p::kAmmoUI, Kind::Object},
        {p::kOpenBagUI, Kind::Object},
        {p::kKillDisplay, Kind::Object},
        {p::kDamageUI, Kind::Image},
        {p::kCrossHair, Kind::Image},
        {p::kCrossHairName, Kind::Text},
        {p::kSniperImage, Kind::Image},
        {p::kKillRecordContent, Kind::Object},
        {p::kMeleeType, Kind::Button},
        {p::kReloadButton, Kind::Object},
        {p::kGiveUpButton, Kind::Object},
        {p::kFlashbangFX, Kind::Image},
        {"BagUI/BAG 1 Button", Kind::Button},
        {"BagUI/BAG 2 Button", Kind::Button},
        {"BagUI/BAG 3 Button", Kind::Button},
        {"BagUI/BAG 1 Button (1)", Kind::Button},
        {"BagUI/BAG 2 Button (1)", Kind::Button},
        {"BagUI/BAG 3 Button (1)", Kind::Button},
        {"BagUI/BAGEcsButton", Kind::Button},
        {"BagUI/BAGMain", Kind::Image},
        {"BagUI/BAGMinor", Kind::Image},
        {"BagUI/BAGMelee", Kind::Image},
        {"BagUI/BAGGrenade", Kind::Image},
    };
    for (std::string_view s : p::kKillIconFX) w.push_back({s, Kind::Object});
    for (std::string_view s : p::kSelectStrip) w.push_back({s, Kind::Image});
    for (std::string_view s : p::kSelectButtons) w.push_back({s, Kind::Object});
    return w;
}

// Makes every object on `path` below `root` that is missing, and returns the last.
GameObject* Path(engine::Scene& scene, Transform* root, std::string_view path) {
    // Walks down one name at a time and creates what is missing. For "KillRecord/Viewport/Content"
    // on an empty root it makes three objects; a later path starting with "KillRecord" reuses the
    // first.
    Transform* at = root;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part(
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
        Transform* next = nullptr;
        for (Transform* child : at->children())
            if (child->gameObject()->name() == part) next = child;
        if (!next) {
            GameObject* go = scene.CreateGameObject(part, at);
            go->AddComponent<engine::ui::RectTransform>();
            next = go->transform();
        }
        at = next;
        // No further slash means that `part` was the last name, so `at` is the object to return.
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return at->gameObject();
}

Transform* BuildHud(engine::Scene& scene) {
    GameObject* ui = scene.CreateGameObject("UI");
    ui->AddComponent<engine::ui::RectTransform>();
    for (const Widget& w : HudWidgets()) {
        // Path returns an object that an earlier entry may already have made as a parent.
        // Components are therefore added here, and the order of the list does not matter.
        GameObject* go = Path(scene, ui->transform(), w.path);
        // A button gets an image as well as its Button component, so code that looks for either
        // one finds it.
        if (w.kind == Kind::Image || w.kind == Kind::Button) go->AddComponent<engine::ui::Image>();
        if (w.kind == Kind::Text) go->AddComponent<engine::ui::Text>();
        if (w.kind == Kind::Button) go->AddComponent<engine::ui::Button>();
    }
    return ui->transform();
}

void AddHitBox(engine::Scene& scene, combat::Soldier* soldier, const char* name, bool head, int bonus,
               const Vector3& centre) {
    GameObject* go = scene.CreateGameObject(name, soldier->transform());
    go->set_tag("HitBox");
    // The layer follows the soldier's camp at this moment, so PlayerCamp must be set before the
    // boxes are added. Changing the camp later leaves the box on the old layer.
    go->set_layer(combat::HitLayerOf(soldier->PlayerCamp));
    go->transform()->set_localPosition(centre);
    if (head) {
        go->AddComponent<engine::SphereCollider>()->set_radius(0.2f);
    } else {
        go->AddComponent<engine::BoxCollider>()->set_size({0.6f, 0.6f, 0.4f});
    }
    // As on the soldier template: a kinematic body, so that grenades and pickups meet the box.
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->set_isKinematic(true);
    body->set_useGravity(false);
    auto* box = go->AddComponent<combat::HitBox>();
    box->isHand = head;
    box->Damiage = bonus;
    box->DeadAnimation = head ? "Dead_Head" : "Dead_Chest";
    // Links the box back to its soldier, since the box is an object of its own below the soldier.
    box->Move = soldier;
}

}  // namespace

void FrameTest::SetUp() {
    CombatTest::SetUp();
    engine::touch::Install();
    // The store lives in the test's temporary directory. A fatal failure here makes the test
    // framework skip the test body, so no test runs without a store.
    ASSERT_TRUE(engine::Prefs::Open(dir.path()));
}

void FrameTest::FreshEngine() {
    // Restarts the engine but keeps the store open and empties it. Pointers to earlier soldiers,
    // frames or HUD widgets must not be used afterwards, and a bag has to be stored again.
    CombatTest::TearDown();
    CombatTest::SetUp();
    engine::touch::Install();
    engine::Prefs::DeleteAll();
    // AddSoldier builds an interface only while `hud` is unset, and UserWith in the firing tests
    // starts a match only while `match` is null. Leaving either one set would tie new soldiers to
    // the old scene.
    hud.reset();
    match = nullptr;
}

void FrameTest::TearDown() {
    // The engine goes down before the store is closed, so the store is still open while the scene
    // is taken apart.
    CombatTest::TearDown();
    engine::Prefs::Close();
}

StandInMatch* FrameTest::StartMatch(const std::string& mode, const std::string& target) {
    match = scene().CreateGameObject("Match")->AddComponent<StandInMatch>();
    match->GameMode = mode;
    match->GameTarget = target;
    match->MyTeam = "GR";
    // The pool belongs to the scene and is made along with the match, so a test calls StartMatch
    // once per engine start.
    scene().CreateGameObject("Pool")->AddComponent<combat::Pool>();
    return match;
}

combat::WeaponFrame* FrameTest::AddSoldier(const SoldierSetup& setup) {
    GameObject* body = scene().CreateGameObject(setup.name);
    body->transform()->set_position(setup.position);
    body->transform()->set_eulerAngles({0, setup.yaw, 0});
    auto* soldier = body->AddComponent<StandInSoldier>();
    soldier->isPlayer = setup.player;
    soldier->PlayerCamp = setup.camp;
    GameObject* eye = scene().CreateGameObject("Camera", body->transform());
    eye->transform()->set_localPosition({0, 1.6f, 0});
    auto* camera = eye->AddComponent<engine::render::Camera>();
    soldier->eye = eye->transform();
    // Every soldier hangs under the one interface (kills by bots are listed too).
    if (!hud) hud = BuildHud(scene());
    soldier->hud = hud;
    // Only the user gets a death screen. For a bot the handle stays empty and DeathScreen()
    // returns null.
    if (setup.player) {
        GameObject* back = scene().CreateGameObject("DeathBack", hud.get());
        scene().CreateGameObject("WeaponImage", back->transform())->AddComponent<engine::ui::Image>();
        scene().CreateGameObject("Name", back->transform())->AddComponent<engine::ui::Text>();
        soldier->deathScreen = back;
    }
    if (setup.hitBoxes) {
        // The head box is level with the eye, both at 1.6, so a level shot between two soldiers on
        // the same ground meets the head and its bonus of 60.
        AddHitBox(scene(), soldier, "Head", true, 60, {0, 1.6f, 0});
        AddHitBox(scene(), soldier, "Chest", false, 4, {0, 1.2f, 0});
    }
    body->AddComponent<combat::WeaponBAG>();
    GameObject* root = scene().CreateGameObject("1PWeapon", body->transform());
    auto* flash = scene().CreateGameObject("WeaponGunfireSprite", root->transform());
    flash->AddComponent<engine::render::Billboard>();
    flash->SetActive(false);
    GameObject* muzzle = scene().CreateGameObject("Muzzle", root->transform());
    auto* frame = root->AddComponent<combat::WeaponFrame>();
    frame->Game = match;
    frame->Muzzle = muzzle->transform();
    frame->Muzzle_static = eye->transform();
    frame->SceneMainCamera = camera;
    // The first mask takes in layer 0 and the enemy's hit boxes and leaves out the shooter's own
    // camp. The second adds that camp's boxes.
    frame->MarkRadial_Mask = combat::LayerBit(0) | combat::LayerBit(combat::EnemyHitLayerOf(setup.camp));
    frame->MarkRadial_Mask_static = frame->MarkRadial_Mask | combat::LayerBit(combat::HitLayerOf(setup.camp));
    // Without a match the soldier still works, but its frame has no Game and User() will not find
    // it.
    if (match) match->soldiers.push_back(soldier);
    return frame;
}

GameObject* FrameTest::HudAt(const std::string& path) const {
    Transform* t = hud ? hud->Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

void FrameTest::StoreBag(int n, const std::string& main, const std::string& minor, const std::string& melee,
                         const std::string& grenade) {
    namespace rec = save::records;
    const std::string names[4] = {main, minor, melee, grenade};
    // The names are stored by position, so their order here has to match the order of kBagSlots:
    // main, minor, melee, grenade.
    for (size_t s = 0; s < 4; ++s)
        engine::Prefs::SetString(rec::BagSlotRecord(n, rec::kBagSlots[s]), names[s]);
    engine::Prefs::SetInt(rec::kFrontBag, n);
}

void FrameTest::Drawn(combat::WeaponFrame* frame) {
    // Runs a frame before looking, so that a switch made just before the call can start its clip.
    // After 120 frames it returns without failing, even if the clip still plays.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const auto* anim = frame->ModelOf(frame->WeaponType)
                               ? frame->ModelOf(frame->WeaponType)->GetComponent<engine::anim::Animation>()
                               : nullptr;
        if (!anim || !anim->IsPlaying("Select")) return;
    }
}

}  // namespace combat_test
