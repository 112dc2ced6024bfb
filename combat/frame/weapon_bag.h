#pragma once
// The soldier's three loadout bags (elements 1 to 4 of each: main, minor, melee, grenade; element 0
// unused), the bag in use, the in-match bag panel "BagUI" and a bot's random loadout.
//
// The panel: the bag buttons "BagUI/BAG n Button" preview their bag while the pointer or a finger
// is over them (their ButtonInput says so), and raise the confirm button "BagUI/BAG n Button (1)"
// that lies over them, whose click equips the bag; "BagUI/BAGEcsButton" closes the panel. While
// the panel is open the keys 1, 2 and 3 equip that bag and the cursor is free for the mouse.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace combat {

class Soldier;
class WeaponFrame;

class WeaponBAG final : public engine::ComponentT<WeaponBAG> {
  public:
    using Bag = std::array<std::string, 5>;

    int FrontBAG = 1;
    Bag BAG_1, BAG_2, BAG_3;
    engine::Handle<WeaponFrame> Weapon;
    engine::Handle<Soldier> Move;
    engine::Handle<engine::Transform> UI;
    engine::Handle<engine::GameObject> BagUI;
    engine::Handle<engine::ui::Button> BAGButton_1, BAGButton_2, BAGButton_3;
    engine::Handle<engine::ui::Button> HidBAGButton_1, HidBAGButton_2, HidBAGButton_3;
    engine::Handle<engine::ui::Button> BAGEcsButton;
    engine::Handle<engine::ui::Image> BAGMain, BAGMinor, BAGMelee, BAGGrenade;

    void Start() override;
    void Update() override;

    // The three bags from the stored loadout records (a bot's first bag: the default weapons), and
    // the bag in use (stored for the user, 1 for a bot; the record is written as 1 when missing).
    void Load(bool isPlayer);
    // The bag numbered `n` (1 to 3), or null.
    const Bag* BagAt(int n) const;
    // Pictures and button marks of the bag in use.
    void UpdateBAGImage();
    void DownBAG_1() { Equip(1); }
    void DownBAG_2() { Equip(2); }
    void DownBAG_3() { Equip(3); }
    void EcsButton();
    // Draws a bot's loadout into BAG_1.
    void BotStartRangeWeapon();

  private:
    void FindPanel();
    void Equip(int n);
    void ClosePanel();
    // The pictures of bag `n` (which slots: main, minor and grenade may be left as they are).
    void ShowPictures(int n, bool main, bool minor, bool grenade);
    void MarkButton(int n);
    engine::ui::Button* BagButton(int n) const;
    static bool PointerOver(engine::ui::Button* button);
    engine::ui::Button* ConfirmButton(int n) const;
    bool loaded_ = false;
    bool wired_ = false;
};

}  // namespace combat
