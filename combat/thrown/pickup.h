#pragma once
// Dropped main and minor weapons: the pickup (the P_Model of a main or minor weapon) that a soldier
// missing that kind of weapon takes by walking over it, and the drop of a dying soldier.
//
// Each time a pickup leaves the pool it is flying (`isStart` false) and will disappear; the first
// solid contact lands it. Ten seconds after it left the pool it goes back, unless it was dropped not
// to disappear (`isDis` false: a death in the bomb mode). While landed, a hit box of a soldier whose
// slot of that kind is empty takes it: the soldier's hidden model of that weapon comes back in hand
// when it has one (the weapon it dropped itself), else a new model replaces the hidden one; the
// weapon takes the pickup's ammunition. A pickup that falls out of the map goes back at once.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "combat/seam/soldier.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"

namespace engine {
class GameObject;
}

namespace combat {

class Soldier;
class WeaponFrame;

class WeaponQV final : public engine::ComponentT<WeaponQV> {
  public:
    static constexpr float kLifetime = 10.0f;

    std::uint8_t WeaponType = 1;  // 1 main, 2 minor
    std::string WeaponName;
    std::int32_t MainAmmo = 0;
    std::int32_t MinorAmmo = 0;
    bool isStart = false;
    bool isDis = true;  // goes back to the pool after its lifetime

    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Hands the weapon to `soldier` when its slot of this kind is empty; whether it did.
    bool GiveTo(Soldier& soldier);

    // Fields: "WeaponType" (1 main, 2 minor; without it the catalogue's kind of "WeaponName"),
    // "WeaponName".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

  private:
    engine::Task Expire();
    void TakeModel(WeaponFrame& frame);

    float lowestPoint_ = 0.0f;
};

// Takes the pickup out of the pool and gives it the dropped weapon's ammunition; the pickup, or
// null (logged) without a template.
engine::GameObject* DropWeaponPickup(const DroppedWeapon& dropped);

}  // namespace combat
