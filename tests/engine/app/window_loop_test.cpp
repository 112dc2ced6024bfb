// The windowed loop under a real display (Xvfb in CI): frames, the screenshot of the last one, and
// what stays behind once the window has closed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/window_loop.h"
#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"

namespace {

using namespace engine;
using namespace engine::app;
using namespace engine::render;

// Cameras drawing into render textures (the minimap) often outlive the window; releasing their
// targets afterwards must not reach for the closed GL context.
TEST(WindowLoop, RenderTexturesReleasedAfterTheWindowClosedTouchNoGL) {
    Engine::Reset();
    RegisterComponents();
    GameObject* go = ActiveScene().CreateGameObject("MinimapCamera");
    auto* cam = go->AddComponent<Camera>();
    cam->targetTexture = std::make_shared<RenderTexture>(64, 64);
    WindowLoopOptions o;
    o.window.width = 120;
    o.window.height = 90;
    o.window.targetFrameRate = 0;
    o.frameLimit = 2;
    std::string error;
    ASSERT_TRUE(RunWindowLoop(o, error)) << error;
    EXPECT_NE(cam->targetTexture->gpu(), nullptr);
    Engine::Reset();  // destroys the camera and with it the texture's GPU side
    EXPECT_EQ(Window::Current(), nullptr);
}

TEST(WindowLoop, RunsFramesWritesTheLastOneAndLeavesAnInertRenderer) {
    Engine::Reset();
    RegisterComponents();
    ASSERT_TRUE(LoadSceneFile(Engine::ContentDir() + "/scenes/RenderTest.json", ActiveScene()));
    auto path =
        std::filesystem::temp_directory_path() / ("render_loop_" + std::to_string(::getpid()) + ".png");
    WindowLoopOptions o;
    o.window.width = 200;
    o.window.height = 150;
    o.window.targetFrameRate = 0;
    o.frameLimit = 3;
    o.screenshot = path.string();
    int readyCalls = 0;
    std::string error;
    ASSERT_TRUE(RunWindowLoop(o, error, [&](Window& w, RenderSystem& rs) {
        ++readyCalls;
        EXPECT_EQ(w.drawableWidth(), 200);
        EXPECT_TRUE(rs.ok());
    })) << error;
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(Time::frameCount, 3);
    Image shot;
    ASSERT_TRUE(shot.LoadPNG(path.string()));
    std::filesystem::remove(path);
    EXPECT_EQ(shot.width, 200);
    EXPECT_GT(shot.GetPixel(100, 75).r, 0.5f) << "the cube";

    // The window is gone; frames go on without drawing and the renderer drops without GL.
    EXPECT_EQ(Window::Current(), nullptr);
    Engine::Get().Frame(1.0f / 60);
    EXPECT_TRUE(RenderSystem::Current()->ReadPixels().empty());
    Engine::Reset();
    EXPECT_EQ(RenderSystem::Current(), nullptr);
}

}  // namespace
