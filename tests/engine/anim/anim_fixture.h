/*
 * Gives the animation tests a known starting state and a way to see which clip events arrive. An
 * event travels from its name in a clip through the method registry to a probe method, which notes
 * it in two lists the tests read. Fixtures built on this one call its SetUp first, because the
 * reset and the registration have to come before they add components. Time moves only when a test
 * calls Frames.
 */
#pragma once
// Shared set-up of the animation tests: a fresh engine with the animation system, an empty clip
// library, and a probe component that records the events it receives.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/anim/anim_system.h"
#include "engine/anim/library.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/registry.h"

namespace anim_test {

// The two lists grow together, so args[i] belongs to calls[i]. Events without an argument store a
// default one to keep them in step.
class EventProbe : public engine::ComponentT<EventProbe> {
  public:
    std::vector<std::string> calls;
    std::vector<engine::MessageArg> args;
    void Record(const std::string& n, engine::MessageArg a = {}) {
        calls.push_back(n);
        args.push_back(std::move(a));
    }
    void AtStart() { Record("AtStart"); }
    void Middle() { Record("Middle"); }
    void AtEnd() { Record("AtEnd"); }
    void WithInt(int v) { Record("WithInt", v); }
    void WithFloat(float v) { Record("WithFloat", v); }
    void WithText(const std::string& v) { Record("WithText", v); }
    int Count(const std::string& n) const {
        int c = 0;
        for (const auto& s : calls) c += s == n;
        return c;
    }
};

class AnimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::anim::Install();
        auto& reg = engine::ComponentRegistry::Get();
        // Clip events name their receiver by a string, so each probe method has to be registered
        // under the name the clips use.
        reg.Register<EventProbe>("EventProbe");
        reg.RegisterMethod<EventProbe>("AtStart", &EventProbe::AtStart);
        reg.RegisterMethod<EventProbe>("Middle", &EventProbe::Middle);
        reg.RegisterMethod<EventProbe>("AtEnd", &EventProbe::AtEnd);
        reg.RegisterMethod<EventProbe>("WithInt", &EventProbe::WithInt);
        reg.RegisterMethod<EventProbe>("WithFloat", &EventProbe::WithFloat);
        reg.RegisterMethod<EventProbe>("WithText", &EventProbe::WithText);
        auto& lib = engine::anim::AnimationLibrary::Get();
        lib.Clear();
        // With automatic loading off, a look-up cannot bring shipped clips into a test that
        // expects an empty library.
        lib.set_autoLoadContent(false);
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::anim::AnimationLibrary::Get().Clear();
    }
    engine::Scene& scene() { return engine::ActiveScene(); }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(dt);
    }
    // A root object with a chain of named bones below it ("Scene Root/M-bone/...").
    engine::GameObject* Model(const std::string& name, const std::vector<std::string>& path) {
        // Each bone becomes the parent of the next, which gives one chain without branches. The
        // root is returned, and with an empty path it is all that is made.
        engine::GameObject* root = scene().CreateGameObject(name);
        engine::Transform* parent = root->transform();
        for (const auto& n : path) parent = scene().CreateGameObject(n, parent)->transform();
        return root;
    }
};

}  // namespace anim_test
