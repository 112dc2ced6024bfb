#pragma once
// One entry of the lobby's weapon, model and item lists. Its object is named after the item,
// which is also its ownership record. It shows itself only while the item is owned, wears its
// price badges and durability, equips or selects on a tap, repairs GP weapons and destroys items.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "frontend/inventory.h"

namespace frontend {

class House;

class HouseItme final : public engine::ComponentT<HouseItme> {
  public:
    bool isfreeall = false;
    HouseItmeType Type = HouseItmeType::Main;
    std::string PlayerType = "Man";  // "Man" / "Woman": the gender of a soldier model
    bool isGP = false;
    bool isRZ = false;
    std::int32_t WeaponHP = 0;
    bool isVVIP = false;
    engine::Handle<engine::GameObject> GP, RZ, VVIP;
    engine::Handle<engine::ui::Text> WeaponHPText, WeaponNameText;
    engine::Handle<engine::ui::Image> BackGroundImage;
    std::vector<std::string> BackGroundSPR;        // 0: GP entries, 1: RZ entries
    engine::Handle<engine::ui::Image> WeaponHPUI;  // durability bar; on model entries the selection mark
    engine::Handle<engine::ui::Image> Icon;
    engine::Handle<engine::GameObject> RepairButton;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Reads the record again and shows what it finds.
    void Refresh();
    // A tap on the entry.
    void Click();
    void DestroyWeapon();
    void GPRepairWeapon();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    House* house() const;
    void ShowBadges();
    void ShowSelection();
    bool started_ = false;
};

}  // namespace frontend
