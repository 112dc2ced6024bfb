#pragma once
// Rigidbody: puts its object (and the colliders below it that have no rigid body of their own)
// under the physics simulation. A moving body is stepped by the world and its pose is written
// back to the transform after every step; a kinematic body follows its transform and pushes
// moving bodies without being pushed. Moving the transform of a moving body teleports it.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

namespace physics::detail {
struct BodyState;
struct Access;
}  // namespace physics::detail

class Rigidbody final : public ComponentT<Rigidbody> {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool k);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);
    void set_freezeRotation(bool freeze);
    bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints::FreezeRotation); }

    // World-space linear velocity (units per second) and angular velocity (radians per second).
    Vector3 velocity() const;
    void set_velocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void set_angularVelocity(const Vector3& w);

    // Forces and torques gather until the next step; impulses and velocity changes too.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body to a pose; a moving body keeps its velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    Vector3 position() const;
    Quaternion rotation() const;

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

    // Fields: "mass", "drag", "angularDrag", "useGravity", "isKinematic", and "constraints"
    // (a number or a list of names such as "FreezeRotation", "FreezePositionY").
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    friend struct physics::detail::Access;
    void SettingsChanged();

    physics::detail::BodyState* state_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vector3 velocity_;
    Vector3 angularVelocity_;
    // Gathered until the next step.
    struct PendingInputs {
        Vector3 force;            // applied over the step
        Vector3 velocity;         // added at once
        Vector3 torque;           // applied over the step
        Vector3 angularAccel;     // applied over the step, whatever the inertia
        Vector3 angularImpulse;   // added at once through the inertia
        Vector3 angularVelocity;  // added at once
    } pending_;
};

}  // namespace engine
