/*
 * Pins the order in which the engine calls components, from Awake to OnDestroy, as objects are
 * activated, stepped, destroyed and carried across scene loads. Recorder and UpdateOnly append
 * their id and the callback's name to the shared g_calls list, and the tests drive Engine::Frame
 * with fixed time steps and compare the list. Most tests clear the list after setup so that only
 * the calls under study remain. The fixture resets the engine before and after each test, since
 * engine and registry are global.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public ComponentT<Recorder> {
  public:
    // Put in front of each recorded call. On an active object Awake and OnEnable run inside
    // AddComponent, so an id assigned to its result comes too late for those two and they are
    // recorded under "r".
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
    void Ping() { g_calls.push_back(id + ".Ping"); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        g_calls.clear();
        ComponentRegistry::Get().Register<Recorder>("Recorder");
        // Invoke and SendMessage look methods up by name, so Ping must be registered to be
        // reachable from them.
        ComponentRegistry::Get().RegisterMethod<Recorder>("Ping", &Recorder::Ping);
    }
    void TearDown() override { Engine::Reset(); }
    Scene& scene() { return ActiveScene(); }
};

TEST_F(LifecycleTest, DocumentedOrderWithinAFrame) {
    GameObject* go = scene().CreateGameObject("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    // One frame of 0.02 s holds exactly one fixed step. Start waits for this first frame and runs
    // before any of the step callbacks.
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepRunsEveryTwentyMillisecondsOfGameTime) {
    scene().CreateGameObject("A")->AddComponent<Recorder>();
    g_calls.clear();
    for (int i = 0; i < 60; ++i) Engine::Get().Frame(1.0f / 60.0f);  // one second
    long fixed = std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate");
    // One second holds 50 steps of 0.02 s, but sixty rounded sixtieths may add up to slightly
    // less, which leaves the last step for a later frame.
    EXPECT_GE(fixed, 49);
    EXPECT_LE(fixed, 50);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Update"), 60);

    g_calls.clear();
    Time::timeScale = 0.0f;  // paused: no fixed steps, Update still runs
    // At normal speed 0.1 s would hold five fixed steps; scaled by zero, no game time passes and
    // none is due.
    Engine::Get().Frame(0.1f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Update"), 1);
}

TEST_F(LifecycleTest, ActivationRunsThroughTheHierarchy) {
    GameObject* parent = scene().CreateGameObject("P");
    parent->SetActive(false);
    GameObject* child = scene().CreateGameObject("C", parent->transform());
    // The parent is inactive, so Awake has not run yet and the new id is in place for every
    // recorded call.
    child->AddComponent<Recorder>()->id = "c";
    EXPECT_TRUE(g_calls.empty());  // inactive: no Awake yet
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_calls.clear();
    // Switched off before any frame has run, so Start is still pending and must stay so during the
    // next Frame.
    parent->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
    g_calls.clear();
    Engine::Get().Frame(0.02f);
    EXPECT_TRUE(g_calls.empty());  // inactive objects get no updates and no Start
    // An object counts as active only if it and its parents are, so switching the parent back on
    // does not wake this child.
    child->SetActive(false);
    parent->SetActive(true);  // child itself still inactive
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNotEnabled) {
    GameObject* go = scene().CreateGameObject("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->set_enabled(false);
    go->SetActive(true);
    // Awake depends on the object being active, OnEnable also on the component being enabled, so
    // only Awake is recorded here.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake"}));
    g_calls.clear();
    Engine::Get().Frame(0.02f);
    EXPECT_TRUE(g_calls.empty());
    r->set_enabled(true);
    Engine::Get().Frame(0.02f);
    // Enabling later does not repeat Awake. Start was held back while the component was disabled
    // and now runs before its first steps.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                                 "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* parent = scene().CreateGameObject("P");
    GameObject* child = scene().CreateGameObject("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    // Handles are used because raw pointers would dangle after the frame; a handle turns null once
    // its object is gone.
    Handle<GameObject> hp(parent), hc(child);
    Handle<Recorder> hr(r);
    Engine::Get().Frame(0.02f);
    g_calls.clear();
    Destroy(parent);
    EXPECT_TRUE(hp);  // still there until the frame ends
    Engine::Get().Frame(0.02f);
    EXPECT_FALSE(hp);
    // Only the parent was destroyed, yet the child and its component go with it.
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.get(), nullptr);
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyAndInvokeByName) {
    GameObject* go = scene().CreateGameObject("A");
    auto* r = go->AddComponent<Recorder>();
    r->Invoke("Ping", 0.5f);
    r->Invoke("NoSuchMethod", 0.1f);  // logged, ignored
    Destroy(go, 1.0f);
    Handle<GameObject> h(go);
    // Stays -1 if Ping never runs, which fails the range check below.
    int pingFrame = -1;
    // Destruction is due after 60 frames of 1/60 s; the limit of 80 ends the loop even if it never
    // happens. Clearing the list each time ties a recorded Ping to the current frame.
    for (int f = 0; f < 80 && h; ++f) {
        g_calls.clear();
        Engine::Get().Frame(1.0f / 60.0f);
        if (std::find(g_calls.begin(), g_calls.end(), "r.Ping") != g_calls.end()) pingFrame = f;
    }
    // Half a second is 30 frames, which is index 29 counting from zero; one frame either way
    // allows for float rounding.
    EXPECT_NEAR(pingFrame, 29, 1);
    EXPECT_FALSE(h);
    EXPECT_NEAR(Time::time, 1.0f, 0.05f);
}

TEST_F(LifecycleTest, SendMessageReachesRegisteredMethods) {
    GameObject* go = scene().CreateGameObject("A");
    go->AddComponent<Recorder>()->id = "a";
    go->AddComponent<Recorder>()->id = "b";
    g_calls.clear();
    // The message goes to both components, in the order they were added, and the result tells
    // whether anything received it.
    EXPECT_TRUE(go->SendMessage("Ping"));
    EXPECT_FALSE(go->SendMessage("Missing"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Ping", "b.Ping"}));
}

}  // namespace

namespace {
// Only an Update of its own, and one with none at all.
class UpdateOnly : public ComponentT<UpdateOnly> {
  public:
    std::string id = "u";
    void Update() override { g_calls.push_back(id + ".Update"); }
};
// Overrides no callback, so it sits between r1 and u1 without leaving a trace in the expected
// order.
class Silent : public ComponentT<Silent> {};
}  // namespace

TEST_F(LifecycleTest, StepCallbacksKeepTheOrderOfAdditionAcrossKindsDestructionAndKeptObjects) {
    GameObject* a = scene().CreateGameObject("A");
    a->AddComponent<Recorder>()->id = "r1";
    a->AddComponent<Silent>();
    a->AddComponent<UpdateOnly>()->id = "u1";
    GameObject* b = scene().CreateGameObject("B");
    b->AddComponent<UpdateOnly>()->id = "u2";
    Recorder* r2 = b->AddComponent<Recorder>();
    r2->id = "r2";
    // The first frame also runs the Start calls; it is discarded so that the next one shows only
    // the repeating steps.
    Engine::Get().Frame(0.02f);
    g_calls.clear();
    Engine::Get().Frame(0.02f);
    // Each kind of step finishes for all objects before the next kind begins. Within a kind the
    // order is that of addition, whatever the class: r1, u1, u2, r2 for Update.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"r1.FixedUpdate", "r2.FixedUpdate", "r1.Update", "u1.Update",
                                        "u2.Update", "r2.Update", "r1.LateUpdate", "r2.LateUpdate"}));

    // Gone at the end of the frame: no later step reaches it, the others keep their order.
    Destroy(a->GetComponent<UpdateOnly>());
    // The component may still be stepped during this frame, since it goes only at the end; the
    // frame after it is the one compared.
    Engine::Get().Frame(0.02f);
    g_calls.clear();
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r1.FixedUpdate", "r2.FixedUpdate", "r1.Update", "u2.Update",
                                                 "r2.Update", "r1.LateUpdate", "r2.LateUpdate"}));

    // Kept across a scene load: its components go on being stepped there.
    Engine::Get().DontDestroyOnLoad(b);
    // This source adds nothing to the scene, so whatever is stepped after the load was carried
    // over.
    Engine::Get().RegisterSceneSource("Empty", [](Scene&) { return true; });
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Empty"));
    g_calls.clear();
    Engine::Get().Frame(0.02f);
    // Exactly one call each: the kept components are neither lost nor entered twice by the load.
    // Object a was not kept, so r1 is silent.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "u2.Update"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r2.LateUpdate"), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r1.Update"), 0);
}
