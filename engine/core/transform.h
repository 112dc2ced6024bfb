#pragma once
// Position, rotation and scale of a GameObject and its place in the hierarchy.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// Hears when a transform's world pose changes, so that it can keep a copy of the pose without
// reading every transform it follows every step (the physics world does this for colliders).
// It is told at the change itself and may only take note there.
class TransformObserver {
  public:
    virtual void WorldPoseChanged(void* cookie) = 0;
    virtual void TransformGone(void* cookie) = 0;  // the transform is being destroyed

  protected:
    ~TransformObserver() = default;
};

class Transform final : public ComponentT<Transform> {
  public:
    Transform() = default;
    Transform(const Transform& o);  // a copy has no observer
    ~Transform() override;

    // One observer at a time. It hears of every change after the transform's world pose was last
    // read (position, rotation or lossy scale); a change before the first read goes unheard.
    void SetObserver(TransformObserver* observer, void* cookie) {
        observer_ = observer;
        observerCookie_ = cookie;
    }

    // Local values, relative to the parent.
    // Setting the value a transform already has (to the bit) keeps what was computed from it.
    const Vector3& localPosition() const { return localPosition_; }
    void set_localPosition(const Vector3& p) {
        if (SameBits(p, localPosition_)) return;
        localPosition_ = p;
        WorldChanged();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void set_localRotation(const Quaternion& q) {
        Quaternion n = q.normalized();
        if (SameBits(n, localRotation_)) return;
        localRotation_ = n;
        WorldChanged();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(const Vector3& e) {
        localRotation_ = Quaternion::Euler(e);
        WorldChanged();
    }
    const Vector3& localScale() const { return localScale_; }
    void set_localScale(const Vector3& s) {
        if (SameBits(s, localScale_)) return;
        localScale_ = s;
        WorldChanged();
    }

    // World values.
    Vector3 position() const {
        return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
    }
    void set_position(const Vector3& p);
    Quaternion rotation() const { return (kept_ & kKeptRotation) ? worldRotation_ : FindRotation(); }
    void set_rotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(const Vector3& e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const { return (kept_ & kKeptScale) ? worldScale_ : FindScale(); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void set_forward(const Vector3& f) { set_rotation(Quaternion::LookRotation(f)); }

    // A number that stays the same for as long as the world pose (position, rotation, scale) of
    // this transform does; 0 when it cannot tell. Cheap: callers that keep a copy of the pose
    // compare versions instead of reading the pose again.
    uint32_t worldVersion() const { return kept_ != 0 ? version_ : 0; }

    // Kept until the pose changes: copy what must outlast a change of this transform or a parent.
    const Matrix4x4& localToWorldMatrix() const {
        return (kept_ & kKeptMatrix) ? worldMatrix_ : FindMatrix();
    }
    const Matrix4x4& worldToLocalMatrix() const {
        return (kept_ & kKeptInverse) ? worldInverse_ : FindInverse();
    }
    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

    enum class Space { Self, World };
    void Translate(const Vector3& d, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void set_parent(Transform* p) { SetParent(p, true); }
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // Finds a descendant by a path of names separated by "/" ("Scene Root/M-bone/上半身BOX").
    // The first child with a matching name at each step wins. Inactive children are found too.
    Transform* Find(std::string_view path) const;
    void DetachChildren();
    // Moves on whenever any transform changes its parent (layout passes that depend on the
    // shape of the hierarchy compare it instead of walking the hierarchy).
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    // Moves on whenever a transform joins or leaves the tree this one belongs to (a layout of
    // one tree need not run again for a change elsewhere).
    uint64_t treeVersion() const;

  private:
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    friend class GameObject;
    friend class Scene;
    void RemoveChild(Transform* child);
    // Notes a change of the shape of the tree this transform belongs to.
    void NoteTreeChanged();
    // The world values are computed on first use and kept until a local value of this transform
    // or of one of its parents changes. A child's value is only ever kept while its parent's is,
    // so a transform with nothing kept has nothing kept below it.
    void WorldChanged() {
        if (kept_ != 0) ForgetWorld();
    }
    void ForgetWorld();
    // Compute a world value, keep it and return it.
    const Quaternion& FindRotation() const;
    const Vector3& FindScale() const;
    const Matrix4x4& FindMatrix() const;
    const Matrix4x4& FindInverse() const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    enum : uint8_t { kKeptMatrix = 1, kKeptInverse = 2, kKeptRotation = 4, kKeptScale = 8 };
    mutable uint8_t kept_ = 0;
    uint32_t version_ = 1;  // moves on whenever something kept is forgotten; never 0
    static inline uint64_t hierarchyVersion_ = 0;
    uint64_t treeVersion_ = 0;  // kept on roots: the hierarchy version of its tree's last change
    TransformObserver* observer_ = nullptr;
    void* observerCookie_ = nullptr;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_;
    mutable Matrix4x4 worldMatrix_;
    mutable Matrix4x4 worldInverse_;
};

}  // namespace engine
