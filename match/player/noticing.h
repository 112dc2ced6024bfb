#pragma once
// The bots' noticing triggers. A bot notices hit boxes through a wide trigger sphere of the
// soldier template; asking the physics world for those contacts costs most of a match's frame
// (sixteen spheres of ten metres around a crowd of moving kinematic boxes keep its pair search
// busy every step), so the spheres are switched off for the physics world and answered here:
// every hit box of every soldier in play, in the order the physics world reports contacts (the
// colliders' creation order), with the same overlap rules for sphere, capsule and box shapes, and
// like the physics world's stays only from the second step of a contact on. A soldier whose
// boxes all lie well inside or well outside a sphere is decided in one test.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class CapsuleCollider;
class Collider;
class GameObject;
class SphereCollider;
class Transform;
}  // namespace engine

namespace match {

class NoticingRoster {
  public:
    struct Sphere {
        engine::Vector3 centre;
        float radius = 0.0f;
    };
    // The world sphere of a trigger collider.
    static Sphere WorldSphere(const engine::SphereCollider& trigger);

    // The hit boxes (colliders on objects tagged "HitBox") below each soldier's root.
    void Rebuild(const std::vector<engine::Transform*>& soldiers);
    bool empty() const { return boxes_.empty(); }

    // Which boxes a sphere overlapped in its last step.
    struct Memory {
        std::vector<std::uint64_t> last, now;
        std::uint32_t generation = 0;
    };

    // Calls `contact(collider)` for every enabled hit box of an active object that overlaps the
    // sphere, in creation order.
    template <class Contact>
    void ForEachOverlap(const Sphere& sphere, Contact&& contact) const {
        TakeInPlay();
        for (size_t b = 0; b < blocks_.size(); ++b) {
            const Block& block = blocks_[b];
            const Reach reach = ReachOf(b, sphere);
            if (reach == Reach::None) continue;
            for (size_t i = block.first; i < block.end; ++i)
                if (engine::Collider* collider = Touching(i, reach, sphere)) contact(collider);
        }
    }

    // The same for the boxes that overlapped the sphere in the last step too (what the physics
    // world reports as a stay); `memory` carries the overlaps from step to step.
    template <class Contact>
    void ForEachStay(const Sphere& sphere, Memory& memory, Contact&& contact) const {
        StartStep(memory);
        for (size_t b = 0; b < blocks_.size(); ++b) {
            const Block& block = blocks_[b];
            const Reach reach = ReachOf(b, sphere);
            if (reach == Reach::None) continue;
            for (size_t i = block.first; i < block.end; ++i) {
                engine::Collider* collider = Touching(i, reach, sphere);
                if (!collider) continue;
                const std::uint64_t bit = std::uint64_t{1} << (i % 64);
                memory.now[i / 64] |= bit;
                if (memory.last[i / 64] & bit) contact(collider);
            }
        }
    }

    // Whether a collider's shape overlaps a sphere (exposed for the tests).
    static bool Overlaps(const engine::Collider& collider, const Sphere& sphere);

  private:
    // A box's kind of shape, found once when the roster is made.
    enum class Shape : std::uint8_t { Capsule, Box, Sphere, Other };
    struct Box {
        engine::Handle<engine::Collider> collider;
        std::uint64_t order = 0;
        const engine::Transform* owner = nullptr;
        Shape shape = Shape::Other;
    };
    // A run of boxes of one soldier, with a distance from its root's pivot that holds them all.
    struct Block {
        const engine::Transform* owner = nullptr;
        size_t first = 0, end = 0;
        float extent = 0.0f;
    };
    enum class Reach : std::uint8_t { None, Some, All };

    Reach ReachOf(size_t block, const Sphere& sphere) const;
    // A soldier's pivot, kept while its place under an unmoved parent stays (read by every sphere).
    struct Pivot {
        const engine::Transform* parent = nullptr;
        std::uint32_t parentVersion = 0;
        engine::Vector3 local, at;
    };
    const engine::Vector3& PivotNow(size_t block) const;
    engine::Collider* Touching(size_t i, Reach reach, const Sphere& sphere) const {
        if (!inPlay_[i]) return nullptr;
        engine::Collider* collider = boxes_[i].collider.get();
        if (!collider) return nullptr;
        if (reach == Reach::Some && !OverlapsNow(i, *collider, sphere)) return nullptr;
        return collider;
    }
    // A capsule's world segment and radius, kept for as long as its transform's world pose and its
    // shape stay as they were (several spheres test the same box in one step).
    struct CapsulePose {
        std::uint32_t version = 0;
        engine::Vector3 center;
        float height = 0.0f, localRadius = 0.0f;
        int direction = -1;
        engine::Vector3 a, b;
        float radius = 0.0f;
    };
    bool OverlapsNow(size_t i, const engine::Collider& collider, const Sphere& sphere) const;
    const CapsulePose& CapsulePoseOf(size_t i, const engine::CapsuleCollider& capsule) const;
    static Shape ShapeOf(const engine::Collider& collider);
    static bool OverlapsAs(Shape shape, const engine::Collider& collider, const Sphere& sphere);
    // Which boxes take part this step (read once a step for every sphere that asks).
    void TakeInPlay() const;
    void StartStep(Memory& memory) const;
    static engine::Vector3 PivotOf(const engine::Transform& owner);
    static bool InPlay(const engine::Collider& collider);
    void MeasureBlocks();

    std::vector<Box> boxes_;
    std::vector<Block> blocks_;
    std::uint32_t generation_ = 1;
    mutable std::vector<std::uint8_t> inPlay_;
    mutable std::vector<CapsulePose> capsules_;
    mutable std::vector<Pivot> pivots_;
    mutable float inPlayStep_ = -1.0f;
};

}  // namespace match
