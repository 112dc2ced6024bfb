/*
 * Ties game objects to the navigation crowd: agents that walk in it and obstacles that it steers
 * around. Enabling a component registers it with the NavSystem, and JoinCrowd then gives it an id
 * in a Crowd; disabling or destroying it undoes both. Settings live in the component and are
 * passed on when there is a crowd, so they can be set before joining. SyncFromTransform carries
 * the object's placement into the crowd, and for agents WriteTransform carries the crowd's result
 * back. An agent remembers the position it wrote last, to tell its own moves from those made by
 * others.
 */
#include "engine/nav/nav_components.h"

#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/nav/nav_system.h"

namespace engine::nav {

namespace {

// Below this the agent is standing and keeps its heading.
constexpr float kTurnSpeed = 0.1f;
// A transform that moved further than this since the agent wrote it was moved by someone else.
constexpr float kMovedElsewhere = 1e-3f;

// Negative values, NaN and infinity all become 0, so a bad scene value or setter argument does not
// reach the crowd: -2 gives 0, 3.5 stays 3.5.
float NonNegative(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace

// ---- NavMeshAgent ----

NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : ComponentT(other),
      params_(other.params_),
      angularSpeed_(other.angularSpeed_),
      baseOffset_(other.baseOffset_),
      isStopped_(other.isStopped_),
      updatePosition_(other.updatePosition_),
      updateRotation_(other.updateRotation_) {}

// LeaveCrowd works on the kept pointer and does not need the NavSystem. The crowd must therefore
// outlive the component's membership in it.
NavMeshAgent::~NavMeshAgent() {
    if (NavSystem* system = NavSystem::Get()) system->Unregister(this);
    LeaveCrowd();
}

void NavMeshAgent::OnEnable() {
    if (NavSystem* system = NavSystem::Get()) system->Register(this);
}

void NavMeshAgent::OnDisable() {
    if (NavSystem* system = NavSystem::Get()) system->Unregister(this);
    LeaveCrowd();
}

// Leaves first, so joining twice or changing crowds leaves no stray agent behind. The present
// position counts as written, or the next SyncFromTransform would take it for a teleport and warp
// the agent.
void NavMeshAgent::JoinCrowd(Crowd& crowd) {
    LeaveCrowd();
    crowd_ = &crowd;
    written_ = transform()->position();
    hasWritten_ = true;
    id_ = crowd.AddAgent(FeetOf(written_), params_);
    // The stopped state is not part of AgentParams and has to be passed separately, or an agent
    // stopped before joining would walk.
    crowd.SetStopped(id_, isStopped_);
    if (!crowd.IsOnMesh(id_) && !warnedOffMesh_) {
        warnedOffMesh_ = true;
        LogWarning("NavMeshAgent on " + name() + " is not close enough to the navigation mesh");
    }
}

// Can be called repeatedly: after the first call there is no crowd and no id left to remove. Path
// and velocity go with the crowd's agent, while the settings stay here for the next JoinCrowd.
void NavMeshAgent::LeaveCrowd() {
    if (crowd_ && id_ != kInvalidId) crowd_->RemoveAgent(id_);
    crowd_ = nullptr;
    id_ = kInvalidId;
    hasWritten_ = false;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (crowd_ && crowd_->SetDestination(id_, target)) return true;
    // The crowd also refuses a destination far from the mesh; the caller learns that from the
    // result alone. Only an agent off the mesh, or in no crowd, is logged, and once per component,
    // as JoinCrowd shares the flag.
    if (!isOnNavMesh() && !warnedOffMesh_) {
        warnedOffMesh_ = true;
        LogWarning("SetDestination on " + name() + ": the agent is not on a navigation mesh");
    }
    return false;
}

// Without a path this is the agent's own position, not the last goal.
Vector3 NavMeshAgent::destination() const {
    return crowd_ && crowd_->HasPath(id_) ? crowd_->Destination(id_) : nextPosition();
}

void NavMeshAgent::ResetPath() {
    if (crowd_) crowd_->ResetPath(id_);
}

bool NavMeshAgent::hasPath() const {
    return crowd_ && crowd_->HasPath(id_);
}

bool NavMeshAgent::isOnNavMesh() const {
    return crowd_ && crowd_->IsOnMesh(id_);
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!crowd_ || !crowd_->Warp(id_, FeetOf(position))) return false;
    if (updatePosition_) {
        // The crowd's point is read back because it is the nearest one on the mesh, not the one
        // asked for. With baseOffset_ 1 and a mesh point at height 2 the object goes to height 3.
        // Keeping it in written_ stops SyncFromTransform from warping again.
        written_ = crowd_->Position(id_) + Vector3(0, baseOffset_, 0);
        transform()->set_position(written_);
    }
    return true;
}

bool NavMeshAgent::Raycast(const Vector3& target, NavRaycastHit* hit) const {
    const NavSystem* system = NavSystem::Get();
    // Returns true for blocked, so an agent without a mesh under it cannot take the way as free;
    // the hit is then put at its own position.
    if (!isOnNavMesh() || !system || !system->navMesh()) {
        if (hit) *hit = NavRaycastHit{true, nextPosition(), {}, 0.0f};
        return true;
    }
    const NavRaycastHit result = system->navMesh()->Raycast(nextPosition(), target);
    if (hit) *hit = result;
    return result.blocked;
}

// Kept here as well as in the crowd, since JoinCrowd applies it again to a new agent.
void NavMeshAgent::set_isStopped(bool v) {
    isStopped_ = v;
    if (crowd_) crowd_->SetStopped(id_, v);
}

void NavMeshAgent::set_speed(float v) {
    params_.speed = NonNegative(v);
    if (crowd_) crowd_->SetSpeed(id_, params_.speed);
}

// The crowd takes the parameters as a whole, so params_ must be up to date before it is passed on.
void NavMeshAgent::set_acceleration(float v) {
    params_.acceleration = NonNegative(v);
    if (crowd_) crowd_->SetParams(id_, params_);
}

void NavMeshAgent::set_stoppingDistance(float v) {
    params_.stoppingDistance = NonNegative(v);
    if (crowd_) crowd_->SetParams(id_, params_);
}

void NavMeshAgent::set_autoBraking(bool v) {
    params_.autoBraking = v;
    if (crowd_) crowd_->SetParams(id_, params_);
}

void NavMeshAgent::set_radius(float v) {
    params_.radius = NonNegative(v);
    if (crowd_) crowd_->SetParams(id_, params_);
}

void NavMeshAgent::set_height(float v) {
    params_.height = NonNegative(v);
    if (crowd_) crowd_->SetParams(id_, params_);
}

float NavMeshAgent::remainingDistance() const {
    return crowd_ ? crowd_->RemainingDistance(id_) : 0.0f;
}

Vector3 NavMeshAgent::velocity() const {
    return crowd_ ? crowd_->Velocity(id_) : Vector3{};
}

// On the mesh this is the crowd's point, without baseOffset_, even when the transform is not being
// updated. Otherwise it is derived from the transform, or zero for a component with no object.
Vector3 NavMeshAgent::nextPosition() const {
    if (crowd_ && crowd_->IsOnMesh(id_)) return crowd_->Position(id_);
    return gameObject() ? FeetOf(transform()->position()) : Vector3{};
}

void NavMeshAgent::SyncFromTransform() {
    // With updatePosition_ off the transform is free to differ from the agent, so it must not pull
    // the agent along.
    if (!crowd_ || !updatePosition_) return;
    const Vector3 now = transform()->position();
    // A difference of 0.0005 is taken as the agent's own write, one of 0.01 as a move by someone
    // else.
    if (hasWritten_ && Vector3::Distance(now, written_) <= kMovedElsewhere) return;
    // Someone else moved the object (a respawn, a teleport): follow it, keeping the goal.
    const bool had = crowd_->HasPath(id_);
    // Read before the warp, which drops the path and the goal with it.
    const Vector3 goal = crowd_->Destination(id_);
    crowd_->Warp(id_, FeetOf(now));
    if (had) crowd_->SetDestination(id_, goal);
    // Records the transform as it is, even where the warp put the agent elsewhere or failed, so
    // one move causes one warp and not one at each call.
    written_ = now;
    hasWritten_ = true;
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    // Exact bits, not nearly equal values: a kept result is reused only for the very same input. A
    // NaN matches itself, and 0 and -0 differ, which merely costs a fresh calculation. T must have
    // no padding bytes.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Remembers one conversion, so an unchanged rotation is not converted again. The reference points
// to a member that the next call may overwrite; WriteTransform copies it.
const Vector3& NavMeshAgent::EulerOf(const Quaternion& rotation) {
    if (!turnKept_ || !SameBits(rotation, keptRotation_)) {
        keptRotation_ = rotation;
        keptEuler_ = rotation.eulerAngles();
        turnKept_ = true;
    }
    return keptEuler_;
}

// The opposite direction of EulerOf, with one result kept in the same way. An agent walking
// straight on asks for the same angles each time and gets the kept rotation.
const Quaternion& NavMeshAgent::TurnedTo(const Vector3& euler) {
    if (!turnedKept_ || !SameBits(euler, turnedEuler_)) {
        turnedEuler_ = euler;
        turned_ = Quaternion::Euler(euler.x, euler.y, euler.z);
        turnedKept_ = true;
    }
    return turned_;
}

void NavMeshAgent::WriteTransform(float dt) {
    if (!crowd_ || !crowd_->IsOnMesh(id_)) return;
    Transform* t = transform();
    const Vector3 v = crowd_->Velocity(id_);
    // Only horizontal motion counts, so going up or down does not turn the agent. Near standstill
    // the direction of the velocity means little and would make it twitch.
    const bool turn = updateRotation_ && std::hypot(v.x, v.z) > kTurnSpeed;
    // The world rotation does not depend on the position: read before the move, it is still kept
    // and the turn below finds nothing kept to forget.
    Vector3 euler;
    if (turn) euler = EulerOf(t->rotation());
    if (updatePosition_) {
        written_ = crowd_->Position(id_) + Vector3(0, baseOffset_, 0);
        t->set_position(written_);
        hasWritten_ = true;
    }
    if (turn) {
        // Yaw 0 looks along +z, hence x before z: a velocity of (1, 0, 0) gives 90 degrees.
        const float heading = std::atan2(v.x, v.z) * Mathf::Rad2Deg;
        // At 120 degrees per second and a dt of 0.02 the step is at most 2.4 degrees. Only yaw
        // changes; x and z keep the tilt the object had.
        const float yaw = Mathf::MoveTowardsAngle(euler.y, heading, angularSpeed_ * dt);
        t->set_rotation(TurnedTo(Vector3(euler.x, yaw, euler.z)));
    }
}

// Each field falls back to the present value, so one missing from the scene leaves the setting
// alone. The crowd gets all parameters in one call at the end.
void NavMeshAgent::Deserialize(const nlohmann::json& fields, SceneLoadContext& /*ctx*/) {
    params_.speed = NonNegative(ReadFloat(fields, "speed", params_.speed));
    params_.acceleration = NonNegative(ReadFloat(fields, "acceleration", params_.acceleration));
    angularSpeed_ = ReadFloat(fields, "angularSpeed", angularSpeed_);
    params_.stoppingDistance = NonNegative(ReadFloat(fields, "stoppingDistance", params_.stoppingDistance));
    params_.autoBraking = ReadBool(fields, "autoBraking", params_.autoBraking);
    params_.radius = NonNegative(ReadFloat(fields, "radius", params_.radius));
    params_.height = NonNegative(ReadFloat(fields, "height", params_.height));
    baseOffset_ = ReadFloat(fields, "baseOffset", baseOffset_);
    updatePosition_ = ReadBool(fields, "updatePosition", updatePosition_);
    updateRotation_ = ReadBool(fields, "updateRotation", updateRotation_);
    if (crowd_) crowd_->SetParams(id_, params_);
}

// The keys must match those read in Deserialize. The stopped state and the path are not saved.
void NavMeshAgent::Serialize(nlohmann::json& fields) const {
    fields["speed"] = params_.speed;
    fields["acceleration"] = params_.acceleration;
    fields["angularSpeed"] = angularSpeed_;
    fields["stoppingDistance"] = params_.stoppingDistance;
    fields["autoBraking"] = params_.autoBraking;
    fields["radius"] = params_.radius;
    fields["height"] = params_.height;
    fields["baseOffset"] = baseOffset_;
    fields["updatePosition"] = updatePosition_;
    fields["updateRotation"] = updateRotation_;
}

// ---- NavMeshObstacle ----

NavMeshObstacle::NavMeshObstacle(const NavMeshObstacle& other)
    : ComponentT(other),
      shape_(other.shape_),
      center_(other.center_),
      radius_(other.radius_),
      height_(other.height_),
      size_(other.size_) {}

NavMeshObstacle::~NavMeshObstacle() {
    if (NavSystem* system = NavSystem::Get()) system->Unregister(this);
    LeaveCrowd();
}

void NavMeshObstacle::OnEnable() {
    if (NavSystem* system = NavSystem::Get()) system->Register(this);
}

void NavMeshObstacle::OnDisable() {
    if (NavSystem* system = NavSystem::Get()) system->Unregister(this);
    LeaveCrowd();
}

void NavMeshObstacle::JoinCrowd(Crowd& crowd) {
    LeaveCrowd();
    crowd_ = &crowd;
    // The crowd wants a cylinder by its base: a centre at height 1 with height_ 2 gives a base at
    // 0. A capsule is thus avoided as an upright cylinder.
    const Vector3 centre = transform()->TransformPoint(center_);
    if (shape_ == Shape::Capsule) {
        id_ = crowd.AddCylinderObstacle(centre - Vector3(0, height_ * 0.5f, 0), radius_, height_);
    } else {
        // Half sizes, so a size of (2, 1, 4) goes in as (1, 0.5, 2). Of the rotation only yaw is
        // passed on; tilt is ignored.
        id_ = crowd.AddBoxObstacle(centre, size_ * 0.5f, transform()->eulerAngles().y);
    }
}

void NavMeshObstacle::LeaveCrowd() {
    if (crowd_ && id_ != kInvalidId) crowd_->RemoveObstacle(id_);
    crowd_ = nullptr;
    id_ = kInvalidId;
}

// Crowd can move an obstacle but not reshape it, so a new shape or size means removing it and
// adding it again under a new id. Without a crowd nothing happens, and JoinCrowd uses the new
// values later.
void NavMeshObstacle::Rejoin() {
    if (crowd_) JoinCrowd(*crowd_);
}

// Must derive the base and centre just as JoinCrowd does, or the obstacle would jump after
// joining. A cylinder needs no yaw.
void NavMeshObstacle::SyncFromTransform() {
    if (!crowd_) return;
    const Vector3 centre = transform()->TransformPoint(center_);
    if (shape_ == Shape::Capsule) {
        crowd_->MoveObstacle(id_, centre - Vector3(0, height_ * 0.5f, 0));
    } else {
        crowd_->MoveObstacle(id_, centre, transform()->eulerAngles().y);
    }
}

void NavMeshObstacle::set_shape(Shape s) {
    shape_ = s;
    Rejoin();
}

void NavMeshObstacle::set_radius(float r) {
    radius_ = NonNegative(r);
    Rejoin();
}

void NavMeshObstacle::set_height(float h) {
    height_ = NonNegative(h);
    Rejoin();
}

void NavMeshObstacle::set_size(const Vector3& s) {
    size_ = {NonNegative(s.x), NonNegative(s.y), NonNegative(s.z)};
    Rejoin();
}

void NavMeshObstacle::Deserialize(const nlohmann::json& fields, SceneLoadContext& /*ctx*/) {
    // A missing shape reads as the present one, and an unknown name is logged and changes nothing.
    const std::string shape = ReadString(fields, "shape", shape_ == Shape::Box ? "Box" : "Capsule");
    if (shape == "Box") {
        shape_ = Shape::Box;
    } else if (shape == "Capsule") {
        shape_ = Shape::Capsule;
    } else {
        LogWarning("NavMeshObstacle on " + name() + ": unknown shape \"" + shape + "\", keeping " +
                   (shape_ == Shape::Box ? "Box" : "Capsule"));
    }
    center_ = ReadVector3(fields, "center", center_);
    radius_ = NonNegative(ReadFloat(fields, "radius", radius_));
    height_ = NonNegative(ReadFloat(fields, "height", height_));
    const Vector3 s = ReadVector3(fields, "size", size_);
    size_ = {NonNegative(s.x), NonNegative(s.y), NonNegative(s.z)};
    // Once, after all fields are set, so the crowd does not see a half-read obstacle.
    Rejoin();
}

void NavMeshObstacle::Serialize(nlohmann::json& fields) const {
    // These names are the ones Deserialize compares against, case included.
    fields["shape"] = shape_ == Shape::Box ? "Box" : "Capsule";
    fields["center"] = ToJson(center_);
    fields["radius"] = radius_;
    fields["height"] = height_;
    fields["size"] = ToJson(size_);
}

}  // namespace engine::nav
