#pragma once
// Colliders: the shapes the physics world knows a GameObject by. A collider follows its
// transform (position, rotation and lossy scale are read before every physics step and before
// Update), takes part in ray casts and contacts while it is enabled and its object is active, and
// is either solid or a trigger. A collider belongs to the nearest Rigidbody above it (its own
// object included); without one it is a static collider, which may still be moved.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/meshdata.h"
#include "engine/physics/physics_types.h"

namespace engine {

namespace physics::detail {
struct ColliderState;
struct Access;
}  // namespace physics::detail

class Collider : public Component {
  public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool value);
    // The rigid body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider (as of the last transform sync).
    Bounds bounds() const;

    // Creation order; contacts are reported in the order of these numbers.
    uint64_t physicsId() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What the world builds for this collider (filled by each shape type).
    struct ShapeDesc {
        enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
        Vector3 center;
        Vector3 size = Vector3::one();  // box
        float radius = 0.5f;            // sphere, capsule
        float height = 2.0f;            // capsule, caps included
        int direction = 1;              // capsule axis: 0 x, 1 y, 2 z
        std::shared_ptr<const MeshData> mesh;
        bool operator==(const ShapeDesc&) const = default;
    };
    virtual ShapeDesc Describe() const = 0;

  protected:
    bool registeredWithWorld() const { return state_ != nullptr; }
    // The shape's dimensions changed: rebuild it before the next query.
    void ShapeChanged();
    void DeserializeCommon(const nlohmann::json& fields);
    void SerializeCommon(nlohmann::json& fields) const;

  private:
    friend struct physics::detail::Access;
    physics::detail::ColliderState* state_ = nullptr;
    uint64_t id_;
    bool isTrigger_ = false;
};

class BoxCollider final : public ComponentT<BoxCollider, Collider> {
  public:
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    const Vector3& size() const { return size_; }
    void set_size(const Vector3& s);

    ShapeDesc Describe() const override;
    // Fields: "isTrigger", "center", "size".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

class SphereCollider final : public ComponentT<SphereCollider, Collider> {
  public:
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    float radius() const { return radius_; }
    void set_radius(float r);

    ShapeDesc Describe() const override;
    // Fields: "isTrigger", "center", "radius".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider final : public ComponentT<CapsuleCollider, Collider> {
  public:
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    float radius() const { return radius_; }
    void set_radius(float r);
    // Full height, caps included; a height below twice the radius makes a sphere.
    float height() const { return height_; }
    void set_height(float h);
    // Axis of the capsule in local space: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void set_direction(int axis);

    ShapeDesc Describe() const override;
    // Fields: "isTrigger", "center", "radius", "height", "direction".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh collider for level geometry. It is meant to be static: on a moving rigid
// body it is left out of the body's shape (it still answers ray casts and triggers).
class MeshCollider final : public ComponentT<MeshCollider, Collider> {
  public:
    const std::shared_ptr<const MeshData>& sharedMesh() const { return mesh_; }
    void set_sharedMesh(std::shared_ptr<const MeshData> mesh);

    // Scene files name meshes ("mesh": "Deck"); the content layer tells the physics layer how to
    // find them. Without a lookup (or for an unknown name) the collider stays empty and says so.
    using MeshLookup = std::function<std::shared_ptr<const MeshData>(const std::string& name)>;
    static void SetMeshLookup(MeshLookup lookup);

    ShapeDesc Describe() const override;
    // Fields: "isTrigger", and either "mesh" (a name) or inline "positions" ([[x, y, z], ...])
    // with "indices" (three per triangle).
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    std::shared_ptr<const MeshData> mesh_;
    std::string meshName_;
};

}  // namespace engine
