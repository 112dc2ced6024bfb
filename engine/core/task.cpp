#include "engine/core/task.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

void Task::promise_type::unhandled_exception() {
    failed = true;
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("task stopped by an error: ") + e.what());
    } catch (...) {
        LogError("task stopped by an unknown error");
    }
}

namespace {
// Runs `h` if what it waits for is ready; returns whether it still runs.
bool StepHandle(Task::Handle h) {
    if (!h || h.done()) return false;
    auto& p = h.promise();
    if (p.child) {
        if (StepHandle(p.child)) return true;
        p.child.destroy();
        p.child = nullptr;
        p.ready = nullptr;
    }
    if (p.ready && !p.ready()) return true;
    p.ready = nullptr;
    h.resume();
    // A freshly awaited child runs at once up to its first wait; a child that finishes at once
    // hands control straight back to its parent.
    while (!h.done() && p.child) {
        if (StepHandle(p.child)) return true;
        p.child.destroy();
        p.child = nullptr;
        p.ready = nullptr;
        h.resume();
    }
    return !h.done();
}
}  // namespace

bool Task::Step() {
    return StepHandle(h_);
}

void Task::ChildAwaiter::await_suspend(Handle parent) noexcept {
    parent.promise().child = child;
    parent.promise().ready = nullptr;
}

void WaitSeconds::await_suspend(Task::Handle h) {
    float wake = Time::time + seconds;
    h.promise().ready = [wake] { return Time::time >= wake; };
}

void WaitSecondsRealtime::await_suspend(Task::Handle h) {
    float wake = Time::unscaledTime + seconds;
    h.promise().ready = [wake] { return Time::unscaledTime >= wake; };
}

void NextFrame::await_suspend(Task::Handle h) {
    long frame = Time::frameCount;
    h.promise().ready = [frame] { return Time::frameCount > frame; };
}

}  // namespace engine
