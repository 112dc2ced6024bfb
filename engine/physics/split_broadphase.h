#pragma once
// The broadphase of the physics world, split in two trees that share one pair cache:
//   - quiet objects: solid colliders that are not parts of moving bodies (the level, character
//     controllers, kinematic bodies such as the soldiers' hit boxes). They never pair with each
//     other, only with triggers and moving bodies, so a quiet object that moves is tested against
//     the small tree of seekers alone, never against the crowd of its neighbours;
//   - seekers: triggers, moving bodies and their parts. They pair among themselves in their own
//     tree, as in one broadphase, and with the quiet objects their bounds reach.
// Pairs come and go as in Bullet's own tree broadphase: one is made when two fattened bounds
// meet, and dropped by the seekers' clean-up once they no longer do (a few steps later at most;
// the narrow phase decides what touches). Queries walk both trees.
//
// Which kind an object is follows from its Proxy when Bullet makes its broadphase proxy: a
// collider that changes kind is taken out of the world and put back (ColliderRegistry::Rebind).
#include <btBulletCollisionCommon.h>

#include <memory>

namespace engine::physics::detail {

class SplitBroadphase final : public btBroadphaseInterface {
  public:
    SplitBroadphase();
    ~SplitBroadphase() override;
    SplitBroadphase(const SplitBroadphase&) = delete;
    SplitBroadphase& operator=(const SplitBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

    int quietCount() const { return quiet_.m_sets[0].m_leaves + quiet_.m_sets[1].m_leaves; }
    int seekerCount() const { return seekers_.m_sets[0].m_leaves + seekers_.m_sets[1].m_leaves; }

    // Quiet proxies are numbered from here on, seekers below: the number tells a proxy's tree,
    // and the shared pair cache (which orders and hashes pairs by these numbers) never sees one
    // twice.
    static constexpr int kFirstQuietId = 1 << 30;
    // Whether the proxy lives in the quiet tree.
    static bool IsQuiet(const btBroadphaseProxy* proxy) { return proxy->m_uniqueId > kFirstQuietId; }
    // When a quiet proxy's fattened leaf still holds the bounds from `lo` to `hi`, the tree would
    // keep the leaf as it is: they become the proxy's exact bounds, and nothing else changes (the
    // quiet tree never sorts its proxies into stages). False, with nothing changed, otherwise.
    static bool KeepQuietLeaf(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi) {
        auto* p = static_cast<btDbvtProxy*>(proxy);
        if (!IsQuiet(proxy) || p->stage == btDbvtBroadphase::STAGECOUNT) return false;
        const btVector3& mi = p->leaf->volume.Mins();
        const btVector3& mx = p->leaf->volume.Maxs();
        if (!(mi.x() <= lo.x() && mi.y() <= lo.y() && mi.z() <= lo.z() && mx.x() >= hi.x() &&
              mx.y() >= hi.y() && mx.z() >= hi.z()))
            return false;
        p->m_aabbMin = lo;
        p->m_aabbMax = hi;
        return true;
    }

  private:
    btDbvtBroadphase& Owner(const btBroadphaseProxy* proxy);
    const btDbvtBroadphase& Owner(const btBroadphaseProxy* proxy) const;
    // Pairs the proxy with every object of `other` whose tree bounds meet its own.
    void PairAcross(btDbvtProxy* proxy, const btDbvtBroadphase& other);

    std::unique_ptr<btHashedOverlappingPairCache> pairs_;
    btDbvtBroadphase seekers_;
    btDbvtBroadphase quiet_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

}  // namespace engine::physics::detail
