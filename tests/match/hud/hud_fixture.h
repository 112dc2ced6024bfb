#pragma once
// A fresh engine with the interface, the touch kit and the animation step, a 1920 x 1080 screen,
// and the in-match interface made from its resource as the match makes it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/anim/anim_system.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/touch/install.h"
#include "engine/ui/canvas.h"
#include "match/hud/hud_resource.h"

namespace hudtest {

using engine::GameObject;
using engine::Vector2;

class HudTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::touch::Install();
        engine::anim::Install();
        hud::RegisterHudResource();
        engine::ui::SetScreenSize(1920, 1080);
        ui = engine::Instantiate("UI");
        ASSERT_NE(ui, nullptr);
        ui->set_name("UI");
        Frame();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // An object below "UI", hidden ones included; null when absent.
    GameObject* At(std::string_view path) const {
        engine::Transform* t = ui->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
    }
    static void Push(const engine::input::InputEvent& e) { engine::input::Input::state().Push(e); }
    static void Touch(engine::input::EventType type, int finger, Vector2 p) {
        Push(engine::input::InputEvent::Touch(type, finger, p));
    }

    GameObject* ui = nullptr;
};

}  // namespace hudtest
