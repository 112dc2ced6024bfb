#pragma once
// The soldier controller of every soldier in a match, the user's and the bots': set-up when the
// scene starts, the user's movement per physics step (joystick direction flags, acceleration,
// friction, gravity, jumps and crouching), the user's view and controls, the health display, and
// death, revival and spawn protection; a bot's behaviour (postures, held and moving phases, the
// contact rule of its noticing trigger, roaming, aiming and weapon switches) and its minimap marker.
//
// Scene fields of the soldier template (JSON keys are the field names): "isPlayer", "HP",
// "playerSpeed", "gravity", "friction", "maxSpeed", "jumpForce", "mouseSense", "mouseSense_1",
// "fpCam", "WeaponCamera", "MinmapCamera", "MinmapPointCamera", "MapPointPrefab", "AimAssist",
// "Weapon", "playerSound", "PlayerSoundAudio", "PlayerSoundFoot", "T_Prefabs" (object paths),
// "Hit" (list of paths), "PlayerModelPrefabs" (template names), "is3PLayerMask" (number or list
// of layers), "Arm", "Hand" (material names), "HandTexture" (picture names), "PlayerSPR",
// "sprite" (sprite names), "CtrlUpSpr", "CtrlDownSpr" (sprite names). Whatever is left out is
// found by the names the set-up uses ("fpCam", "fpCam/Camera", ...) or keeps its default.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "combat/seam/soldier.h"
#include "engine/anim/animator.h"
#include "engine/audio/components.h"
#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/character_controller.h"
#include "engine/render/resources.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "match/player/noticing.h"
#include "match/player/soldier_bot.h"
#include "match/player/soldier_life.h"
#include "match/player/soldier_motion.h"
#include "match/player/soldier_view.h"

namespace engine {
class SphereCollider;
}

namespace combat {
class HitBox;
class WeaponFrame;
class ThirdHit;
}  // namespace combat

namespace match {

class PlayerSound;
class MinMapPoint;
class Testing;

// The fields the weapon side reads and writes (`HP`, `PlayerCamp`, `maxSpeed`, ...) are those of
// combat::Soldier, which this controller fills and whose hooks it answers.
class PlayerMove final : public engine::ComponentT<PlayerMove, combat::Soldier> {
  public:
    using Playercamp = combat::Playercamp;
    using Playergender = combat::Playergender;
    static const char* CampName(Playercamp c) { return combat::CampName(c); }
    static const char* GenderName(Playergender g) { return combat::GenderName(g); }

    static constexpr float kStandHeight = SoldierMotion::kStandHeight;
    static constexpr float kCrouchHeight = SoldierMotion::kCrouchHeight;
    static constexpr float kVisibleModelScale = 0.4152516f;
    static constexpr float kUprightPitch = 89.98021f;
    static constexpr float kMinimapArrowDistance = SoldierBot::kMinimapArrowDistance;
    static constexpr float kRespawnSeconds = SoldierLife::kRespawnSeconds;
    static constexpr float kThirdPersonDistance = 6.0f;
    static constexpr float kThirdPersonReach = 8.0f;

    bool isFly = false;
    std::string PlayerModelName;
    float roX = 0, roY = 0, roXShot = 0, roYShot = 0;
    engine::Vector3 tempV3;
    engine::Vector3 tempV3_2;
    engine::Handle<engine::Transform> thisForm;
    float mouseSense = 30.0f;
    float mouseSense_1 = 16.0f;
    float playerSpeed = 1.0f;
    float gravity = 0.8f;
    float friction = 0.8f;
    engine::Handle<engine::Transform> fpCam;
    engine::Handle<engine::Transform> MainCamera;
    engine::Handle<engine::Transform> WeaponCamera, MinmapCamera, MinmapPointCamera;
    engine::Handle<engine::GameObject> MapPointPrefab;
    engine::Handle<engine::GameObject> AimAssist;  // the aim-assist target object this soldier carries
    engine::render::MaterialPtr Arm, Hand;
    std::vector<std::string> HandTexture;  // picture names: model + "Hand"/"Arm" + team
    engine::Handle<engine::ui::Image> PlayerUI_Up, PlayerUI_In, PlayerUI_Down;
    std::vector<engine::ui::SpriteRef> PlayerSPR;
    std::vector<std::string> PlayerModelPrefabs;  // visible model templates, model + team + "Model"
    std::vector<engine::Handle<engine::GameObject>> Hit;
    int is3PLayerMask = 1 << 0 | 1 << 10;
    engine::Handle<engine::CharacterController> playerCTRL;
    engine::Vector3 moveDirection;
    engine::Handle<engine::nav::NavMeshAgent> BotNavMeshAgent;
    engine::Handle<engine::nav::NavMeshObstacle> BotNavMeshObstacle;
    engine::Handle<engine::audio::AudioListener> Listener;
    engine::Handle<PlayerSound> playerSound;
    engine::Handle<engine::audio::AudioSource> PlayerSoundAudio, PlayerSoundFoot;
    engine::Handle<engine::GameObject> MinMapPointSpr;
    engine::Handle<Testing> BAGTesting;
    engine::Handle<engine::GameObject> BagUI;
    engine::Handle<engine::ui::Image> PlayerHPImage;
    engine::Handle<engine::ui::Text> PlayerHPText;
    bool isAIStop = false;
    float CtrlTime = kStandHeight;
    engine::Handle<engine::Transform> PlayerModel;
    engine::Handle<engine::Transform> PlayerModel_Up, PlayerModel_Down;
    engine::Handle<engine::anim::Animator> PlayerModel_Ani;
    engine::Handle<engine::Transform> PlayerModelUp, PlayerModelDown;
    // Minimap pictures: 0 own marker dead, 1 own marker alive, 2 map point dead, 3 map point alive.
    std::vector<engine::ui::SpriteRef> sprite;
    engine::Handle<engine::anim::Animator> PlayerModelAnimation;
    engine::Handle<engine::anim::Animator> PlayerHPImageAnimator;
    engine::Handle<engine::Transform> SceneRoamPoint;
    engine::Handle<MinMapPoint> Minmappoint;
    engine::Handle<engine::Transform> GRPoint, BLPoint;
    engine::Handle<engine::Transform> PlayerListGR, PlayerListBL;
    engine::Handle<engine::Transform> MinanRot;
    engine::Handle<engine::Transform> MinanLookat;
    engine::Handle<engine::Transform> InitialAttackTarget;
    engine::Handle<engine::GameObject> EcsUI, BackUI;
    engine::Handle<PlayerMove> TargetEnemyHP;
    engine::Handle<PlayerMove> MainPlayer;
    engine::Handle<PlayerMove> Move_DeathLook;
    std::array<engine::Handle<engine::GameObject>, 5> DeathHidUI;
    std::uint8_t FindEnemyByte = 0, FindEnemyByte_1 = 0;
    std::uint8_t Dead_0byte = 0, Dead_1byte = 0;
    std::uint8_t is3p_0_byte = 0, is3p_1_byte = 0;
    float DeadTime = 0.0f;
    float BotSelectTime = 0.0f;
    std::int32_t StartBotSelectTime = 0;
    engine::Handle<engine::Transform> UI;
    float FootSoundTime = 0.0f;
    bool isFootSound = true;
    float BotDeathTime = 0.0f, BotWaitTime = 0.0f, BotMoveWaitTime = 0.0f, BotMoveWaitTimeINT = 0.0f;
    std::string BotDefft;
    bool BotDefftKN = false;
    std::string GameMode;
    engine::ui::SpriteRef CtrlUpSpr, CtrlDownSpr;
    engine::Handle<engine::touch::Joystick> MoveJoystck;
    engine::Handle<engine::GameObject> CtrlButton, Select_1, Select_2, Select_3, Select_4, B_Button, T_Button,
        ReloadButton, SelectButton, G_Button, JumpButton, ShotButton;
    engine::Handle<engine::ui::Image> ShotButtonImage;
    engine::Handle<engine::GameObject> T_Prefabs, T_Texture;
    std::int32_t BotSBehavior = 0;
    float BotSBehaviorTime = 0.0f, BotSBehaviorRandamTime = 1.0f;
    engine::Handle<engine::GameObject> EspBoxGame;
    bool isEspBox = false;
    static inline engine::Handle<PlayerMove> _this;
    engine::Handle<combat::ThirdHit> thirdHit;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    // The contact rule of a bot's noticing trigger, for contacts the physics world reports (the
    // noticing sphere itself is answered by the roster of hit boxes, see noticing.h).
    void OnTriggerStay(engine::Collider* other) override;

    // The crouch button: stands up or crouches.
    void Ctrl();
    // The jump button.
    void Jump();
    // A footstep when one is due.
    void FootSound();
    // Placement at a spawn point and the loadout of a new life.
    void Resurrection();
    // Bomb mode: the dead user watches a living teammate.
    void DeathCamera();
    engine::Task deathWait();
    // Spawn protection: four seconds of full health with pulsing hands.
    engine::Task WaitHandColor();
    // A bot roams: toward its target, or to a new roaming point once one is reached or the target
    // is given up.
    void FindEnemy();
    // A bot takes another weapon now and then, in the modes that switch.
    void BotSelectWeapon();
    // Called by name after a jump posture: running again.
    void WaitBotJump();
    // A bot held for the start of a bomb-mode round: standing idle, its agent off.
    void HoldForRoundStart();
    // Plays a state on layer 2 of the hit-box skeleton (the lower body).
    void PlayLower(std::string_view state, int layer = 2);
    // What a bot goes for: an enemy's hit box (then its soldier's name) or a roaming point.
    bool TargetIsEnemy() const { return targetIsHitBox_ && InitialAttackTarget; }
    std::string TargetName() const;
    // The state that plays on layer 2, as far as this controller played it.
    SoldierBot::Lower LowerState() const { return lowerState_; }
    // The bag button.
    void b();
    // The spray button.
    void Point_T();
    // A teammate bot's marker: an arrow at the minimap's edge while it is far from the user.
    void MinMapLookat();

    bool IsEnemyOfUser() const;

    // What the weapon side asks of its soldier.
    engine::Transform* HudRoot() const override { return UI.get(); }
    engine::Transform* ViewCamera() const override { return MainCamera.get(); }
    engine::Transform* PitchPivot() const override { return fpCam.get(); }
    bool IsTurningView() const override;
    engine::CharacterController* Controller() const override { return playerCTRL.get(); }
    bool Grounded() const override;
    engine::anim::Animator* UpperBodyAnimator() const override { return PlayerModelAnimation.get(); }
    engine::Transform* BodyModel() const override { return PlayerModel.get(); }
    bool InBagZone() const override;
    bool AliveAndNotInMenu() const override { return HP > 0 && !isBanMouse; }
    engine::GameObject* DeathScreen() const override { return BackUI.get(); }
    void PlayVoice(std::string_view line) override;
    void SetFireButtonHeld(bool held) override;
    void Flinch() override;
    void SetAimAssistUpdate(bool on) override;

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Set-up of every soldier.
    void Publish();
    void TakeOwnComponents();
    void ChooseModel();
    void CreateVisibleModel();
    void FindSpawnRoots();
    void PutHitBoxesOnTeamLayer();
    void TakeSounds();
    void FindVisibleModel();
    void WidenKnifeHitBoxes();
    void FindSceneObjects();
    void FindSkeletons();
    void FindUser();
    void SetSkeletonWeights();
    void PickFirstDestination();
    // Set-up of the user's soldier.
    void UserSetUp();
    void IgnoreNoticingTriggers();
    void FindHealthDisplay();
    void FindMenusAndBagZone();
    void FindDeathHiddenUI();
    void TakeStoredGender();
    void ApplyHandSkins();
    void ApplyPortrait();
    void OpenMenu();
    void WireControls();
    void HideSelectsOfTheMode();
    // Set-up of a bot.
    void BotSetUp();
    void SilenceBotViews();
    void CreateMinimapPoint();
    void HideFromTheUserIfEnemy();
    void TakeDifficulty();
    void FindOwnHitLayer();
    engine::GameObject* FindUI(std::string_view path) const;

    // Every frame.
    void UserFrame();
    void ReleaseFireButtonIfIdle();
    void Keys();
    void JumpKey();
    void TurnMinimapDisc();
    void Look();
    void Turn(float pitch, float yaw, float dt);
    void ViewSwitch();
    void SwitchToThirdPerson();
    void SwitchToFirstPerson();
    void HealthDisplay();
    void ThirdPersonCamera();
    void DirectionFlags();
    void DeadFrame(const SoldierLife::Output& life);
    void TurnDeadBody(float dt);
    void Fall(float dt);
    void DeathTransition();
    void AliveFrame(const SoldierLife::Output& life);
    void RevivalTransition();
    void DropWeapon();

    // A bot's part of the frame.
    void BotFrame();
    SoldierBot::FrameInput BotFrameInput() const;
    void ApplyPosture();
    void FaceLowerBodyForward();
    void SetAgentSpeed(bool moves);
    void LookAtTarget();
    void ApplyAgentSwitches(const SoldierBot::FrameOutput& out);
    // The noticing sphere against every hit box in play, each contact through the contact rule.
    void Notice();
    void TakeNoticingTrigger();
    // The soldiers whose hit boxes the bots notice.
    void JoinPlay();
    void LeavePlay();
    void ContactWith(engine::Collider* other, bool hitBox);
    // The contact rule with an enemy's hit box.
    void EngageEnemy(engine::Collider* box);
    // The soldier a hit box belongs to.
    PlayerMove* SoldierOf(engine::Collider* box);
    bool LineBlocked(const engine::Vector3& target);
    // Toward the target, or a new roaming point once it is reached or gone.
    void Roam();
    void ChooseRoamPoint();
    void SetAttackTarget(engine::Transform* target, bool isHitBox);
    // Sends the agent toward a point (a new path only once the point has moved on).
    void Steer(const engine::Vector3& target);
    void SteerToward(const engine::Vector3& target);
    void SetAgentOn(bool on);
    bool AgentOn() const;
    void ReleaseTrigger();

    // Every physics step.
    void Movement();

    // Helpers.
    bool InTouchEditor();
    bool IsBombMode() const;
    void SetDeathButtonsShown(bool shown);
    void SetMarkerImage(engine::GameObject* marker, size_t spriteIndex);
    void PlayLower(SoldierBot::Lower state);
    void SetHandColour(engine::Color c);
    void SetModelLayer(int layer);
    void SetThirdPersonWeaponLayer(int layer);
    void SpawnPlacement();
    void ReturnFromDeathCamera();
    void RefillLoadout();
    void RefillAmmunition();
    void TakeWeaponOfTheMode();
    bool OpenBagAllowed();

    // A bot's cached readings: its difficulty, whether its mode switches weapons, its own team's
    // hit layer, whether its target is a hit box, where its agent was sent last, and the last
    // line test toward an enemy (reused for the other boxes of that enemy in the same step).
    SoldierBot::Difficulty difficulty_ = SoldierBot::Difficulty::None;
    bool switchesWeapons_ = false;
    int ownHitLayer_ = -1;
    bool targetIsHitBox_ = false;
    bool steered_ = false;
    engine::Vector3 steeredTo_;
    float lineTestTime_ = -1.0f;
    engine::Vector3 lineTestTarget_;
    bool lineBlocked_ = false;
    bool warnedNoRoamPoints_ = false;
    SoldierBot::Lower lowerState_ = SoldierBot::Lower::Other;
    engine::Handle<engine::SphereCollider> noticing_;
    NoticingRoster::Memory noticed_;
    bool inNoticeStep_ = false;
    bool hasPendingGoal_ = false;
    engine::Vector3 pendingGoal_;
    // Roaming choices and new paths so far, and whether the last roaming call of this noticing
    // step changed neither.
    std::uint32_t roamChanges_ = 0;
    bool roamSettled_ = false;
    // The box last locked onto, and its soldier.
    engine::Handle<engine::Collider> lockedBox_;
    engine::Handle<combat::HitBox> lockedHit_;
    engine::Handle<PlayerMove> lockedSoldier_;
};

}  // namespace match
