#pragma once
// Resumable tasks as C++20 coroutines:
//   engine::Task Respawn() { co_await engine::WaitSeconds(3.5f); ...; co_await engine::NextFrame(); }
//   component->StartCoroutine(Respawn());
// A task started on a component stops when the component is destroyed or its object deactivated.
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Task {
  public:
    struct promise_type {
        std::function<bool()> ready;  // resume when true; empty = resume next step
        std::coroutine_handle<promise_type> child;
        bool failed = false;

        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Advances the task if what it waits for is ready. Returns true while it still runs.
    bool Step();
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

    // co_await of a task runs it as a child: the parent goes on once the child has finished.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = nullptr;
    }
    Handle h_;
};

// Suspends until `pred` holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Task::Handle h) { h.promise().ready = pred; }
    void await_resume() const noexcept {}
};

// Suspends for `seconds` of scaled game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return seconds <= 0.0f; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Suspends for `seconds` of unscaled game time.
struct WaitSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return seconds <= 0.0f; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Suspends until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace engine
