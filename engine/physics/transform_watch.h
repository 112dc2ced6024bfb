#pragma once
// Which colliders' transforms moved since the last sync. The watch is the observer of every
// transform a collider follows (one entry per transform, however many colliders it carries); a
// change of a transform's world pose marks its entry once, until the next sync hands it out.
// A full sync (every collider read) is due instead after a layer changed anywhere, or when a
// collider is marked whose transform the watch does not follow. A transform that goes before
// its colliders leaves an orphaned entry that is never handed out.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/world_state.h"

namespace engine::physics::detail {

class TransformWatch final : public TransformObserver {
  public:
    TransformWatch() = default;
    ~TransformWatch();
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;

    void Watch(ColliderState& s);
    void Unwatch(ColliderState& s);
    // The collider must be read at the next sync.
    void MarkMoved(ColliderState& s);

    // Whether the next sync must read every collider; if so the marks are dropped.
    bool TakeFullSync();
    // Calls `sync` on every collider whose transform moved since the last call. Transforms that
    // move during the calls are marked for the next one.
    template <class F>
    void ForEachMoved(F&& sync) {
        moving_.swap(moved_);
        for (Watched* w : moving_) {
            w->dirty = false;
            if (!w->transform) continue;
            for (ColliderState* s : w->states) sync(*s);
        }
        moving_.clear();
    }

    void WorldPoseChanged(void* cookie) override;
    void TransformGone(void* cookie) override;

  private:
    std::unordered_map<const Transform*, std::unique_ptr<Watched>> watched_;
    std::vector<std::unique_ptr<Watched>> orphans_;  // transforms gone before their colliders
    std::vector<Watched*> moved_, moving_;
    bool fullSync_ = true;
    uint64_t layersSynced_ = 0;
};

}  // namespace engine::physics::detail
