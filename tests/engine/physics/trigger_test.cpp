// Trigger contacts: enter, stay and exit across steps, their order, and their end when a collider
// is switched off or destroyed.
#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics {
namespace {

using Lines = std::vector<std::string>;

class TriggerTest : public PhysicsTest {
  protected:
    GameObject* Zone(const std::string& name, const Vector3& position, const Vector3& size) {
        GameObject* go = Box(name, position, size);
        go->GetComponent<BoxCollider>()->set_isTrigger(true);
        Log(go);
        return go;
    }
    // A soldier's hit box: a kinematic body moved by its transform.
    GameObject* HitBox(const std::string& name, const Vector3& position) {
        GameObject* go = Box(name, position, {0.5f, 0.5f, 0.5f}, 13, "HitBox");
        go->AddComponent<Rigidbody>()->set_isKinematic(true);
        Log(go);
        return go;
    }
    Lines Take() {
        Lines out = std::move(lines);
        lines.clear();
        return out;
    }
};

TEST_F(TriggerTest, EnterStayAndExitFollowTheSteps) {
    Zone("JumpPad", {0, 0, 0}, {2, 1, 2});
    GameObject* chest = HitBox("Chest", {-5, 0, 0});
    Frames(1);
    EXPECT_TRUE(Take().empty());

    chest->transform()->set_position({0, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"JumpPad enter Chest", "Chest enter JumpPad"}));
    Frames(2);
    EXPECT_EQ(Take(), (Lines{"JumpPad stay Chest", "Chest stay JumpPad", "JumpPad stay Chest",
                             "Chest stay JumpPad"}));
    chest->transform()->set_position({5, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"JumpPad exit Chest", "Chest exit JumpPad"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ExitsComeBeforeEntersAndPairsInCreationOrder) {
    Zone("ZoneA", {0, 0, 0}, {2, 2, 2});
    Zone("ZoneB", {10, 0, 0}, {2, 2, 2});
    GameObject* head = HitBox("Head", {10, 0, 0});
    GameObject* chest = HitBox("Chest", {0, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(),
              (Lines{"ZoneA enter Chest", "Chest enter ZoneA", "ZoneB enter Head", "Head enter ZoneB"}));

    // Both swap zones in one step.
    chest->transform()->set_position({10, 0, 0});
    head->transform()->set_position({0, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(),
              (Lines{"ZoneA exit Chest", "Chest exit ZoneA", "ZoneB exit Head", "Head exit ZoneB",
                     "ZoneA enter Head", "Head enter ZoneA", "ZoneB enter Chest", "Chest enter ZoneB"}));
}

TEST_F(TriggerTest, SwitchingOffOrDestroyingEndsTheContact) {
    GameObject* zone = Zone("BagZone", {0, 0, 0}, {4, 2, 4});
    GameObject* chest = HitBox("Chest", {0, 0, 0});
    GameObject* head = HitBox("Head", {1, 0, 0});
    Frames(2);
    Take();

    // Switched off: both sides hear of it at the next step.
    chest->GetComponent<BoxCollider>()->set_enabled(false);
    Frames(1);
    EXPECT_EQ(Take(),
              (Lines{"BagZone exit Chest", "Chest exit BagZone", "BagZone stay Head", "Head stay BagZone"}));
    chest->GetComponent<BoxCollider>()->set_enabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"BagZone enter Chest", "Chest enter BagZone", "BagZone stay Head",
                             "Head stay BagZone"}));

    // Destroyed: the zone hears of it at once, with a pointer it can still read.
    Destroy(head);
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"BagZone stay Chest", "Chest stay BagZone", "BagZone stay Head",
                             "Head stay BagZone", "BagZone exit Head"}));
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"BagZone stay Chest", "Chest stay BagZone"}));

    // A whole object switched off: its own components are not called any more.
    zone->SetActive(false);
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Chest exit BagZone"}));
    // Switched off and then destroyed before the next step: the exit still arrives, at once.
    zone->SetActive(true);
    Frames(1);
    Take();
    chest->GetComponent<BoxCollider>()->set_enabled(false);
    scene().DestroyImmediate(chest);
    EXPECT_EQ(Take(), (Lines{"BagZone exit Chest"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, ContactsNeedABodyAndReachTheBodysObject) {
    // Two static triggers never touch.
    Zone("ZoneA", {0, 0, 0}, {2, 2, 2});
    Zone("ZoneB", {0.5f, 0, 0}, {2, 2, 2});
    Frames(1);
    EXPECT_TRUE(Take().empty());

    // A grenade: the moving body on the root, the blast sphere on a child.
    GameObject* grenade = scene().CreateGameObject("Grenade");
    grenade->transform()->set_position({20, 0, 0});
    auto* body = grenade->AddComponent<Rigidbody>();
    body->set_useGravity(false);
    Log(grenade);
    GameObject* range = scene().CreateGameObject("Range", grenade->transform());
    range->AddComponent<SphereCollider>()->set_radius(2.0f);
    range->GetComponent<SphereCollider>()->set_isTrigger(true);
    HitBox("Chest", {21, 0, 0});
    Frames(1);
    EXPECT_EQ(range->GetComponent<Collider>()->attachedRigidbody(), body);
    EXPECT_EQ(Take(), (Lines{"Grenade enter Chest", "Chest enter Range"}));
}

// Hit boxes, the level and controllers never pair among themselves, only with triggers and moving
// bodies: whichever side moves after both rested a long while, they still meet.
TEST_F(TriggerTest, RestingHitBoxesAndTriggersMeetWhicheverSideMoves) {
    Box("Crate", {0, -1, 0}, {1, 1, 1});
    GameObject* chest = HitBox("Chest", {0, 0.25f, 0});
    GameObject* head = HitBox("Head", {0, 0.8f, 0});
    GameObject* pad = Zone("Pad", {10, 0.5f, 0}, {2, 1, 2});
    GameObject* blast = scene().CreateGameObject("Blast");
    blast->transform()->set_position({-10, 0.5f, 0});
    blast->AddComponent<Rigidbody>()->set_isKinematic(true);
    blast->AddComponent<SphereCollider>()->set_radius(1.5f);
    blast->GetComponent<SphereCollider>()->set_isTrigger(true);
    Log(blast);
    Frames(10);
    EXPECT_TRUE(Take().empty()) << "hit boxes touching each other and the crate make no contacts";

    // The trigger moves onto still boxes and the level.
    blast->transform()->set_position({0, 0.5f, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Blast enter Crate", "Chest enter Blast", "Blast enter Chest",
                             "Head enter Blast", "Blast enter Head"}));
    blast->transform()->set_position({-10, 0.5f, 0});
    Frames(10);
    Take();

    // A still box moves into a still trigger, and out again.
    head->transform()->set_position({10, 0.5f, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Head enter Pad", "Pad enter Head"}));
    head->transform()->set_position({0, 0.8f, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Head exit Pad", "Pad exit Head"}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0.8f, 0}, 0.1f).size(), 1u) << "the head, back at its place";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, 10, 1 << 13));
    EXPECT_EQ(hit.collider->gameObject(), head);
    Frames(5);
    chest->transform()->set_position({10, 0.5f, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Chest enter Pad", "Pad enter Chest"}));
    (void)pad;
}

// A grenade thrown at a soldier lands on its hit box rather than passing through it.
TEST_F(TriggerTest, AMovingBodyLandsOnAHitBox) {
    GameObject* chest = HitBox("Chest", {0, 0, 0});
    Frames(5);
    GameObject* grenade = scene().CreateGameObject("Grenade");
    grenade->transform()->set_position({0, 1.5f, 0});
    grenade->AddComponent<Rigidbody>();
    grenade->AddComponent<SphereCollider>()->set_radius(0.1f);
    Frames(60);
    EXPECT_NEAR(grenade->transform()->position().y, 0.35f, 0.05f) << "resting on the box's top face";
    (void)chest;
}

TEST_F(TriggerTest, CollisionMatrixKeepsLayersApart) {
    GameObject* zone = Zone("Pad", {0, 0, 0}, {2, 2, 2});
    zone->set_layer(20);
    HitBox("Chest", {0, 0, 0});
    Physics::IgnoreLayerCollision(13, 20);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(20, 13));
    Frames(2);
    EXPECT_TRUE(Take().empty());
    Physics::IgnoreLayerCollision(20, 13, false);
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Pad enter Chest", "Chest enter Pad"}));
}

TEST_F(TriggerTest, ControllerWalkingOntoAPadEntersIt) {
    Floor();
    Zone("JumpPad", {3, 0.25f, 0}, {1, 0.5f, 1});
    GameObject* soldier = scene().CreateGameObject("Soldier");
    soldier->transform()->set_position({0, 1.1f, 0});
    auto* cc = soldier->AddComponent<CharacterController>();
    Log(soldier);
    for (int i = 0; i < 30; ++i) {
        cc->Move({0.2f, -0.05f, 0});
        Frames(1);
    }
    Lines pad;
    for (const std::string& l : Take())
        if (l.find(" hit ") == std::string::npos && l.find(" stay ") == std::string::npos) pad.push_back(l);
    EXPECT_EQ(pad, (Lines{"JumpPad enter Soldier", "Soldier enter JumpPad", "JumpPad exit Soldier",
                          "Soldier exit JumpPad"}));
}

TEST_F(TriggerTest, StaysReachAListenerThatComesWhileTheContactLasts) {
    // Nobody listens at first: the contact is kept all the same.
    GameObject* zone = Box("Pad", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    GameObject* chest = Box("Chest", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 13, "HitBox");
    chest->AddComponent<Rigidbody>()->set_isKinematic(true);
    Frames(3);
    EXPECT_TRUE(Take().empty());
    ContactLog* log = Log(zone);
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Pad stay Chest"}));
    Destroy(log);  // at the end of the frame
    Frames(1);
    Take();
    Frames(2);
    EXPECT_TRUE(Take().empty());
    Log(chest);
    chest->transform()->set_position({5, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"Chest exit Pad"}));
}

}  // namespace
}  // namespace engine::physics
