/*
 * Tests scenes from the outside: finding objects, world transforms, loading scene and prefab
 * files, cloning, and what survives a change of scene. The fixture resets the engine and points it
 * at a temporary content directory, into which the tests write their files before loading them.
 * Spinner then shows whether fields, references and Awake came in the right order. Files that
 * cannot be built are followed through the log, the return value of the load and the engine's
 * sceneFailure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"

using namespace engine;
using nlohmann::json;

namespace {

class Spinner : public ComponentT<Spinner> {
  public:
    float speed = 0;
    Handle<GameObject> target;
    // Keeps what Awake saw, since speed read later could not tell whether it was set before or
    // after waking.
    bool awokeWithSpeed = false;
    void Awake() override { awokeWithSpeed = speed != 0; }
    void Deserialize(const json& f, SceneLoadContext& ctx) override {
        speed = ReadFloat(f, "speed", speed);
        if (auto t = ReadString(f, "target"); !t.empty()) target = ctx.FindObject(t);
    }
    // A clone starts with the template's handle. The map replaces it with the copy of the same
    // object, so the clone does not point into the template.
    void RemapReferences(const CloneMap& map) override { map.Remap(target); }
};

// Each test starts with an empty engine and its own directory, named by process id so that
// parallel runs do not share files.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        ComponentRegistry::Get().Register<Spinner>("Spinner");
        dir_ = std::filesystem::temp_directory_path() / ("skirmish-scene-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "prefabs");
        Engine::SetContentDir(dir_.string());
    }
    void TearDown() override {
        Engine::Reset();
        // The engine keeps the directory through a Reset, so it has to be cleared separately.
        Engine::SetContentDir("");
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // test goes on to load it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path dir_;
};

TEST_F(SceneTest, FindsByPathNameAndTag) {
    Scene& s = ActiveScene();
    GameObject* ui = s.CreateGameObject("UI");
    GameObject* android = s.CreateGameObject("Android", ui->transform());
    GameObject* fire = s.CreateGameObject("FireButton", android->transform());
    // The tag equals the name of the root object, so a tag search that looked at names would
    // return the wrong one.
    fire->set_tag("UI");
    EXPECT_EQ(ui->transform()->Find("Android/FireButton"), fire->transform());
    EXPECT_EQ(GameObject::Find("UI/Android/FireButton"), fire);
    EXPECT_EQ(GameObject::Find("FireButton"), fire);
    EXPECT_EQ(GameObject::FindWithTag("UI"), fire);
    EXPECT_EQ(ui->transform()->Find("Android/Nope"), nullptr);
    // Only the parent is switched off. FireButton's own flag stays on, yet it counts as inactive
    // because an object above it is.
    android->SetActive(false);
    EXPECT_EQ(GameObject::Find("FireButton"), nullptr);  // global find skips inactive objects
    EXPECT_EQ(ui->transform()->Find("Android/FireButton"), fire->transform());  // transform find does not
}

TEST_F(SceneTest, WorldTransformsFollowParents) {
    Scene& s = ActiveScene();
    GameObject* p = s.CreateGameObject("P");
    p->transform()->set_position({10, 0, 0});
    p->transform()->set_eulerAngles({0, 90, 0});
    GameObject* c = s.CreateGameObject("C", p->transform());
    // The parent's yaw of 90 turns local forward into world right, so 2 ahead becomes x = 10 + 2 =
    // 12 and z = 0.
    c->transform()->set_localPosition({0, 0, 2});
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // Re-parenting keeps the world pose by default.
    c->transform()->SetParent(nullptr);
    EXPECT_NEAR(c->transform()->position().x, 12, 1e-4);
    EXPECT_NEAR(c->transform()->eulerAngles().y, 90, 1e-3);
    // The target lies straight along +z from (12, 0, 0), which is a yaw of 0.
    c->transform()->LookAt(Vector3{12, 0, 10});
    EXPECT_NEAR(c->transform()->eulerAngles().y, 0, 1e-3);
}

TEST_F(SceneTest, LoadsSceneFilesWithFieldsBeforeAwake) {
    // Root's component refers to a child that comes later in the text, so references can only be
    // resolved once the objects exist. The second object has an unknown component type to show
    // that it is still built.
    Write("scenes/Test.json", R"({"name":"Test","objects":[
        {"name":"Root","tag":"Player","layer":9,"position":[1,2,3],
         "components":[{"type":"Spinner","speed":5,"target":"Root/Child"}],
         "children":[{"name":"Child","active":false}]},
        {"name":"Other","components":[{"type":"Nope"}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Test"));
    Scene& s = ActiveScene();
    EXPECT_EQ(s.name(), "Test");
    GameObject* root = s.Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 9);
    auto* sp = root->GetComponent<Spinner>();
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->awokeWithSpeed);
    EXPECT_EQ(sp->target.get(), root->transform()->Find("Child")->gameObject());
    // An inactive object can still be the target of a reference.
    EXPECT_FALSE(sp->target->activeSelf());
    EXPECT_EQ(s.GetRootGameObjects().size(), 2u);
}

TEST_F(SceneTest, BadSceneFilesAreReportedNotFatal) {
    Write("scenes/Broken.json", "{ not json");
    LogCapture log;
    // The load counts as done because the file exists: the scene becomes current under its name
    // even though nothing could be built. Only a scene without a file returns false.
    EXPECT_TRUE(Engine::Get().LoadSceneNow("Broken"));
    EXPECT_TRUE(log.Contains("not valid JSON"));
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Missing"));
    EXPECT_EQ(ActiveScene().name(), "Broken");  // a missing scene keeps the current one
    // The run learns which file could not be built, and ends on it.
    EXPECT_NE(Engine::Get().sceneFailure().find("scenes/Broken.json:1: not valid JSON"), std::string::npos)
        << Engine::Get().sceneFailure();
}

TEST_F(SceneTest, SceneFilesTooLargeOrTooDeepAreRefusedBeforeTheyAreBuilt) {
    struct Case {
        const char* scene;
        const char* problem;
    };
    // The brackets balance, so the depth of 100000 is the only problem. A parser that calls itself
    // for each level could run out of stack on it.
    Write("scenes/Deep.json", "{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    Write("scenes/Huge.json", "{}");
    // Grows the file to one byte over the limit without the test having to write that much text.
    std::filesystem::resize_file(dir_ / "scenes/Huge.json", kMaxContentFileBytes + 1);
    std::filesystem::create_directories(dir_ / "scenes/Folder.json");
    const Case cases[] = {
        {"Deep", "nested deeper than 256 levels"},
        {"Huge", "is larger than"},
        {"Folder", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        // Clears the failure left by the case before. The content directory stays set, so the
        // files are still found.
        Engine::Reset();
        LogCapture log;
        EXPECT_TRUE(Engine::Get().LoadSceneNow(c.scene));
        EXPECT_TRUE(log.Contains(c.problem)) << c.scene << ": " << log.Text();
        EXPECT_NE(Engine::Get().sceneFailure().find(c.problem), std::string::npos) << c.scene;
    }
}

// Loads its own scene again, at once, as it wakes.
class Reloader : public ComponentT<Reloader> {
  public:
    // Asks for an immediate load while the first one is still waking its objects; without a guard
    // each load would start the next without end.
    void Awake() override { Engine::Get().LoadSceneNow(gameObject()->scene()->name()); }
};

TEST_F(SceneTest, ASceneThatLoadsItselfOrHoldsAPrefabThatHoldsItselfEnds) {
    ComponentRegistry::Get().Register<Reloader>("Reloader");
    Write("scenes/Again.json", R"({"objects":[{"name":"R","components":[{"type":"Reloader"}]}]})");
    LogCapture log;
    EXPECT_TRUE(Engine::Get().LoadSceneNow("Again"));
    EXPECT_TRUE(log.Contains("it loads after this frame"));
    // The inner request is kept for later and not dropped.
    EXPECT_TRUE(Engine::Get().HasPendingLoad()) << "once a frame, not within itself";

    // Loop includes itself directly, and again by way of Echo. When Echo is built, Loop is still
    // open above it, so both of its entries are refused as well.
    Write("prefabs/Loop.json", R"({"name":"Loop","children":[{"prefab":"Loop"},{"prefab":"Echo"}]})");
    Write("prefabs/Echo.json", R"({"name":"Echo","children":[{"prefab":"Loop"},{"prefab":"Loop"}]})");
    Write("scenes/Loops.json", R"({"objects":[{"prefab":"Loop"}]})");
    EXPECT_TRUE(Engine::Get().LoadSceneNow("Loops"));
    EXPECT_TRUE(log.Contains("scene file: prefab 'Loop' includes itself")) << log.Text();
    GameObject* loop = ActiveScene().Find("Loop");
    ASSERT_NE(loop, nullptr);
    // Loop holds an empty object for itself and Echo, and Echo two empty ones.
    EXPECT_EQ(loop->transform()->childCount(), 2);
    EXPECT_EQ(loop->transform()->Find("Echo")->childCount(), 2);
    // Refused inclusions are logged but do not count as a failure of the scene.
    EXPECT_TRUE(Engine::Get().sceneFailure().empty()) << "what can be built is built";
}

TEST_F(SceneTest, InstantiateClonesLiveObjectsAndRemapsInnerReferences) {
    Scene& s = ActiveScene();
    GameObject* tmpl = s.CreateGameObject("Soldier");
    GameObject* head = s.CreateGameObject("Head", tmpl->transform());
    head->transform()->set_localPosition({0, 1.7f, 0});
    auto* sp = tmpl->AddComponent<Spinner>();
    sp->speed = 3;
    // A reference inside the template, which the clone must turn into a reference to its own Head.
    sp->target = head;
    tmpl->transform()->set_position({5, 0, 0});

    GameObject* copy = Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Soldier(Clone)");
    EXPECT_NEAR(copy->transform()->position().x, 5, 1e-5);
    auto* csp = copy->GetComponent<Spinner>();
    ASSERT_NE(csp, nullptr);
    EXPECT_NE(csp, sp);
    EXPECT_FLOAT_EQ(csp->speed, 3);
    // Still pointing at the template's head would mean that the remapping was left out.
    EXPECT_EQ(csp->target.get(), copy->transform()->Find("Head")->gameObject());
    // The copy is already awake when Instantiate returns, without a frame in between.
    EXPECT_TRUE(csp->lifeState().awoken);

    // This form takes a position and rotation, which replace the template's x of 5.
    GameObject* moved = Instantiate(tmpl, Vector3{0, 0, 9}, Quaternion::identity());
    EXPECT_NEAR(moved->transform()->position().z, 9, 1e-5);
}

TEST_F(SceneTest, PrefabFilesAndPersistentObjects) {
    Write("prefabs/Crate.json", R"({"name":"Crate","components":[{"type":"Spinner","speed":2}],
        "children":[{"name":"Lid"}]})");
    GameObject* crate = Instantiate("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate(Clone)");
    EXPECT_FLOAT_EQ(crate->GetComponent<Spinner>()->speed, 2);
    // A name that leads out of the prefab directory gives null, like a prefab that does not exist.
    EXPECT_EQ(Instantiate("../etc/passwd"), nullptr);

    GameObject* keep = ActiveScene().CreateGameObject("Server");
    DontDestroyOnLoad(keep);
    Write("scenes/Next.json", R"({"objects":[{"name":"Thing"}]})");
    // Unlike LoadSceneNow this only asks for the change, so objects may call it in the middle of a
    // frame.
    Engine::Get().LoadScene("Next");
    EXPECT_EQ(ActiveScene().name(), "Untitled");  // loads at the end of the frame
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(ActiveScene().name(), "Next");
    // The marked object moves on into the new scene, while the unmarked crate goes with the old
    // one.
    EXPECT_NE(GameObject::Find("Server"), nullptr);
    EXPECT_NE(GameObject::Find("Thing"), nullptr);
    EXPECT_EQ(GameObject::Find("Crate(Clone)"), nullptr);
}

}  // namespace
