/*
 * Keeps one heap record per watched transform. Its address serves both as the observer cookie and
 * as each collider's `watched` pointer, so it must stay put until the last collider is unwatched.
 * Callbacks queue a record in moved_, and its dirty flag keeps it from being queued twice.
 */
#include "engine/physics/transform_watch.h"

#include <algorithm>

namespace engine::physics::detail {

TransformWatch::~TransformWatch() {
    for (auto& [t, w] : watched_)
        if (w->transform) w->transform->SetObserver(nullptr, nullptr);
}

void TransformWatch::Watch(ColliderState& s) {
    std::unique_ptr<Watched>& slot = watched_[s.transform];
    if (!slot) {
        slot = std::make_unique<Watched>();
        slot->transform = s.transform;
        s.transform->SetObserver(this, slot.get());
    }
    slot->states.push_back(&s);
    s.watched = slot.get();
}

void TransformWatch::Unwatch(ColliderState& s) {
    Watched* w = s.watched;
    if (!w) return;
    s.watched = nullptr;
    std::erase(w->states, &s);
    if (!w->states.empty()) return;
    // moved_ holds plain pointers, so a queued record must leave it before being freed.
    if (w->dirty) std::erase(moved_, w);
    if (w->transform) {
        w->transform->SetObserver(nullptr, nullptr);
        watched_.erase(w->transform);
    } else {
        std::erase_if(orphans_, [w](const std::unique_ptr<Watched>& o) { return o.get() == w; });
    }
}

void TransformWatch::MarkMoved(ColliderState& s) {
    if (s.watched && s.watched->transform)
        WorldPoseChanged(s.watched);
    else
        fullSync_ = true;
}

bool TransformWatch::TakeFullSync() {
    const uint64_t layers = GameObject::layersVersion();
    if (!fullSync_ && layers == layersSynced_) return false;
    fullSync_ = false;
    layersSynced_ = layers;
    // A flag left set would keep its record from ever being queued again.
    for (Watched* w : moved_) w->dirty = false;
    moved_.clear();
    return true;
}

void TransformWatch::WorldPoseChanged(void* cookie) {
    auto* w = static_cast<Watched*>(cookie);
    if (w->dirty) return;
    w->dirty = true;
    moved_.push_back(w);
}

void TransformWatch::TransformGone(void* cookie) {
    auto* w = static_cast<Watched*>(cookie);
    auto it = watched_.find(w->transform);
    w->transform = nullptr;
    if (it != watched_.end()) {
        // Colliders still point at the record, so it changes owner here and is freed by the last
        // Unwatch.
        orphans_.push_back(std::move(it->second));
        watched_.erase(it);
    }
}

}  // namespace engine::physics::detail
