// The interface drawn by the renderer in a real window (Xvfb in CI), and window events reaching it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/app/ui_view.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/install.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toast.h"
#include "engine/window/window.h"

namespace {

using namespace engine;

class UiGlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        WindowOptions o;
        o.width = 320;
        o.height = 200;
        o.targetFrameRate = 0;
        std::string error;
        window = Window::Open(o, error);
        ASSERT_TRUE(window) << error;
        auto system = std::make_unique<render::RenderSystem>(*window);
        renderer = system.get();
        ASSERT_TRUE(renderer->ok());
        renderer->SetKeepLastFrame(true);
        Engine::Get().AddSystem(std::move(system), 1000);
        ui::Install();
        app::AttachToWindow(*window, *renderer);
    }
    void TearDown() override {
        ui::SetToastProvider(nullptr);
        Engine::Reset();
        window.reset();
    }
    std::unique_ptr<Window> window;
    render::RenderSystem* renderer = nullptr;
};

TEST_F(UiGlTest, WidgetsAndToastsAppearOnScreenAndWindowClicksReachButtons) {
    GameObject* root = ActiveScene().CreateGameObject("UI");
    root->AddComponent<ui::Canvas>();
    GameObject* left = ActiveScene().CreateGameObject("Left", root->transform());
    auto* r = left->AddComponent<ui::RectTransform>();
    r->set_anchorMin({0, 0});
    r->set_anchorMax({0.5f, 1});
    r->set_sizeDelta({0, 0});
    r->set_anchoredPosition({0, 0});
    left->AddComponent<ui::Image>()->color = Color::red();
    int clicks = 0;
    left->AddComponent<ui::Button>()->onClick.AddListener([&clicks] { ++clicks; });

    window->PumpEvents();
    Engine::Get().Frame(1.0f / 60.0f);
    Image shot = renderer->ReadPixels();
    ASSERT_EQ(shot.width, 320);
    Color l = shot.GetPixel(40, 100), rgt = shot.GetPixel(280, 100);
    EXPECT_GT(l.r, 0.9f);
    EXPECT_LT(l.g, 0.1f);
    EXPECT_LT(rgt.r, 0.5f);

    // A click of the window (SDL coordinates, y down) lands on the left half.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 20;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    window->PumpEvents();
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);

    // A toast draws over everything near the bottom.
    ui::SetToastProvider([] { return std::vector<ui::ToastView>{{"提示", 1.0f, 2.0f}}; });
    Engine::Get().Frame(1.0f / 60.0f);
    Image withToast = renderer->ReadPixels();
    int changed = 0;
    for (int y = 120; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (!(withToast.GetPixel(x, y) == shot.GetPixel(x, y))) ++changed;
    EXPECT_GT(changed, 100);
}

// A camera's render texture shown by the interface: drawn from the texture in the frame the
// camera drew it, upright, and nothing where the texture does not exist.
TEST_F(UiGlTest, ARenderTextureImageShowsWhatItsCameraDrewThisFrame) {
    render::RegisterComponents();
    GameObject* cam = ActiveScene().CreateGameObject("MapCamera");
    auto* camera = cam->AddComponent<render::Camera>();
    camera->clearFlags = render::CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::green();
    camera->targetTexture = render::RenderTexture::Named("TestMapTexture", 32, 32);
    camera->rect = {0, 0.5f, 1, 0.5f};  // the top half of the texture only
    // The screen itself is cleared every frame, so nothing of an earlier frame stays on it.
    auto* screenCamera = ActiveScene().CreateGameObject("ScreenCamera")->AddComponent<render::Camera>();
    screenCamera->clearFlags = render::CameraClearFlags::SolidColor;
    screenCamera->backgroundColor = Color::black();

    GameObject* root = ActiveScene().CreateGameObject("UI");
    root->AddComponent<ui::Canvas>();
    GameObject* go = ActiveScene().CreateGameObject("Map", root->transform());
    auto* r = go->AddComponent<ui::RectTransform>();
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    r->set_sizeDelta({0, 0});
    auto* image = go->AddComponent<ui::RenderTextureImage>();
    image->textureName = "TestMapTexture";

    Engine::Get().Frame(1.0f / 60.0f);
    Image shot = renderer->ReadPixels();
    EXPECT_GT(shot.GetPixel(160, 40).g, 0.9f) << "the camera's half, at the top of the screen";
    EXPECT_LT(shot.GetPixel(160, 160).g, 0.5f) << "the half the camera left alone";

    camera->backgroundColor = Color::blue();
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_GT(renderer->ReadPixels().GetPixel(160, 40).b, 0.9f) << "no frame late";

    image->textureName = "NoSuchTexture";
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_LT(renderer->ReadPixels().GetPixel(160, 40).b, 0.5f);
}

}  // namespace
