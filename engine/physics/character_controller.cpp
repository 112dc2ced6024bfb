/*
 * Keeps the settings of a character's capsule and passes each requested motion on to the physics
 * world. Setters filter bad numbers before storing them, and those that alter the capsule report
 * it through ShapeChanged. Move checks the motion and the component's state, then leaves the sweep
 * to the world, or shifts the transform directly when there is none to use. Loading goes through
 * the same setters, so scene data is filtered like values set from code.
 */
#include "engine/physics/character_controller.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/world.h"

namespace engine {

namespace {
// Negative, NaN and infinite inputs give the fallback, which the setters pass as the current
// value: Positive(-1, 2) is 2. Zero is accepted.
float Positive(float v, float fallback) {
    return std::isfinite(v) && v >= 0.0f ? v : fallback;
}
}  // namespace

void CharacterController::set_height(float h) {
    height_ = Positive(h, height_);
    ShapeChanged();
}

void CharacterController::set_radius(float r) {
    radius_ = Positive(r, radius_);
    ShapeChanged();
}

void CharacterController::set_center(const Vector3& c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
    center_ = c;
    ShapeChanged();
}

void CharacterController::set_stepOffset(float s) {
    // Describe does not use this value, so no ShapeChanged is needed, nor in the two setters
    // below.
    stepOffset_ = Positive(s, stepOffset_);
}
void CharacterController::set_slopeLimit(float degrees) {
    slopeLimit_ = std::isfinite(degrees) ? std::clamp(degrees, 0.0f, 180.0f) : slopeLimit_;
}
void CharacterController::set_skinWidth(float w) {
    // Zero is raised to 0.0001, so the skin never vanishes; -1 keeps the old width.
    skinWidth_ = std::max(Positive(w, skinWidth_), 1e-4f);
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z))
        return CollisionFlags::None;
    if (!isActiveAndEnabled()) {
        // Warns once per component, as nothing here resets the flag. The last move's flags and
        // velocity stay as they were.
        if (!warnedInactive_)
            LogWarning("CharacterController on '" + name() + "': Move called while it is off");
        warnedInactive_ = true;
        return CollisionFlags::None;
    }
    auto* world = physics::detail::CurrentWorld();
    if (!world || !registeredWithWorld()) {
        // No physics installed: move freely.
        if (Transform* tr = transform()) tr->set_position(tr->position() + motion);
        collisionFlags_ = CollisionFlags::None;
        // Moving 1 unit in a 0.02 s frame gives a speed of 50; a frame of zero length gives zero
        // rather than a division by zero.
        velocity_ = Time::deltaTime > 0.0f ? motion / Time::deltaTime : Vector3::zero();
        return collisionFlags_;
    }
    return world->Move(*this, motion);
}

Collider::ShapeDesc CharacterController::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = 1;
    return d;
}

void CharacterController::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    set_height(ReadFloat(fields, "height", height_));
    set_radius(ReadFloat(fields, "radius", radius_));
    set_center(ReadVector3(fields, "center", center_));
    set_stepOffset(ReadFloat(fields, "stepOffset", stepOffset_));
    set_slopeLimit(ReadFloat(fields, "slopeLimit", slopeLimit_));
    set_skinWidth(ReadFloat(fields, "skinWidth", skinWidth_));
}

void CharacterController::Serialize(nlohmann::json& fields) const {
    fields["height"] = height_;
    fields["radius"] = radius_;
    fields["center"] = ToJson(center_);
    fields["stepOffset"] = stepOffset_;
    fields["slopeLimit"] = slopeLimit_;
    fields["skinWidth"] = skinWidth_;
}

}  // namespace engine
