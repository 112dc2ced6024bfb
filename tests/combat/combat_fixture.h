#pragma once
// A fresh headless engine with what the weapon and pool templates need: animation, physics,
// rendering components, interface widgets and a silent audio device.
#include <gtest/gtest.h>

#include <string>

#include "combat/catalogue/weapon_templates.h"
#include "combat/thrown/install.h"
#include "content/art/library.h"
#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/ui/install.h"
#include "engine/ui/sprite.h"

namespace combat_test {

class CombatTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        engine::Engine::Reset();
        engine::anim::Install();
        engine::physics::Install();
        engine::render::RegisterComponents();
        engine::ui::Install();
        engine::audio::AudioSystem::Install(engine::audio::DeviceKind::Null);
        // Icons named in templates are the art library's pictures, as in the game.
        engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
            const engine::Image* picture = art::Library::Get().FindImage(name);
            return picture ? engine::ui::WrapPicture(std::string(name), picture) : nullptr;
        });
        combat::RegisterWeaponTemplates();
        combat::RegisterThrownComponents();
        combat::SetThrownCollisionLayers();
    }
    void TearDown() override {
        engine::ui::SpriteLibrary::SetResolver(nullptr);
        engine::ui::SpriteLibrary::Clear();
        engine::Engine::Reset();
    }

    engine::Scene& scene() { return engine::ActiveScene(); }
    void Step(float seconds) {
        for (float t = 0; t < seconds - 1e-5f; t += kFrame) engine::Engine::Get().Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(kFrame);
    }
};

}  // namespace combat_test
