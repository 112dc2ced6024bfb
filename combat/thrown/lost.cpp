/*
 * Finds the height below which a thrown object counts as lost, and logs the loss.
 */
#include "combat/thrown/lost.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace combat {

float LowestPointOfMap(const engine::Scene& scene) {
    float lowest = std::numeric_limits<float>::max();
    // Only solid colliders without a physics body count as map; a falling body or a deep trigger
    // zone would pull the limit down.
    for (const engine::Collider* c : engine::Physics::Colliders())
        if (c->gameObject()->scene() == &scene && !c->isTrigger() && !c->attachedRigidbody())
            lowest = std::min(lowest, c->bounds().min().y);
    // With no such collider the limit is the lowest float, so no height falls below it.
    if (lowest == std::numeric_limits<float>::max()) return std::numeric_limits<float>::lowest();
    return lowest - kBelowMapMargin;
}

void LogLost(const engine::GameObject& what, std::string_view why) {
    const engine::Vector3 p = what.transform()->position();
    char where[96];
    std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    engine::LogWarning(what.name() + " " + std::string(why) + where + "; back to the pool");
}

}  // namespace combat
