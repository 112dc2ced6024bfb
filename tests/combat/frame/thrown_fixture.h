#pragma once
// Grenades and pickups on the frame fixture: a floor to land on, low hit boxes that a pickup on
// the ground meets, and pooled grenades placed by hand.
#include <string>
#include <vector>

#include "combat/frame/hit_box.h"
#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "combat/thrown/grenade.h"
#include "combat/thrown/pickup.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/combat/frame/frame_fixture.h"

namespace combat_test {

class ThrownTest : public FrameTest {
  protected:
    // A flat square of ground `half` metres each way from the origin, its top at y = 0.
    void Floor(float half = 60.0f) {
        engine::GameObject* ground = scene().CreateGameObject("Ground");
        ground->transform()->set_position({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->set_size({half * 2, 1, half * 2});
    }
    // A hit box at the soldier's knees, as the soldier template's leg boxes are.
    static void AddLegs(combat::Soldier* soldier) {
        engine::GameObject* go =
            soldier->gameObject()->scene()->CreateGameObject("Legs", soldier->transform());
        go->set_tag("HitBox");
        go->set_layer(combat::HitLayerOf(soldier->PlayerCamp));
        go->transform()->set_localPosition({0, 0.45f, 0});
        go->AddComponent<engine::BoxCollider>()->set_size({0.5f, 0.9f, 0.4f});
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->set_isKinematic(true);
        body->set_useGravity(false);
        auto* box = go->AddComponent<combat::HitBox>();
        box->DeadAnimation = "Dead_Legs";
        box->Move = soldier;
    }
    // A grenade of `weapon` taken from the pool at `at`, thrown by `thrower`.
    combat::Grenade* Place(const std::string& weapon, const engine::Vector3& at, combat::Soldier* thrower) {
        engine::GameObject* templ = combat::PoolTemplates::Get(scene(), combat::ThrownTemplateName(weapon));
        engine::GameObject* go = combat::Pool::Instantiate_Pool(templ, at, engine::Quaternion::identity());
        auto* grenade = go ? go->GetComponent<combat::Grenade>() : nullptr;
        if (grenade && thrower) grenade->ShotPlayer = thrower->gameObject();
        return grenade;
    }
    // The grenades and pickups now out of the pool.
    std::vector<combat::Grenade*> Flying() { return scene().FindObjectsOfType<combat::Grenade>(); }
    std::vector<combat::WeaponQV*> Pickups() { return scene().FindObjectsOfType<combat::WeaponQV>(); }
    static bool Parked(const engine::Component* c) {
        return !c->gameObject()->activeSelf() && c->transform()->parent() == combat::Pool::_transfrom.get();
    }
};

}  // namespace combat_test
