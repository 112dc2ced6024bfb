/*
 * Places its object above the parent each frame and points it straight down, writing world values
 * so that the parent's turns do not carry over.
 */
#include "match/soldier/minimap_follow.h"

#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace soldier {

void MinimapFollow::LateUpdate() {
    engine::Transform* t = transform();
    engine::Transform* above = t->parent();
    // Without a parent the object hangs above the world origin.
    const engine::Vector3 base = above ? above->position() : engine::Vector3::zero();
    t->set_position(base + engine::Vector3(0, height, 0));
    t->set_rotation(engine::Quaternion::Euler(90, 0, 0));
}

void MinimapFollow::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    // The present height is passed as the fallback value.
    height = engine::ReadFloat(fields, "height", height);
    // Looking straight down from the start, exactly as every frame keeps it.
    transform()->set_rotation(engine::Quaternion::Euler(90, 0, 0));
}

void MinimapFollow::Serialize(nlohmann::json& fields) const {
    fields["height"] = height;
}

}  // namespace soldier
