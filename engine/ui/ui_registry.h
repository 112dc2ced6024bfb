#pragma once
// Enabled interface components by object, so walking a large interface every frame needs no type
// tests: components add themselves in OnEnable and leave in OnDisable.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"

namespace engine::ui {

template <class T>
class PerObject {
  public:
    static void Add(T* c) {
        ++Version();
        auto& list = Map()[c->gameObject()];
        std::erase_if(list, [](const Handle<T>& h) { return !h; });
        for (auto& h : list)
            if (h.get() == c) return;
        list.emplace_back(c);
    }
    static void Remove(T* c) {
        ++Version();
        auto it = Map().find(c->gameObject());
        if (it == Map().end()) return;
        std::erase_if(it->second, [c](const Handle<T>& h) { return !h || h.get() == c; });
        if (it->second.empty()) Map().erase(it);
    }
    // The enabled ones on `go`, in the order they were enabled.
    template <class F>
    static void ForEach(const GameObject* go, F fn) {
        auto it = Map().find(go);
        if (it == Map().end()) return;
        for (auto& h : it->second)
            if (T* c = h.get(); c && c->gameObject() == go) fn(*c);
    }
    static T* First(const GameObject* go) {
        T* found = nullptr;
        ForEach(go, [&](T& c) {
            if (!found) found = &c;
        });
        return found;
    }

    // Moves on whenever one is enabled or disabled.
    static uint64_t version() { return Version(); }

  private:
    static uint64_t& Version() {
        static uint64_t v = 0;
        return v;
    }
    static std::unordered_map<const GameObject*, std::vector<Handle<T>>>& Map() {
        static std::unordered_map<const GameObject*, std::vector<Handle<T>>> m;
        return m;
    }
};

}  // namespace engine::ui
