/*
 * Keeps a navigation mesh and the crowd that walks on it in step with the registered agents and
 * obstacles. Components stay listed while there is no mesh, and join a crowd either when they
 * register or when SetNavMesh brings one in. Each frame reads transforms into the crowd, updates
 * it and writes the agents back. The free functions at the end ask the installed system's mesh
 * directly and cope with having none.
 */
#include "engine/nav/nav_system.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/nav/nav_components.h"

namespace engine::nav {

namespace {

// Before animation, so bones are posed where the agent now stands.
constexpr int kNavPriority = -10;

void RegisterComponents() {
    auto& reg = ComponentRegistry::Get();
    if (!reg.Has("NavMeshAgent")) reg.Register<NavMeshAgent>("NavMeshAgent");
    if (!reg.Has("NavMeshObstacle")) reg.Register<NavMeshObstacle>("NavMeshObstacle");
}

}  // namespace

void Install() {
    RegisterComponents();
    Engine& engine = Engine::Get();
    if (!engine.GetSystem<NavSystem>()) engine.AddSystem(std::make_unique<NavSystem>(), kNavPriority);
}

NavSystem* NavSystem::Get() {
    return Engine::Get().GetSystem<NavSystem>();
}

NavSystem::~NavSystem() {
    SetNavMesh(nullptr);
}

void NavSystem::SetNavMesh(std::unique_ptr<NavMesh> mesh) {
    // Components hold a pointer to the crowd, so they leave before it is destroyed; the crowd in
    // turn was built on the old mesh, so it goes before that mesh.
    for (NavMeshAgent* a : agents_) a->LeaveCrowd();
    for (NavMeshObstacle* o : obstacles_) o->LeaveCrowd();
    crowd_.reset();
    mesh_ = std::move(mesh);
    if (!mesh_) return;
    crowd_ = std::make_unique<Crowd>(*mesh_);
    for (NavMeshObstacle* o : obstacles_) o->JoinCrowd(*crowd_);
    for (NavMeshAgent* a : agents_) a->JoinCrowd(*crowd_);
}

void NavSystem::OnSceneUnloading(Scene& /*scene*/) {
    SetNavMesh(nullptr);
}

void NavSystem::PostUpdate() {
    if (!crowd_) return;
    for (NavMeshObstacle* o : obstacles_) o->SyncFromTransform();
    for (NavMeshAgent* a : agents_) a->SyncFromTransform();
    const float dt = Time::deltaTime;
    crowd_->Update(dt);
    for (NavMeshAgent* a : agents_) a->WriteTransform(dt);
}

void NavSystem::Register(NavMeshAgent* agent) {
    // A second entry would be stepped twice a frame, and Unregister would erase just one of the
    // two.
    if (std::find(agents_.begin(), agents_.end(), agent) != agents_.end()) return;
    agents_.push_back(agent);
    if (crowd_) agent->JoinCrowd(*crowd_);
}

void NavSystem::Unregister(NavMeshAgent* agent) {
    auto it = std::find(agents_.begin(), agents_.end(), agent);
    if (it == agents_.end()) return;
    agent->LeaveCrowd();
    agents_.erase(it);
}

void NavSystem::Register(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) != obstacles_.end()) return;
    obstacles_.push_back(obstacle);
    if (crowd_) obstacle->JoinCrowd(*crowd_);
}

void NavSystem::Unregister(NavMeshObstacle* obstacle) {
    auto it = std::find(obstacles_.begin(), obstacles_.end(), obstacle);
    if (it == obstacles_.end()) return;
    obstacle->LeaveCrowd();
    obstacles_.erase(it);
}

bool NavMeshRaycast(const Vector3& from, const Vector3& to, NavRaycastHit* hit) {
    const NavSystem* system = NavSystem::Get();
    const NavMesh* mesh = system ? system->navMesh() : nullptr;
    NavRaycastHit result;
    if (mesh) {
        result = mesh->Raycast(from, to);
    } else {
        result.blocked = true;
        result.point = from;
    }
    if (hit) *hit = result;
    return result.blocked;
}

bool SamplePosition(const Vector3& p, float maxDistance, Vector3* result) {
    const NavSystem* system = NavSystem::Get();
    const NavMesh* mesh = system ? system->navMesh() : nullptr;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances.
    if (!mesh || !(maxDistance > 0.0f)) return false;
    const auto q = mesh->ClosestPoint(p, {maxDistance, maxDistance, maxDistance});
    // The search area is a box, whose corners lie beyond the radius: with maxDistance 2, an offset
    // of (1.5, 0, 1.5) fits the box but is 2.12 away and is refused.
    if (!q || Vector3::Distance(*q, p) > maxDistance) return false;
    if (result) *result = *q;
    return true;
}

}  // namespace engine::nav
