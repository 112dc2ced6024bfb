/*
 * Gives the soldier tests a known starting state and a few lookups that tolerate null. SetUp
 * resets the engine, installs animation and physics, loads the soldier controller and then
 * registers the templates, so a test body can instantiate soldiers at once. A failed load ends
 * SetUp with a fatal failure, and gtest then skips the test body. The animation library is a
 * process-wide object and is cleared on both sides of a test, so no clips carry over to the next
 * one.
 */
#pragma once
// Shared set-up of the soldier tests: a fresh engine with animation and physics, the soldier
// controller read from content/anim, and the soldier templates registered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/anim/anim_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/library.h"
#include "engine/core/engine.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "match/soldier/soldier_layout.h"
#include "match/soldier/soldier_templates.h"

namespace soldier_test {

// The environment value wins over the engine's own directory when it is set: with /data,
// "anim/soldier.json" becomes /data/anim/soldier.json.
inline std::string ContentPath(const std::string& relative) {
    const char* dir = std::getenv("SKIRMISH_CONTENT_DIR");
    return (dir ? std::string(dir) : engine::Engine::ContentDir()) + "/" + relative;
}

class SoldierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::anim::Install();
        engine::physics::Install();
        auto& lib = engine::anim::AnimationLibrary::Get();
        lib.Clear();
        // Turned off before LoadFile so that the controller comes from the one file named here.
        lib.set_autoLoadContent(false);
        auto loaded = lib.LoadFile(ContentPath("anim/soldier.json"));
        ASSERT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors.front());
        soldier::RegisterSoldierTemplates();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::anim::AnimationLibrary::Get().Clear();
    }
    engine::Scene& scene() { return engine::ActiveScene(); }
    // A failed instantiation is recorded but does not stop the test, so callers assert on the
    // pointer before using it.
    engine::GameObject* Make(const std::string& name) {
        engine::GameObject* go = engine::Instantiate(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    static engine::Transform* Find(engine::GameObject* root, const std::string& path) {
        return root ? root->transform()->Find(path) : nullptr;
    }
    static engine::anim::Animator* AnimatorOf(engine::GameObject* go) {
        return go ? go->GetComponent<engine::anim::Animator>() : nullptr;
    }
};

}  // namespace soldier_test
