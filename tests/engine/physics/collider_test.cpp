// Colliders changed at run time, read from scene files, and the world across scene loads.
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ColliderTest : public PhysicsTest {};

TEST_F(ColliderTest, SizeChangesTakeEffectAtOnce) {
    // Knife mode widens every capsule hit box 2.5 times.
    GameObject* arm = scene().CreateGameObject("Arm");
    arm->set_tag("HitBox");
    arm->transform()->set_position({0, 1, 0});
    auto* capsule = arm->AddComponent<CapsuleCollider>();
    capsule->set_radius(0.1f);
    capsule->set_height(0.8f);
    Physics::SyncTransforms();
    // The ray runs along z at x = 0.2 and misses a capsule of radius 0.1 centred on x = 0.
    EXPECT_FALSE(Physics::Raycast({0.2f, 1, -5}, {0, 0, 1}));
    EXPECT_NEAR(capsule->bounds().size().x, 0.2f, 1e-4f);

    // The radius grows from 0.1 to 0.25, which now covers the ray at x = 0.2. There is no
    // SyncTransforms before the next cast: a change of shape has to reach the world by itself.
    capsule->set_radius(capsule->radius() * 2.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.tag(), "HitBox");
    EXPECT_NEAR(capsule->bounds().size().x, 0.5f, 1e-4f);
    EXPECT_NEAR(capsule->bounds().size().y, 0.8f, 1e-4f);

    // Lying along x, the same capsule is as long as it was tall.
    capsule->set_direction(0);
    EXPECT_NEAR(capsule->bounds().size().x, 0.8f, 1e-4f);

    GameObject* crate = Box("Crate", {5, 0, 0}, {1, 1, 1});
    auto* box = crate->GetComponent<BoxCollider>();
    // Moving the centre is a change to the collider too, so the bounds follow at once. The scale
    // below belongs to the transform and is synced before it is checked.
    box->set_center({0, 2, 0});
    EXPECT_NEAR(box->bounds().center.y, 2.0f, 1e-4f);
    crate->transform()->set_localScale({2, 1, 1});
    Physics::SyncTransforms();
    EXPECT_NEAR(box->bounds().size().x, 2.0f, 1e-4f);
}

TEST_F(ColliderTest, ColliderMovedUnderARigidBodyMovesWithIt) {
    GameObject* crate = scene().CreateGameObject("Crate");
    crate->transform()->set_position({0, 5, 0});
    auto* body = crate->AddComponent<Rigidbody>();
    // Without gravity the body stays at y = 5, where the ray below looks for it, and moves along z
    // alone.
    body->set_useGravity(false);
    GameObject* handle = Box("Handle", {0, 5, 0}, {0.4f, 0.4f, 0.4f});
    EXPECT_EQ(handle->GetComponent<Collider>()->attachedRigidbody(), nullptr);

    // Attaching the handle to the crate has to give it the crate's body on the next sync, although
    // the collider was made while it stood alone.
    handle->transform()->SetParent(crate->transform());
    Physics::SyncTransforms();
    EXPECT_EQ(handle->GetComponent<Collider>()->attachedRigidbody(), body);
    body->set_velocity({0, 0, 5});
    Frames(10);
    // 10 frames at 5 units a second come to 1 unit, so a frame here is one step of 0.02 seconds.
    EXPECT_NEAR(handle->transform()->position().z, 1.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 10}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.transform(), crate->transform()) << "a hit on a body's collider names the body";
    // The handle's centre is at z = 1 and its half size is 0.2; the ray comes from z = 10 and
    // meets the face at 1.2.
    EXPECT_NEAR(hit.point.z, 1.2f, 1e-3f);
}

TEST_F(ColliderTest, ReadsItsFieldsFromSceneFiles) {
    // The scene is laid out so that the casts at the end tell the objects apart. The deck's top
    // lies at -0.2 + 0.2 = 0, and the ramp is one triangle rising from y = 0 at z = 0 to y = 1 at
    // z = 4.
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "Map",
      "objects": [
        {"name": "Deck", "tag": "Map_Metal", "position": [0, -0.2, 0],
         "components": [{"type": "BoxCollider", "size": [20, 0.4, 20]}]},
        {"name": "Ramp", "components": [{"type": "MeshCollider",
            "positions": [[0, 0, 0], [0, 1, 4], [4, 1, 4]], "indices": [0, 1, 2]}]},
        {"name": "Soldier", "position": [0, 2, 0], "components": [
          {"type": "CharacterController", "height": 2.05, "radius": 0.4, "center": [0, 0.1, 0], "stepOffset": 0.35},
          {"type": "CapsuleCollider", "isTrigger": true, "radius": 3, "height": 1, "direction": 2}]},
        {"name": "Grenade", "position": [3, 5, 0], "components": [
          {"type": "SphereCollider", "radius": 0.1},
          {"type": "Rigidbody", "mass": 0.4, "drag": 0.5, "useGravity": true,
           "constraints": ["FreezeRotationX", "FreezeRotationZ"]}]}
      ]})");
    ASSERT_TRUE(LoadSceneJson(doc, scene()));
    GameObject* soldier = scene().Find("Soldier");
    ASSERT_NE(soldier, nullptr);
    auto* cc = soldier->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->height(), 2.05f);
    EXPECT_FLOAT_EQ(cc->radius(), 0.4f);
    EXPECT_FLOAT_EQ(cc->stepOffset(), 0.35f);
    auto* sight = soldier->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(sight->isTrigger());
    EXPECT_EQ(sight->direction(), 2);
    auto* rb = scene().Find("Grenade")->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 0.4f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_EQ(rb->constraints(),
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);

    nlohmann::json back;
    rb->Serialize(back);
    // The file names the constraints in words, but they are written back as one number with a bit
    // for each flag.
    EXPECT_EQ(back["constraints"], 16 + 64);

    Physics::SyncTransforms();
    RaycastHit hit;
    // At x = 3, z = 3.5 the ray comes down inside the triangle, whose height there is 3.5 / 4 =
    // 0.875, so the ramp is met before the deck. The second ray, at x = 8, is beyond the ramp and
    // finds the deck.
    ASSERT_TRUE(Physics::Raycast({3, 10, 3.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ramp");
    ASSERT_TRUE(Physics::Raycast({8, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.tag(), "Map_Metal");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
}

TEST_F(ColliderTest, BadFieldsKeepTheDefaultsAndSaySo) {
    // Created before the load, so that it is listening when the messages are written.
    LogCapture log;
    nlohmann::json doc = nlohmann::json::parse(R"({
      "objects": [
        {"name": "Broken", "components": [
          {"type": "Rigidbody", "mass": -3, "constraints": ["FreezeEverything"]},
          {"type": "MeshCollider", "positions": [[0, 0]], "indices": [0, 1, 2]},
          {"type": "CapsuleCollider", "direction": 7}]},
        {"name": "Holey", "components": [
          {"type": "MeshCollider", "positions": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 9, 0, 1, 2]}]}
      ]})");
    // Bad fields do not fail the load: the scene still comes up, with a log message for each
    // problem checked below.
    ASSERT_TRUE(LoadSceneJson(doc, scene()));
    GameObject* broken = scene().Find("Broken");
    EXPECT_FLOAT_EQ(broken->GetComponent<Rigidbody>()->mass(), 1.0f);
    EXPECT_EQ(broken->GetComponent<CapsuleCollider>()->direction(), 1);
    // A point with two numbers instead of three spoils the whole mesh, so the collider is left
    // without one. A wrong index costs less: see the second object, where just the triangle naming
    // vertex 9 is dropped.
    EXPECT_EQ(broken->GetComponent<MeshCollider>()->sharedMesh(), nullptr);
    EXPECT_TRUE(log.Contains("mass must be above 0"));
    EXPECT_TRUE(log.Contains("FreezeEverything"));
    EXPECT_TRUE(log.Contains("do not make a mesh"));
    EXPECT_TRUE(log.Contains("triangles name missing vertices"));
    // The good triangle of the holey mesh still stands.
    Physics::SyncTransforms();
    // The point x = 0.2, z = 0.2 lies inside the remaining triangle, whose corners are at (0, 0),
    // (1, 0) and (0, 1) seen from above.
    EXPECT_TRUE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
    Frames(3);  // and the world steps with all of it
}

TEST_F(ColliderTest, SceneLoadEmptiesTheWorldButKeepsPersistentObjects) {
    Engine& e = Engine::Get();
    e.RegisterSceneSource("Next", [](Scene& s) {
        GameObject* go = s.CreateGameObject("NewWall");
        go->AddComponent<BoxCollider>();
        return true;
    });
    // The two boxes stand on opposite sides of the origin, so that a cast in either direction
    // tells which one is still there. The server has to be marked persistent before the load.
    Box("OldWall", {0, 0, 5}, {1, 1, 1});
    GameObject* server = Box("Server", {0, 0, -5}, {1, 1, 1});
    DontDestroyOnLoad(server);
    PhysicsSystem* system = e.GetSystem<PhysicsSystem>();
    ASSERT_EQ(system->colliderCount(), 2);

    ASSERT_TRUE(e.LoadSceneNow("Next"));
    // The count is 2 again but made up differently: the old wall has gone and the new one has
    // come. The casts below prove which ones they are.
    EXPECT_EQ(system->colliderCount(), 2);
    Physics::SyncTransforms();
    // The ray starts in the middle of the new wall, which does not count as a hit, so a hit here
    // could come from the old wall alone.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 10.0f));
    EXPECT_TRUE(Physics::Raycast({0, 0, -2}, {0, 0, 1}, 10.0f)) << "the new scene's box at the origin";
}

TEST_F(ColliderTest, ComponentsMadeBeforeThePhysicsSystemJoinIt) {
    // Throws away the engine that the fixture prepared, so that the box is created while no
    // physics system exists.
    Engine::Reset();
    Box("Early", {0, 0, 5}, {1, 1, 1});
    // With no system a cast finds nothing instead of failing. Install then has to pick up the
    // collider that was there before it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    Install();
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(ComponentRegistry::Get().Has("CharacterController"));
}

// The world's colliders are the enabled ones of active objects, in creation order, whatever
// was switched off, back on or destroyed on the way.
TEST_F(ColliderTest, TheWorldListsTheEnabledCollidersOfActiveObjectsInCreationOrder) {
    Box("A", {0, 0, 0}, {1, 1, 1});
    GameObject* b = Box("B", {3, 0, 0}, {1, 1, 1});
    GameObject* c = Box("C", {6, 0, 0}, {1, 1, 1});
    GameObject* d = Box("D", {9, 0, 0}, {1, 1, 1});
    // Joins the owners' names in the order the world lists them, so one string checks both
    // membership and order.
    const auto names = [] {
        std::string out;
        for (const Collider* collider : Physics::Colliders()) out += collider->gameObject()->name();
        return out;
    };
    EXPECT_EQ(names(), "ABCD");
    // Three different ways out of the world: an inactive object, a disabled component and a
    // destroyed object.
    b->SetActive(false);
    c->GetComponent<BoxCollider>()->set_enabled(false);
    scene().DestroyImmediate(d);
    EXPECT_EQ(names(), "A");
    // C comes back before B, yet B is expected ahead of it. The place in the list follows
    // creation, not the moment of switching on.
    c->GetComponent<BoxCollider>()->set_enabled(true);
    b->SetActive(true);
    EXPECT_EQ(names(), "ABC");
}

}  // namespace
}  // namespace engine::physics
