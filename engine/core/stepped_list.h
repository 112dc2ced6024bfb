#pragma once
// Components that a system steps every frame, listed while they are enabled. A step goes over
// the list as it stood when the step began: one that leaves during the step (switched off,
// destroyed) is not stepped any more, one that comes waits for the next step. Stepping makes no
// handle copies and no type tests, so long lists of interface widgets cost little.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;

template <class T>
class SteppedList {
  public:
    // `item` is `c` as the stepped type.
    void Add(Component* c, T* item) {
        if (!c || !item) return;
        for (const Entry& e : entries_)
            if (e.item == item && e.handle) return;
        entries_.push_back({Handle<Component>(c), item});
        ++version_;
    }
    void Remove(const T* item) {
        std::erase_if(entries_, [item](const Entry& e) { return !e.handle || e.item == item; });
        ++version_;
    }
    template <class F>
    void ForEach(F step) {
        std::vector<T*> now;
        now.reserve(entries_.size());
        bool dead = false;
        for (const Entry& e : entries_) {
            if (e.handle)
                now.push_back(e.item);
            else
                dead = true;
        }
        if (dead) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
        const uint64_t version = version_;
        for (T* item : now) {
            // Something came or went during the step: step only those still listed.
            if (version_ != version && !Listed(item)) continue;
            step(*item);
        }
    }
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Handle<Component> handle;
        T* item;
    };
    bool Listed(const T* item) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [item](const Entry& e) { return e.item == item && e.handle; });
    }
    std::vector<Entry> entries_;
    uint64_t version_ = 0;
};

}  // namespace engine
