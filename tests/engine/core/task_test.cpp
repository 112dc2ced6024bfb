/*
 * Runs coroutines frame by frame and checks through a shared log how far each one got. The steps
 * cover a wait for time, a nested task and a condition; the second test ends the owner instead and
 * expects no further progress. Frames have a fixed length of 0.02 s, so the counts are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/task.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

class Owner : public ComponentT<Owner> {};

// Shared by all tasks, so SetUp has to empty it before each test.
std::vector<std::string> g_log;

Task Child() {
    g_log.push_back("child start");
    co_await NextFrame();
    g_log.push_back("child end");
}

// The task keeps the pointer across frames, so the flag must outlive it.
Task Sequence(bool* flag) {
    g_log.push_back("start");
    co_await WaitSeconds(0.15f);
    g_log.push_back("after wait");
    co_await Child();
    g_log.push_back("after child");
    co_await WaitUntil{[flag] { return *flag; }};
    g_log.push_back("done");
}

class TaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
    }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(TaskTest, WaitsForTimeFramesChildrenAndConditions) {
    auto* owner = ActiveScene().CreateGameObject("A")->AddComponent<Owner>();
    bool flag = false;
    owner->StartCoroutine(Sequence(&flag));
    EXPECT_EQ(g_log, (std::vector<std::string>{"start"}));  // runs at once up to its first wait
    // 7 x 0.02 = 0.14 s, just short of the 0.15 s wait.
    for (int i = 0; i < 7; ++i) Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_log.size(), 1u);
    Engine::Get().Frame(0.02f);  // 0.16 s
    EXPECT_EQ(g_log, (std::vector<std::string>{"start", "after wait", "child start"}));
    // The child's end and its parent's next step fall in the same frame.
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_log.back(), "after child");
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_log.back(), "after child");
    flag = true;
    Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_log.back(), "done");
    EXPECT_EQ(Engine::Get().taskCount(), 0u);
}

TEST_F(TaskTest, StopsWithItsOwner) {
    GameObject* go = ActiveScene().CreateGameObject("A");
    auto* owner = go->AddComponent<Owner>();
    bool flag = false;
    owner->StartCoroutine(Sequence(&flag));
    go->SetActive(false);  // deactivating the object stops its tasks
    // 20 frames make 0.4 s, long enough for the wait to have ended if the task still ran.
    for (int i = 0; i < 20; ++i) Engine::Get().Frame(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"start"}));
    EXPECT_EQ(Engine::Get().taskCount(), 0u);

    GameObject* go2 = ActiveScene().CreateGameObject("B");
    go2->AddComponent<Owner>()->StartCoroutine(Sequence(&flag));
    Destroy(go2);
    for (int i = 0; i < 20; ++i) Engine::Get().Frame(0.02f);
    EXPECT_EQ(Engine::Get().taskCount(), 0u);
    // Neither task got past its first wait.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "after wait"), 0);
}

}  // namespace
