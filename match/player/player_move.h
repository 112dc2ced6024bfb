#pragma once
// The soldier controller of every soldier in a match, the user's and the bots': set-up when the
// scene starts, the user's movement per physics step (joystick direction flags, acceleration,
// friction, gravity, jumps and crouching), the user's view and controls, the health display, and
// death, revival and spawn protection. Bots stand where they were revived until their behaviour
// is written; their minimap markers follow them.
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

namespace combat {
class WeaponFrame;
class ThirdHit;
}  // namespace combat

namespace match {

class PlayerSound;
class MinMapPoint;
class Testing;

// Hit layers of the two teams (the enemy's weapons aim at them).
inline constexpr int kHitLayerGR = 13;
inline constexpr int kHitLayerBL = 14;
// Visible soldier models drawn by the main camera, and the user's own model in first person.
inline constexpr int kVisibleModelLayer = 9;
inline constexpr int kOwnModelLayer = 0;

// The model and gender a bot draws (1 to 9 uniformly).
struct BotModel {
    std::string_view model;
    bool man;
};
BotModel BotModelForDraw(int draw);

// Which direction flags a joystick position sets.
struct JoystickDirections {
    bool up = false, down = false, left = false, right = false;
    enum class Row { None, Forward, Back, Right, Left, ForwardRight, ForwardLeft, BackRight, BackLeft, Rest };
    // The last rule that held (the one whose animation and bone angles apply).
    Row row = Row::None;
};
JoystickDirections ReadJoystick(float x, float y);

// The health bar's colour at a health (alpha 1) and whether it flashes.
engine::Color HealthColour(int hp);
bool HealthFlashes(int hp);

class PlayerMove final : public engine::ComponentT<PlayerMove> {
  public:
    enum class Playercamp : std::uint8_t { BL = 0, GR = 1 };
    enum class Playergender : std::uint8_t { Woman = 0, Man = 1 };
    static const char* CampName(Playercamp c) { return c == Playercamp::GR ? "GR" : "BL"; }
    static const char* GenderName(Playergender g) { return g == Playergender::Man ? "Man" : "Woman"; }

    static constexpr float kStandHeight = 2.05f;
    static constexpr float kCrouchHeight = 1.0f;
    static constexpr float kVisibleModelScale = 0.4152516f;
    static constexpr float kUprightPitch = 89.98021f;
    static constexpr float kMinimapArrowDistance = 53.0f;
    static constexpr float kRespawnSeconds = 3.0f;
    static constexpr float kThirdPersonDistance = 6.0f;
    static constexpr float kThirdPersonReach = 8.0f;

    Playercamp PlayerCamp = Playercamp::GR;
    Playergender PlayerGender = Playergender::Man;
    std::int32_t HP = 100;
    bool isPlayer = true;
    bool isBanMove = false;
    bool isBanMouse = false;
    bool is3P = false;
    bool isFly = false;
    std::string PlayerModelName;
    std::int32_t KillNumber = 0;
    std::int32_t DeathNumber = 0;
    float roX = 0, roY = 0, roXShot = 0, roYShot = 0;
    engine::Vector3 tempV3;
    engine::Vector3 tempV3_2;
    engine::Handle<engine::Transform> thisForm;
    float mouseSense = 30.0f;
    float mouseSense_1 = 16.0f;
    float maxSpeed = 3.6f;
    float jumpForce = 7.5f;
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
    engine::Handle<combat::WeaponFrame> Weapon;
    engine::Handle<PlayerSound> playerSound;
    engine::Handle<engine::audio::AudioSource> PlayerSoundAudio, PlayerSoundFoot;
    engine::Handle<engine::GameObject> MinMapPointSpr;
    engine::Handle<Testing> BAGTesting;
    engine::Handle<engine::GameObject> BagUI;
    engine::Handle<engine::ui::Image> PlayerHPImage;
    engine::Handle<engine::ui::Text> PlayerHPText;
    std::uint8_t Ctrl_ = 0;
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
    std::string ModelAnimation;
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
    bool iswd = false;
    bool WorldUp = false, WorldDown = false, WorldLeft = false, WorldRight = false;
    engine::Handle<engine::GameObject> T_Prefabs, T_Texture;
    std::int32_t BotSBehavior = 0;
    float BotSBehaviorTime = 0.0f, BotSBehaviorRandamTime = 1.0f;
    engine::Handle<engine::GameObject> EspBoxGame;
    bool isEspBox = false;
    static inline engine::Handle<PlayerMove> _this;
    engine::Handle<combat::ThirdHit> thirdHit;

    // The spawn-protection colour steps of the hands (the alpha runs 255, a, a, 255).
    static constexpr std::array<std::uint8_t, 10> kHandColourSteps = {150, 100, 50,  0,   50,
                                                                      100, 150, 200, 255, 200};
    static constexpr int kHandColourCount = 39;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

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
    // The bag button.
    void b();
    // The spray button.
    void Point_T();
    // A teammate bot's marker: an arrow at the minimap's edge while it is far from the user.
    void MinMapLookat();

    // The soldier's weapon frame (the field, or the one below the soldier).
    combat::WeaponFrame* WeaponFrameOf();
    const char* TeamName() const { return CampName(PlayerCamp); }
    bool IsEnemyOfUser() const;

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    // Set-up.
    void TakeOwnComponents();
    void CreateVisibleModel();
    void FindSkeletons();
    void UserSetUp();
    void BotSetUp();
    void WireControls();
    engine::GameObject* FindUI(std::string_view path) const;

    // Every frame.
    void UserFrame();
    void Keys();
    void Look();
    void ViewSwitch();
    void SwitchToThirdPerson();
    void SwitchToFirstPerson();
    void HealthDisplay();
    void ThirdPersonCamera();
    void DirectionFlags();
    void DeadFrame();
    void DeathTransition();
    void AliveFrame();
    void RevivalTransition();
    void DropWeapon();

    // Every physics step.
    void Movement();

    // Helpers.
    bool Grounded() const;
    bool InTouchEditor();
    bool IsBombMode() const;
    void SetDeathButtonsShown(bool shown);
    void SetMarkerImage(engine::GameObject* marker, size_t spriteIndex);
    void PlayLower(std::string_view state, int layer = 2);
    void SetHandColour(engine::Color c);
    void SetModelLayer(int layer);
    void SetThirdPersonWeaponLayer(int layer);
    void SpawnPlacement();
    void ReEquip();
    bool OpenBagAllowed();
};

}  // namespace match
