// Pictures drawn under a real GL context (Xvfb + Mesa's software renderer in CI).
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/window/screen.h"
#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

const Color kClear{0.1f, 0.2f, 0.6f, 1};
// No channel is zero, so lighting shows in all three: each is multiplied by 0.25 + 0.5 = 0.75,
// which takes 0.8 to 0.6 and 0.2 to 0.15.
const Color kRed{0.8f, 0.2f, 0.2f, 1};
// Red lit by ambient 0.25 and a head-on light of 0.5.
const Color kLitRed{0.6f, 0.15f, 0.15f, 1};

TEST_F(RenderFixture, LitCubeFillsTheCentreAndTheCornerKeepsTheClearColour) {
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    AddSun();
    Image img = Frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    // The centre proves that the mesh, the material colour and both light terms work together. The
    // two probes after it sit in opposite corners, outside the cube, and must keep the clear
    // colour without any lighting.
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, kLitRed));
    EXPECT_TRUE(NearColor(img, 2, 2, kClear));
    EXPECT_TRUE(NearColor(img, kWidth - 3, kHeight - 3, kClear));
}

TEST_F(RenderFixture, CubeAppearsOnTheSideItStandsAndUnlitIgnoresLights) {
    AddCamera("Camera", {0, 0, -5}, kClear);
    GameObject* right = AddCube("Right", {1.5f, 0, 0}, kRed);  // +X is screen right
    // Half size at y 1.2, this cube spans 0.95 to 1.45, while the red one spans 1 to 2 in x.
    // Neither covers the middle of the view, so each probe can hit one cube only.
    GameObject* up = AddCube("Up", {0, 1.2f, 0}, Color::green(), 0, 0.5f);
    // Were this cube lit like the other, its green would come out as 0.75 instead of 1, far
    // outside the tolerance.
    up->GetComponent<MeshRenderer>()->material().unlit = true;
    AddSun();
    (void)right;
    Image img = Frame();
    // Right of centre: the red cube; left of centre: nothing.
    EXPECT_TRUE(NearColor(img, kWidth / 2 + 28, kHeight / 2, kLitRed));
    // The mirrored probe catches a flipped X axis, which would put the red cube here.
    EXPECT_TRUE(NearColor(img, kWidth / 2 - 28, kHeight / 2, kClear));
    // Above the centre (smaller row numbers): the unlit green cube at full strength.
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2 - 25, Color::green()));
}

TEST_F(RenderFixture, CullingMasksSplitLayersBetweenCamerasInDepthOrder) {
    GameObject* mainCam = AddCamera("Main", {0, 0, -5}, kClear);
    // The main camera draws every layer but 8 and the weapon camera draws only 8, so no object is
    // drawn by both.
    mainCam->GetComponent<Camera>()->cullingMask = ~(1u << 8);
    GameObject* weaponCam = AddCamera("Weapon", {0, 0, -5});
    Camera* weapon = weaponCam->GetComponent<Camera>();
    weapon->cullingMask = 1u << 8;
    // The higher depth makes this camera draw after the main one. Clearing only the depth buffer
    // keeps the main camera's colours on screen where the weapon camera draws nothing.
    weapon->depth = 1;
    weapon->clearFlags = CameraClearFlags::Depth;
    AddSun();
    // A wall in front of the weapon: only the depth clear of the weapon camera lets it show.
    AddCube("Wall", {0, 0, -2}, Color::white(), 0, 1.0f);
    // Both cameras stand at z -5, so the wall's front face at -2.5 is nearer than the weapon's at
    // 1.5. With a shared depth buffer the wall would win.
    AddCube("Weapon", {0, 0, 2}, kRed, 8, 1.0f);

    Image both = Frame();
    EXPECT_TRUE(NearColor(both, kWidth / 2, kHeight / 2, kLitRed)) << "the weapon camera draws over the wall";

    // An empty mask leaves the weapon camera active but with nothing to draw, so the wall shows
    // again: white times 0.75 light gives 0.75 in each channel.
    weapon->cullingMask = 0;
    Image hidden = Frame();
    EXPECT_TRUE(NearColor(hidden, kWidth / 2, kHeight / 2, {0.75f, 0.75f, 0.75f, 1})) << "layer 8 hidden";

    weapon->cullingMask = 1u << 8;
    // From here one camera is left to do the culling. Layer 8 is now in its mask, but the weapon
    // stays behind the wall and does not change the expected colour.
    weaponCam->SetActive(false);
    mainCam->GetComponent<Camera>()->cullingMask = ~0u;
    AddCube("Near", {0, 0, -4}, Color::blue(), 9, 0.2f);  // layer 9, in front of everything
    mainCam->GetComponent<Camera>()->cullingMask = ~(1u << 9);
    // The blue cube's front face at z -4.1 is the nearest thing to the camera, so seeing the
    // wall's 0.75 grey means the mask dropped it and not the depth test.
    Image noNine = Frame();
    EXPECT_TRUE(NearColor(noNine, kWidth / 2, kHeight / 2, {0.75f, 0.75f, 0.75f, 1})) << "layer 9 culled";
}

TEST_F(RenderFixture, RenderTextureShowsWhatItsCameraSeesTheRightWayUp) {
    // The map camera writes this texture and the quad's material reads it, both through the shared
    // pointer. One Frame call must fill it before the screen camera draws the quad.
    auto rt = std::make_shared<RenderTexture>(64, 64, "TestTarget");
    GameObject* mapCam = AddCamera("MapCamera", {0, 0, -3}, Color::black());
    mapCam->GetComponent<Camera>()->targetTexture = rt;
    // Layer 12 is seen by the map camera alone, since the screen camera's mask holds only layer 0.
    // Green on the screen can therefore come only through the texture.
    mapCam->GetComponent<Camera>()->cullingMask = 1u << 12;
    GameObject* top = AddCube("Top", {0, 0.8f, 0}, Color::green(), 12, 0.6f);
    top->GetComponent<MeshRenderer>()->material().unlit = true;

    // The screen camera looks at a quad wearing the render texture.
    AddCamera("Camera", {0, 0, -20}, kClear)->GetComponent<Camera>()->cullingMask = 1u;
    GameObject* screen = scene().CreateGameObject("Screen");
    screen->transform()->set_position({0, 0, -18});
    screen->transform()->set_localScale({1.5f, 1.5f, 1});
    screen->AddComponent<MeshFilter>()->set_mesh(Library::FindMesh("Quad"));
    Material& m = screen->AddComponent<MeshRenderer>()->material();
    m.renderTexture = rt;
    m.unlit = true;

    Image img = Frame();
    // Reading the target directly separates the two possible flips: a picture upside down in the
    // texture fails here, one turned over while drawing the quad fails in the screen checks below.
    Image target = rt->ReadPixels();
    ASSERT_EQ(target.width, 64);
    // Row 0 is the top, so of 64 rows 14 lies in the upper half and 50 in the lower one. The cube
    // spans y 0.5 to 1.1, above the camera's axis.
    EXPECT_TRUE(NearColor(target, 32, 14, Color::green())) << "the green cube is in the top half";
    EXPECT_TRUE(NearColor(target, 32, 50, Color::black()));
    // On the screen the quad shows the same picture, green on top.
    int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(NearColor(img, cx, cy - 18, Color::green()));
    // Black is the map camera's background and differs from kClear, so this also shows that the
    // quad covers the pixel.
    EXPECT_TRUE(NearColor(img, cx, cy + 12, Color::black()));
    EXPECT_TRUE(NearColor(img, 3, 3, kClear));
}

TEST_F(RenderFixture, TexturesStayUprightShiftWithTheOffsetAndBlend) {
    auto picture = std::make_shared<Image>(8, 8);
    // Four quarters in four colours: any flip or quarter turn moves at least one of them to
    // another probe. Row 0 is the top of the image.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture->SetPixel(
                x, y,
                y < 4 ? (x < 4 ? Color::red() : Color::green()) : (x < 4 ? Color::blue() : Color::white()));
    AddCamera("Camera", {0, 0, -2}, kClear);
    GameObject* quad = scene().CreateGameObject("Quad");
    quad->transform()->set_localScale({2, 2, 1});
    quad->AddComponent<MeshFilter>()->set_mesh(Library::FindMesh("Quad"));
    // The reference is kept across frames; later changes to the material show in the next Frame
    // call.
    Material& m = quad->AddComponent<MeshRenderer>()->material();
    m.mainTexture = picture;
    m.unlit = true;
    const int cx = kWidth / 2, cy = kHeight / 2, d = 26;
    Image img = Frame();
    EXPECT_TRUE(NearColor(img, cx - d, cy - d, Color::red())) << "top-left of the picture at the top-left";
    EXPECT_TRUE(NearColor(img, cx + d, cy - d, Color::green()));
    EXPECT_TRUE(NearColor(img, cx - d, cy + d, Color::blue()));
    EXPECT_TRUE(NearColor(img, cx + d, cy + d, Color::white()));

    // An offset of 0.5 is 4 of the 8 columns, so the left half of the quad now samples the right
    // half of the picture and red gives way to green.
    m.mainTextureOffset = {0.5f, 0};
    img = Frame();
    EXPECT_TRUE(NearColor(img, cx - d, cy - d, Color::green())) << "the offset scrolls the picture";

    // Without a texture the quad shows the plain colour. At alpha 0.5 the result is half of 1 plus
    // half of the clear colour: 0.5 + 0.05 = 0.55, 0.5 + 0.1 = 0.6 and 0.5 + 0.3 = 0.8.
    m.mainTexture = nullptr;
    m.color = {1, 1, 1, 0.5f};
    m.blend = BlendMode::Alpha;
    img = Frame();
    EXPECT_TRUE(NearColor(img, cx, cy, {0.55f, 0.6f, 0.8f, 1}, 6.0f / 255))
        << "half white over the clear colour";
}

TEST_F(RenderFixture, PointLightsLightWithinTheirRangeAndQuality) {
    // The fixture's ambient light would add to every result; with black, the point light is the
    // only source.
    RenderSettings::ambientLight = Color::black();
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    GameObject* lamp = scene().CreateGameObject("Lamp");
    lamp->transform()->set_position({0, 0, -1.5f});
    Light* light = lamp->AddComponent<Light>();
    light->type = LightType::Point;
    light->range = 5;
    // The lamp at z -1.5 is 1 away from the face at -0.5. The falloff is (1 - d²/r²)², here 0.96²
    // = 0.9216, so red 0.8 becomes about 0.737.
    const float att = (1 - 1.0f / 25) * (1 - 1.0f / 25);
    Image img = Frame();
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, {0.8f * att, 0.2f * att, 0.2f * att, 1}));
    // Just short of the distance of 1, so the light must reach nothing. The cube turns black,
    // which also differs from the bluish clear colour and shows that it is still drawn.
    light->range = 0.9f;
    img = Frame();
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, Color::black())) << "out of range";
    // The range goes back to 5 so that the quality level is the only reason left for the cube to
    // be black.
    light->range = 5;
    QualitySettings::SetQualityLevel(0);
    img = Frame();
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, Color::black())) << "level 0 has no point lights";
}

TEST_F(RenderFixture, ScreenshotRoundTripsThroughPng) {
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    AddSun();
    Image shown = Frame();
    // The process id keeps test processes running at the same time from writing to the same file.
    auto path =
        std::filesystem::temp_directory_path() / ("render_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SaveScreenshot(path.string()));
    Image loaded;
    ASSERT_TRUE(loaded.LoadPNG(path.string()));
    std::filesystem::remove(path);
    EXPECT_EQ(loaded.width, shown.width);
    EXPECT_EQ(loaded.height, shown.height);
    // PNG is lossless, so the bytes must match exactly, with no tolerance; a swapped channel or
    // flipped row would fail.
    EXPECT_EQ(loaded.pixels, shown.pixels);
    EXPECT_TRUE(NearColor(loaded, kWidth / 2, kHeight / 2, kLitRed));
}

TEST_F(RenderFixture, BackBufferReadBackMatchesTheKeptFrame) {
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    AddSun();
    Image kept = Frame();
    // The scene does not change between the two frames, so the picture read without the kept copy
    // must equal it byte for byte.
    renderer->SetKeepLastFrame(false);
    Image back = Frame();
    EXPECT_EQ(back.pixels, kept.pixels);
}

TEST_F(RenderFixture, EveryQualityLevelDrawsTheSameCube) {
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    AddSun();
    // The sun is not a point light, so level 0 lights the cube as well. Both probes lie away from
    // the cube's edges, where smoothing or scaling may change the colours.
    for (int level = 0; level < Quality::kLevels; ++level) {
        QualitySettings::SetQualityLevel(level);
        Image img = Frame();
        EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, kLitRed)) << "level " << level;
        EXPECT_TRUE(NearColor(img, 2, 2, kClear)) << "level " << level;
    }
}

TEST_F(RenderFixture, ImageEffectsChangeThePictureOnlyWhenEnabledAndAllowed) {
    // With no objects in the scene every pixel starts as the same grey, so any difference comes
    // from an effect.
    GameObject* cam = AddCamera("Camera", {0, 0, -3}, {0.5f, 0.5f, 0.5f, 1});
    auto* vignette = cam->AddComponent<VignetteAndChromaticAberration>();
    vignette->intensity = 0.8f;
    vignette->chromaticAberration = 0;
    auto* curves = cam->AddComponent<ColorCurves>();
    // The curve maps both ends of the red range to 0; green and blue have no curve set here and
    // must stay at 0.5.
    curves->red = {{0, 0}, {1, 0}};  // no red at all
    curves->set_enabled(false);

    // The vignette is enabled already, so an unchanged corner shows that the quality level holds
    // it back.
    QualitySettings::SetQualityLevel(2);  // effects not allowed
    Image plain = Frame();
    EXPECT_TRUE(NearColor(plain, 1, 1, {0.5f, 0.5f, 0.5f, 1}));

    QualitySettings::SetQualityLevel(3);
    Image dark = Frame();
    EXPECT_LT(dark.GetPixel(1, 1).g, 0.3f) << "corner darkened";
    EXPECT_TRUE(NearColor(dark, kWidth / 2, kHeight / 2, {0.5f, 0.5f, 0.5f, 1})) << "centre untouched";

    // The effects swap places, so the missing red can come only from the curves.
    vignette->set_enabled(false);
    curves->set_enabled(true);
    Image noRed = Frame();
    EXPECT_TRUE(NearColor(noRed, kWidth / 2, kHeight / 2, {0, 0.5f, 0.5f, 1}));
}

TEST_F(RenderFixture, BloomSpillsLightAroundABrightSpot) {
    GameObject* cam = AddCamera("Camera", {0, 0, -5}, Color::black());
    GameObject* spot = AddCube("Spot", {0, 0, 0}, Color::white(), 0, 1.0f);
    spot->GetComponent<MeshRenderer>()->material().unlit = true;
    // The level is raised before the first picture, so the two frames differ only by the bloom
    // component.
    QualitySettings::SetQualityLevel(3);
    const int probeX = kWidth / 2 + 22, probeY = kHeight / 2;
    Image before = Frame();
    // The probe must be black without bloom, or the final check would prove nothing; hence the
    // assert. It lies beside the cube, not on it.
    ASSERT_TRUE(NearColor(before, probeX, probeY, Color::black()));
    auto* bloom = cam->AddComponent<Bloom>();
    // The unlit white spot at 1.0 is over the threshold and the black background is under it, so
    // only the spot feeds the glow.
    bloom->threshold = 0.5f;
    bloom->intensity = 1.0f;
    Image after = Frame();
    EXPECT_GT(after.GetPixel(probeX, probeY).r, 0.02f);
}

TEST_F(RenderFixture, SpritesBillboardsAndOverlaysDrawOverTheScene) {
    GameObject* cam = AddCamera("Camera", {0, 0, -5}, kClear);
    cam->transform()->set_eulerAngles({0, 30, 0});  // billboards must still face it
    GameObject* flash = scene().CreateGameObject("Flash");
    // Three units along the camera's own forward axis, so the billboard lands in the middle of the
    // picture whatever the yaw.
    flash->transform()->set_position(cam->transform()->position() + cam->transform()->forward() * 3);
    auto* bb = flash->AddComponent<Billboard>();
    bb->color = Color::yellow();
    bb->size = {0.5f, 0.5f};
    Image img = Frame();
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, Color::yellow()));
    EXPECT_TRUE(NearColor(img, kWidth / 2 + 40, kHeight / 2, kClear));

    // Interface overlay: pixel coordinates from the top-left.
    int id = renderer->AddOverlay(
        [](int, int) { RenderSystem::Current()->draw2D().Rect(0, 0, 10, 10, Color::green()); });
    img = Frame();
    EXPECT_TRUE(NearColor(img, 4, 4, Color::green()));
    // The same distance from the bottom edge must stay clear; a rectangle measured from the bottom
    // would show here.
    EXPECT_TRUE(NearColor(img, 4, kHeight - 4, kClear));
    // Removed before the white-out is checked, so the white near the corner is tested without the
    // green rectangle.
    renderer->RemoveOverlay(id);

    // The white-out covers everything, interface below it excepted.
    GameObject* white = scene().CreateGameObject("FlashbangFX");
    white->AddComponent<ScreenOverlay>()->color = Color::white();
    img = Frame();
    EXPECT_TRUE(NearColor(img, kWidth / 2, kHeight / 2, Color::white()));
    EXPECT_TRUE(NearColor(img, 1, 1, Color::white()));
}

TEST_F(RenderFixture, GameResolutionRequestDrawsSmallerAndUpscales) {
    AddCamera("Camera", {0, 0, -3}, kClear);
    AddCube("Cube", {0, 0, 0}, kRed);
    AddSun();
    // Half the window's size in both directions keeps the 4:3 shape, so the cube's centre moves
    // from (80, 60) to (40, 30). The sizes are checked before a frame is drawn.
    Screen::SetResolution(80, 60, true);
    EXPECT_EQ(Screen::width(), 80);
    EXPECT_EQ(window->renderWidth(), 80);
    EXPECT_FALSE(window->fullscreen()) << "the window mode stays the user's";
    Image img = Frame();
    // The picture is read at the requested size, not at the size of the window.
    EXPECT_EQ(img.width, 80);
    EXPECT_TRUE(NearColor(img, 40, 30, kLitRed));
    Screen::SetResolution(kWidth, kHeight, true);
    EXPECT_EQ(window->renderWidth(), kWidth);
}

TEST_F(RenderFixture, RenderTestSceneFileShowsItsCube) {
    // Components must be registered before the load, because the scene file is turned into objects
    // through the registry.
    RegisterComponents();
    std::string path = Engine::ContentDir() + "/scenes/RenderTest.json";
    ASSERT_TRUE(LoadSceneFile(path, scene()));
    Image img = Frame();
    Color centre = img.GetPixel(img.width / 2, img.height / 2);
    Color corner = img.GetPixel(2, 2);
    // The colours belong to the scene file, so these checks are loose comparisons and not exact
    // values.
    EXPECT_GT(centre.r, 0.5f) << "the orange cube is in the middle";
    EXPECT_GT(corner.b, centre.b) << "sky in the corner";
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// The shaders are written once for GL 3.3 core and GLES 3.0; Mesa gives an ES context too.
TEST(GlesContext, DrawsTheSameLitCube) {
    // A plain TEST, since the fixture opens its window without preferGLES; the setup and teardown
    // are therefore repeated by hand.
    Engine::Reset();
    RenderSettings::Reset();
    RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1};
    QualitySettings::SetQualityLevel(4);
    WindowOptions o;
    o.width = 160;
    o.height = 120;
    o.targetFrameRate = 0;
    o.preferGLES = true;
    std::string error;
    auto window = Window::Open(o, error);
    ASSERT_TRUE(window) << error;
    // The preference may not be met, and then the test is skipped before any render system is
    // made.
    if (!window->isGLES()) GTEST_SKIP() << "no GLES context here: " << window->glDescription();
    auto rs = std::make_unique<RenderSystem>(*window);
    RenderSystem* renderer = rs.get();
    ASSERT_TRUE(renderer->ok());
    renderer->SetKeepLastFrame(true);
    Engine::Get().AddSystem(std::move(rs), 100);
    GameObject* cam = ActiveScene().CreateGameObject("Camera");
    cam->transform()->set_position({0, 0, -3});
    cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
    cam->GetComponent<Camera>()->backgroundColor = kClear;
    cam->AddComponent<Bloom>()->threshold = 2.0f;  // the effect pass runs, adds nothing
    GameObject* cube = ActiveScene().CreateGameObject("Cube");
    cube->AddComponent<MeshFilter>()->set_mesh(Library::FindMesh("Cube"));
    cube->AddComponent<MeshRenderer>()->material().color = kRed;
    ActiveScene().CreateGameObject("Sun")->AddComponent<Light>()->intensity = 0.5f;
    Engine::Get().Frame(1.0f / 60);
    Image img = renderer->ReadPixels();
    EXPECT_TRUE(NearColor(img, 80, 60, kLitRed)) << window->glDescription();
    EXPECT_TRUE(NearColor(img, 2, 2, kClear));
    // Must come before the local window goes out of scope, because the engine holds a render
    // system built on it.
    Engine::Reset();
    QualitySettings::SetQualityLevel(5);
}

TEST_F(RenderFixture, ObjectsDrawnLastFrameAndTheirParentsAreSeenCulledOnesAreNot) {
    GameObject* camera = AddCamera("Camera", {0, 0, -3}, kClear);
    GameObject* soldier = scene().CreateGameObject("Soldier");
    GameObject* front = AddCube("Front", {0, 0, 0}, kRed);
    // The soldier has no mesh of its own, so it can count as seen only through this child.
    front->transform()->SetParent(soldier->transform(), true);
    GameObject* behind = AddCube("Behind", {0, 0, -10}, kRed);  // behind the camera
    // In front of the camera but on a masked layer, while the cube before it is on a drawn layer
    // but behind the camera: the two ways of being culled are tested apart.
    GameObject* hidden = AddCube("Hidden", {0.5f, 0, 0}, kRed, 9);
    camera->GetComponent<Camera>()->cullingMask = ~(1u << 9);
    EXPECT_FALSE(engine::render::SeenLastFrame(front));  // nothing drawn yet
    Frame();
    EXPECT_TRUE(engine::render::SeenLastFrame(front));
    EXPECT_TRUE(engine::render::SeenLastFrame(soldier));
    EXPECT_FALSE(engine::render::SeenLastFrame(behind));
    EXPECT_FALSE(engine::render::SeenLastFrame(hidden));
    // Now the only child is behind the camera at z -3. The soldier must stop counting as seen, so
    // the answer follows the latest frame and does not stick.
    front->transform()->set_position({0, 0, -10});
    Frame();
    EXPECT_FALSE(engine::render::SeenLastFrame(soldier));
}

}  // namespace
}  // namespace render_test
