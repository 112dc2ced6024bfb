/*
 * Finds the hit boxes a sphere overlaps without asking the physics world. Rebuild collects and
 * sorts the boxes and cuts the list into runs of one soldier. A query asks ReachOf whether a run
 * is skipped, taken whole or tested box by box, and only the last case gets to the shape tests.
 * Const queries write to mutable caches indexed like boxes_ or blocks_, so they must not run on
 * several threads at once. Owners are plain pointers, so after a soldier goes Rebuild has to come
 * before the next query.
 */
#include "match/player/noticing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"

namespace match {

using engine::Vector3;

namespace {

// Boxes swing with the animation, heads grow in the big-head mode and capsules widen in the
// knife fight after the roster is made: a soldier's reach is taken this much wider.
constexpr float kExtentMargin = 2.0f;
// Extents are measured from this raised point and ReachOf measures distances from it too; both
// have to use the same one.
constexpr float kPivotHeight = 1.0f;

// Absolute values keep a mirrored axis from giving a negative radius: a scale of (1, -3, 2) gives
// 3.
float LargestScale(const engine::Transform& t) {
    const Vector3 s = t.lossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float length2 = ab.sqrMagnitude();
    // A segment of no length would divide by zero below; its one point is the answer.
    if (length2 <= 0.0f) return a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / length2, 0.0f, 1.0f);
    return a + ab * t;
}

// Compares squares to save the root; shapes that just touch count as overlapping.
bool Within(const Vector3& a, const Vector3& b, float distance) {
    return (a - b).sqrMagnitude() <= distance * distance;
}

struct Segment {
    Vector3 a, b;
    float radius = 0.0f;
};

Segment WorldSegment(const engine::CapsuleCollider& capsule) {
    const engine::Transform& t = *capsule.transform();
    Vector3 axis;
    axis[capsule.direction()] = 1.0f;
    // The segment leaves out the round caps: height 2 and radius 0.5 give a half length of 0.5. A
    // capsule no taller than its diameter gives 0 and is treated as a sphere.
    const float half = std::max(0.0f, capsule.height() * 0.5f - capsule.radius());
    const engine::Matrix4x4 m = t.localToWorldMatrix();
    return {m.MultiplyPoint3x4(capsule.center() - axis * half),
            m.MultiplyPoint3x4(capsule.center() + axis * half), capsule.radius() * LargestScale(t)};
}

bool SegmentOverlaps(const Vector3& a, const Vector3& b, float radius, const NoticingRoster::Sphere& sphere) {
    return Within(ClosestOnSegment(sphere.centre, a, b), sphere.centre, sphere.radius + radius);
}

bool CapsuleOverlaps(const engine::CapsuleCollider& capsule, const NoticingRoster::Sphere& sphere) {
    const Segment s = WorldSegment(capsule);
    return SegmentOverlaps(s.a, s.b, s.radius, sphere);
}

// Clamping in the box's own space handles a turned box. The closest point then goes back to world
// space, because the sphere's radius is a world length. A centre inside the box is its own closest
// point, at distance zero.
bool BoxOverlaps(const engine::BoxCollider& box, const NoticingRoster::Sphere& sphere) {
    const engine::Transform& t = *box.transform();
    const Vector3 local = t.InverseTransformPoint(sphere.centre);
    const Vector3 lo = box.center() - box.size() * 0.5f, hi = box.center() + box.size() * 0.5f;
    const Vector3 closest(std::clamp(local.x, lo.x, hi.x), std::clamp(local.y, lo.y, hi.y),
                          std::clamp(local.z, lo.z, hi.z));
    return Within(t.TransformPoint(closest), sphere.centre, sphere.radius);
}

// Shapes without a test of their own are taken as their world-aligned bounds, which can reach
// further than the shape itself.
bool BoundsOverlap(const engine::Collider& collider, const NoticingRoster::Sphere& sphere) {
    const engine::Bounds bounds = collider.bounds();
    const Vector3 lo = bounds.min(), hi = bounds.max();
    const Vector3 closest(std::clamp(sphere.centre.x, lo.x, hi.x), std::clamp(sphere.centre.y, lo.y, hi.y),
                          std::clamp(sphere.centre.z, lo.z, hi.z));
    return Within(closest, sphere.centre, sphere.radius);
}

}  // namespace

NoticingRoster::Sphere NoticingRoster::WorldSphere(const engine::SphereCollider& trigger) {
    const engine::Transform& t = *trigger.transform();
    return {t.TransformPoint(trigger.center()), trigger.radius() * LargestScale(t)};
}

bool NoticingRoster::Overlaps(const engine::Collider& collider, const Sphere& sphere) {
    return OverlapsAs(ShapeOf(collider), collider, sphere);
}

NoticingRoster::Shape NoticingRoster::ShapeOf(const engine::Collider& collider) {
    if (dynamic_cast<const engine::CapsuleCollider*>(&collider)) return Shape::Capsule;
    if (dynamic_cast<const engine::BoxCollider*>(&collider)) return Shape::Box;
    if (dynamic_cast<const engine::SphereCollider*>(&collider)) return Shape::Sphere;
    return Shape::Other;
}

// `shape` has to come from ShapeOf for this same collider, since the casts below are not checked.
bool NoticingRoster::OverlapsAs(Shape shape, const engine::Collider& collider, const Sphere& sphere) {
    switch (shape) {
        case Shape::Capsule:
            return CapsuleOverlaps(static_cast<const engine::CapsuleCollider&>(collider), sphere);
        case Shape::Box:
            return BoxOverlaps(static_cast<const engine::BoxCollider&>(collider), sphere);
        case Shape::Sphere: {
            const Sphere other = WorldSphere(static_cast<const engine::SphereCollider&>(collider));
            return Within(other.centre, sphere.centre, sphere.radius + other.radius);
        }
        case Shape::Other:
            break;
    }
    return BoundsOverlap(collider, sphere);
}

bool NoticingRoster::OverlapsNow(size_t i, const engine::Collider& collider, const Sphere& sphere) const {
    if (boxes_[i].shape != Shape::Capsule) return OverlapsAs(boxes_[i].shape, collider, sphere);
    const CapsulePose& pose = CapsulePoseOf(i, static_cast<const engine::CapsuleCollider&>(collider));
    return SegmentOverlaps(pose.a, pose.b, pose.radius, sphere);
}

const NoticingRoster::CapsulePose& NoticingRoster::CapsulePoseOf(
    size_t i, const engine::CapsuleCollider& capsule) const {
    CapsulePose& pose = capsules_[i];
    const std::uint32_t version = capsule.transform()->worldVersion();
    // Version 0 never counts as a match, so an entry fresh from Rebuild is always worked out. The
    // shape's own values are compared as well as the transform's version, so a change to either
    // renews the entry.
    if (version != 0 && version == pose.version && pose.center == capsule.center() &&
        pose.height == capsule.height() && pose.localRadius == capsule.radius() &&
        pose.direction == capsule.direction())
        return pose;
    const Segment s = WorldSegment(capsule);
    pose = {capsule.transform()->worldVersion(),
            capsule.center(),
            capsule.height(),
            capsule.radius(),
            capsule.direction(),
            s.a,
            s.b,
            s.radius};
    return pose;
}

bool NoticingRoster::InPlay(const engine::Collider& collider) {
    return collider.enabled() && collider.gameObject()->activeInHierarchy();
}

Vector3 NoticingRoster::PivotOf(const engine::Transform& owner) {
    return owner.position() + Vector3(0.0f, kPivotHeight, 0.0f);
}

const Vector3& NoticingRoster::PivotNow(size_t block) const {
    const engine::Transform& owner = *blocks_[block].owner;
    const engine::Transform* parent = owner.parent();
    Pivot& pivot = pivots_[block];
    // The cached pivot holds only under a parent with the same non-zero version and an unchanged
    // local position. A soldier without a parent is worked out on every call.
    if (parent && parent == pivot.parent && parent->worldVersion() != 0 &&
        parent->worldVersion() == pivot.parentVersion &&
        std::memcmp(&owner.localPosition(), &pivot.local, sizeof pivot.local) == 0)
        return pivot.at;
    pivot.at = PivotOf(owner);
    pivot.local = owner.localPosition();
    pivot.parent = parent;
    pivot.parentVersion = parent ? parent->worldVersion() : 0;
    return pivot.at;
}

NoticingRoster::Reach NoticingRoster::ReachOf(size_t b, const Sphere& sphere) const {
    const Block& block = blocks_[b];
    const float distance = Vector3::Distance(PivotNow(b), sphere.centre);
    // With extent 3 and radius 10, a distance of 14 gives None (11 > 10), 6 gives All (9 <= 10)
    // and 9 gives Some. All spares every box of the run its shape test.
    if (distance - block.extent > sphere.radius) return Reach::None;
    if (distance + block.extent <= sphere.radius) return Reach::All;
    return Reach::Some;
}

void NoticingRoster::TakeInPlay() const {
    const float step = engine::Time::fixedTime;
    // One reading serves the whole fixed step, so a box switched on or off after it counts from
    // the next step. Rebuild resets the time to force a new reading.
    if (step == inPlayStep_ && inPlay_.size() == boxes_.size()) return;
    inPlayStep_ = step;
    inPlay_.resize(boxes_.size());
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const engine::Collider* collider = boxes_[i].collider.get();
        inPlay_[i] = collider && InPlay(*collider) ? 1 : 0;
    }
}

// The overlaps of this step become the last step's; a roster made anew forgets them all.
void NoticingRoster::StartStep(Memory& memory) const {
    TakeInPlay();
    // One bit for each box, rounded up to whole words: 65 boxes need 2.
    const size_t words = (boxes_.size() + 63) / 64;
    // Bits stand for positions in boxes_, which mean nothing after a Rebuild. Both sets are
    // cleared, so no stay is reported in that step.
    if (memory.generation != generation_) {
        memory.last.assign(words, 0);
        memory.now.assign(words, 0);
        memory.generation = generation_;
        return;
    }
    // After the swap `now` holds the older set and has to be cleared. A second call with the same
    // memory in one step would count as another step.
    memory.last.swap(memory.now);
    std::fill(memory.now.begin(), memory.now.end(), 0);
}

void NoticingRoster::Rebuild(const std::vector<engine::Transform*>& soldiers) {
    // A Memory starts at generation 0 and this counter at 1, so a new Memory is sized on its first
    // step.
    ++generation_;
    inPlayStep_ = -1.0f;
    boxes_.clear();
    for (engine::Transform* root : soldiers)
        for (engine::Collider* collider : root->gameObject()->GetComponentsInChildren<engine::Collider>(true))
            if (collider->gameObject()->CompareTag("HitBox"))
                boxes_.push_back({collider, collider->physicsId(), root, ShapeOf(*collider)});
    // Sorting by order gives the reporting order, not a grouping by soldier: owners A, A, B, A
    // make three runs, and A then has two blocks.
    std::sort(boxes_.begin(), boxes_.end(), [](const Box& a, const Box& b) { return a.order < b.order; });
    capsules_.assign(boxes_.size(), CapsulePose{});
    MeasureBlocks();
    pivots_.assign(blocks_.size(), Pivot{});
}

void NoticingRoster::MeasureBlocks() {
    blocks_.clear();
    for (size_t i = 0; i < boxes_.size(); ++i) {
        if (blocks_.empty() || blocks_.back().owner != boxes_[i].owner)
            blocks_.push_back({boxes_[i].owner, i, i, 0.0f});
        Block& block = blocks_.back();
        block.end = i + 1;
        // Distance to the centre plus half the diagonal covers the whole bounds: 0.5 + 0.3 + the
        // margin of 2 gives 2.8. PivotOf is used instead of PivotNow because Rebuild sizes pivots_
        // only after the blocks are known.
        const engine::Bounds bounds = boxes_[i].collider->bounds();
        const float reach =
            Vector3::Distance(bounds.center, PivotOf(*block.owner)) + bounds.extents.magnitude();
        block.extent = std::max(block.extent, reach + kExtentMargin);
    }
}

}  // namespace match
