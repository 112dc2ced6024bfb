/*
 * Gives each physics test an engine reset before and after it, with the physics settings reset
 * too, so nothing set in one test carries into the next. A test builds objects in the active
 * scene, attaches logs to those it watches, then advances time in fixed steps. The logs write into
 * one vector owned by the fixture, so its lines show the order of callbacks across objects.
 */
#pragma once
// Shared set-up of the physics tests: a fresh engine with the physics system, and helpers that
// build level pieces and record contact callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

// Seconds per frame, 50 to the second; expected values in the tests multiply by it, counting on
// one physics step per frame.
constexpr float kStep = 0.02f;

// Writes every contact callback of its object as "<object> <event> <other object>".
class ContactLog final : public ComponentT<ContactLog> {
  public:
    // Not owned: it points into the fixture, whose TearDown resets the engine while the vector
    // still exists.
    std::vector<std::string>* lines = nullptr;
    void OnTriggerEnter(Collider* other) override { Add("enter", other); }
    void OnTriggerStay(Collider* other) override { Add("stay", other); }
    void OnTriggerExit(Collider* other) override { Add("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        if (lines) lines->push_back(name() + " hit " + c.gameObject()->name());
        last = c;
    }
    // Kept even when lines is null, and overwritten by each new hit.
    Collision last;

  private:
    void Add(const char* what, Collider* other) {
        if (lines) lines->push_back(name() + " " + what + " " + (other ? other->name() : "null"));
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        Physics::ResetSettings();
        Install();
    }
    void TearDown() override {
        Engine::Reset();
        Physics::ResetSettings();
    }

    static Scene& scene() { return ActiveScene(); }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kStep);
    }

    static GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                           int layer = 0, const std::string& tag = "Untagged") {
        GameObject* go = scene().CreateGameObject(name);
        go->set_layer(layer);
        go->set_tag(tag);
        go->transform()->set_position(position);
        go->AddComponent<BoxCollider>()->set_size(size);
        return go;
    }
    // A floor whose top face is at y = 0.
    static GameObject* Floor(float halfWidth = 50.0f) {
        // The box is 1 high and centred at -0.5, so it spans y from -1 to 0.
        return Box("Floor", {0, -0.5f, 0}, {halfWidth * 2, 1, halfWidth * 2}, 0, "Map");
    }
    ContactLog* Log(GameObject* go) {
        auto* log = go->AddComponent<ContactLog>();
        log->lines = &lines;
        return log;
    }

    std::vector<std::string> lines;
};

}  // namespace engine::physics
