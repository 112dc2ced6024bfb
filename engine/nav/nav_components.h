#pragma once
// Scene components over the crowd: NavMeshAgent walks its object over the navigation mesh,
// NavMeshObstacle makes its object something agents steer round (it never cuts the mesh).
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/crowd.h"

namespace engine::nav {

class NavMeshAgent final : public engine::ComponentT<NavMeshAgent> {
  public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& other);  // the settings, not the path
    ~NavMeshAgent() override;

    // Plans a way to the mesh point nearest to `target`. False when the agent is not on the
    // mesh (disabled, placed too far from it) or the target is far from any floor.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const;
    void set_destination(const Vector3& target) { SetDestination(target); }
    void ResetPath();
    bool hasPath() const;
    bool pathPending() const { return false; }  // paths are planned at once
    bool isOnNavMesh() const;
    // Moves the agent (and its object) to the mesh point nearest to `position`.
    bool Warp(const Vector3& position);
    // True when the straight way along the mesh from the agent toward `target` is blocked.
    bool Raycast(const Vector3& target, NavRaycastHit* hit = nullptr) const;

    bool isStopped() const { return isStopped_; }
    void set_isStopped(bool v);
    float speed() const { return params_.speed; }
    void set_speed(float v);
    float acceleration() const { return params_.acceleration; }
    void set_acceleration(float v);
    float angularSpeed() const { return angularSpeed_; }
    void set_angularSpeed(float v) { angularSpeed_ = v; }
    float stoppingDistance() const { return params_.stoppingDistance; }
    void set_stoppingDistance(float v);
    bool autoBraking() const { return params_.autoBraking; }
    void set_autoBraking(bool v);
    float radius() const { return params_.radius; }
    void set_radius(float v);
    float height() const { return params_.height; }
    void set_height(float v);
    // Height of the object's origin above the agent's feet.
    float baseOffset() const { return baseOffset_; }
    void set_baseOffset(float v) { baseOffset_ = v; }
    bool updatePosition() const { return updatePosition_; }
    void set_updatePosition(bool v) { updatePosition_ = v; }
    bool updateRotation() const { return updateRotation_; }
    void set_updateRotation(bool v) { updateRotation_ = v; }

    // Distance along the path still to walk; 0 without a path.
    float remainingDistance() const;
    Vector3 velocity() const;
    // Where the agent's feet are on the mesh.
    Vector3 nextPosition() const;

    void OnEnable() override;
    void OnDisable() override;
    // Fields: "speed", "acceleration", "angularSpeed", "stoppingDistance", "autoBraking",
    // "radius", "height", "baseOffset", "updatePosition", "updateRotation".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

    // Used by the NavSystem.
    void JoinCrowd(Crowd& crowd);
    void LeaveCrowd();
    void SyncFromTransform();
    void WriteTransform(float dt);

  private:
    Vector3 FeetOf(const Vector3& objectPosition) const {
        return objectPosition - Vector3(0, baseOffset_, 0);
    }

    AgentParams params_;
    float angularSpeed_ = 120.0f;
    float baseOffset_ = 0.0f;
    bool isStopped_ = false;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool warnedOffMesh_ = false;

    Crowd* crowd_ = nullptr;
    AgentId id_ = kInvalidId;
    Vector3 written_;  // object position written last step
    bool hasWritten_ = false;

    // The last rotation read and the last turn written, with what was computed from them: an
    // agent keeps its heading for many steps.
    const Vector3& EulerOf(const Quaternion& rotation);
    const Quaternion& TurnedTo(const Vector3& euler);
    Quaternion keptRotation_;
    Vector3 keptEuler_;
    bool turnKept_ = false;
    Vector3 turnedEuler_;
    Quaternion turned_;
    bool turnedKept_ = false;
};

class NavMeshObstacle final : public engine::ComponentT<NavMeshObstacle> {
  public:
    enum class Shape { Capsule, Box };

    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other);
    ~NavMeshObstacle() override;

    Shape shape() const { return shape_; }
    void set_shape(Shape s);
    // Centre in the object's own space.
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }  // capsule
    void set_radius(float r);
    float height() const { return height_; }  // capsule
    void set_height(float h);
    const Vector3& size() const { return size_; }  // box
    void set_size(const Vector3& s);

    void OnEnable() override;
    void OnDisable() override;
    // Fields: "shape" ("Capsule" or "Box"), "center", "radius", "height", "size".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

    // Used by the NavSystem.
    void JoinCrowd(Crowd& crowd);
    void LeaveCrowd();
    void SyncFromTransform();

  private:
    void Rejoin();

    Shape shape_ = Shape::Capsule;
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vector3 size_{1, 1, 1};

    Crowd* crowd_ = nullptr;
    ObstacleId id_ = kInvalidId;
};

}  // namespace engine::nav
