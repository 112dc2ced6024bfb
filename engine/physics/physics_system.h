#pragma once
// The physics system: owns the world, reads transforms before Update and before every physics
// step, steps the world after every FixedUpdate pass and delivers the contact events. Scenes that
// unload take their colliders with them; objects kept across loads stay in the world.
#include <memory>

#include "engine/core/engine.h"

namespace engine::physics {

namespace detail {
class World;
}

class PhysicsSystem final : public System {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The installed system, or null.
    static PhysicsSystem* Instance();

    void OnSceneUnloading(Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;
    void FixedStep(float dt) override;
    void PreUpdate() override;

    // Counts, for tests and reports.
    int colliderCount() const;
    int rigidbodyCount() const;
    long stepCount() const;

    detail::World& world() { return *world_; }

  private:
    std::unique_ptr<detail::World> world_;
};

}  // namespace engine::physics
