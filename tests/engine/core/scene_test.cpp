#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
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
    bool awokeWithSpeed = false;
    void Awake() override { awokeWithSpeed = speed != 0; }
    void Deserialize(const json& f, SceneLoadContext& ctx) override {
        speed = ReadFloat(f, "speed", speed);
        if (auto t = ReadString(f, "target"); !t.empty()) target = ctx.FindObject(t);
    }
    void RemapReferences(const CloneMap& map) override { map.Remap(target); }
};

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
        Engine::SetContentDir("");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path dir_;
};

TEST_F(SceneTest, FindsByPathNameAndTag) {
    Scene& s = ActiveScene();
    GameObject* ui = s.CreateGameObject("UI");
    GameObject* android = s.CreateGameObject("Android", ui->transform());
    GameObject* fire = s.CreateGameObject("FireButton", android->transform());
    fire->set_tag("UI");
    EXPECT_EQ(ui->transform()->Find("Android/FireButton"), fire->transform());
    EXPECT_EQ(GameObject::Find("UI/Android/FireButton"), fire);
    EXPECT_EQ(GameObject::Find("FireButton"), fire);
    EXPECT_EQ(GameObject::FindWithTag("UI"), fire);
    EXPECT_EQ(ui->transform()->Find("Android/Nope"), nullptr);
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
    c->transform()->set_localPosition({0, 0, 2});
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    // Re-parenting keeps the world pose by default.
    c->transform()->SetParent(nullptr);
    EXPECT_NEAR(c->transform()->position().x, 12, 1e-4);
    EXPECT_NEAR(c->transform()->eulerAngles().y, 90, 1e-3);
    c->transform()->LookAt(Vector3{12, 0, 10});
    EXPECT_NEAR(c->transform()->eulerAngles().y, 0, 1e-3);
}

TEST_F(SceneTest, LoadsSceneFilesWithFieldsBeforeAwake) {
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
    EXPECT_FALSE(sp->target->activeSelf());
    EXPECT_EQ(s.GetRootGameObjects().size(), 2u);
}

TEST_F(SceneTest, BadSceneFilesAreReportedNotFatal) {
    Write("scenes/Broken.json", "{ not json");
    LogCapture log;
    EXPECT_TRUE(Engine::Get().LoadSceneNow("Broken"));
    EXPECT_TRUE(log.Contains("not valid JSON"));
    EXPECT_FALSE(Engine::Get().LoadSceneNow("Missing"));
    EXPECT_EQ(ActiveScene().name(), "Broken");  // a missing scene keeps the current one
}

TEST_F(SceneTest, InstantiateClonesLiveObjectsAndRemapsInnerReferences) {
    Scene& s = ActiveScene();
    GameObject* tmpl = s.CreateGameObject("Soldier");
    GameObject* head = s.CreateGameObject("Head", tmpl->transform());
    head->transform()->set_localPosition({0, 1.7f, 0});
    auto* sp = tmpl->AddComponent<Spinner>();
    sp->speed = 3;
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
    EXPECT_EQ(csp->target.get(), copy->transform()->Find("Head")->gameObject());
    EXPECT_TRUE(csp->lifeState().awoken);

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
    EXPECT_EQ(Instantiate("../etc/passwd"), nullptr);

    GameObject* keep = ActiveScene().CreateGameObject("Server");
    DontDestroyOnLoad(keep);
    Write("scenes/Next.json", R"({"objects":[{"name":"Thing"}]})");
    Engine::Get().LoadScene("Next");
    EXPECT_EQ(ActiveScene().name(), "Untitled");  // loads at the end of the frame
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(ActiveScene().name(), "Next");
    EXPECT_NE(GameObject::Find("Server"), nullptr);
    EXPECT_NE(GameObject::Find("Thing"), nullptr);
    EXPECT_EQ(GameObject::Find("Crate(Clone)"), nullptr);
}

}  // namespace
