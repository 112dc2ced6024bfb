// The renderer's components, resources and the screen state, all without a window: nothing here
// may touch SDL video or GL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/window/quality.h"
#include "engine/window/screen.h"

namespace {

using namespace engine;
using namespace engine::render;

// Each test starts from a reset engine with the component types registered, which the JSON scenes
// name by string. The headless size stands in for the window, so screen coordinates have their
// centre at (640, 360).
class RenderComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        RegisterComponents();
        Screen::SetHeadlessSize(1280, 720);
    }
    void TearDown() override { Engine::Reset(); }
};

GameObject* Load(const nlohmann::json& object) {
    // Wraps one object in the smallest scene document. The object must have a "name", since it is
    // used to find the result. The scene owns the returned object, and callers assert that it is
    // not null.
    nlohmann::json doc{{"name", "T"}, {"objects", nlohmann::json::array({object})}};
    EXPECT_TRUE(LoadSceneJson(doc, ActiveScene()));
    return ActiveScene().Find(object["name"].get<std::string>(), true);
}

TEST_F(RenderComponents, SceneFieldsAreRead) {
    GameObject* go = Load(nlohmann::json::parse(R"({
        "name": "Cam", "tag": "MainCamera",
        "components": [
            {"type": "Camera", "fieldOfView": 25, "cullingMask": [0, 8, 31], "depth": 2, "clearFlags": "Depth",
             "rect": [0.5, 0, 0.5, 1], "orthographic": true,
             "targetTexture": {"name": "MinimapTexture", "width": 128, "height": 64}},
            {"type": "Light", "lightType": "Point", "range": 7, "color": "#FF8000"},
            {"type": "MeshFilter", "mesh": "Sphere"},
            {"type": "MeshRenderer", "color": [0.5, 0.25, 1], "blend": "Additive", "tint": [1, 0, 0]},
            {"type": "Bloom", "blurIterations": 9},
            {"type": "ColorCurves", "red": [[1, 0.5], [0, 0.25], "junk"]}
        ]})"));
    ASSERT_TRUE(go);
    auto* cam = go->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 25);
    // Layer numbers become bits, so 0, 8 and 31 give 0x80000101. The unsigned 1u keeps the shift
    // to bit 31 well defined.
    EXPECT_EQ(cam->cullingMask, (1u << 0) | (1u << 8) | (1u << 31));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->rect.x, 0.5f);
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(cam->targetTexture, RenderTexture::FindNamed("MinimapTexture"))
        << "the interface finds it by name";
    EXPECT_EQ(cam->targetTexture->width(), 128);
    EXPECT_EQ(Camera::main(), cam);

    auto* light = go->GetComponent<Light>();
    EXPECT_EQ(light->type, LightType::Point);
    EXPECT_FLOAT_EQ(light->range, 7);
    // The middle byte of #FF8000 is 0x80, which is 128 out of 255.
    EXPECT_FLOAT_EQ(light->color.g, 128.0f / 255);
    EXPECT_EQ(go->GetComponent<MeshFilter>()->mesh(), Library::FindMesh("Sphere"));
    auto* mr = go->GetComponent<MeshRenderer>();
    EXPECT_EQ(mr->sharedMaterial()->blend, BlendMode::Additive);
    EXPECT_FLOAT_EQ(mr->sharedMaterial()->color.g, 0.25f);
    // Three numbers are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(mr->tint(), Color(1, 0, 0, 1));
    // The scene asks for 9 iterations and the loader limits them to 4.
    EXPECT_EQ(go->GetComponent<Bloom>()->blurIterations, 4);
    const auto& red = go->GetComponent<ColorCurves>()->red;
    ASSERT_EQ(red.size(), 2u);
    EXPECT_FLOAT_EQ(red[0].y, 0.25f) << "points sorted by input, junk dropped";
}

TEST_F(RenderComponents, BadFieldsKeepDefaultsAndSayWhy) {
    // Capture starts before the load, since the complaints are logged while the fields are read.
    LogCapture log;
    GameObject* go = Load(nlohmann::json::parse(R"({
        "name": "Cam",
        "components": [
            {"type": "Camera", "clearFlags": "Sky", "cullingMask": "all"},
            {"type": "MeshFilter", "mesh": "Teapot"},
            {"type": "MeshRenderer", "texture": "NoSuchPicture", "blend": "Glow"}
        ]})"));
    ASSERT_TRUE(go);
    auto* cam = go->GetComponent<Camera>();
    // An unknown word leaves the field at its default and does not cost the object its component.
    // A mask given as text likewise leaves every layer on.
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Skybox);
    EXPECT_EQ(cam->cullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(go->GetComponent<MeshFilter>()->mesh(), nullptr);
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->sharedMaterial()->blend, BlendMode::Opaque);
    // Each message must quote the bad value or name the field, so that the scene's author can find
    // it.
    for (const char* word :
         {"clearFlags 'Sky'", "cullingMask", "mesh 'Teapot'", "picture 'NoSuchPicture'", "blend mode 'Glow'"})
        EXPECT_TRUE(log.Contains(word)) << word;
}

TEST_F(RenderComponents, OwnMaterialIsCopiedOnceAndClonesShare) {
    auto shared = std::make_shared<Material>();
    shared->color = Color::green();
    GameObject* a = ActiveScene().CreateGameObject("A");
    auto* ra = a->AddComponent<MeshRenderer>();
    ra->set_sharedMaterial(shared);
    // Cloned before the first call of material(), so both renderers still point to the same
    // material.
    GameObject* b = Instantiate(a);
    auto* rb = b->GetComponent<MeshRenderer>();
    EXPECT_EQ(rb->sharedMaterial(), shared);

    // The first call of material() gives this renderer a copy of its own, and sharedMaterial()
    // returns that copy from then on. The clone keeps the original.
    ra->material().color = Color::red();
    EXPECT_EQ(shared->color, Color::green()) << "the shared material is untouched";
    EXPECT_EQ(ra->sharedMaterial()->color, Color::red());
    Material* own = &ra->material();
    EXPECT_EQ(own, &ra->material()) << "only the first call copies";
    EXPECT_EQ(rb->sharedMaterial(), shared);
}

TEST_F(RenderComponents, RenderListsFollowEnableDisableAndDestroy) {
    auto& lists = RenderLists::Get();
    GameObject* go = ActiveScene().CreateGameObject("R");
    auto* r = go->AddComponent<MeshRenderer>();
    auto* s = go->AddComponent<Billboard>();
    // Counts entries equal to a pointer, so a renderer listed twice would show as 2.
    auto count = [](auto& v, auto* p) { return std::count(v.begin(), v.end(), p); };
    EXPECT_EQ(count(lists.renderers, r), 1);
    // Deactivating the object takes its components out of the lists though they remain enabled
    // themselves.
    go->SetActive(false);
    EXPECT_EQ(count(lists.renderers, r), 0);
    EXPECT_EQ(count(lists.sprites, static_cast<SpriteBase*>(s)), 0);
    go->SetActive(true);
    // Disabling one component leaves its neighbour on the same object listed.
    r->set_enabled(false);
    EXPECT_EQ(count(lists.renderers, r), 0);
    EXPECT_EQ(count(lists.sprites, static_cast<SpriteBase*>(s)), 1);
    // r and s no longer point to live components after this, so the check is that the list is
    // empty.
    ActiveScene().DestroyImmediate(go);
    EXPECT_TRUE(lists.sprites.empty());
}

TEST_F(RenderComponents, CameraProjectsPointsLikeTheScreen) {
    GameObject* go = ActiveScene().CreateGameObject("Cam");
    go->transform()->set_position({0, 1, -10});
    auto* cam = go->AddComponent<Camera>();
    // The camera stands at z = -10 and the point lies straight ahead at the same height, so it
    // lands in the middle of 1280 x 720. The z of the result is the distance, 10.
    Vector3 ahead = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(ahead.x, 640, 0.01);
    EXPECT_NEAR(ahead.y, 360, 0.01);
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    Vector3 rightUp = cam->WorldToScreenPoint({2, 2, 0});
    EXPECT_GT(rightUp.x, 640);
    EXPECT_GT(rightUp.y, 360) << "screen y counts from the bottom";
    // The depth kept in z makes the way back exact; x and y alone would describe a whole ray.
    Vector3 back = cam->ScreenToWorldPoint(rightUp);
    EXPECT_NEAR(back.x, 2, 1e-3);
    EXPECT_NEAR(back.y, 2, 1e-3);
    EXPECT_NEAR(back.z, 0, 1e-3);

    cam->orthographic = true;
    cam->orthographicSize = 5;
    // The camera is at height 1 and the half height is 5, so y = 6 is the top edge, viewport 1.
    Vector3 top = cam->WorldToViewportPoint({0, 6, 3});
    EXPECT_NEAR(top.y, 1.0, 1e-4) << "orthographic size is half the view height";
    EXPECT_NEAR(cam->ScreenToWorldPoint(cam->WorldToScreenPoint({3, 4, 5})).x, 3, 1e-3);
}

TEST_F(RenderComponents, PrimitivesFaceOutwardClockwise) {
    struct Case {
        const char* name;
        Vector3 outward;  // zero: away from the centre
    };
    for (Case c : {Case{"Cube", {}}, Case{"Sphere", {}}, Case{"Plane", Vector3::up()},
                   Case{"Quad", Vector3::back()}}) {
        MeshPtr m = Library::FindMesh(c.name);
        ASSERT_TRUE(m) << c.name;
        ASSERT_FALSE(m->empty());
        // Takes whole triples of indices; the t + 2 bound keeps an incomplete last one from being
        // read.
        for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
            Vector3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                    d = m->positions[m->indices[t + 2]];
            // With x right, y up and z forward, the cross product points at a viewer who sees the
            // corners clockwise. For (0,0,0), (0,1,0), (1,0,0) it is (0,0,-1), towards someone
            // looking along +Z.
            Vector3 n = Vector3::Cross(b - a, d - a);
            // The corner sum is three times the triangle's centre, which points outward for a
            // shape around the origin. Only the sign of the product matters, so the length is left
            // as it is.
            Vector3 out = c.outward == Vector3{} ? (a + b + d) : c.outward;
            ASSERT_GT(Vector3::Dot(n, out), 0) << c.name << " triangle " << t / 3;
            // The small negative limit allows for rounding where a vertex normal is nearly at
            // right angles to the direction.
            ASSERT_GT(Vector3::Dot(m->normals[m->indices[t]], out), -1e-4) << c.name;
        }
    }
    Vector3 mn, mx;
    Library::FindMesh("Cube")->Bounds(mn, mx);
    // Largest minus smallest corner gives the edges, so the built-in cube measures one unit each
    // way.
    EXPECT_EQ(mx - mn, Vector3::one());
}

TEST_F(RenderComponents, NothingIsDrawnOrReadWithoutAWindow) {
    std::string path = Engine::ContentDir() + "/scenes/RenderTest.json";
    ASSERT_TRUE(LoadSceneFile(path, ActiveScene()));
    // Several frames run the loaded scene with no renderer in place. None may be created on the
    // way, and reading pixels then gives an empty result where a screenshot returns false.
    for (int i = 0; i < 3; ++i) Engine::Get().Frame(1.0f / 60);
    EXPECT_EQ(RenderSystem::Current(), nullptr);
    EXPECT_TRUE(Camera::main());
    EXPECT_FLOAT_EQ(RenderSettings::skyTop.b, 0.8f) << "the scene's environment applied";
    RenderTexture rt(32, 32);
    EXPECT_TRUE(rt.ReadPixels().empty());
    LogCapture log;
    EXPECT_FALSE(SaveScreenshot("never-written.png"));
    EXPECT_TRUE(log.Contains("no renderer"));
}

TEST(Quality, LevelsClampAndDescribeTheirCost) {
    // Levels run from 0 to 5, and a number outside is pulled to the nearer end.
    EXPECT_EQ(Quality::ForLevel(-3).level, 0);
    EXPECT_EQ(Quality::ForLevel(9).level, 5);
    EXPECT_FLOAT_EQ(Quality::ForLevel(0).renderScale, 0.5f);
    // Levels 2 and 3 are the two sides of the step at which image effects come on.
    EXPECT_FALSE(Quality::ForLevel(2).imageEffects);
    EXPECT_TRUE(Quality::ForLevel(3).imageEffects);
    EXPECT_EQ(Quality::ForLevel(5).msaaSamples, 4);
    QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    QualitySettings::SetQualityLevel(1);
    EXPECT_EQ(QualitySettings::current().name, "Fast");
    // The level is static, so it is left at 5 for the tests that follow.
    QualitySettings::SetQualityLevel(5);
}

TEST(ScreenWithoutWindow, RecordsRequestsKeepsTheUsersModeAndIgnoresEmptySizes) {
    Screen::SetHeadlessSize(2340, 1080);
    EXPECT_EQ(Screen::width(), 2340);
    // The game asks for full screen at every start; like a window, that leaves the mode alone.
    Screen::SetResolution(1170, 540, true, 60);
    EXPECT_EQ(Screen::width(), 1170);
    EXPECT_EQ(Screen::height(), 540);
    EXPECT_FALSE(Screen::fullScreen());
    // The last argument puts the user's mode at full screen. A request for full screen then keeps
    // it, while one for a window does leave it, so requests work in one direction.
    Screen::SetHeadlessSize(2340, 1080, true);
    Screen::SetResolution(1170, 540, true, 60);
    EXPECT_TRUE(Screen::fullScreen());
    Screen::SetResolution(1170, 540, false);
    EXPECT_FALSE(Screen::fullScreen());
    // A zero width makes the size unusable, and the previous 1170 has to remain.
    Screen::SetResolution(0, 540, true);
    EXPECT_EQ(Screen::width(), 1170);
    Screen::SetTargetFrameRate(30);
    EXPECT_EQ(Screen::targetFrameRate(), 30);
    // The frame rate is static as well, so it is set to 60 again for later tests.
    Screen::SetTargetFrameRate(60);
}

TEST(ColorCurvesTest, EvaluatesLinearlyBetweenPoints) {
    // Between the points the slope is 0.8 / 0.5 = 1.6, so 0.5 gives 0.1 + 0.25 * 1.6 = 0.5.
    // Outside them the nearest point's value holds.
    const std::vector<Vector2> curve{{0.25f, 0.1f}, {0.75f, 0.9f}};
    struct Row {
        float x, y;
    };
    for (Row r : {Row{0, 0.1f}, Row{0.25f, 0.1f}, Row{0.5f, 0.5f}, Row{0.75f, 0.9f}, Row{1, 0.9f}})
        EXPECT_NEAR(ColorCurves::Evaluate(curve, r.x), r.y, 1e-5) << r.x;
    // A curve without points returns its input unchanged.
    EXPECT_FLOAT_EQ(ColorCurves::Evaluate({}, 0.3f), 0.3f);
}

}  // namespace
