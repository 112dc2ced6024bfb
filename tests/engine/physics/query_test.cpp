// Ray casts, sphere casts and overlap tests against layered level geometry and hit boxes.
#include <memory>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics {
namespace {

constexpr int kLevel = 0;
constexpr int kNoAssist = 10;
constexpr int kGrHitBoxes = 13;
constexpr int kBlHitBoxes = 14;
constexpr int Bit(int layer) {
    return 1 << layer;
}

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RayFindsTheNearestColliderOnAnAllowedLayer) {
    Box("Crate", {0, 0, 5}, {1, 1, 1}, kLevel, "Map_Wood");
    GameObject* enemy = Box("EnemyChest", {0, 0, 10}, {1, 1, 1}, kBlHitBoxes, "HitBox");
    Box("FriendChest", {0, 0, 7}, {1, 1, 1}, kGrHitBoxes, "HitBox");
    Physics::SyncTransforms();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 400.0f, Physics::AllLayers, &hit));
    EXPECT_EQ(hit.gameObject()->name(), "Crate");
    EXPECT_EQ(hit.tag(), "Map_Wood");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

    // A BL soldier's shot mask: the level's layers are not in it here, GR boxes are not either.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 400.0f, Bit(kBlHitBoxes), &hit));
    EXPECT_EQ(hit.collider, enemy->GetComponent<Collider>());
    EXPECT_EQ(hit.transform(), enemy->transform());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9.0f, Bit(kBlHitBoxes), &hit))
        << "beyond maxDistance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 400.0f, Physics::AllLayers, &hit))
        << "behind the ray";
}

TEST_F(QueryTest, WallOnLayerTenStopsShotsUntilItsLayerLeavesTheMask) {
    Box("HoldWall", {0, 1, 3}, {4, 2, 0.4f}, kNoAssist, "Map_Metal");
    Box("EnemyHead", {0, 1, 8}, {0.3f, 0.3f, 0.3f}, kBlHitBoxes, "HitBox");
    Physics::SyncTransforms();

    int shotMask = Bit(kLevel) | Bit(kNoAssist) | Bit(kBlHitBoxes);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 400.0f, shotMask, &hit));
    EXPECT_EQ(hit.tag(), "Map_Metal");
    // Shooting through walls takes layer 10 out of the mask.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 400.0f, shotMask & ~Bit(kNoAssist), &hit));
    EXPECT_EQ(hit.tag(), "HitBox");
    EXPECT_EQ(hit.gameObject()->name(), "EnemyHead");
}

TEST_F(QueryTest, TriggersAreSkippedUnlessTheQueryAsksForThem) {
    GameObject* zone = Box("BagZone", {0, 0, 2}, {2, 2, 1}, kLevel);
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    Box("Wall", {0, 0, 6}, {2, 2, 1});
    Physics::SyncTransforms();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::AllLayers, &hit,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject()->name(), "BagZone");
    Physics::set_queriesHitTriggers(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "BagZone");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, Physics::AllLayers, &hit,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
}

TEST_F(QueryTest, RaycastAllListsEachColliderOnceNearestFirst) {
    Box("Far", {0, 0, 9}, {1, 1, 1});
    Box("Near", {0, 0, 3}, {1, 1, 1});
    Box("Middle", {0, 0, 6}, {1, 1, 1});
    Box("Aside", {5, 0, 6}, {1, 1, 1});
    Physics::SyncTransforms();

    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "Near");
    EXPECT_EQ(hits[1].gameObject()->name(), "Middle");
    EXPECT_EQ(hits[2].gameObject()->name(), "Far");
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-4f);

    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 4}));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 2}));
}

TEST_F(QueryTest, RayFromInsideAColliderDoesNotReportIt) {
    Box("Soldier", {0, 1, 0}, {1, 2, 1});
    Box("Target", {0, 1, 5}, {1, 1, 1});
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Target");
}

TEST_F(QueryTest, CollidersFollowTheirTransformsAndLeaveWhenOff) {
    GameObject* door = Box("Door", {0, 0, 5}, {2, 2, 0.2f});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

    // A static collider moved by its transform is found where it went, after the next sync.
    door->transform()->set_position({10, 0, 5});
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));

    door->GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));
    door->GetComponent<BoxCollider>()->set_enabled(true);
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));
    door->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));

    // Scale and rotation of the hierarchy apply: a child box under a scaled, turned parent.
    GameObject* parent = scene().CreateGameObject("Rig");
    parent->transform()->set_localScale({2, 2, 2});
    parent->transform()->set_eulerAngles({0, 90, 0});
    GameObject* child = scene().CreateGameObject("Plank", parent->transform());
    child->AddComponent<BoxCollider>()->set_size({4, 0.5f, 0.5f});  // 8 long after scaling, along world z
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.point.z, -4.0f, 1e-3f);

    // Moved only through its parent, and mirrored: still found where it went, along the same axis.
    parent->transform()->set_position({30, 0, 0});
    parent->transform()->set_localScale({-2, 2, 2});
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, -20}, {0, 0, 1}));
    ASSERT_TRUE(Physics::Raycast({30, 0, -20}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.point.z, -4.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({30.6f, 0, -20}, {0, 0, 1}));  // 1 wide after scaling

    // A layer change elsewhere in the scene is seen too.
    child->set_layer(9);
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({30, 0, -20}, {0, 0, 1}, 100.0f, 1 << 0));
    EXPECT_TRUE(Physics::Raycast({30, 0, -20}, {0, 0, 1}, 100.0f, 1 << 9));
}

TEST_F(QueryTest, MeshColliderAnswersRaysWithItsTriangle) {
    auto quad = std::make_shared<MeshData>();
    quad->positions = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    quad->indices = {0, 1, 2, 0, 2, 3};
    GameObject* deck = scene().CreateGameObject("Deck");
    deck->set_tag("Map_Metal");
    deck->transform()->set_position({0, 2, 0});
    deck->AddComponent<MeshCollider>()->set_sharedMesh(quad);
    Physics::SyncTransforms();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 10, -1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.triangleIndex, 1);
    ASSERT_TRUE(Physics::Raycast({-2, 10, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.triangleIndex, 0);
    // From below the normal faces the ray.
    ASSERT_TRUE(Physics::Raycast({0, -3, 0}, {0, 1, 0}, hit));
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
}

TEST_F(QueryTest, GrenadeBlastQueriesFindWhatIsInRange) {
    GameObject* near = Box("Near", {2, 0, 0}, {1, 1, 1}, kGrHitBoxes);
    GameObject* far = Box("Far", {8, 0, 0}, {1, 1, 1}, kGrHitBoxes);
    GameObject* other = Box("OtherTeam", {0, 0, 2}, {1, 1, 1}, kBlHitBoxes);
    Physics::SyncTransforms();

    auto found = Physics::OverlapSphere({0, 0, 0}, 3.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], near->GetComponent<Collider>());
    EXPECT_EQ(found[1], other->GetComponent<Collider>());
    found = Physics::OverlapSphere({0, 0, 0}, 3.0f, Bit(kGrHitBoxes));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], near->GetComponent<Collider>());
    EXPECT_FALSE(Physics::CheckSphere({0, 0, -5}, 1.0f));

    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({2, 3, 0}, 0.5f, {0, -1, 0}, hit, 10.0f, Bit(kGrHitBoxes)));
    EXPECT_EQ(hit.collider, near->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 2.0f, 1e-2f);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-2f);
    EXPECT_FALSE(Physics::SphereCast({2, 3, 0}, 0.5f, {0, 1, 0}, hit, 10.0f));
    (void)far;
}

TEST_F(QueryTest, AHitBoxMovingByLittleStepsIsFoundWhereItIsNow) {
    // Each step it moves less than its broadphase bounds reach ahead, so the tree keeps its leaf:
    // overlap tests and casts must still go by where the box is now, not where it was.
    GameObject* arm = scene().CreateGameObject("Arm");
    auto* capsule = arm->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.2f);
    capsule->set_height(1.8f);
    arm->AddComponent<Rigidbody>()->set_isKinematic(true);
    Frames(1);
    RaycastHit hit;
    for (int step = 1; step <= 6; ++step) {
        const float x = 0.1f * static_cast<float>(step);
        arm->transform()->set_position({x, 0, 0});
        Frames(1);
        // Just inside the surface of the box where it is now, and well past where it was.
        EXPECT_EQ(Physics::OverlapSphere({x + 0.25f, 0, 0}, 0.06f).size(), 1u) << step;
        ASSERT_TRUE(Physics::SphereCast({x + 0.19f, 2, 0}, 0.03f, {0, -1, 0}, hit, 4.0f)) << step;
        EXPECT_EQ(hit.collider, capsule) << step;
    }
}

}  // namespace
}  // namespace engine::physics
