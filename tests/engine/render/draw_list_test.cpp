// What the cameras see, collected from the scene with no window and no GL context: culling,
// order, instancing groups, lights, effects and the drawn record.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/render/draw_list_builder.h"

namespace {

using namespace engine;
using namespace engine::render;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Each call makes a separate object. Tests recognise groups by the material's address, not by its
// colour.
MaterialPtr MakeMaterial(Color color, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->blend = blend;
    return m;
}

// The x of each instance's position, in list order.
std::vector<float> Xs(const CameraPass& pass, const MeshGroup& group) {
    std::vector<float> xs;
    // All groups of a pass share one instance array, and a group is the range of count entries
    // from first. Row 0, column 3 of the model matrix is the x translation, which the tests use as
    // an object's name.
    for (int i = 0; i < group.count; ++i) xs.push_back(pass.instances[group.first + i].model.at(0, 3));
    return xs;
}

// Walks the groups in list order, so the result is the order of drawing and not just the set of
// objects.
std::vector<float> AllXs(const CameraPass& pass, const std::vector<MeshGroup>& groups) {
    std::vector<float> xs;
    for (const MeshGroup& g : groups)
        for (float x : Xs(pass, g)) xs.push_back(x);
    return xs;
}

// builder and list live as long as the test, so repeated calls of Collect reuse them and show what
// is carried from one frame to the next. cube_ and grey_ are made with the fixture object, before
// SetUp resets the engine.
class DrawListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        // The render settings are static and are reset apart from the engine, so that another
        // test's environment does not leak in.
        RenderSettings::Reset();
    }
    void TearDown() override { Engine::Reset(); }

    Scene& scene() { return ActiveScene(); }

    // Looks along +Z from z = -5.
    Camera* AddCamera(const std::string& name = "Camera", Vector3 pos = {0, 0, -5}) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->set_position(pos);
        return go->AddComponent<Camera>();
    }

    GameObject* AddCube(Vector3 pos, const MaterialPtr& material, int layer = 0, float size = 1.0f,
                        Transform* parent = nullptr) {
        GameObject* go = scene().CreateGameObject("Cube", parent);
        go->set_layer(layer);
        go->transform()->set_position(pos);
        go->transform()->set_localScale({size, size, size});
        go->AddComponent<MeshFilter>()->set_mesh(cube_);
        go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
        return go;
    }

    // One frame: screen cameras at kWidth x kHeight, render-texture cameras at their texture's size.
    const FrameDrawList& Collect(DrawListSettings settings = {}) {
        // Must come first: it fills list.cameras, which the loop below walks, and starts a new
        // drawn record.
        builder.BeginFrame(settings, list);
        for (size_t i = 0; i < list.cameras.size(); ++i) {
            const auto& target = list.cameras[i].target;
            builder.CollectCamera(i, target ? target->width() : kWidth, target ? target->height() : kHeight,
                                  list);
        }
        // Returns the member itself, so the next Collect overwrites whatever a caller still refers
        // to.
        return list;
    }

    DrawListBuilder builder;
    FrameDrawList list;
    MeshPtr cube_ = Library::FindMesh("Cube");
    MaterialPtr grey_ = MakeMaterial({0.5f, 0.5f, 0.5f, 1});
};

TEST_F(DrawListTest, TheCullingMaskAndTheViewVolumeDecideWhatACameraCollects) {
    Camera* camera = AddCamera();
    // Every layer except 9.
    camera->cullingMask = ~(1u << 9);
    AddCube({0, 0, 0}, grey_);              // in front
    AddCube({0.5f, 0, 1}, grey_, 9);        // in front, on a layer the camera leaves out
    AddCube({0, 0, -10}, grey_);            // behind the camera
    AddCube({20, 0, 0}, grey_);             // far right of the view
    AddCube({0, 0, 2000}, grey_);           // beyond the far plane
    AddCube({5.5f, 0, 0}, grey_, 0, 4.0f);  // centre outside, but it reaches into the view

    const CameraPass& pass = Collect().cameras.at(0);
    const std::vector<float> xs = AllXs(pass, pass.opaque);
    // A multiset leaves the order open but would still show an object collected twice. The large
    // cube spans x from 3.5 to 7.5, so its near side is in view although its centre is not.
    EXPECT_EQ(std::multiset<float>(xs.begin(), xs.end()), std::multiset<float>({0.0f, 5.5f}));
    // Three are culled: the one behind, the one far right and the one beyond the far plane.
    EXPECT_EQ(list.culled, 3) << "left out by layer is not culled";
}

TEST_F(DrawListTest, EachCameraCullsForItsOwnViewAndMask) {
    Camera* main = AddCamera("Main");
    main->cullingMask = ~(1u << 8);
    Camera* weapon = AddCamera("Weapon");
    weapon->cullingMask = 1u << 8;
    // The depths 1 and 2 put the weapon and back cameras after the main one, which fixes the
    // indices used below.
    weapon->depth = 1;
    Camera* back = AddCamera("Back", {0, 0, 5});
    back->depth = 2;
    back->cullingMask = 1u;
    back->transform()->set_eulerAngles({0, 180, 0});  // looks along -Z
    AddCube({0, 0, 0}, grey_);
    AddCube({1, 0, 8}, grey_);  // behind the back camera
    AddCube({2, 0, 0}, grey_, 8);

    Collect();
    ASSERT_EQ(list.cameras.size(), 3u);
    EXPECT_EQ(AllXs(list.cameras[0], list.cameras[0].opaque), (std::vector<float>{0, 1}));
    EXPECT_EQ(AllXs(list.cameras[1], list.cameras[1].opaque), (std::vector<float>{2}));
    EXPECT_EQ(AllXs(list.cameras[2], list.cameras[2].opaque), (std::vector<float>{0}));
    // The count covers all cameras of the frame. The main and weapon cameras see each cube on
    // their layers, and the back camera, at z = 5 looking along -Z, loses the one at z = 8.
    EXPECT_EQ(list.culled, 1);
}

TEST_F(DrawListTest, OpaqueGroupsGoNearestFirstAndTransparentItemsBackToFront) {
    AddCamera();
    MaterialPtr a = MakeMaterial(Color::red()), b = MakeMaterial(Color::green());
    // With the camera at z = -5, a's cubes are at depths 15 and 7 and b's is at 10. Sorting single
    // cubes would split a's group; ordering groups by their nearest member keeps it whole.
    AddCube({1, 0, 10}, a);
    AddCube({2, 0, 2}, a);
    AddCube({3, 0, 5}, b);
    MaterialPtr glass = MakeMaterial({1, 1, 1, 0.5f}, BlendMode::Alpha);
    MaterialPtr glow = MakeMaterial({1, 1, 0, 1}, BlendMode::Additive);
    // The depths are 6, 8, 11 and 12. The glow cube lies between glass cubes, so the nearest glass
    // cube needs a group of its own: joining it to the far pair would draw it before the glow
    // behind it.
    AddCube({4, 0, 1}, glass);
    AddCube({5, 0, 3}, glow);
    AddCube({6, 0, 6}, glass);
    AddCube({7, 0, 7}, glass);

    const CameraPass& pass = Collect().cameras.at(0);
    // Opaque: material a's group (nearest instance at depth 7) before b's (10); inside a group
    // nearest first.
    ASSERT_EQ(pass.opaque.size(), 2u);
    EXPECT_EQ(pass.opaque[0].material, a.get());
    EXPECT_EQ(Xs(pass, pass.opaque[0]), (std::vector<float>{2, 1}));
    EXPECT_FLOAT_EQ(pass.opaque[0].depth, 7);
    EXPECT_EQ(pass.opaque[1].material, b.get());
    // Transparent: strictly back to front; only neighbours of one material share a group.
    EXPECT_EQ(AllXs(pass, pass.transparent), (std::vector<float>{7, 6, 5, 4}));
    ASSERT_EQ(pass.transparent.size(), 3u);
    EXPECT_EQ(pass.transparent[0].count, 2);
    EXPECT_EQ(pass.transparent[1].material, glow.get());
    EXPECT_EQ(pass.transparent[2].material, glass.get());
    // Opaque instances come first in the instance list, the transparent ones after them.
    EXPECT_EQ(pass.transparent[0].first, 3u);
}

TEST_F(DrawListTest, RenderersOfOneMeshAndMaterialShareAnInstancingGroupWhateverTheirTint) {
    AddCamera();
    const Color colors[] = {Color::white(), Color::red(), {0.5f, 0.5f, 0.5f, 1}};
    for (int i = 0; i < 3; ++i)
        AddCube({i - 1.0f, 0, 0}, grey_)->GetComponent<MeshRenderer>()->set_tint(colors[i]);
    // Its own copy of the material: a group of its own.
    GameObject* own = AddCube({0, 1, 0}, grey_);
    // material() gives this renderer its own copy, so its colour can change without touching
    // grey_.
    own->GetComponent<MeshRenderer>()->material().color = Color::blue();
    // The same material on another mesh: another group.
    GameObject* sphere = AddCube({0, -1, 0}, grey_);
    sphere->GetComponent<MeshFilter>()->set_mesh(Library::FindMesh("Sphere"));
    // Nothing to draw: no mesh filter, an empty mesh.
    scene().CreateGameObject("Bare")->AddComponent<MeshRenderer>()->set_sharedMaterial(grey_);
    // The filter's mesh has no vertices, so the renderer is skipped just like the one without a
    // filter.
    AddCube({0, 0, 1}, grey_)->GetComponent<MeshFilter>()->set_mesh(std::make_shared<MeshData>());

    const CameraPass& pass = Collect().cameras.at(0);
    ASSERT_EQ(pass.opaque.size(), 3u);
    // Three tinted cubes, the one with its own material and the sphere make five.
    EXPECT_EQ(pass.instances.size(), 5u);
    // The groups lie at about the same depth, so the shared one is found by its count and not by
    // its place.
    const MeshGroup* shared = nullptr;
    for (const MeshGroup& g : pass.opaque)
        if (g.count == 3) shared = &g;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->material, grey_.get());
    EXPECT_EQ(shared->mesh, cube_);
    std::set<float> reds;
    for (int i = 0; i < 3; ++i) reds.insert(pass.instances[shared->first + i].color.r);
    EXPECT_EQ(reds, (std::set<float>{0.5f, 0.25f}));  // grey times each tint (red and white agree on r)
    // Green tells the three tints apart: 0.5 times 1, 0 and 0.5.
    std::set<float> greens;
    for (int i = 0; i < 3; ++i) greens.insert(pass.instances[shared->first + i].color.g);
    EXPECT_EQ(greens, (std::set<float>{0.5f, 0.0f, 0.25f}));
}

TEST_F(DrawListTest, TheDrawnRecordHoldsCollectedRenderersAndTheirParentsUntilTheNextFrame) {
    Camera* camera = AddCamera();
    camera->cullingMask = ~(1u << 9);
    GameObject* soldier = scene().CreateGameObject("Soldier");
    GameObject* spine = scene().CreateGameObject("Spine", soldier->transform());
    // Two levels down, so the record has to climb past the direct parent. Spine and Soldier have
    // no renderer and can count as drawn only through this cube.
    GameObject* part = AddCube({0, 0, 0}, grey_, 0, 1.0f, spine->transform());
    GameObject* behind = AddCube({0, 0, -10}, grey_);
    GameObject* hidden = AddCube({0.5f, 0, 0}, grey_, 9);
    // Nothing has been collected yet, so the record is empty.
    EXPECT_FALSE(builder.Drew(part));

    Collect();
    EXPECT_TRUE(builder.Drew(part));
    EXPECT_TRUE(builder.Drew(spine));
    EXPECT_TRUE(builder.Drew(soldier));
    EXPECT_FALSE(builder.Drew(behind));
    EXPECT_FALSE(builder.Drew(hidden));

    // Moving the part behind the camera shows that last frame's entries, the parents' included,
    // are dropped.
    part->transform()->set_position({0, 0, -10});
    Collect();
    EXPECT_FALSE(builder.Drew(soldier));

    // Cameras that are not collected (no target this frame) record nothing.
    part->transform()->set_position({0, 0, 0});
    // Starts a frame without collecting its camera, so even a cube in plain view stays out of the
    // record.
    builder.BeginFrame({}, list);
    EXPECT_FALSE(builder.Drew(part));
}

TEST_F(DrawListTest, ACameraWithAnEmptyViewportCollectsNothing) {
    Camera* camera = AddCamera();
    // x, y, width and height as parts of the target; a width of 0 leaves nothing to draw on.
    camera->rect = {0, 0, 0, 1};
    GameObject* cube = AddCube({0, 0, 0}, grey_);
    const CameraPass& pass = Collect().cameras.at(0);
    EXPECT_TRUE(pass.viewport.empty());
    EXPECT_TRUE(pass.instances.empty());
    EXPECT_FALSE(builder.Drew(cube));
}

TEST(CameraViewport, TheNormalizedRectangleIsClampedAndClippedToTheTarget) {
    struct Case {
        Vector4 rect;
        Viewport want;
    };
    // On 160 x 120, a rectangle of 0.25, 0.5, 0.5, 0.5 becomes 40, 60, 80, 60. A full width
    // starting at 80 would reach 240, so 80 of its 160 pixels remain.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 160, 120}},       {{0.25f, 0.5f, 0.5f, 0.5f}, {40, 60, 80, 60}},
        {{0.5f, 0.5f, 1, 1}, {80, 60, 80, 60}},  // runs off the target: clipped
        {{-1, 0, 0.5f, 2}, {0, 0, 80, 120}},     // out-of-range values clamp to 0..1
        {{0, 0, 0, 1}, {0, 0, 0, 120}},          // empty
    };
    for (const Case& c : cases) {
        const Viewport v = CameraViewport(c.rect, 160, 120);
        // Compared as vectors so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int>({v.x, v.y, v.width, v.height}),
                  std::vector<int>({c.want.x, c.want.y, c.want.width, c.want.height}))
            << c.rect.x << " " << c.rect.y << " " << c.rect.z << " " << c.rect.w;
    }
    // One zero side is enough to be empty, even with a height of 120.
    EXPECT_TRUE(CameraViewport({0, 0, 0, 1}, 160, 120).empty());
}

TEST_F(DrawListTest, RenderTextureCamerasKeepTheirTargetAndItsSize) {
    Camera* minimap = AddCamera("Minimap");
    minimap->targetTexture = std::make_shared<RenderTexture>(64, 32);
    minimap->rect = {0, 0, 0.5f, 1};
    AddCube({0, 0, 0}, grey_);
    const CameraPass& pass = Collect().cameras.at(0);
    EXPECT_EQ(pass.target, minimap->targetTexture);
    // Half of the texture's 64, not of the 160 used for screen cameras.
    EXPECT_EQ(pass.viewport.width, 32);
    EXPECT_EQ(pass.viewport.height, 32);
    EXPECT_EQ(pass.instances.size(), 1u);
}

TEST_F(DrawListTest, LightsAreTheBrightestSunAndTheNearestPointLightsTheLevelAllows) {
    AddCamera();
    auto addLight = [&](LightType type, Vector3 pos, float intensity, Color color = Color::white()) {
        GameObject* go = scene().CreateGameObject("Light");
        go->transform()->set_position(pos);
        Light* l = go->AddComponent<Light>();
        l->type = type;
        l->intensity = intensity;
        l->color = color;
        // Returned so that a test can turn the light, which matters for directional ones.
        return l;
    };
    addLight(LightType::Directional, {}, 0.3f);
    // The brighter of the two directional lights becomes the sun; the other is not added to it.
    addLight(LightType::Directional, {}, 0.8f, Color::red())->transform()->set_eulerAngles({90, 0, 0});
    // From the camera at z = -5 the lit point lights are 25, 1 and 5 away. With a limit of 2,
    // those at -4 and 0 are taken, in that order. The dark one is nearest of all and would use up
    // a place if it were not left out first.
    addLight(LightType::Point, {0, 0, 20}, 1.0f);
    addLight(LightType::Point, {0, 0, -4}, 2.0f, Color::green());
    addLight(LightType::Point, {0, 0, 0}, 1.0f);
    addLight(LightType::Point, {0, 0, -5}, 0.0f);  // dark: left out

    // The settings are whether image effects are allowed and how many point lights a camera may
    // have. The reference points into list, so its checks must be done before Collect runs again.
    const LightSetup& lights = Collect({true, 2}).cameras.at(0).lights;
    EXPECT_FLOAT_EQ(lights.sunColor.r, 0.8f);
    EXPECT_FLOAT_EQ(lights.sunColor.g, 0.0f);
    // Pitching by 90 degrees turns the forward direction from +Z to straight down.
    EXPECT_NEAR(lights.sunDirection.y, -1.0f, 1e-5f);  // pitched down 90 degrees
    ASSERT_EQ(lights.pointCount, 2);
    EXPECT_FLOAT_EQ(lights.pointPositions[0].z, -4);
    EXPECT_FLOAT_EQ(lights.pointColors[0].y, 2.0f);  // colour times intensity
    EXPECT_FLOAT_EQ(lights.pointPositions[1].z, 0);
    // No range was set, so w carries the component's default.
    EXPECT_FLOAT_EQ(lights.pointPositions[1].w, 10.0f);  // the range

    EXPECT_EQ(Collect({true, 0}).cameras.at(0).lights.pointCount, 0);
}

TEST_F(DrawListTest, ImageEffectsRunWhenEnabledAndAllowedOneOfEachKind) {
    Camera* camera = AddCamera();
    GameObject* go = camera->gameObject();
    Bloom* bloom = go->AddComponent<Bloom>();
    // Set directly, past the limits of the scene loader, so the collected copy must be limited
    // again: 9 to 4 and -1 to 0.
    bloom->blurIterations = 9;
    bloom->threshold = -1;
    // The first enabled one wins, which the threshold of 0 shows; this one would give 0.25.
    go->AddComponent<Bloom>()->threshold = 0.25f;  // a second one does not count
    go->AddComponent<VignetteAndChromaticAberration>()->set_enabled(false);
    ColorCurves* curves = go->AddComponent<ColorCurves>();
    // A falling line: input 0 gives full red and input 1 gives none.
    curves->red = {{0, 1}, {1, 0}};

    const ImageEffects& effects = Collect().cameras.at(0).effects;
    ASSERT_TRUE(effects.bloom);
    EXPECT_EQ(effects.bloom->blurIterations, 4);
    EXPECT_EQ(effects.bloom->threshold, 0.0f);
    EXPECT_FALSE(effects.vignette);
    ASSERT_TRUE(effects.curves);
    // The table has four bytes for each input level, so level 100 has its green at 401 and its
    // alpha at 403. Curves without points leave their channel as it was.
    EXPECT_EQ(effects.curves->lookup[0], 255);  // red turned over
    EXPECT_EQ(effects.curves->lookup[255 * 4], 0);
    EXPECT_EQ(effects.curves->lookup[100 * 4 + 1], 100);  // green as it was
    EXPECT_EQ(effects.curves->lookup[100 * 4 + 3], 255);

    // With effects switched off by the settings, enabled components on the camera change nothing.
    EXPECT_FALSE(Collect({false, 4}).cameras.at(0).effects.any());
}

TEST_F(DrawListTest, SpritesGoBackToFrontGroupedByPictureAndBlend) {
    AddCamera();
    auto addSprite = [&](Vector3 pos, BlendMode blend, float alpha = 1.0f) {
        GameObject* go = scene().CreateGameObject("Sprite");
        go->transform()->set_position(pos);
        Billboard* b = go->AddComponent<Billboard>();
        b->blend = blend;
        b->color.a = alpha;
        return b;
    };
    // The visible sprites are at depths 6, 9 and 7, so they come out as 2, 3, 1.
    addSprite({1, 0, 1}, BlendMode::Alpha);
    addSprite({2, 0, 4}, BlendMode::Alpha);
    addSprite({3, 0, 2}, BlendMode::Additive);
    addSprite({4, 0, 3}, BlendMode::Alpha, 0.0f);  // invisible
    addSprite({5, 0, -9}, BlendMode::Alpha);       // behind the camera

    const CameraPass& pass = Collect().cameras.at(0);
    std::vector<float> xs;
    for (const SpriteInstance& s : pass.spriteInstances) xs.push_back(s.model.at(0, 3));
    EXPECT_EQ(xs, (std::vector<float>{2, 3, 1}));
    // The additive sprite stands between the two alpha ones, so they cannot share a group without
    // breaking the order.
    ASSERT_EQ(pass.sprites.size(), 3u);
    EXPECT_EQ(pass.sprites[1].blend, BlendMode::Additive);
}

TEST_F(DrawListTest, ScreenOverlaysComeInTheirOrderWithoutInvisibleOnes) {
    auto addOverlay = [&](int order, float alpha) {
        ScreenOverlay* o = scene().CreateGameObject("Overlay")->AddComponent<ScreenOverlay>();
        o->order = order;
        o->color = {1, 1, 1, alpha};
    };
    // Added out of order on purpose: sorting gives -1, 0, 5, and the one with zero alpha drops
    // out.
    addOverlay(5, 0.5f);
    addOverlay(-1, 0.25f);
    addOverlay(0, 0.0f);
    // There is no camera in this scene, so the overlays are gathered at the start of the frame and
    // not per camera.
    Collect();
    ASSERT_EQ(list.screenOverlays.size(), 2u);
    EXPECT_FLOAT_EQ(list.screenOverlays[0].color.a, 0.25f);
    EXPECT_FLOAT_EQ(list.screenOverlays[1].color.a, 0.5f);
}

}  // namespace
