#pragma once
// The soldier's weapon frame: the four weapon models of the loadout, which one is in hand and the
// switches between them, the per-frame control (the firing routine of the weapon in hand, chosen
// once per switch from the catalogue), the hit tests, the kills and the combat HUD of the user.
//
// Order of one frame (Update): match end forces the melee weapon; the user's name probe; the
// scope toggle of a scoped rifle; the open-bag button; the damage arrow; models found again if
// the main one was destroyed; the routine of the weapon in hand; trigger released below 1 HP; the
// kill-streak timer; the user's crosshair, recoil recovery and hit flash; ShotCD cleared while
// the trigger is up.
//
// Everything that touches the HUD runs for the user only (`Move->isPlayer`); a bot's
// first-person models sit far out of sight. HUD widgets and clip states are looked up when the
// frame starts or the weapon changes, never per frame.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "combat/catalogue/catalogue.h"
#include "combat/frame/frame_hud.h"
#include "combat/frame/weapon_bag.h"
#include "combat/frame/weapon_clips.h"
#include "combat/frame/weapon_item.h"
#include "combat/seam/match.h"
#include "combat/seam/soldier.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/ui/sprite.h"

namespace engine {
struct RaycastHit;
namespace audio {
class AudioSource;
}
namespace render {
class Billboard;
class Camera;
}  // namespace render
}  // namespace engine

namespace combat {

class Grenade;
class HitBox;
class KillRecord;

class WeaponFrame final : public engine::ComponentT<WeaponFrame> {
  public:
    // Weapon kinds of WeaponType.
    static constexpr std::uint8_t kNone = 0, kMain = 1, kMinor = 2, kMelee = 3, kGrenade = 4;
    // Where the right-hand bone of the body model is (the parent of the third-person models).
    static constexpr const char* kRightHandPath =
        "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/"
        "M-bone R UpperArm/M-bone R Forearm/M-bone R Hand";
    static constexpr std::int32_t kDefaultKillLimit = 50;
    // Hits the user's soldier may take in one life before its health counts as tampered with.
    static constexpr std::int32_t kTamperHits = 400;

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
    engine::Handle<engine::GameObject> GunFireMainGameObject_3P, GunFireMinorGameObject_3P;
    std::uint8_t SelectA = 0, SelectB = 0;
    std::uint8_t ShotTimeA = 0, ShotTimeB = 0;
    std::uint8_t isReloadTime = 0;
    std::uint8_t SetMelee_ = 0;
    bool isShot = false;
    bool isAWMShot = false;
    bool isReload = false;
    bool isSelectBAG = true;
    bool isShotMark = true;
    bool isEnemyName = true;
    bool isInSetButton = false;
    float ShotTime = 0.0f;
    float KillTime = 0.0f;
    std::int32_t KillNumber = 0;
    std::uint8_t Killbyte = 0;
    std::int32_t KillNumber10 = 0;
    std::int32_t HandType = 0;
    engine::Handle<engine::Transform> DamageRotateTransfrom;
    std::uint8_t CrossHairByte = 0, MaxCrossHairByte = 0;
    std::uint8_t Sniper = 0;
    std::uint8_t CrossHairRedByte = 50;
    float BallisticCamera = 0.0f;
    std::uint8_t CrossHairType = 0;
    // The stored crosshair colour (准星颜色, 0 to 2), read when the frame starts; the options panel
    // sets it with the record, so the frame never reads the store per frame.
    std::int32_t CrossHairColour = 0;
    engine::Handle<Soldier> test_0;
    engine::Handle<HitBox> test_1;
    std::uint8_t ShotCD = 0;
    bool isNoRecoil = false;
    bool isAutoShoot = false;
    std::int32_t MainPlayerHitNum = 0;
    std::int32_t KillTargeet = 0;
    std::int32_t KillTargeetMax = kDefaultKillLimit;

    // Authored references (the soldier template, or content/weapons/frame/WeaponFrame.json where it is
    // silent).
    std::vector<std::string> WeaponPrefabs;  // model templates by name; entry 0 is the fallback
    std::vector<engine::ui::SpriteRef> KillIconSpr, KillDisplaySpr, FireSpr_1P_001, FireSpr_1P_002,
        CrossHairSpr_0, CrossHairSpr_1, CrossHairSpr_2, SniperTypes;
    engine::ui::SpriteRef NullSelectImage, MeleeType_0, MeleeType_1;
    engine::Handle<engine::GameObject> KillRecordItme, KillDisplayItme, ShotRadialModel;
    std::vector<engine::Handle<engine::GameObject>> MarkPrefabs;  // metal, wood, plain, slash
    engine::Handle<engine::GameObject> HitFx;
    // Layers the shots and the name probe reach; the session adds the enemy's hit layer.
    int MarkRadial_Mask = 1 << 0 | 1 << 10;
    int MarkRadial_Mask_static = 1 << 0 | 1 << 10;
    engine::Handle<engine::Transform> Muzzle, Muzzle_static;
    engine::Handle<engine::render::Camera> SceneMainCamera, WeaponCamera, SceneMainCameraTS;
    engine::Handle<engine::audio::AudioSource> WeaponSound, WeaponSound_1;
    std::vector<engine::audio::ClipPtr> KinfeHitClip;  // plain, wood, metal, flesh

    // The record and the soldier of the model in hand.
    engine::Handle<combat::WeaponItme> WeaponItme;
    engine::Handle<Soldier> Move;
    // The weapon root (this object's transform).
    engine::Transform* _transfrom = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- Loadout, drawing and switching ----
    // Creates the first- and third-person models of one weapon, both named `weapon_name`.
    void CreateWeapon(const std::string& weapon_name);
    // Finds the models again by the four loadout names and takes the starting weapon in hand.
    void FindWeapon();
    // Shows the model of the kind in WeaponType and hides the others, with all a switch brings.
    void WeaponHide();
    void Main_();
    void Minor_();
    void Melee_();
    void Grenade_();
    // Quick switch between the last two kinds.
    void SelectWeaponButton();
    // Toggles the melee style (light combo / heavy attack).
    void Melee0();
    void IsShotDown();
    void IsShotUp();
    void IsReloadDown() { isReload = true; }
    void IsReloadtUp() { isReload = false; }
    // Drops the main or minor weapon in hand.
    void G();
    // Shows the arms that match the soldier's gender and team.
    void PlayerHnad();
    // Runs the firing routine of the weapon in hand.
    void WeaponNameHide();

    // ---- Firing routines ----
    void M16();
    void 征服者();
    void AWM();
    void XM1014();
    void 沙漠之鹰();
    void KNIFE();
    void Grenade();
    // Shows the muzzle flash with a random picture of `Type` for a moment.
    engine::Task Gun_Fire(const std::vector<engine::ui::SpriteRef>* Type);
    void ShotBallistic();
    void ShotBallisticAWM();

    // ---- Hit tests ----
    void HitRadial(int B);
    void 征服者HitRadial(int B);
    // One shotgun pellet: the victim's HP after the hit, or 0 when it hit no soldier.
    std::int32_t XM1014HitRadial();
    void MeleeRadial();

    // ---- Kills ----
    // Credits a kill of `Player` through box `H` when its HP is at 0 or below.
    void PlayerDeath(Soldier* Player, HitBox* H);
    // Credits the kill of `victim` by `grenade`, thrown by this frame's soldier: the feed row, the
    // streak, the camp score and the user's kill-count icon; no vibration, no stored statistics,
    // no per-life limit and no death screen.
    void GrenadeKill(Soldier* victim, combat::Grenade& grenade);
    // Writes a hit by this frame's soldier ("hit", `damage` through `part`) or a kill it was
    // credited with ("kill") into the match's combat log.
    void RecordCombat(const char* kind, const Soldier* victim, const std::string& weapon,
                      const std::string& part, std::int32_t damage) const;

    // ---- Combat HUD (user only) ----
    void Cross_Hair_Update();
    void CrossHairRed();
    void NameRadial();
    // 0 scope down, 1 up, 2 strong zoom.
    void SniperType(int type);
    void DamageRotate();

    // The first-person model of a kind, and the third-person one.
    engine::GameObject* ModelOf(std::uint8_t kind) const;
    engine::GameObject* Model3POf(std::uint8_t kind) const;
    // The loadout name of a kind.
    const std::string& NameOf(std::uint8_t kind) const;
    // The catalogue's routine for the weapon in hand, or null when none serves it.
    const CatalogueEntry* HandEntry() const { return hand_.entry; }
    // The cached HUD of the user's frame (empty for a bot).
    const FrameHud& Hud() const { return hud_; }

    // Fields: "MarkRadial_Mask", "MarkRadial_Mask_static" (number or list of layers); "Muzzle",
    // "Muzzle_static", "SceneMainCamera", "WeaponCamera", "WeaponSound", "WeaponSound_1",
    // "HitFx" (paths); "WeaponPrefabs" (template names); the picture lists and pictures, the
    // pool templates ("KillRecordItme", "KillDisplayItme", "MarkPrefabs", "ShotRadialModel") and
    // "KinfeHitClip" (sound names) as content/weapons/frame/WeaponFrame.json lists them.
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // The weapon in hand as the routines use it, resolved once per switch.
    struct Hand {
        const CatalogueEntry* entry = nullptr;  // null: not in the catalogue, never served
        bool servable = false;                  // the routine's kind is the kind in hand
        WeaponClips clips;
    };

    bool IsPlayer() const;
    bool Moving(bool withKeys) const;
    bool FreeToMove(bool withKeys) const;
    void Switch(std::uint8_t kind);
    void ResolveHand();
    void ReadAuthoredDefaults(engine::SceneLoadContext& ctx);
    void LoadLoadoutNames();
    void PlaceWeaponRoot();
    void FindHudOfUser();
    engine::Transform* ThirdPersonParent() const;
    engine::GameObject* MakeModel(const std::string& name, bool thirdPerson, engine::Transform* parent);
    const std::string* FindTemplate(const std::string& wanted) const;
    void ShowHandOnHud();
    void RefreshStrip();
    void PlaceMuzzleFlash();
    void StartStripAnimators();
    void SetKindButtons();
    void OpenBagButton();
    void KillStreakTimer();
    const std::vector<engine::ui::SpriteRef>* CrossHairList() const;
    void DropInto(std::uint8_t kind);
    void RecoilRecovery();
    void DrawKillLimit();
    void AimFromTheEye();

    // Routine pieces.
    void CommonGunFrame(FiringRoutine routine);
    void SetGunClipSpeeds(FiringRoutine routine);
    void KeepSoldierInLine();
    void ShowAmmunition();
    void ThirdPersonState(bool releaseTriggerOnReload);
    bool GunFollowsMovement(FiringRoutine routine);
    bool IntervalRunOut(bool blocked);
    void AutomaticShot(FiringRoutine routine);
    void FireClips();
    void MagazineReload(bool needsReserve, bool resetShotTimeA);
    void RefillMagazine();
    void IdleWhenStill(bool withKeys, bool prefireBlocks);
    void ShotgunShellReload();
    void SniperShot();
    void PistolShot();
    void ShotgunShot();
    void MeleeAttacks();
    void Play3P(const std::string& state);
    void RaiseCrosshair(int ceiling);
    void ThrowGrenade();
    void LastGrenadeThrown();
    engine::GameObject* FindFlashOverlay() const;

    // Hit pieces.
    void ShotAlong(int B, float reach);
    void SlashSurface(const engine::RaycastHit& hit);
    void PlayOnSecondSource(size_t clip);
    void Spread(int B, bool scoped);
    bool CastShot(float length, engine::RaycastHit& hit) const;
    void MarkSurface(const engine::RaycastHit& hit) const;
    void UserHitBy(Soldier* victim);
    void Bleed(Soldier* victim);

    // Kill pieces.
    KillRecord* AddFeedRow(Soldier* victim, HitBox* H);
    void FillDeathScreen(Soldier* victim);
    void StreakAndHeadshot(HitBox* H, KillRecord* row);
    void UserKillStatistics(Soldier* victim, HitBox* H);
    void AddKillCountIcon(HitBox* H);
    void ColourFeedNames(KillRecord* row) const;
    KillRecord* AddGrenadeFeedRow(Soldier* victim, combat::Grenade& grenade, WeaponFrame* user);
    void GrenadeStreak(Soldier* victim);

    FrameHud hud_;
    Hand hand_;
    engine::render::Billboard* flash1P_ = nullptr;
    engine::Handle<engine::GameObject> flash1PObject_;
    engine::Handle<engine::GameObject> playerModel_, weapon3PPoint_;
    engine::Handle<engine::Transform> rightHand_;
    engine::Handle<engine::Transform> damageLookat_;
    engine::Handle<engine::GameObject> killFeed_;
    const std::string* last3PState_ = nullptr;
    std::int32_t shownMagazine_ = -1, shownReserve_ = -1;
    bool authoredDefaultsRead_ = false;
};

}  // namespace combat
