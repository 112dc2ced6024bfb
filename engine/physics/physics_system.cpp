/*
 * Connects the engine's system callbacks to the physics world and keeps a global pointer to the
 * first system built. Install() registers the component types before it builds the system and
 * hands it to the engine. Contact events are suppressed from the start of a scene's unloading
 * until a scene has loaded.
 */
#include "engine/physics/physics_system.h"

#include "engine/core/registry.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine::physics {

namespace {
PhysicsSystem*& InstanceSlot() {
    static PhysicsSystem* instance = nullptr;
    return instance;
}
}  // namespace

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<detail::World>()) {
    // A second instance would have its own world but leave the slot to the first.
    if (!InstanceSlot()) InstanceSlot() = this;
    // Components enabled before the system existed join now.
    Engine& e = Engine::Get();
    // Both scenes are scanned, since objects kept across loads are not in the active one.
    world_->RegisterExisting(e.activeScene());
    world_->RegisterExisting(e.persistentScene());
}

PhysicsSystem::~PhysicsSystem() {
    // The world is destroyed while Instance() still returns this system, but reset() has already
    // nulled world_ by then.
    world_.reset();
    if (InstanceSlot() == this) InstanceSlot() = nullptr;
}

PhysicsSystem* PhysicsSystem::Instance() {
    return InstanceSlot();
}

void PhysicsSystem::OnSceneUnloading(Scene&) {
    world_->SetSuppressEvents(true);
}
void PhysicsSystem::OnSceneLoaded(Scene&) {
    world_->SetSuppressEvents(false);
}
void PhysicsSystem::FixedStep(float dt) {
    world_->Step(dt);
}
void PhysicsSystem::PreUpdate() {
    world_->SyncTransforms();
}

int PhysicsSystem::colliderCount() const {
    return world_->colliderCount();
}
int PhysicsSystem::rigidbodyCount() const {
    return world_->bodyCount();
}
long PhysicsSystem::stepCount() const {
    return world_->stepCount();
}

PhysicsSystem& Install() {
    Engine& e = Engine::Get();
    // Returning here also keeps the component types from being registered twice.
    if (auto* existing = e.GetSystem<PhysicsSystem>()) return *existing;
    auto& reg = ComponentRegistry::Get();
    reg.Register<BoxCollider>("BoxCollider");
    reg.Register<SphereCollider>("SphereCollider");
    reg.Register<CapsuleCollider>("CapsuleCollider");
    reg.Register<MeshCollider>("MeshCollider");
    reg.Register<Rigidbody>("Rigidbody");
    reg.Register<CharacterController>("CharacterController");
    auto system = std::make_unique<PhysicsSystem>();
    // Taken before the move, which leaves `system` empty.
    PhysicsSystem* raw = system.get();
    e.AddSystem(std::move(system));
    return *raw;
}

}  // namespace engine::physics
