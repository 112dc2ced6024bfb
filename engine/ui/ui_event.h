#pragma once
// Widget events: listeners added in code, plus persistent calls that scene files write
// (an object path and a method registered with engine::ComponentRegistry).
//
//   button->onClick.AddListener([] { ... });
//   "onClick": [ { "target": "UI/EcsUI", "component": "Option", "method": "Cancel" },
//                { "target": "UI/Option", "method": "SetActive", "arg": false } ]
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"

namespace engine {
class SceneLoadContext;
class CloneMap;
}  // namespace engine

namespace engine::ui {

struct PersistentCall {
    Handle<GameObject> target;
    std::string targetPath;  // for messages and late lookup
    std::string component;   // registered type name; empty: every component that has the method
    std::string method;      // "SetActive" without a component switches the target object itself
    MessageArg arg;
    bool dynamic = false;  // pass the event's own value instead of `arg`
};

// Runs the calls in order. `value` is the event's own value (for dynamic calls).
void InvokePersistent(const std::vector<PersistentCall>& calls, const MessageArg& value);
// Reads a list of calls from `fields[key]`; entries that cannot be used are logged and skipped.
std::vector<PersistentCall> ReadPersistentCalls(const nlohmann::json& fields, std::string_view key,
                                                SceneLoadContext& ctx, GameObject* self);
void RemapCalls(std::vector<PersistentCall>& calls, const CloneMap& map);

inline MessageArg ToMessageArg() {
    return {};
}
inline MessageArg ToMessageArg(bool v) {
    return v ? 1 : 0;
}
inline MessageArg ToMessageArg(int v) {
    return v;
}
inline MessageArg ToMessageArg(float v) {
    return v;
}
inline MessageArg ToMessageArg(const std::string& v) {
    return v;
}
template <class T>
MessageArg ToMessageArg(const T&) {
    return {};
}

// Keeps the interface's events from calling themselves without end: while an event runs, invoking
// it again (a button whose click presses itself, two buttons that press each other) is left out,
// and so is every event past kMaxEventCalls set off by one outside call. Each refusal of one
// outside call is logged once.
class EventCall {
  public:
    static constexpr int kMaxEventCalls = 10000;
    explicit EventCall(const void* event);
    ~EventCall();
    EventCall(const EventCall&) = delete;
    EventCall& operator=(const EventCall&) = delete;
    bool entered() const { return entered_; }

  private:
    bool entered_ = false;
};

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // A copy (Instantiate) keeps the persistent calls; listeners added in code stay with the original.
    Event(const Event& o) : persistent(o.persistent) {}
    Event& operator=(const Event& o) {
        persistent = o.persistent;
        return *this;
    }

    int AddListener(Listener fn) {
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Persistent calls first, then the listeners, each over a copy: a call may add or remove
    // listeners or destroy the widget. Does nothing while this event is already running.
    void Invoke(Args... args) {
        const EventCall call(this);
        if (!call.entered()) return;
        auto calls = persistent;
        auto list = listeners_;
        if (!calls.empty()) InvokePersistent(calls, ValueOf(args...));
        for (auto& e : list)
            if (e.fn) e.fn(args...);
    }

    std::vector<PersistentCall> persistent;

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    static MessageArg ValueOf() { return {}; }
    template <class A, class... Rest>
    static MessageArg ValueOf(const A& a, const Rest&...) {
        return ToMessageArg(a);
    }
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

// An enumeration field written by name ("Filled") or by number; keeps `fallback` otherwise.
int ReadEnum(const nlohmann::json& fields, std::string_view key, std::initializer_list<const char*> names,
             int fallback);

}  // namespace engine::ui
