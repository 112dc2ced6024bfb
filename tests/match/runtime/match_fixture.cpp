/*
 * Builds a small match world by hand and runs the real match code on it. SetUp opens a temporary
 * store, resets the engine and registers simple builders for the interface, the soldier and the
 * body models under the resource names the match asks for. StartMatch then writes the settings to
 * the store, builds a flat test map with its navigation mesh and assembles the match, so it needs
 * SetUp to have succeeded. After that a test advances time with Frames and steers through the
 * input helpers. Node names and paths are part of the contract, since parts are found by name.
 */
#include "tests/match/runtime/match_fixture.h"

#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool_templates.h"
#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/audio/components.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/random.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/selectable.h"
#include "match/assists/aim_assist.h"
#include "match/assists/animation_play.h"
#include "match/assists/markers.h"
#include "match/assists/player_sound.h"
#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"
#include "match/maploader/map_scene.h"
#include "match/maploader/map_validate.h"
#include "match/scenes/match_install.h"
#include "match/session/blast_up_number.h"
#include "save/playerprefs_md5.h"
#include "settings/touch/user_touch_manager.h"

namespace matchtest {

using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

namespace {

// Each name is registered once for GR and once for BL, as in 刀锋GRModel, which gives 16 body
// templates.
const char* const kModels[] = {"刀锋",   "夜玫瑰", "新奥摩", "新斯沃特",
                               "新赛斯", "灵狐者", "猎狐者", "猎狐者-X"};

// An inactive node is switched off before the caller adds any component to it, so its components
// join an object that is already inactive.
GameObject* Node(Scene& scene, Transform* parent, const std::string& name, bool active = true) {
    GameObject* go = scene.CreateGameObject(name, parent);
    if (!active) go->InitActiveSelf(false);
    return go;
}

// Returns the component and not its object; callers that need the object go through gameObject().
// The RectTransform is added first, so T finds it in place.
template <class T>
T* Widget(Scene& scene, Transform* parent, const std::string& name, bool active = true) {
    GameObject* go = Node(scene, parent, name, active);
    go->AddComponent<engine::ui::RectTransform>();
    return go->AddComponent<T>();
}

// The touch flag picks one of two kinds of button, never both. Jump, fire and reload are touch
// buttons with their bindings switched off; the others are ordinary interface buttons.
GameObject* ImageButton(Scene& scene, Transform* parent, const std::string& name, bool touch) {
    GameObject* go = Node(scene, parent, name);
    go->AddComponent<engine::ui::RectTransform>();
    go->AddComponent<engine::ui::Image>();
    if (touch) {
        go->AddComponent<engine::touch::TouchButton>()->useBindings = false;
    } else {
        go->AddComponent<engine::ui::Button>();
    }
    return go;
}

// A skeleton of the two body bones the match looks up.
void Bones(Scene& scene, Transform* root) {
    // The hit boxes and the models' heads are attached through the path "Scene
    // Root/M-bone/上半身BOX", so renaming a node here breaks those lookups.
    Transform* hips = Node(scene, Node(scene, root, "Scene Root")->transform(), "M-bone")->transform();
    Node(scene, hips, "上半身BOX");
    Node(scene, hips, "下半身BOX");
}

// Defines the clips and one controller in memory, so the tests need no animation files. Every
// state named in a layer must also be in the clip list.
void LoadTestAnimations() {
    auto& library = engine::anim::AnimationLibrary::Get();
    // Keeps shipped animation content out, so only the clips below are known.
    library.set_autoLoadContent(false);
    json clips = json::array();
    const std::vector<std::string> lower = {"Woman_Idle",       "Woman_Run_Up",    "Woman_Run_Down",
                                            "Woman_Run_Left",   "Woman_Run_Right", "Woman_Ctrl_Idle",
                                            "Woman_Ctrl_Up",    "Woman_Ctrl_Down", "Woman_Ctrl_Left",
                                            "Woman_Ctrl_Right", "Woman_Jump",      "Bot_Jump"};
    // Every clip lasts one second and loops, which keeps state times easy to reckon: after 2.5 s a
    // clip is halfway through its third pass.
    for (const auto& name : lower) clips.push_back({{"name", name}, {"length", 1.0}, {"wrap", "loop"}});
    for (const char* name : {"Rifle_Idle", "Dead_Body"})
        clips.push_back({{"name", name}, {"length", 1.0}, {"wrap", "loop"}});
    json layers = json::array({
        {{"name", "Base"}, {"weight", 0}, {"states", json::array({"Woman_Idle", "Dead_Body"})}},
        {{"name", "Upper"}, {"weight", 1}, {"states", json::array({"Rifle_Idle"})}},
        {{"name", "Game"}, {"weight", 1}, {"states", lower}},
    });
    // The soldier and the models look this controller up by the name TestSoldier.
    json doc = {{"clips", clips},
                {"controllers", json::array({{{"name", "TestSoldier"}, {"layers", layers}}})}};
    library.LoadJson(doc, "match test");
}

}  // namespace

// Makes a bare interface with the names and nesting the match expects, without pictures or layout.
// Panels that open during play, such as the result texts, the death panel and the bag, start
// inactive, so a test can see them being switched on.
GameObject* BuildTestUI(Scene& scene, Transform* parent) {
    GameObject* ui = Node(scene, parent, "UI");
    ui->AddComponent<engine::ui::RectTransform>();
    Transform* root = ui->transform();

    Transform* modeUp = Node(scene, root, "ModeUp")->transform();
    for (const char* name : {"Text_0", "Text_1", "Text_3", "TimeText", "TimeText (1)"})
        Widget<engine::ui::Text>(scene, modeUp, name);
    Node(scene, modeUp, "团队模式GR");
    Node(scene, modeUp, "团队模式BL");
    Widget<engine::ui::Text>(scene, root, "IMEIText");
    Node(scene, root, "BPUpMuber")->AddComponent<match::BlastUpNumber>();
    Node(scene, root, "EndWinText", false);
    Node(scene, root, "EndLoseText", false);
    Transform* death = Node(scene, root, "DeathBack", false)->transform();
    Widget<engine::ui::Text>(scene, death, "Name");
    // Numbered from 1, giving "Text (1)" to "Text (18)"; a loop from 0 would miss the last name.
    for (int k = 1; k <= 18; ++k) Widget<engine::ui::Text>(scene, death, "Text (" + std::to_string(k) + ")");
    Node(scene, root, "UserTouchPanel", false)->AddComponent<settings::UserTouchManager>();
    Transform* op = Node(scene, root, "OP", false)->transform();
    Transform* opImage = Node(scene, op, "Image")->transform();
    for (const char* name : {"SliderX", "SliderY"}) {
        auto* slider = Widget<engine::ui::Slider>(scene, opImage, name);
        // The range is widened before the value is set, so the value is judged against the final
        // maximum of 10.
        slider->set_maxValue(10.0f);
        slider->set_value(1.0f);
    }
    Transform* minimap = Node(scene, root, "Minmap")->transform();
    Node(scene, minimap, "MinmapDown");
    Widget<engine::ui::Text>(scene, minimap, "MapName");
    Transform* player = Node(scene, root, "PlayerUI")->transform();
    auto* bar = Widget<engine::ui::Image>(scene, player, "In");
    bar->type = engine::ui::Image::Type::Filled;
    // The animator is present for code that looks for it, but switched off so that it cannot
    // change the bar during a test.
    bar->gameObject()->AddComponent<engine::anim::Animator>()->set_enabled(false);
    Widget<engine::ui::Image>(scene, player, "Up");
    Widget<engine::ui::Image>(scene, player, "Down");
    Widget<engine::ui::Text>(scene, Node(scene, player, "HP")->transform(), "Text");
    Node(scene, root, "CrossHair");
    Node(scene, root, "WeaponDown");
    Node(scene, root, "EcsUI", false);
    Node(scene, root, "BagUI", false);
    ImageButton(scene, Node(scene, root, "OpenBagUI")->transform(), "B", false);

    Transform* android = Node(scene, root, "Android")->transform();
    GameObject* stick = Node(scene, android, "MoveJoystck");
    stick->AddComponent<engine::ui::RectTransform>();
    auto* joystick = stick->AddComponent<engine::touch::Joystick>();
    // The same two axis names that SetStick pushes; both places have to change together.
    joystick->axisXName = "MoveX";
    joystick->axisYName = "MoveY";
    // With keyboard and gamepad off, key events sent through Key do not also move the stick. With
    // no dead zone even a slight push counts.
    joystick->useKeyboard = false;
    joystick->useGamepad = false;
    joystick->deadZone = 0.0f;
    for (const char* name : {"SquatButton", "SelectMainButton", "SelectMinorButton", "SelectMeleeButton",
                             "SelectGrenadeButton", "GiveUpButton", "PaintButton", "FastSelectButton"})
        ImageButton(scene, android, name, false);
    for (const char* name : {"JumpButton", "FireButton", "ReloadButton"})
        ImageButton(scene, android, name, true);
    return ui;
}

// Makes one soldier with the components and child nodes the match works with, and links them by
// hand. The user and the bots are built from the same template, so nothing here may depend on
// which of them it becomes.
GameObject* BuildTestSoldier(Scene& scene, Transform* parent) {
    GameObject* root = Node(scene, parent, "Soldier");
    auto* cc = root->AddComponent<engine::CharacterController>();
    cc->set_height(2.05f);
    cc->set_radius(0.4f);
    // Half the height of 2.05, so the capsule's lowest point is at the soldier's own origin and a
    // soldier placed at y = 0 stands on the floor.
    cc->set_center({0, 1.025f, 0});
    root->set_layer(15);
    // The wide trigger through which a bot notices hit boxes, on the soldier itself.
    auto* sense = root->AddComponent<engine::SphereCollider>();
    sense->set_isTrigger(true);
    sense->set_radius(15.0f);
    sense->set_center({0, 1.0f, 0});
    // Starts disabled; Place therefore asks whether the agent is enabled before it warps it.
    root->AddComponent<engine::nav::NavMeshAgent>()->set_enabled(false);
    root->AddComponent<engine::nav::NavMeshObstacle>();
    root->AddComponent<engine::audio::AudioListener>();
    auto* move = root->AddComponent<match::PlayerMove>();
    root->AddComponent<match::PlayerSound>();
    root->AddComponent<engine::audio::AudioSource>();
    root->AddComponent<engine::audio::AudioSource>();

    Transform* fpCam = Node(scene, root->transform(), "fpCam")->transform();
    fpCam->set_localPosition({0, 1.6f, 0});
    GameObject* camera = Node(scene, fpCam, "Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<engine::render::Camera>();
    // Gives a way from the main camera back to the soldier it belongs to.
    camera->AddComponent<combat::HitBox>()->Move = move;
    GameObject* weaponCamera = Node(scene, root->transform(), "WeaponCamera");
    weaponCamera->transform()->set_localPosition({0, 1.6f, 0});

    GameObject* weaponRoot = Node(scene, root->transform(), "1PWeapon");
    auto* weapon = weaponRoot->AddComponent<combat::WeaponFrame>();
    weaponRoot->AddComponent<combat::WeaponBAG>();
    weapon->Muzzle = Node(scene, weaponRoot->transform(), "Muzzle")->transform();
    // Bits 0 and 10, a mask of 1025: only colliders on these two layers count.
    weapon->MarkRadial_Mask = 1 << 0 | 1 << 10;

    GameObject* skeleton = Node(scene, root->transform(), "HitBoxAnimation");
    skeleton->transform()->set_localPosition({0, 0.21f, 0});
    // The lookup happens while the soldier is being built, so the animations must be loaded by
    // then.
    skeleton->AddComponent<engine::anim::Animator>()->set_controller(
        engine::anim::AnimationLibrary::Get().FindController("TestSoldier"));
    Bones(scene, skeleton->transform());
    const std::pair<const char*, const char*> hitBoxes[] = {{"Hit_Up", "Scene Root/M-bone/上半身BOX"},
                                                            {"Hit_Down", "Scene Root/M-bone/下半身BOX"}};
    // Hangs one box on each body bone. The paths start at the skeleton node, so Bones must have
    // run first; otherwise Find has nothing to return as a parent.
    for (auto [name, bone] : hitBoxes) {
        GameObject* hit = Node(scene, skeleton->transform()->Find(bone), name);
        hit->set_tag("HitBox");
        hit->set_layer(13);
        auto* capsule = hit->AddComponent<engine::CapsuleCollider>();
        capsule->set_radius(0.2f);
        capsule->set_height(0.6f);
        // Kinematic, so the box follows its bone and is not pushed or pulled down by physics.
        hit->AddComponent<engine::Rigidbody>()->set_isKinematic(true);
        hit->AddComponent<combat::HitBox>()->Move = move;
        // Two boxes are enough here, where the real template has eleven; tests must not count on
        // the real number.
        move->Hit.emplace_back(hit);
    }

    GameObject* marker = Node(scene, root->transform(), "MinmanPoint");
    marker->AddComponent<engine::ui::Image>();
    Node(scene, root->transform(), "PointLookat");
    Node(scene, root->transform(), "EspBox", false);
    GameObject* target = Node(scene, root->transform(), "AimAssist");
    target->set_layer(combat::kAimAssistLayer);
    // With a radius of 0.5 around a height of 1.2, the target covers 0.7 to 1.7 above the feet. It
    // is a trigger, so it blocks nobody.
    target->transform()->set_localPosition({0, 1.2f, 0});
    auto* sphere = target->AddComponent<engine::SphereCollider>();
    sphere->set_radius(0.5f);
    sphere->set_isTrigger(true);
    // The spray and the map point further down are patterns for copies, so both stay inactive and
    // do not act themselves.
    GameObject* spray = Node(scene, root->transform(), "Spray", false);
    spray->AddComponent<engine::audio::AudioSource>();
    move->T_Prefabs = spray;
    GameObject* mapPoint = Node(scene, root->transform(), "MapPoint", false);
    mapPoint->AddComponent<engine::ui::Image>();
    mapPoint->AddComponent<match::MinMapPoint>();
    auto* assist = root->AddComponent<match::AimAssist>();
    assist->move = move;
    // Includes the layer of the target sphere above; without that bit the assist could not find
    // any soldier. Shifts bind tighter than the bar, so no brackets are needed.
    assist->MarkRadial_Mask_static = 1 << 10 | 1 << combat::kAimAssistLayer;

    move->fpCam = fpCam;
    move->WeaponCamera = weaponCamera->transform();
    move->AimAssist = target;
    move->MapPointPrefab = mapPoint;
    move->Weapon = weapon;
    // Each soldier gets materials of its own, so changing one soldier's does not recolour the
    // others.
    move->Hand = std::make_shared<engine::render::Material>();
    move->Arm = std::make_shared<engine::render::Material>();
    move->is3PLayerMask = 1 << 0 | 1 << 10;
    // The order matters, because the pictures are picked by index: 0 and 1 are the user's dead and
    // alive pictures, 2 and 3 those of a teammate.
    for (const char* name : {"Self_Dead", "Self", "Mate_Dead", "Mate"})
        move->sprite.push_back(engine::ui::MakeSprite(name, engine::Image(2, 2)));
    return root;
}

// Loads the animations first, because the soldier and model builders look up their controller
// whenever they run.
void RegisterTestTemplates() {
    LoadTestAnimations();
    engine::Resources::RegisterBuilder("UI", BuildTestUI);
    engine::Resources::RegisterBuilder("Soldier", BuildTestSoldier);
    for (const char* model : kModels) {
        for (const char* team : {"GR", "BL"}) {
            // The lambda captures nothing, so all these templates build the same body and differ
            // only in the name they are registered under.
            engine::Resources::RegisterBuilder(
                std::string(model) + team + "Model", [](Scene& scene, Transform* parent) {
                    GameObject* m = Node(scene, parent, "Model");
                    m->AddComponent<engine::anim::Animator>()->set_controller(
                        engine::anim::AnimationLibrary::Get().FindController("TestSoldier"));
                    m->AddComponent<match::AnimationPlay>();
                    m->AddComponent<combat::ThirdHit>();
                    Bones(scene, m->transform());
                    // The head sits below the upper body bone, so Bones has to come before it.
                    Node(scene, m->transform()->Find("Scene Root/M-bone/上半身BOX"), "Head")
                        ->AddComponent<match::BigHead>();
                    return m;
                });
        }
    }
}

// Describes a map as JSON and sends it through the ordinary parser, so the tests' map obeys the
// same rules as a map file. The function returns a value, which rules out ASSERT; a parse error is
// recorded and the test goes on with whatever the map holds.
match::MapData TestMap(bool wall, int spawns) {
    json m;
    m["format"] = 1;
    m["name"] = "测试场";
    // The slab is 0.5 thick and centred at -0.25, so its top is at y = 0. It reaches 60 from the
    // centre on each side. The explicit array keeps a single box a list, to which the wall can be
    // added.
    m["geometry"] =
        json::array({{{"name", "Floor"}, {"position", {0, -0.25, 0}}, {"size", {120, 0.5, 120}}}});
    // Stands between the teams at x = 0, from the floor up to 3. It runs from z = -50 to 50 while
    // the floor goes to 60, so a gap of 10 is left at each end.
    if (wall) m["geometry"].push_back({{"name", "Wall"}, {"position", {0, 1.5, 0}}, {"size", {1, 3, 100}}});
    json gr = json::array(), bl = json::array();
    // Spawns stand in a column two apart: eight of them run from z = -7 to z = 7. The teams are 40
    // apart and turned opposite ways.
    for (int i = 0; i < spawns; ++i) {
        gr.push_back({{"position", {20, 0, -7 + 2 * i}}, {"rotation", {0, -90, 0}}});
        bl.push_back({{"position", {-20, 0, -7 + 2 * i}}, {"rotation", {0, 90, 0}}});
    }
    m["spawns"] = {{"GR", gr}, {"BL", bl}};
    m["roamPoints"] = json::array({json::array({5, 0, 5}), json::array({-5, 0, 5}), json::array({0, 0, 30})});
    // Each zone is centred on its team's column and reaches from z = -10 to 10, so the first nine
    // spawns lie inside it; a tenth, at z = 11, would not.
    m["bagZones"] = {{"GR", {{"position", {20, 1.5, 0}}, {"size", {6, 3, 20}}}},
                     {"BL", {{"position", {-20, 1.5, 0}}, {"size", {6, 3, 20}}}}};
    match::MapData map;
    std::string error;
    EXPECT_TRUE(match::ParseMap(m.dump(), map, error)) << error;
    return map;
}

// Settings and the data directory come first, because the store is opened in that directory.
// Failing there ends the set-up at once. Physics settings, input and the random generator each
// have a reset of their own, so nothing carries over from the test before.
void MatchTest::SetUp() {
    auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                       std::nullopt, false);
    ASSERT_TRUE(shipped.ok());
    engine::config::SetCurrent(std::move(shipped.settings));
    ASSERT_TRUE(engine::config::SetDataDir(dir.path()));
    ASSERT_TRUE(engine::Prefs::Open(dir.path()));
    // The key is static and would otherwise still be the previous test's, which does not belong to
    // the newly opened store.
    save::PlayerPrefs_MD5::Key.clear();
    save::PlayerPrefs_MD5::Init();
    engine::Engine::Reset();
    engine::Physics::ResetSettings();
    engine::input::Input::state().Reset();
    // A fixed seed makes random choices repeat from run to run.
    engine::Random::InitState(20261223);
    match::Install();
    combat::RegisterPoolTemplates();
    RegisterTestTemplates();
}

// The engine goes first, while the store is still open, so anything objects do as they are
// destroyed still finds it.
void MatchTest::TearDown() {
    engine::Engine::Reset();
    engine::input::Input::state().Reset();
    engine::Prefs::Close();
    engine::config::SetDataDir({});
}

// Passes the settings through the store, as the game does, so they must be written before the
// match is assembled. The team numbers count bots only: with the user on GR, gr = 2 makes a team
// of three.
match::GameStay* MatchTest::StartMatch(const Settings& s) {
    engine::Prefs::SetString("GameMode", s.mode);
    engine::Prefs::SetString("GameTarget", s.target);
    engine::Prefs::SetString("MyTeam", s.team);
    engine::Prefs::SetInt("GRNumber", s.gr);
    engine::Prefs::SetInt("BLNumber", s.bl);
    engine::Prefs::SetString("GRDifficulty", s.grDifficulty);
    engine::Prefs::SetString("BLDifficulty", s.blDifficulty);
    const match::MapData map = TestMap(s.wall, s.spawns);
    // The map has to be in the scene before the match is assembled on it.
    match::BuildMapScene(map, engine::ActiveScene());
    // The floor's navigation mesh, for the bots' agents.
    std::string error;
    // The mesh is kept in the test's own directory. That directory survives a restart within the
    // test, so a later match on the same map can load the mesh again.
    auto mesh = engine::nav::NavMesh::LoadOrBuild(match::NavGeometry(map), match::MapNavSettings(),
                                                  dir.path() / "navmesh", &error);
    EXPECT_TRUE(mesh) << error;
    // Without a mesh the failure is recorded and the match is still assembled, so later bot checks
    // may fail as a consequence.
    if (auto* nav = engine::nav::NavSystem::Get(); nav && mesh) nav->SetNavMesh(std::move(mesh));
    return match::AssembleMatch(engine::ActiveScene());
}

// Simulated time is n times dt and does not depend on the real clock: 150 frames of 0.02 s are
// three seconds. With n at 0 nothing runs.
void MatchTest::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(dt);
}

// Holds the bots of both teams in the match's own order, and is empty while there is no match. The
// pointers belong to the running match, so collect them again after a restart.
std::vector<match::PlayerMove*> MatchTest::Bots() {
    std::vector<match::PlayerMove*> out;
    if (match::GameStay* game = Game())
        for (match::PlayerMove* s : game->Soldiers())
            if (!s->isPlayer) out.push_back(s);
    return out;
}

// Hides the menu and lifts the ban on the mouse itself; hiding the panel alone would leave
// isBanMouse as it was. Without a user it does nothing.
void MatchTest::CloseMenu() {
    if (match::PlayerMove* user = User()) {
        if (user->EcsUI) user->EcsUI->SetActive(false);
        user->isBanMouse = false;
    }
}

// Only hands the two values to the input; a frame has to run before a soldier acts on them. To let
// go of the stick, push zeros.
void MatchTest::SetStick(float x, float y) {
    engine::input::Input::state().Push(engine::input::InputEvent::NamedAxis("MoveX", x));
    engine::input::Input::state().Push(engine::input::InputEvent::NamedAxis("MoveY", y));
}

void MatchTest::SetAxis(const std::string& name, float value) {
    engine::input::Input::state().Push(engine::input::InputEvent::NamedAxis(name, value));
}

// Press and release are separate calls, so a key stays down over any number of frames until it is
// called again with false.
void MatchTest::Key(engine::KeyCode key, bool down) {
    engine::input::Input::state().Push(engine::input::InputEvent::KeyEvent(key, down));
}

// An active navigation agent keeps a position of its own and would pull the bot back to it, so it
// is warped to the same place. Soldiers without an enabled agent are just moved.
void MatchTest::Place(match::PlayerMove* soldier, const Vector3& position) {
    soldier->transform()->set_position(position);
    if (soldier->BotNavMeshAgent && soldier->BotNavMeshAgent->enabled())
        soldier->BotNavMeshAgent->Warp(position);
}

// The position is the centre, so a box 3 high that should stand on the floor needs y = 1.5. The
// navigation mesh is made from the map alone, so bots do not plan a way round this box.
GameObject* MatchTest::Box(const std::string& name, const Vector3& position, const Vector3& size) {
    GameObject* go = engine::ActiveScene().CreateGameObject(name);
    go->transform()->set_position(position);
    go->AddComponent<engine::BoxCollider>()->set_size(size);
    return go;
}

}  // namespace matchtest
