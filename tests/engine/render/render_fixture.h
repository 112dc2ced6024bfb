/*
 * Opens a 160 by 120 window with a render system for each test, builds small scenes in code and
 * judges single pixels of the drawn result. SetUp hands the render system to the engine and keeps
 * a plain pointer to it; the Add helpers put objects in the active scene, Frame steps the engine
 * once and returns the picture, and NearColor checks one pixel of it. Engine, render and quality
 * settings are global, so SetUp puts them in a known state before each test.
 */
#pragma once
// A small window with the renderer, and helpers to build test scenes in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"

namespace render_test {

using namespace engine;
using namespace engine::render;

// Alpha is not compared. The default tolerance is four byte steps, so a wanted 0.6 (153) accepts
// about 149 to 157.
inline ::testing::AssertionResult NearColor(const Image& img, int x, int y, Color want,
                                            float tolerance = 4.0f / 255) {
    Color got = img.GetPixel(x, y);
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << got.r * 255 << ", "
                                         << got.g * 255 << ", " << got.b * 255 << "), want (" << want.r * 255
                                         << ", " << want.g * 255 << ", " << want.b * 255 << ")";
}

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        Engine::Reset();
        RenderSettings::Reset();
        QualitySettings::SetQualityLevel(2);  // plain path: no scaling, MSAA or effects
        WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.resizable = false;
        o.targetFrameRate = 0;
        std::string error;
        window = Window::Open(o, error);
        ASSERT_TRUE(window) << error;
        auto rs = std::make_unique<RenderSystem>(*window);
        // From AddSystem on the engine owns the system; this pointer does not keep it alive.
        renderer = rs.get();
        ASSERT_TRUE(renderer->ok());
        renderer->SetKeepLastFrame(true);
        Engine::Get().AddSystem(std::move(rs), 100);
        RenderSettings::ambientLight = {0.25f, 0.25f, 0.25f, 1};
    }

    void TearDown() override {
        // The render system was built on the window and belongs to the engine, so the engine is
        // reset while the window still exists.
        Engine::Reset();
        window.reset();
        QualitySettings::SetQualityLevel(5);
    }

    Scene& scene() { return ActiveScene(); }

    // The field of view stays at its default, and the pixel offsets the tests probe depend on it.
    GameObject* AddCamera(const std::string& name, Vector3 pos, Color clear = {0.1f, 0.2f, 0.6f, 1}) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->set_position(pos);
        Camera* c = go->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = clear;
        return go;
    }

    GameObject* AddCube(const std::string& name, Vector3 pos, Color color, int layer = 0, float size = 1.0f) {
        GameObject* go = scene().CreateGameObject(name);
        // The layer number picks a bit in a camera's cullingMask: layer 8 needs 1u << 8.
        go->set_layer(layer);
        go->transform()->set_position(pos);
        go->transform()->set_localScale({size, size, size});
        go->AddComponent<MeshFilter>()->set_mesh(Library::FindMesh("Cube"));
        go->AddComponent<MeshRenderer>()->material().color = color;
        return go;
    }

    // A light shining straight along +Z, onto the faces the test cameras look at.
    Light* AddSun(float intensity = 0.5f) {
        GameObject* go = scene().CreateGameObject("Sun");
        Light* l = go->AddComponent<Light>();
        l->intensity = intensity;
        return l;
    }

    Image Frame() {
        Engine::Get().Frame(1.0f / 60.0f);
        return renderer->ReadPixels();
    }

    std::unique_ptr<Window> window;
    RenderSystem* renderer = nullptr;
};

}  // namespace render_test
