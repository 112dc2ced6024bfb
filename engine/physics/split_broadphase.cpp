#include "engine/physics/split_broadphase.h"

#include "engine/physics/world_state.h"

namespace engine::physics::detail {

namespace {

bool QuietObject(const void* userPtr) {
    const Proxy* p = ProxyOf(static_cast<const btCollisionObject*>(userPtr));
    if (!p || p->kind != Proxy::Kind::Collider) return false;
    return !p->collider->trigger && p->collider->role != Role::Follower;
}

struct PairWith : btDbvt::ICollide {
    btDbvtProxy* proxy = nullptr;
    btOverlappingPairCache* pairs = nullptr;
    void Process(const btDbvtNode* leaf) override {
        pairs->addOverlappingPair(proxy, static_cast<btDbvtProxy*>(leaf->data));
    }
};

}  // namespace

SplitBroadphase::SplitBroadphase()
    : pairs_(std::make_unique<btHashedOverlappingPairCache>()), seekers_(pairs_.get()), quiet_(pairs_.get()) {
    // Moving quiet objects only update their tree; their pairs are found in PairAcross.
    quiet_.m_deferedcollide = true;
    // A hit box moves with its soldier and its animation at every step: its tree bounds reach
    // one and a half times its size ahead in the way it moves, so it leaves them every several
    // steps, not every step (half its size had a fifth of them leave at each step). Reaching
    // further ahead costs the queries more than it saves: sweeps and rays meet more leaves.
    quiet_.m_prediction = 3;
    quiet_.m_gid = kFirstQuietId;
}

// The trees drop their proxies before the cache they share goes.
SplitBroadphase::~SplitBroadphase() = default;

btDbvtBroadphase& SplitBroadphase::Owner(const btBroadphaseProxy* proxy) {
    return IsQuiet(proxy) ? quiet_ : seekers_;
}

const btDbvtBroadphase& SplitBroadphase::Owner(const btBroadphaseProxy* proxy) const {
    return IsQuiet(proxy) ? quiet_ : seekers_;
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* dispatcher) {
    const bool quiet = QuietObject(userPtr);
    btDbvtBroadphase& tree = quiet ? quiet_ : seekers_;
    auto* proxy = static_cast<btDbvtProxy*>(tree.createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    PairAcross(proxy, quiet ? seekers_ : quiet_);
    return proxy;
}

void SplitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Owner(proxy).destroyProxy(proxy, dispatcher);
}

void SplitBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    if (KeepQuietLeaf(proxy, aabbMin, aabbMax)) return;
    auto* p = static_cast<btDbvtProxy*>(proxy);
    const btDbvtNode* leaf = p->leaf;
    const btDbvtVolume before = leaf->volume;
    Owner(proxy).setAabb(proxy, aabbMin, aabbMax, dispatcher);
    // The tree moved its leaf only when the new bounds left the fattened ones.
    if (p->leaf != leaf || NotEqual(before, p->leaf->volume))
        PairAcross(p, IsQuiet(proxy) ? seekers_ : quiet_);
}

void SplitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    Owner(proxy).getAabb(proxy, aabbMin, aabbMax);
}

void SplitBroadphase::PairAcross(btDbvtProxy* proxy, const btDbvtBroadphase& other) {
    PairWith pair;
    pair.proxy = proxy;
    pair.pairs = pairs_.get();
    for (const btDbvt& set : other.m_sets) {
        if (set.m_root) set.collideTVNoStackAlloc(set.m_root, proxy->leaf->volume, stack_, pair);
    }
}

void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    seekers_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    quiet_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    seekers_.aabbTest(aabbMin, aabbMax, callback);
    quiet_.aabbTest(aabbMin, aabbMax, callback);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The seekers' clean-up walks a share of every pair each step, the pairs across included,
    // even in steps when no seeker moved.
    seekers_.m_needcleanup = true;
    seekers_.calculateOverlappingPairs(dispatcher);
    quiet_.m_sets[0].optimizeIncremental(1);
}

void SplitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btVector3 qMin, qMax;
    seekers_.getBroadphaseAabb(aabbMin, aabbMax);
    quiet_.getBroadphaseAabb(qMin, qMax);
    aabbMin.setMin(qMin);
    aabbMax.setMax(qMax);
}

void SplitBroadphase::resetPool(btDispatcher* dispatcher) {
    seekers_.resetPool(dispatcher);
    quiet_.resetPool(dispatcher);
}

}  // namespace engine::physics::detail
