/*
 * Computes world poses from parent-relative values on demand and edits the parent-child tree.
 * FindRotation and its kin go up through the parents, combine what they get with the local value,
 * store the result and set a bit in `kept_`; setters write the local value and then call
 * WorldChanged, which clears the bits from here downwards. World setters convert into the parent's
 * space, so their result depends on the parent's pose at that moment. SetParent changes both ends
 * of a parent link together and stamps the tree versions.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace engine {

// Parent, children and kept world values start at their defaults, so a copy is a root until it is
// given a parent.
Transform::Transform(const Transform& o)
    : ComponentT<Transform>(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

void Transform::set_position(const Vector3& p) {
    // Under an unrotated, unscaled parent at (10,0,0), world (12,0,0) is stored as (2,0,0).
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    WorldChanged();
}

const Quaternion& Transform::FindRotation() const {
    // Kept at the root too: a child's kept value must always imply its parent's.
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
    kept_ |= kKeptRotation;
    return worldRotation_;
}

void Transform::set_rotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse must stand on the left to
    // cancel it.
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    WorldChanged();
}

// A product per axis up the chain: local 2 under a parent's 3 gives 6. Shear from a turned child
// under an unevenly scaled parent does not show in it.
const Vector3& Transform::FindScale() const {
    worldScale_ = parent_ ? Vector3::Scale(localScale_, parent_->lossyScale()) : localScale_;
    kept_ |= kKeptScale;
    return worldScale_;
}

const Matrix4x4& Transform::FindMatrix() const {
    if (parent_ && localPosition_ == Vector3::zero() && localRotation_ == Quaternion::identity() &&
        localScale_ == Vector3::one()) {
        // Placed exactly on its parent (a hit box on its bone): the parent's matrix as it is.
        worldMatrix_ = parent_->localToWorldMatrix();
    } else if (parent_) {
        // Both are affine: rotation, scale and translation only.
        parent_->localToWorldMatrix().MultiplyAffineTRS(localPosition_, localRotation_, localScale_,
                                                        worldMatrix_);
    } else {
        worldMatrix_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    }
    kept_ |= kKeptMatrix;
    return worldMatrix_;
}

const Matrix4x4& Transform::FindInverse() const {
    // Going through localToWorldMatrix keeps the matrix here and in the parents as well, so a kept
    // inverse is reached when a parent's change is passed down.
    worldInverse_ = localToWorldMatrix().inverse();
    kept_ |= kKeptInverse;
    return worldInverse_;
}

Transform::~Transform() {
    if (observer_) observer_->TransformGone(observerCookie_);
}

void Transform::ForgetWorld() {
    // Cleared before anyone is told. Further changes before the next kept read then stop in
    // WorldChanged, so a run of setters notifies the observer once.
    kept_ = 0;
    // 0 is what worldVersion answers when it cannot tell, so the count wraps from 4294967295 to 1.
    if (++version_ == 0) version_ = 1;
    if (observer_) observer_->WorldPoseChanged(observerCookie_);
    for (Transform* c : children_) c->WorldChanged();
}

// Self turns `d` by the rotation but does not scale it: 2 forward is 2 world units even at scale
// 3.
void Transform::Translate(const Vector3& d, Space relativeTo) {
    if (relativeTo == Space::World)
        set_position(position() + d);
    else
        set_position(position() + TransformDirection(d));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the transform's own axes; the world case multiplies on
    // the left and converts back through set_rotation.
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        WorldChanged();
    } else {
        set_rotation(q * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        WorldChanged();
    } else {
        set_rotation(q * rotation());
    }
}

// Swings the offset from `point`, then turns the transform by the same amount: half a turn about
// the y axis through the origin takes (1,0,0) to (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    // Clamped after the removal, so `index` counts places among the other siblings: moving A to 2
    // in A, B, C gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0);
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as its own child; with that, SetParent's cycle check
    // covers the whole subtree.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// An empty path gives this transform, and empty parts are skipped, so "a//b" equals "a/b". There
// is no going back: if the first "a" has no "b", a second "a" is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject() && c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

uint64_t Transform::treeVersion() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t->treeVersion_;
}

void Transform::NoteTreeChanged() {
    // One counter serves all trees, so a transform that moves to another tree does not meet a
    // number it saw in the old one.
    root()->treeVersion_ = ++hierarchyVersion_;
}

void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::DetachChildren() {
    // SetParent takes each child out of `children_`, which would upset a loop over the list
    // itself.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    if (p && p->IsChildOf(this)) return;  // would make a cycle
    GameObject* go = gameObject();
    bool wasActive = go && go->activeInHierarchy();
    // The pose must be read while the old parent is still in place; it is restored below under the
    // new one.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    // Stamps the root being left; the second call, after the relinking, stamps the root being
    // joined.
    NoteTreeChanged();
    if (parent_) parent_->RemoveChild(this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    NoteTreeChanged();
    GameObject::NoteActivityChanged();
    WorldChanged();
    if (worldPositionStays) {
        set_position(wp);
        set_rotation(wr);
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 3 becomes local 2. A parent scale of 0 cannot be
        // divided out, so the world number is stored as it is.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        WorldChanged();
    }
    if (go && p && p->gameObject() && p->gameObject()->scene() != go->scene() && go->scene()) {
        go->scene()->MoveToScene(go, *p->gameObject()->scene());
    }
    if (go) {
        // Compared with the value taken before the move, so activity is passed on when the new
        // place really changed it.
        bool nowActive = go->activeInHierarchy();
        if (wasActive != nowActive && go->activeSelf()) go->CollectActiveChange(nowActive);
    }
}

}  // namespace engine
