/*
 * Drives each frame in a fixed order: starts, fixed steps, updates, delayed calls, coroutines,
 * late updates, destruction, then any requested scene load, with system hooks between them. One
 * lazily created engine owns an active scene, replaced on load, and a persistent one that survives
 * loads. LoadScene only notes a name, which Frame hands to LoadSceneNow once the scenes have
 * finished running. Delayed calls and tasks hold handles to their components, and entries whose
 * target is gone are dropped when the lists are run.
 */
#include "engine/core/engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"

namespace engine {

namespace {
std::unique_ptr<Engine>& Instance() {
    static std::unique_ptr<Engine> e;
    return e;
}
std::string& ContentDirOverride() {
    static std::string dir;
    return dir;
}
}  // namespace

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

Engine& Engine::Get() {
    auto& e = Instance();
    if (!e) e.reset(new Engine());
    return *e;
}

Engine::~Engine() {
    Teardown();
}

// Reset calls this and then destroys the engine, whose destructor calls it again; the null active_
// makes that second pass do nothing.
void Engine::Teardown() {
    // Scenes go first: their components may still talk to the systems while they are destroyed.
    if (!active_) return;
    tasks_.clear();
    invokes_.clear();
    ForSystems([&](System& s) { s.OnSceneUnloading(*active_); });
    active_->UnloadAll();
    persistent_->UnloadAll();
    // Cleared again because components may schedule calls or start coroutines while the scenes
    // unload.
    tasks_.clear();
    invokes_.clear();
    active_.reset();
    persistent_.reset();
    systems_.clear();
}

void Engine::Reset() {
    auto& e = Instance();
    // Torn down while still the current engine, so components that reach for it find it.
    if (e) e->Teardown();
    e.reset();
    Time::Reset();
    Resources::ClearCache();
}

void Engine::AddSystem(std::unique_ptr<System> system, int priority) {
    systems_[priority].push_back(std::move(system));
}

Scene& Engine::activeScene() {
    return *active_;
}

void Engine::Frame(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::unscaledTime += dt;
    Time::time += Time::deltaTime;

    ForSystems([](System& s) { s.BeginFrame(); });
    ForScenes([](Scene& s) { s.RunStarts(); });

    // Fixed steps of game time, at most a bounded number per frame so a long stall cannot spiral.
    fixedAccumulator_ += Time::deltaTime;
    float frameDelta = Time::deltaTime;
    int steps = 0;
    // With steps of 0.02, a 0.05 s frame runs two and carries 0.01 over to the next frame. The
    // 1e-6 margin lets a step run when float rounding leaves the accumulator a hair short.
    while (fixedAccumulator_ >= Time::fixedDeltaTime - 1e-6f && steps < 50) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        Time::inFixedTimeStep = true;
        // Fixed updates read deltaTime as the step length, so it is swapped in here and the
        // frame's value is put back after each step.
        Time::deltaTime = Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        ForScenes([](Scene& s) { s.RunFixedUpdate(); });
        ForSystems([](System& s) { s.FixedStep(Time::fixedDeltaTime); });
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
    }
    // At the cap the unpaid time is dropped: with 0.02 steps, a 3 s stall simulates 1 s and
    // forgets the other 2 instead of owing them to later frames.
    if (steps == 50) fixedAccumulator_ = 0.0f;

    ForSystems([](System& s) { s.PreUpdate(); });
    ForScenes([](Scene& s) { s.RunUpdate(); });
    RunInvokes();
    RunTasks();
    ForSystems([](System& s) { s.PostUpdate(); });
    ForScenes([](Scene& s) { s.RunLateUpdate(); });
    ForSystems([](System& s) { s.LateFrame(); });

    ForScenes([](Scene& s) {
        s.TickDelayedDestroys(Time::deltaTime);
        s.ProcessDestroyQueue();
    });
    FinishPendingLoad();
    ForSystems([](System& s) { s.EndFrame(); });
    ++Time::frameCount;
}

void Engine::ScheduleInvoke(Component* c, const std::string& method, float delay, float repeat) {
    if (!c) return;
    if (!ComponentRegistry::Get().HasMethod(*c, method)) {
        LogWarning("Trying to Invoke method: " + c->TypeName() + "." + method + " couldn't be called.");
        return;
    }
    invokes_.push_back({Handle<Component>(c), method, delay, repeat});
}

void Engine::CancelInvoke(Component* c, const std::string& method) {
    std::erase_if(invokes_, [&](const InvokeEntry& e) {
        return e.target.get() == c && (method.empty() || e.method == method);
    });
}

bool Engine::IsInvoking(const Component* c, const std::string& method) const {
    for (const auto& e : invokes_)
        if (e.target.get() == c && (method.empty() || e.method == method)) return true;
    return false;
}

// Counts down every entry, settles the list and only then makes the calls, so entries they add
// first tick on the next pass.
void Engine::RunInvokes() {
    size_t count = invokes_.size();
    std::vector<size_t> due;
    for (size_t i = 0; i < count; ++i) {
        invokes_[i].remaining -= Time::deltaTime;
        if (invokes_[i].remaining <= 0.0f) due.push_back(i);
    }
    // Copy what is due first: the calls may schedule or cancel invokes.
    std::vector<InvokeEntry> calls;
    for (size_t i : due) calls.push_back(invokes_[i]);
    // Walked from the back, so erasing one entry leaves the smaller indices still to visit valid.
    for (size_t k = due.size(); k-- > 0;) {
        auto& e = invokes_[due[k]];
        if (e.repeat >= 0.0f) {
            // Adding to the overshoot keeps the rhythm: an entry at -0.25 with a repeat of 1 is
            // next due in 0.75 s. The floor of 1e-4 makes a zero rate still add some time.
            e.remaining += std::max(e.repeat, 1e-4f);
        } else {
            invokes_.erase(invokes_.begin() + due[k]);
        }
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return !e.target; });
    for (auto& e : calls) {
        if (Component* c = e.target.get()) ComponentRegistry::Get().Call(*c, e.method);
    }
}

void Engine::StartTask(Component* owner, Task task) {
    if (!task.valid()) return;
    if (owner && !owner->gameObject()) return;
    if (owner && !owner->gameObject()->activeInHierarchy()) {
        LogWarning("Coroutine couldn't be started because the game object '" + owner->name() +
                   "' is inactive!");
        return;
    }
    // The first step runs at once, inside the caller, and a coroutine that finishes there is never
    // stored. A null owner is allowed, and such a task runs until it ends by itself.
    if (!task.Step()) return;
    tasks_.push_back({Handle<Component>(owner), owner != nullptr, std::move(task)});
}

void Engine::StopTasks(Component* owner) {
    // Tasks may be stepping right now; mark them by dropping the owner, they are freed in RunTasks.
    for (auto& t : tasks_)
        if (t.owned && t.owner.get() == owner) t.owner.reset();
}

void Engine::RunTasks() {
    // Tasks started during the pass land past this count and wait for the next frame, having
    // already taken their first step in StartTask.
    size_t count = tasks_.size();
    std::vector<bool> finished(count, false);
    for (size_t i = 0; i < count; ++i) {
        TaskEntry& e = tasks_[i];
        if (e.owned) {
            Component* o = e.owner.get();
            // The empty handle left by StopTasks ends a task here too. An object found inactive
            // loses its coroutines for good; they are not paused.
            if (!o || !o->gameObject() || !o->gameObject()->activeInHierarchy()) {
                finished[i] = true;
                continue;
            }
        }
        // The coroutine is moved into a local while it steps, because a StartCoroutine call inside
        // it can grow tasks_ and leave e dangling.
        Task::Handle h = e.task.release();
        Task local(h);
        bool running = local.Step();
        // The vector may have grown during the step; index again.
        tasks_[i].task = std::move(local);
        if (!running) finished[i] = true;
    }
    for (size_t k = count; k-- > 0;)
        if (finished[k]) tasks_.erase(tasks_.begin() + k);
}

void Engine::RegisterSceneSource(const std::string& name, SceneSource source) {
    sources_[name] = std::move(source);
}

bool Engine::HasSceneSource(const std::string& name) const {
    return sources_.count(name) > 0;
}

namespace {
std::string SceneFilePath(const std::string& name) {
    return Engine::ContentDir() + "/scenes/" + name + ".json";
}
}  // namespace

bool Engine::CanLoadScene(const std::string& name) const {
    return sources_.count(name) > 0 || std::filesystem::exists(SceneFilePath(name));
}

void Engine::LoadScene(const std::string& name) {
    pendingLoad_ = name;
}

const std::vector<std::string>& Engine::buildList() const {
    if (!buildListLoaded_) {
        // Set before reading, so a missing or broken file is tried once and the list then stays
        // empty.
        buildListLoaded_ = true;
        const std::string path = ContentDir() + "/scenes/build.json";
        JsonProblem problem;
        std::optional<nlohmann::json> doc = ReadJsonFile(path, problem);
        if (doc && doc->is_array()) {
            for (auto& n : *doc)
                if (n.is_string()) buildList_.push_back(n.get<std::string>());
        } else if (std::error_code ec; std::filesystem::exists(path, ec)) {
            LogError("scene list " + path + ": " + (doc ? "not a list of scene names" : problem.message));
        }
    }
    return buildList_;
}

void Engine::LoadScene(int buildIndex) {
    const auto& list = buildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    pendingLoad_ = list[buildIndex];
}

void Engine::FinishPendingLoad() {
    if (pendingLoad_.empty()) return;
    // Taken out before loading, so a request made by the new scene or a listener survives and is
    // served at the end of the next frame.
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    LoadSceneNow(name);
}

bool Engine::BuildScene(Scene& scene) {
    auto it = sources_.find(scene.name());
    if (it != sources_.end()) return it->second(scene);
    return LoadSceneFile(SceneFilePath(scene.name()), scene);
}

namespace {

// Keeps the first error line logged while it lives.
class FirstErrorCapture {
  public:
    explicit FirstErrorCapture(std::string& first)
        : id_(AddLogSink([&first](LogLevel level, std::string_view text) {
              if (level == LogLevel::Error && first.empty()) first = text;
          })) {}
    ~FirstErrorCapture() { RemoveLogSink(id_); }
    FirstErrorCapture(const FirstErrorCapture&) = delete;
    FirstErrorCapture& operator=(const FirstErrorCapture&) = delete;

  private:
    int id_;
};

}  // namespace

bool Engine::LoadSceneNow(const std::string& name) {
    if (!CanLoadScene(name)) {
        LogError("Scene '" + name +
                 "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    int index = -1;
    const auto& list = buildList();
    // The loop does not stop at a match: a name listed twice gets its last index, and an unlisted
    // name keeps -1.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) index = static_cast<int>(i);
    // A nested load would destroy the scene still being built or announced, so the name is only
    // queued, and true means accepted, not loaded.
    if (loadingScene_) {
        LogWarning("Scene '" + name + "' was asked for while a scene was loading; it loads after this frame");
        pendingLoad_ = name;
        return true;
    }
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loadingScene_);
    ForSystems([&](System& s) { s.OnSceneUnloading(*active_); });
    active_->UnloadAll();
    // The new scene becomes active before it is built, so code that asks for the active scene
    // during the build gets this one.
    active_ = std::make_unique<Scene>(name, index);
    std::string firstError;
    bool built = false;
    {
        FirstErrorCapture capture(firstError);
        built = BuildScene(*active_);
    }
    // A failed build still leaves the new scene active, tells systems and listeners and returns
    // true; the failure is reported through sceneFailure_.
    if (!built) {
        sceneFailure_ =
            "scene '" + name + "' cannot be built" + (firstError.empty() ? "" : ": " + firstError);
        LogError("Scene '" + name + "' was loaded with errors");
    }
    ForSystems([&](System& s) { s.OnSceneLoaded(*active_); });
    auto listeners = sceneLoaded_;
    for (auto& fn : listeners) fn(*active_);
    return true;
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform()->root();
    if (root->gameObject()->scene() == persistent_.get()) return;
    if (root->gameObject()->scene())
        root->gameObject()->scene()->MoveToScene(root->gameObject(), *persistent_);
}

// First match wins: the override, then a non-empty environment variable, then an installed folder,
// then the source tree or a relative "content".
std::string Engine::ContentDir() {
    if (!ContentDirOverride().empty()) return ContentDirOverride();
    if (const char* env = std::getenv("SKIRMISH_CONTENT_DIR"); env && *env) return env;
    // An installed game keeps its content beside the executable.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir :
             {exe.parent_path() / "content", exe.parent_path() / ".." / "share" / "skirmish" / "content"}) {
            if (std::filesystem::is_regular_file(dir / "settings.toml", ec))
                return dir.lexically_normal().string();
        }
    }
#ifdef SKIRMISH_SOURCE_DIR
    return std::string(SKIRMISH_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

void Engine::SetContentDir(std::string dir) {
    ContentDirOverride() = std::move(dir);
}

}  // namespace engine
