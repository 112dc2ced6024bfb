#pragma once
// The per-weapon record on a first-person weapon model, as far as the match uses it: movement
// and jump numbers, footstep interval, ammunition and the pickup dropped on death. Until the
// weapon catalogue exists every model carries the numbers of the default rifle.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace combat {

// The default weapon's numbers (what a model without an authored record moves with).
struct DefaultWeapon {
    static constexpr float kMoveSpeed = 3.6f;        // the soldier covers maxSpeed * 1.67 m/s
    static constexpr float kJumpHight = 7.5f;        // about 1.2 m with the soldier's gravity of 0.8
    static constexpr float kFootSoundSpeed = 0.38f;  // seconds between footsteps
    static constexpr float kWeaponFov = 60.0f;
    static constexpr std::int32_t kMaimAmmo = 30;
    static constexpr std::int32_t kMinorAmmo = 90;
};

class WeaponItme final : public engine::ComponentT<WeaponItme> {
  public:
    float MoveSpeed = DefaultWeapon::kMoveSpeed;
    float FootSoundSpeed = DefaultWeapon::kFootSoundSpeed;
    float JumpHight = DefaultWeapon::kJumpHight;
    float WeaponFov = DefaultWeapon::kWeaponFov;
    std::int32_t MaimAmmo = DefaultWeapon::kMaimAmmo;
    std::int32_t MinorAmmo = DefaultWeapon::kMinorAmmo;
    std::int32_t Hid_MaimAmmo = DefaultWeapon::kMaimAmmo;
    std::int32_t Hid_MinorAmmo = DefaultWeapon::kMinorAmmo;
    // The pickup left where the soldier dies (none until the pickups exist).
    engine::Handle<engine::GameObject> P_Model;

    // The model was made: its ammunition is the full load.
    void Awake() override {
        Hid_MaimAmmo = MaimAmmo;
        Hid_MinorAmmo = MinorAmmo;
    }
    // Refills the magazine and the reserve.
    void AddAmmo() {
        MaimAmmo = Hid_MaimAmmo;
        MinorAmmo = Hid_MinorAmmo;
    }
};

}  // namespace combat
