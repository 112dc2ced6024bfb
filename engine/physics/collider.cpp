/*
 * Links collider components to the physics world and holds the settings of the box, sphere,
 * capsule and mesh kinds. Enabling registers a collider with the current world, and disabling or
 * destroying it unregisters it. Setters clean their input, store it and call ShapeChanged, which
 * reaches the world only while state_ is set; Describe then gives the stored values as a plain
 * shape description. Each world call first checks that a world exists, so colliders can be built,
 * loaded and destroyed without one.
 */
#include "engine/physics/collider.h"

#include <atomic>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"

namespace engine {

using physics::detail::CurrentWorld;

namespace {

// Counts up before returning, so the first id is 1.
uint64_t NextColliderId() {
    static uint64_t next = 0;
    return ++next;
}

// Being local to the function, the slot is built on first use, so a lookup can be installed even
// during static initialisation. It is empty until then.
MeshCollider::MeshLookup& MeshLookupSlot() {
    static MeshCollider::MeshLookup lookup;
    return lookup;
}

// Takes the magnitude of a negative size and turns NaN or infinity into 0: -2 gives 2. There is no
// fallback to the old value here.
float Positive(float v) {
    return std::isfinite(v) ? std::fabs(v) : 0.0f;
}

// One bad component rejects the whole vector, so old and new coordinates are never mixed.
Vector3 Finite(const Vector3& v, const Vector3& fallback) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}

}  // namespace

Collider::Collider() : id_(NextColliderId()) {}

// A copy gets its own id and does not take over state_, so it does not pass for the collider the
// world registered. The derived settings are copied by the derived classes.
Collider::Collider(const Collider& other)
    : Component(other), id_(NextColliderId()), isTrigger_(other.isTrigger_) {}

// With state_ still set, the world must drop its record before this object's memory goes; a world
// that is already gone needs no call.
Collider::~Collider() {
    if (state_)
        if (auto* w = CurrentWorld()) w->Forget(*this);
}

void Collider::set_isTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (state_)
        if (auto* w = CurrentWorld()) w->TriggerChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once registered, the world's own record decides, and a collider without a body there gives
    // null. The hierarchy is searched only before that.
    if (state_) return state_->body ? state_->body->owner : nullptr;
    Rigidbody* rb = GetComponentInParent<Rigidbody>();
    // If the body found is inactive or disabled the result is null; the search does not go on to a
    // further ancestor.
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

Bounds Collider::bounds() const {
    if (auto* w = CurrentWorld()) return w->BoundsOf(*this);
    // Without a world the box has no size and sits at the transform's position, leaving out the
    // collider's centre and dimensions.
    Transform* tr = transform();
    return tr ? Bounds(tr->position(), Vector3::zero()) : Bounds();
}

void Collider::OnEnable() {
    if (auto* w = CurrentWorld()) w->Register(*this);
}

void Collider::OnDisable() {
    // Tells the world whether this is a plain disable or part of destruction; OnDestroy always
    // passes true.
    if (auto* w = CurrentWorld()) w->Unregister(*this, lifeState().destroying);
}

void Collider::OnDestroy() {
    if (auto* w = CurrentWorld()) w->Unregister(*this, true);
}

// Does nothing before registration, so setters may be called freely while loading.
void Collider::ShapeChanged() {
    if (state_)
        if (auto* w = CurrentWorld()) w->ShapeChanged(*this);
}

void Collider::DeserializeCommon(const nlohmann::json& fields) {
    set_isTrigger(ReadBool(fields, "isTrigger", isTrigger_));
}

void Collider::SerializeCommon(nlohmann::json& fields) const {
    fields["isTrigger"] = isTrigger_;
}

// ---------------------------------------------------------------------------------------------

void BoxCollider::set_center(const Vector3& c) {
    center_ = Finite(c, center_);
    ShapeChanged();
}

void BoxCollider::set_size(const Vector3& s) {
    Vector3 f = Finite(s, size_);
    // Negative sizes are mirrored, so (-1, 2, 3) is stored as (1, 2, 3); a non-finite component
    // keeps the old size.
    size_ = {std::fabs(f.x), std::fabs(f.y), std::fabs(f.z)};
    ShapeChanged();
}

Collider::ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center_;
    d.size = size_;
    return d;
}

void BoxCollider::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    DeserializeCommon(fields);
    set_center(ReadVector3(fields, "center", center_));
    set_size(ReadVector3(fields, "size", size_));
}

void BoxCollider::Serialize(nlohmann::json& fields) const {
    SerializeCommon(fields);
    fields["center"] = ToJson(center_);
    fields["size"] = ToJson(size_);
}

void SphereCollider::set_center(const Vector3& c) {
    center_ = Finite(c, center_);
    ShapeChanged();
}

void SphereCollider::set_radius(float r) {
    radius_ = Positive(r);
    ShapeChanged();
}

Collider::ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}

void SphereCollider::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    DeserializeCommon(fields);
    set_center(ReadVector3(fields, "center", center_));
    set_radius(ReadFloat(fields, "radius", radius_));
}

void SphereCollider::Serialize(nlohmann::json& fields) const {
    SerializeCommon(fields);
    fields["center"] = ToJson(center_);
    fields["radius"] = radius_;
}

void CapsuleCollider::set_center(const Vector3& c) {
    center_ = Finite(c, center_);
    ShapeChanged();
}

void CapsuleCollider::set_radius(float r) {
    radius_ = Positive(r);
    ShapeChanged();
}

void CapsuleCollider::set_height(float h) {
    height_ = Positive(h);
    ShapeChanged();
}

void CapsuleCollider::set_direction(int axis) {
    // The axis is an index into x, y, z. A wrong one is refused, not clamped, so the old direction
    // stays.
    if (axis < 0 || axis > 2) {
        LogWarning("CapsuleCollider on '" + name() + "': direction " + std::to_string(axis) +
                   " is not 0, 1 or 2");
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

Collider::ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}

void CapsuleCollider::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    DeserializeCommon(fields);
    set_center(ReadVector3(fields, "center", center_));
    set_radius(ReadFloat(fields, "radius", radius_));
    set_height(ReadFloat(fields, "height", height_));
    set_direction(ReadInt(fields, "direction", direction_));
}

void CapsuleCollider::Serialize(nlohmann::json& fields) const {
    SerializeCommon(fields);
    fields["center"] = ToJson(center_);
    fields["radius"] = radius_;
    fields["height"] = height_;
    fields["direction"] = direction_;
}

// ---------------------------------------------------------------------------------------------

void MeshCollider::SetMeshLookup(MeshLookup lookup) {
    // Affects later loads only; colliders already loaded keep the mesh they have.
    MeshLookupSlot() = std::move(lookup);
}

void MeshCollider::set_sharedMesh(std::shared_ptr<const MeshData> mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

Collider::ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    d.mesh = mesh_;
    return d;
}

void MeshCollider::Deserialize(const nlohmann::json& fields, SceneLoadContext&) {
    DeserializeCommon(fields);
    if (std::string name = ReadString(fields, "mesh"); !name.empty()) {
        // The name is kept even when the lookup is unset or finds nothing, so saving the scene
        // again writes the reference back. A name also wins over inline arrays, which are then not
        // read.
        meshName_ = name;
        std::shared_ptr<const MeshData> mesh;
        if (MeshLookupSlot()) mesh = MeshLookupSlot()(name);
        if (!mesh) LogWarning("MeshCollider on '" + this->name() + "': no mesh named '" + name + "'");
        set_sharedMesh(std::move(mesh));
        return;
    }
    auto positions = fields.find("positions");
    auto indices = fields.find("indices");
    // With neither array given the present mesh stays; with just one of them the data counts as
    // bad.
    if (positions == fields.end() && indices == fields.end()) return;
    auto mesh = std::make_shared<MeshData>();
    bool bad = positions == fields.end() || indices == fields.end() || !positions->is_array() ||
               !indices->is_array();
    if (!bad) {
        for (const auto& p : *positions) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number()) {
                bad = true;
                break;
            }
            mesh->positions.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
        for (const auto& i : *indices) {
            // Negative and fractional numbers are refused: -1 or 2.5 spoils the whole mesh, not
            // just its triangle.
            if (!i.is_number_unsigned()) {
                bad = true;
                break;
            }
            mesh->indices.push_back(i.get<uint32_t>());
        }
        // Three indices make a triangle, so 7 indices are refused while 6 make two.
        if (mesh->indices.size() % 3 != 0) bad = true;
    }
    if (bad) {
        LogWarning("MeshCollider on '" + name() +
                   "': \"positions\" and \"indices\" do not make a mesh; left empty");
        // Drops whatever was read so far, along with any earlier mesh, so a half-read mesh never
        // reaches the world.
        set_sharedMesh(nullptr);
        return;
    }
    set_sharedMesh(std::move(mesh));
}

void MeshCollider::Serialize(nlohmann::json& fields) const {
    SerializeCommon(fields);
    // A named mesh is saved by reference alone. Geometry is written out only without a name, in
    // the form Deserialize reads.
    if (!meshName_.empty()) {
        fields["mesh"] = meshName_;
        return;
    }
    if (!mesh_) return;
    nlohmann::json positions = nlohmann::json::array();
    for (const Vector3& p : mesh_->positions) positions.push_back(ToJson(p));
    fields["positions"] = std::move(positions);
    fields["indices"] = mesh_->indices;
}

}  // namespace engine
