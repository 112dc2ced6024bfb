/*
 * Holds a body's settings and unspent forces, and passes changes on to the physics world. While
 * state_ is set, velocities are read from and written to the simulated body; otherwise the fields
 * stand in for it. Most setters that change a setting end in SettingsChanged, which reaches the
 * world only for a body that has state. Enabling registers the component, disabling unregisters
 * it, and loading goes through the same setters, so file values meet the same limits as calls from
 * code.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/physics/world.h"

namespace engine {

using physics::detail::CurrentWorld;

namespace {

float NonNegative(float v) {
    // The finite test catches positive infinity, which would pass the comparison; NaN, infinity
    // and -2 all give 0.
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct ConstraintName {
    const char* name;
    RigidbodyConstraints value;
};
// The names a "constraints" list may use. "None" has an entry so that naming it draws no warning.
constexpr ConstraintName kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

}  // namespace

// The velocities come through the accessors, so copying a simulated body takes its present motion,
// not the stored fields. state_ and pending_ are left out on purpose: the copy starts with no body
// in the world and no gathered forces.
Rigidbody::Rigidbody(const Rigidbody& o)
    : ComponentT<Rigidbody>(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      constraints_(o.constraints_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() {
    // The world can be gone before the component, so both are tested before it is told to forget
    // this address.
    if (state_)
        if (auto* w = CurrentWorld()) w->Forget(*this);
}

void Rigidbody::SettingsChanged() {
    if (state_)
        if (auto* w = CurrentWorld()) w->BodySettingsChanged(*this);
}

void Rigidbody::set_mass(float m) {
    if (!std::isfinite(m) || m <= 0.0f) {
        LogWarning("Rigidbody on '" + name() + "': mass must be above 0; kept " + std::to_string(mass_));
        return;
    }
    // AddForce divides by the mass, so a tiny positive value such as 1e-20 is raised to 1e-7.
    mass_ = std::max(m, 1e-7f);
    SettingsChanged();
}

void Rigidbody::set_drag(float d) {
    // No SettingsChanged here or for angular drag: the step applies drag, so the Bullet body needs
    // no rebuild.
    drag_ = NonNegative(d);
}
void Rigidbody::set_angularDrag(float d) {
    angularDrag_ = NonNegative(d);
}

void Rigidbody::set_useGravity(bool g) {
    if (useGravity_ == g) return;
    useGravity_ = g;
    SettingsChanged();
}

void Rigidbody::set_isKinematic(bool k) {
    if (isKinematic_ == k) return;
    // Both velocities are saved before the flag flips, while the accessors still read the body as
    // its old kind; the world is told only afterwards.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    isKinematic_ = k;
    SettingsChanged();
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
    constraints_ = c;
    SettingsChanged();
}

void Rigidbody::set_freezeRotation(bool freeze) {
    // Clears the rotation bits before setting them again, so position constraints survive either
    // way.
    int bits = static_cast<int>(constraints_) & ~static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (freeze) bits |= static_cast<int>(RigidbodyConstraints::FreezeRotation);
    set_constraints(static_cast<RigidbodyConstraints>(bits));
}

Vector3 Rigidbody::velocity() const {
    return state_ ? physics::detail::Velocity(*this) : velocity_;
}

void Rigidbody::set_velocity(const Vector3& v) {
    if (!Finite(v)) return;
    // The field is written even when a body exists, so it holds the last value set if state_ goes
    // away. A vector with NaN or infinity changes nothing.
    velocity_ = v;
    if (state_) physics::detail::SetVelocity(*this, v);
}

Vector3 Rigidbody::angularVelocity() const {
    return state_ ? physics::detail::AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::set_angularVelocity(const Vector3& v) {
    if (!Finite(v)) return;
    angularVelocity_ = v;
    if (state_) physics::detail::SetAngularVelocity(*this, v);
}

// Turns each mode into a force or a velocity change, using the mass at the time of the call; a
// later set_mass does not rescale what is gathered. With mass 2, an Acceleration of 3 adds a force
// of 6 and an Impulse of 6 adds a velocity change of 3. Calls add up, and a kinematic body ignores
// them.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Finite(force) || isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pending_.force += force;
            break;
        case ForceMode::Acceleration:
            pending_.force += force * mass_;
            break;
        case ForceMode::Impulse:
            pending_.velocity += force / mass_;
            break;
        case ForceMode::VelocityChange:
            pending_.velocity += force;
            break;
    }
}

// Unlike AddForce, nothing is converted here: angular response depends on the inertia, which this
// component does not hold, so each mode keeps a sum of its own.
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Finite(torque) || isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pending_.torque += torque;
            break;
        case ForceMode::Acceleration:
            pending_.angularAccel += torque;
            break;
        case ForceMode::Impulse:
            pending_.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            pending_.angularVelocity += torque;
            break;
    }
}

void Rigidbody::MovePosition(const Vector3& position) {
    // Only the transform is written; for a moving body, RigidBodies::SyncTeleports carries the new
    // pose into Bullet before the next step.
    if (Transform* tr = transform(); tr && Finite(position)) tr->set_position(position);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (Transform* tr = transform()) tr->set_rotation(rotation);
}

Vector3 Rigidbody::position() const {
    Transform* tr = transform();
    return tr ? tr->position() : Vector3::zero();
}

Quaternion Rigidbody::rotation() const {
    Transform* tr = transform();
    return tr ? tr->rotation() : Quaternion::identity();
}

bool Rigidbody::IsSleeping() const {
    return physics::detail::IsSleeping(*this);
}

void Rigidbody::WakeUp() {
    physics::detail::WakeUp(*this);
}

void Rigidbody::Sleep() {
    physics::detail::Sleep(*this);
}

void Rigidbody::OnEnable() {
    if (auto* w = CurrentWorld()) w->Register(*this);
}

void Rigidbody::OnDisable() {
    if (auto* w = CurrentWorld()) w->Unregister(*this);
}

void Rigidbody::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    if (fields.contains("mass")) set_mass(ReadFloat(fields, "mass", mass_));
    set_drag(ReadFloat(fields, "drag", drag_));
    set_angularDrag(ReadFloat(fields, "angularDrag", angularDrag_));
    set_useGravity(ReadBool(fields, "useGravity", useGravity_));
    set_isKinematic(ReadBool(fields, "isKinematic", isKinematic_));
    auto it = fields.find("constraints");
    // A missing field keeps the constraints as they are, while an empty list clears them.
    if (it == fields.end()) return;
    if (it->is_number_integer()) {
        // Masking with FreezeAll drops bits that name no constraint.
        set_constraints(static_cast<RigidbodyConstraints>(it->get<int>() &
                                                          static_cast<int>(RigidbodyConstraints::FreezeAll)));
        return;
    }
    if (!it->is_array()) {
        LogWarning("Rigidbody on '" + name() + "': \"constraints\" is neither a number nor a list of names");
        return;
    }
    // The names are combined from zero, so the list replaces the old constraints instead of adding
    // to them. An unknown entry is warned about and skipped, and the rest still count.
    int bits = 0;
    for (const auto& n : *it) {
        bool known = false;
        // Asking nlohmann::json for a string from another type throws, hence the test first.
        if (n.is_string())
            for (const auto& c : kConstraintNames)
                if (n.get<std::string>() == c.name) {
                    bits |= static_cast<int>(c.value);
                    known = true;
                }
        if (!known) LogWarning("Rigidbody on '" + name() + "': unknown constraint " + n.dump());
    }
    set_constraints(static_cast<RigidbodyConstraints>(bits));
}

void Rigidbody::Serialize(nlohmann::json& fields) const {
    fields["mass"] = mass_;
    fields["drag"] = drag_;
    fields["angularDrag"] = angularDrag_;
    fields["useGravity"] = useGravity_;
    fields["isKinematic"] = isKinematic_;
    // Written as a number, which the integer branch of Deserialize reads back. Velocities and
    // gathered forces are not saved.
    fields["constraints"] = static_cast<int>(constraints_);
}

}  // namespace engine
