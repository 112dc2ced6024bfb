#pragma once
// CharacterController: an upright capsule moved only by Move(). It is blocked by solid
// colliders (not by triggers, not by moving rigid bodies, not by colliders of its own object
// and its children, and not by layers the collision matrix keeps apart), slides along walls,
// climbs steps up to stepOffset and walkable slopes up to slopeLimit, and keeps skinWidth of air
// between itself and what it touches. It is itself a collider: triggers see it enter and leave,
// rays hit it and moving rigid bodies bounce off it.
//
// Move() works in whole sweeps, so a fast move cannot pass through a thin wall.
#include "engine/physics/collider.h"

namespace engine {

class CharacterController final : public ComponentT<CharacterController, Collider> {
  public:
    float height() const { return height_; }
    void set_height(float h);
    float radius() const { return radius_; }
    void set_radius(float r);
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    float stepOffset() const { return stepOffset_; }
    void set_stepOffset(float s);
    // Steepest walkable slope, in degrees.
    float slopeLimit() const { return slopeLimit_; }
    void set_slopeLimit(float degrees);
    float skinWidth() const { return skinWidth_; }
    void set_skinWidth(float w);

    // Moves by `motion` (world units, not scaled by time). Returns where it touched.
    CollisionFlags Move(const Vector3& motion);

    // State after the last Move.
    bool isGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // Distance actually moved by the last Move, per second of the frame time it was called in.
    const Vector3& velocity() const { return velocity_; }

    ShapeDesc Describe() const override;
    // Fields: "height", "radius", "center", "stepOffset", "slopeLimit", "skinWidth".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    friend struct physics::detail::Access;
    float height_ = 2.0f;
    float radius_ = 0.5f;
    Vector3 center_;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_;
    bool warnedInactive_ = false;
};

}  // namespace engine
