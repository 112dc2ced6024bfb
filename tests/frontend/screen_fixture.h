/*
 * Turns a store test into one that plays through a scene. SetUp builds a new engine on the open
 * store, Load brings in a scene, and a test then presses controls, lets time pass and reads the
 * outcome by object path or from the store. Frames moves the clock by a fixed step, so delayed
 * effects arrive at the same frame on every machine. The engine, the input state, the sprite
 * library and the advert client are shared by the whole process, which is why each test resets
 * them.
 */
#pragma once
// The front end's scenes run headless on a fresh store: the engine with the interface, the
// front end's components, the art library's pictures and the desktop advert stand-in.
#include <gtest/gtest.h>

#include <string>

#include "content/art/library.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/install.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "frontend/install.h"
#include "online/session/server.h"
#include "platform/ads/desktop_ads.h"
#include "tests/frontend/store_fixture.h"

// A derived fixture writes its records after this SetUp and before Load, so that the scene finds
// them when it starts.
class ScreenTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        engine::Engine::Reset();
        engine::input::Input::state().Reset();
        engine::render::RegisterComponents();
        engine::ui::Install();
        // Looks pictures up by name when they are asked for. An unknown name gives a null sprite
        // and does not fail the test.
        engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
            const engine::Image* picture = art::Library::Get().FindImage(name);
            return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
        });
        frontend::InstallFrontend();
    }
    void TearDown() override {
        // The advert ends before the engine is reset, because its panel lives in the persistent
        // scene.
        platform::DesktopAdvertClient().Skip();
        platform::DesktopAdvertClient().Close();
        engine::Engine::Reset();
        engine::ui::SpriteLibrary::SetResolver(nullptr);
        engine::ui::SpriteLibrary::Clear();
        StoreTest::TearDown();
    }

    static void Frames(int n, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(dt);
    }
    // Adding a half rounds to the nearest frame. 3.5 seconds make 105 frames, and a quotient just
    // below that would otherwise be cut to 104.
    static void Seconds(float s, float dt = 1.0f / 30.0f) { Frames(static_cast<int>(s / dt + 0.5f), dt); }
    // Loads a scene of content/scenes and runs its first frames.
    static void Load(const std::string& scene) {
        // A failed assertion leaves only this helper, and the calling test continues.
        ASSERT_TRUE(engine::Engine::Get().LoadSceneNow(scene));
        Frames(2);
    }
    static engine::GameObject* Find(const std::string& path) {
        return engine::ActiveScene().Find(path, true);
    }
    static std::string TextAt(const std::string& path) {
        engine::GameObject* go = Find(path);
        auto* t = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        // The placeholder names the path, so a wrong path shows up in the failed comparison
        // instead of crashing the test.
        return t ? t->text : "<no text at " + path + ">";
    }
    static bool Shown(const std::string& path) {
        engine::GameObject* go = Find(path);
        // Find can return an inactive object, so being found does not mean being visible.
        return go && go->activeInHierarchy();
    }
    static void Click(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_TRUE(go) << path;
        auto* b = go->GetComponent<engine::ui::Button>();
        ASSERT_TRUE(b) << path;
        // Presses the button component directly, without going through pointer input.
        b->Press();
    }
    static online::Server& Session() { return online::Server::Ensure(); }
    static bool Quitting() { return engine::Engine::Get().quitRequested(); }
    // True when no record at all is left; a partly emptied store does not count.
    static bool StoreCleared() { return engine::Prefs::All().empty(); }
};
