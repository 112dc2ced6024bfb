#pragma once
// The navigation step of the frame: the active scene's navigation mesh and the crowd that
// moves its agents. After Update (and delayed calls and coroutines) every enabled
// NavMeshAgent advances and writes its transform.
//
//   engine::nav::Install();   // once at start-up, and again after Engine::Reset()
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/crowd.h"
#include "engine/nav/navmesh.h"

namespace engine::nav {

class NavMeshAgent;
class NavMeshObstacle;

// Registers "NavMeshAgent" and "NavMeshObstacle" with the component registry and adds the
// NavSystem to the engine when it is not there yet.
void Install();

class NavSystem final : public engine::System {
  public:
    // The installed system, or null before Install().
    static NavSystem* Get();

    NavSystem() = default;
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // Makes `mesh` the surface agents walk on (null: none). Agents already enabled are placed
    // on it where their objects stand.
    void SetNavMesh(std::unique_ptr<NavMesh> mesh);
    const NavMesh* navMesh() const { return mesh_.get(); }
    Crowd* crowd() { return crowd_.get(); }

    void OnSceneUnloading(Scene& scene) override;
    void PostUpdate() override;

    // Called by the components while they are enabled.
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void Register(NavMeshObstacle* obstacle);
    void Unregister(NavMeshObstacle* obstacle);

  private:
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;  // walks on mesh_; dropped first
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
};

// Queries on the active navigation mesh, for code that has no agent at hand.
// True when the way from `from` toward `to` is blocked (see NavMesh::Raycast); also when
// there is no mesh.
bool NavMeshRaycast(const Vector3& from, const Vector3& to, NavRaycastHit* hit = nullptr);
// The mesh point nearest to `p` within `maxDistance`, if any.
bool SamplePosition(const Vector3& p, float maxDistance, Vector3* result);

}  // namespace engine::nav
