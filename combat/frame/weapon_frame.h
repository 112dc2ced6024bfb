#pragma once
// The soldier's weapon frame, as far as the match drives it: the four weapon models of the
// loadout, which one is in hand and the switches between them, the trigger and reload flags the
// touch buttons set, the match-end rule (melee in hand), and the hand weapon's movement numbers
// copied into the soldier controller every frame. The firing routines, hits, kills, HUD and
// pickups are not here yet.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "combat/frame/weapon_bag.h"
#include "combat/frame/weapon_item.h"
#include "combat/seam/match.h"
#include "combat/seam/soldier.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace combat {

class WeaponFrame final : public engine::ComponentT<WeaponFrame> {
  public:
    // Weapon kinds of WeaponType.
    static constexpr std::uint8_t kNone = 0, kMain = 1, kMinor = 2, kMelee = 3, kGrenade = 4;
    // Where the right-hand bone of the body model is (the parent of the third-person models).
    static constexpr const char* kRightHandPath =
        "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/"
        "M-bone R UpperArm/M-bone R Forearm/M-bone R Hand";

    engine::Handle<Match> Game;
    std::string FrontWeaponName;
    std::uint8_t WeaponType = kNone;
    std::string FrontBagMain, FrontBagMinor, FrontBagMelee, FrontBagGrenade;
    engine::Handle<WeaponBAG> BAG;
    engine::Handle<engine::GameObject> FrontBagMainGameObject, FrontBagMinorGameObject,
        FrontBagMeleeGameObject, FrontBagGrenadeGameObject;
    engine::Handle<engine::GameObject> FrontBagMainGameObject_3P, FrontBagMinorGameObject_3P,
        FrontBagMeleeGameObject_3P, FrontBagGrenadeGameObject_3P;
    bool isEnd = false;
    std::uint8_t SelectA = 0, SelectB = 0;
    std::uint8_t ShotTimeA = 0;
    std::uint8_t isReloadTime = 0;
    std::uint8_t SetMelee_ = 0;
    bool isShot = false;
    bool isAWMShot = false;
    bool isReload = false;
    bool isSelectBAG = true;
    bool isInSetButton = false;
    std::uint8_t Sniper = 0;
    std::uint8_t ShotCD = 0;
    std::int32_t MainPlayerHitNum = 0;
    std::int32_t KillTargeet = 0;
    std::int32_t KillTargeetMax = 50;
    // Layers the shots and the name probe reach; the session adds the enemy's hit layer.
    int MarkRadial_Mask = 1 << 0 | 1 << 10;
    int MarkRadial_Mask_static = 1 << 0 | 1 << 10;
    // Origin and direction of shots.
    engine::Handle<engine::Transform> Muzzle;
    // The model templates by name (resources); empty: plain models with the default numbers.
    std::vector<std::string> WeaponPrefabs;

    // The record and the soldier of the model in hand.
    engine::Handle<combat::WeaponItme> WeaponItme;
    engine::Handle<Soldier> Move;
    // The weapon root (this object's transform).
    engine::Transform* _transfrom = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Creates the first- and third-person models of one weapon, both named `weapon_name`.
    void CreateWeapon(const std::string& weapon_name);
    // Finds the models again by the four loadout names and takes the starting weapon in hand.
    void FindWeapon();
    // Shows the model of the kind in WeaponType and hides the others.
    void WeaponHide();
    void Main_();
    void Minor_();
    void Melee_();
    void Grenade_();
    // Quick switch between the last two kinds.
    void SelectWeaponButton();
    void IsShotDown();
    void IsShotUp();
    void IsReloadDown() { isReload = true; }
    void IsReloadtUp() { isReload = false; }
    // Drops the weapon in hand (comes with the pickups).
    void G() {}
    // Puts the scope up (1) or down (0).
    void SniperType(int type) { Sniper = type == 0 ? 0 : 1; }

    // The first-person model of a kind, and the third-person one.
    engine::GameObject* ModelOf(std::uint8_t kind) const;
    engine::GameObject* Model3POf(std::uint8_t kind) const;
    // The loadout name of a kind.
    const std::string& NameOf(std::uint8_t kind) const;

    // Fields: "MarkRadial_Mask", "MarkRadial_Mask_static" (number or list of layers), "Muzzle"
    // (path), "WeaponPrefabs" (template names).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    bool IsPlayer() const;
    void Switch(std::uint8_t kind);
    engine::Transform* ThirdPersonParent() const;
    engine::GameObject* MakeModel(const std::string& name, bool thirdPerson, engine::Transform* parent);
    std::string Mode() const;
};

}  // namespace combat
