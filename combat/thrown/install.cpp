/*
 * Registers the thrown components, installs the drop hook and sets up the collision layers that
 * SolidLayersOfGrenades later reads.
 */
#include "combat/thrown/install.h"

#include "combat/seam/teams_and_layers.h"
#include "combat/thrown/grenade.h"
#include "combat/thrown/pickup.h"
#include "engine/core/registry.h"
#include "engine/physics/physics.h"

namespace combat {

namespace {

template <class T>
void Register(const char* name) {
    auto& registry = engine::ComponentRegistry::Get();
    // Skipping a known name is what makes a second call harmless.
    if (!registry.Has(name)) registry.Register<T>(name);
}

}  // namespace

void RegisterThrownComponents() {
    Register<Grenade>("Grenade");
    Register<WeaponQV>("WeaponQV");
    Soldier::DropPickup = [](const DroppedWeapon& drop) { DropWeaponPickup(drop); };
}

void SetThrownCollisionLayers() {
    constexpr int kLayers = 32;
    for (int layer : {kSoldierLayer, kHitLayerGR, kHitLayerBL})
        engine::Physics::IgnoreLayerCollision(kThrownLayer, layer);
    // The loop includes the trigger layer itself, so blast and pickup triggers do not meet each
    // other either.
    for (int layer = 0; layer < kLayers; ++layer)
        if (layer != kHitLayerGR && layer != kHitLayerBL)
            engine::Physics::IgnoreLayerCollision(kThrownTriggerLayer, layer);
}

}  // namespace combat
