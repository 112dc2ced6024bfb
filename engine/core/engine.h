#pragma once
// The engine: the frame loop, the scene manager, delayed calls, coroutines and the systems
// (physics, animation, audio, rendering) that plug into fixed points of the frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/task.h"

namespace engine {

// A backend that runs at fixed points of every frame. All hooks are optional.
class System {
  public:
    virtual ~System() = default;
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
    virtual void BeginFrame() {}             // before Start and the fixed steps (input)
    virtual void FixedStep(float /*dt*/) {}  // after every FixedUpdate pass (physics, contacts)
    virtual void PreUpdate() {}              // after the fixed steps, before Update
    virtual void PostUpdate() {}             // after Update, delayed calls and coroutines (animation)
    virtual void LateFrame() {}              // after LateUpdate (audio, rendering)
    virtual void EndFrame() {}               // after destruction and scene loads
};

class Engine {
  public:
    static Engine& Get();
    // Drops every scene, system, delayed call and task and resets the clock (tests use this).
    static void Reset();

    // One frame of `dt` seconds of unscaled time.
    void Frame(float dt);

    // Systems run in the order of their priority (lower first), then of addition.
    void AddSystem(std::unique_ptr<System> system, int priority = 0);
    template <class T>
    T* GetSystem() const {
        for (auto& [p, list] : systems_)
            for (auto& s : list)
                if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Scenes.
    Scene& activeScene();
    Scene& persistentScene() { return *persistent_; }
    // Scene names in build order (content/scenes/build.json or set by code).
    void SetBuildList(std::vector<std::string> names) {
        buildList_ = std::move(names);
        buildListLoaded_ = true;
    }
    const std::vector<std::string>& buildList() const;
    // A source that builds a scene by name in code (maps, bundles). Checked before scene files.
    using SceneSource = std::function<bool(Scene&)>;
    void RegisterSceneSource(const std::string& name, SceneSource source);
    bool HasSceneSource(const std::string& name) const;
    bool CanLoadScene(const std::string& name) const;
    // Loads at the end of the current frame (as a component engine does).
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    // Loads at once; returns false (and keeps the current scene) when the scene does not exist.
    // Asked for while a scene is loading (a scene that loads itself as it starts, a listener that
    // loads a scene), the load waits for the end of the frame instead.
    bool LoadSceneNow(const std::string& name);
    // Why the last scene that could not be built (a map file that cannot be read) failed, with
    // the first error its build logged; empty while every scene built. The run ends on it.
    const std::string& sceneFailure() const { return sceneFailure_; }
    bool HasPendingLoad() const { return !pendingLoad_.empty(); }
    void DontDestroyOnLoad(GameObject* go);
    // Called after every scene load.
    void AddSceneLoadedListener(std::function<void(Scene&)> fn) { sceneLoaded_.push_back(std::move(fn)); }

    // Delayed calls and coroutines (used through Component).
    void ScheduleInvoke(Component* c, const std::string& method, float delay, float repeat);
    void CancelInvoke(Component* c, const std::string& method);
    bool IsInvoking(const Component* c, const std::string& method) const;
    void StartTask(Component* owner, Task task);
    void StopTasks(Component* owner);
    size_t taskCount() const { return tasks_.size(); }

    // Asks the loop (windowed or headless) to stop after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Where content files live (scenes/, prefabs/, resources/, maps/).
    static std::string ContentDir();
    static void SetContentDir(std::string dir);

    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

  private:
    Engine();
    void Teardown();
    void RunInvokes();
    void RunTasks();
    void FinishPendingLoad();
    bool BuildScene(Scene& scene);
    template <class F>
    void ForSystems(F f) {
        for (auto& [p, list] : systems_)
            for (auto& s : list) f(*s);
    }
    template <class F>
    void ForScenes(F f) {
        f(*active_);
        f(*persistent_);
    }

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::map<int, std::vector<std::unique_ptr<System>>> systems_;
    std::map<std::string, SceneSource> sources_;
    mutable std::vector<std::string> buildList_;
    mutable bool buildListLoaded_ = false;
    std::string pendingLoad_;
    std::string sceneFailure_;
    bool loadingScene_ = false;
    std::vector<std::function<void(Scene&)>> sceneLoaded_;
    float fixedAccumulator_ = 0.0f;
    bool quitRequested_ = false;

    struct InvokeEntry {
        Handle<Component> target;
        std::string method;
        float remaining;
        float repeat;  // < 0: once
    };
    std::vector<InvokeEntry> invokes_;
    struct TaskEntry {
        Handle<Component> owner;
        bool owned;
        Task task;
    };
    std::vector<TaskEntry> tasks_;
};

// Shorthands.
inline Scene& ActiveScene() {
    return Engine::Get().activeScene();
}
inline void DontDestroyOnLoad(GameObject* go) {
    Engine::Get().DontDestroyOnLoad(go);
}

}  // namespace engine
