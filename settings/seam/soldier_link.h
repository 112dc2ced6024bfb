#pragma once
// The match as the settings screens see it. The options panel, the assist panel and the touch-layout
// editor sit on the user's soldier and change its controller, its weapon logic and the session, but
// settings/ stands below the match and never includes it: match/ fills this view (one per soldier,
// made by the factory it installs) and answers it.
//
// What crosses, settings to match (written):
//   - the soldier controller: the in-match menu closed and the look control given back (`EcsUI`,
//     `isBanMouse`), `is3P`, `mouseSense`, `mouseSense_1`, `isFly`; the controller switched off
//     while the layout editor runs;
//   - the weapon logic: `isShotMark`, `isEnemyName`, `CrossHairType`, `CrossHairColour`,
//     `isNoRecoil`, `isAutoShoot`, `MarkRadial_Mask`, `isInSetButton`, switched off while editing;
//     the numbers of the weapon model in hand (HandStat);
//   - the aim assist's `MarkRadial_Mask_static`; the session's `is杀敌震动`;
//   - a bot's `isEspBox` and `isAIStop`.
// Match to settings (read): the HUD root `UI`, `fpCam`, the weapon root (`Weapon`'s transform),
// `isPlayer`, `is3P`, the weapon kind in hand (`WeaponType`), the two shot masks.
#include <functional>
#include <memory>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace settings {

// Numbers of the weapon model in hand that the assist panel overwrites (WeaponItme fields).
enum class HandStat {
    MainDamage,
    KinfeDamage,
    MaimAmmo,
    Hid_MaimAmmo,
    MinorAmmo,
    Hid_MinorAmmo,
    ShotTime,
    PrefireSpeed,
    FireAniSpeed,
    SelectSpeed,
    ReloadSpeed,
    RunAniSpeed,
    Melee_Bigshot_Speed,
    Melee_Combo1_Speed,
    Melee_Combo2_Speed,
};

inline constexpr int kGrenadeWeaponType = 4;

// What the soldier and its weapon logic hold now (reports and tests read it).
struct AppliedSettings {
    bool is3P = false;
    float mouseSense = 0, mouseSense_1 = 0;
    bool isShotMark = false, isEnemyName = false, isFly = false;
    int CrossHairType = 0, CrossHairColour = 0;
    bool isNoRecoil = false, isAutoShoot = false, isInSetButton = false;
    bool is杀敌震动 = false;
};

class SoldierLink {
  public:
    virtual ~SoldierLink() = default;

    // The soldier controller.
    virtual bool IsUser() const = 0;
    virtual engine::Transform* HudRoot() const = 0;
    virtual engine::Transform* ViewPivot() const = 0;
    virtual engine::Transform* WeaponRoot() const = 0;
    virtual void CloseMenu() = 0;
    virtual bool ThirdPerson() const = 0;
    virtual void SetThirdPerson(bool on) = 0;
    virtual void SetLookSpeed(float sense) = 0;
    virtual void SetScopedLookSpeed(float sense) = 0;
    virtual void SetFly(bool on) = 0;
    // Movement, looking and firing off (and `isInSetButton` set) while the layout editor runs.
    virtual void SetEditing(bool editing) = 0;

    // The weapon logic.
    virtual void SetShotMark(bool on) = 0;
    virtual void SetEnemyName(bool on) = 0;
    virtual void SetCrossHairType(int type) = 0;
    virtual void SetCrossHairColour(int colour) = 0;
    virtual void SetNoRecoil(bool on) = 0;
    virtual void SetAutoShoot(bool on) = 0;
    virtual int ShotMask() const = 0;
    virtual void SetShotMask(int mask) = 0;
    virtual int AimAssistMask() const = 0;
    virtual void SetAimAssistMask(int mask) = 0;
    virtual int WeaponType() const = 0;
    // False when no weapon model is in hand.
    virtual bool SetHandStat(HandStat stat, double value) = 0;

    // The session and the other soldiers (objects tagged "AIEnemy" / "AITeam").
    virtual void SetKillVibration(bool on) = 0;
    virtual void SetEspBox(engine::GameObject* bot, bool on) = 0;
    virtual void SetAIStop(engine::GameObject* bot, bool on) = 0;

    virtual AppliedSettings Applied() const = 0;
};

using SoldierLinkFactory = std::function<std::unique_ptr<SoldierLink>(engine::GameObject* soldier)>;

// The match installs how a soldier object is seen; null until it does.
void SetSoldierLinkFactory(SoldierLinkFactory factory);
std::unique_ptr<SoldierLink> LinkSoldier(engine::GameObject* soldier);

}  // namespace settings
