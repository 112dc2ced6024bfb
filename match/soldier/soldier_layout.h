#pragma once
// Where the game finds things on a soldier: the object paths, layers and masks of the soldier
// template "Soldier" and of the visible models "<model><team>Model" (soldier_templates.h). The
// authored values (sizes, cameras, hit-box capsules, behaviour fields) are in the files
// content/prefabs/Soldier.json and SoldierModel.json. Paths are relative to the object they are
// looked up under (the soldier, a skeleton root or a model root) and are meant for Transform::Find.
#include <array>
#include <string>
#include <string_view>

#include "combat/seam/teams_and_layers.h"

namespace soldier {

// ---- Template names ------------------------------------------------------------------------

inline constexpr const char* kSoldierTemplate = "Soldier";
inline constexpr std::array<const char*, 8> kModelNames = {"刀锋",   "夜玫瑰", "新奥摩", "新斯沃特",
                                                           "新赛斯", "灵狐者", "猎狐者", "猎狐者-X"};
inline constexpr std::array<const char*, 2> kTeams = {"GR", "BL"};
// The models drawn with a woman's build ("夜玫瑰", "灵狐者", "猎狐者", "猎狐者-X").
bool IsWomanModel(std::string_view model);
// model + team + "Model", e.g. "刀锋GRModel": the builder name of a visible model.
std::string ModelTemplateName(std::string_view model, std::string_view team);

// ---- Layers ----------------------------------------------------------------------------------

// The layers with fixed meanings (kModelLayer, kHitLayerGR, ...) and LayerBit.
using namespace combat::layers;

// Culling masks of the template's cameras.
inline constexpr unsigned kMainCameraMask =
    ~(unsigned(LayerBit(kFirstPersonWeaponLayer)) | unsigned(LayerBit(kMinimapMarkerLayer)) |
      unsigned(LayerBit(kAimAssistLayer)));
inline constexpr unsigned kWeaponCameraMask = LayerBit(kFirstPersonWeaponLayer);
inline constexpr unsigned kSeeThroughCameraMask = LayerBit(kModelLayer);  // "Camera/CameraTS"
inline constexpr unsigned kMinimapCameraMask =
    ~(unsigned(LayerBit(2)) | unsigned(LayerBit(kFirstPersonWeaponLayer)) | unsigned(LayerBit(kModelLayer)) |
      unsigned(LayerBit(kMinimapMarkerLayer)) | unsigned(LayerBit(kAimAssistLayer)) |
      unsigned(LayerBit(kHitLayerGR)) | unsigned(LayerBit(kHitLayerBL)) | unsigned(LayerBit(kSoldierLayer)));
inline constexpr unsigned kMinimapMarkerCameraMask = LayerBit(kMinimapMarkerLayer);

// Authored masks handed to the behaviour components.
inline constexpr int kLevelLayers = LayerBit(0) | LayerBit(kWallLayer);
inline constexpr int kShotMask = kLevelLayers;  // the session adds the enemy's hit layer
inline constexpr int kNameProbeMask = kLevelLayers | LayerBit(kHitLayerGR) | LayerBit(kHitLayerBL);
inline constexpr int kAimAssistMask = LayerBit(kWallLayer) | LayerBit(kAimAssistLayer);
inline constexpr int kThirdPersonCameraStopMask = kLevelLayers;  // PlayerMove.is3PLayerMask

// Render targets of the minimap cameras (engine::render::RenderTexture::Named).
inline constexpr const char* kMinimapTexture = "MinmapTexture";
inline constexpr const char* kMinimapMarkerTexture = "MinmapPointTexture";

// ---- The soldier template ------------------------------------------------------------------
//
// Root "Soldier": tag "Player", layer kSoldierLayer, feet at the origin, facing +Z. Engine
// components: CharacterController (kStandingHeight, kRadius, centre (0, kStandingHeight / 2, 0)),
// NavMeshAgent (switched off), NavMeshObstacle, AudioListener, and a trigger SphereCollider
// through which a bot notices hit boxes. Behaviour components by name: "PlayerMove", "WeaponBAG",
// "PlayerSound", "AimAssist", "Option".

inline constexpr float kStandingHeight = 2.05f;
inline constexpr float kCrouchHeight = 1.0f;
inline constexpr float kRadius = 0.4f;

inline constexpr const char* kFpCam = "fpCam";              // head pivot (pitch)
inline constexpr const char* kMainCamera = "fpCam/Camera";  // tag "MainCamera"; carries a "HitBox"
inline constexpr const char* kSeeThroughCamera = "fpCam/Camera/CameraTS";  // inactive; draws layer 9
inline constexpr const char* kNameProbe = "fpCam/Muzzle_static";
// The weapon camera sits at the eye but outside fpCam, so fpCam can be handed to a teammate and
// come back to it. Its child "Camera" draws only the first-person weapon layer, above the main
// camera, and carries the ColorCurves, VignetteAndChromaticAberration and Bloom effects (off).
inline constexpr const char* kWeaponCamera = "WeaponCamera";
inline constexpr const char* kWeaponCameraCamera = "WeaponCamera/Camera";
// The first-person weapon holder: "WeaponFrame" lives here.
inline constexpr const char* kWeaponRoot = "1PWeapon";
inline constexpr const char* kMuzzle = "1PWeapon/Muzzle";
inline constexpr const char* kMuzzleFlash = "1PWeapon/WeaponGunfireSprite";  // inactive billboard
inline constexpr const char* kWeaponSound = "WeaponSound";                   // AudioSource
inline constexpr const char* kWeaponSound1 = "WeaponSound_1";                // AudioSource
inline constexpr const char* kHitFx = "HitFx";                               // inactive; blood effect
inline constexpr const char* kMinimapCamera = "MinmapCamera";
inline constexpr const char* kMinimapMarkerCamera = "MinmapPointCamera";
inline constexpr const char* kMinimapMarker = "MinmanPoint";  // own marker sprite, layer 11
inline constexpr const char* kPointLookat = "PointLookat";
inline constexpr const char* kEspBox = "EspBox";  // inactive outline sprite, layer 9
inline constexpr const char* kDamageLookat = "DamageLookat";
inline constexpr const char* kWeapon3PPoint = "Weapon3PPoint";
inline constexpr const char* kPlayerModelHolder = "PlayerModel";  // empty; the frame looks it up
inline constexpr const char* kAimAssistTarget = "AimAssist";      // sphere on kAimAssistLayer
inline constexpr const char* kVoiceSource = "PlayerSoundAudio";
inline constexpr const char* kFootSource = "PlayerSoundFoot";
inline constexpr const char* kSkeleton = "HitBoxAnimation";

// The visible model and the hit-box skeleton hang from the soldier as an imported model does:
// lifted, tipped by 89.98021 degrees about x and scaled; their "Scene Root" undoes that, so every
// bone below is in metres and upright.

// ---- Bones ---------------------------------------------------------------------------------
//
// Both the hit-box skeleton and every visible model carry this tree below their root:
//   Scene Root / M-bone / 上半身BOX / M-bone Spine / M-bone Spine1 / M-bone Neck /
//     M-bone Head, M-bone L|R Clavicle / M-bone L|R UpperArm / M-bone L|R Forearm / M-bone L|R Hand
//   Scene Root / M-bone / 下半身BOX / M-bone L|R Thigh / M-bone L|R Calf / M-bone L|R Foot
// Rest frames: "M-bone" is turned 90 degrees to the right of the soldier (its x points back, y up,
// z right). 上半身BOX and 下半身BOX stand at local Euler (-90, 90, 0): x points left, y forward,
// z up, so turning the upper body about its local x pitches it with the view, and the lower-body
// angles of the stick table turn the legs. Every bone below the two boxes rests in the soldier's
// own frame (x right, y up, z forward); a third-person weapon under the right hand with no local
// rotation points its barrel (+Z) forward in the rifle poses.

inline constexpr const char* kSceneRoot = "Scene Root";
inline constexpr const char* kHips = "Scene Root/M-bone";
inline constexpr const char* kUpperBody = "Scene Root/M-bone/上半身BOX";
inline constexpr const char* kLowerBody = "Scene Root/M-bone/下半身BOX";
inline constexpr const char* kSpine = "Scene Root/M-bone/上半身BOX/M-bone Spine";
inline constexpr const char* kSpine1 = "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1";
inline constexpr const char* kNeck = "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck";
inline constexpr const char* kHead =
    "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone Head";
inline constexpr const char* kRightHand =
    "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/M-bone R UpperArm/"
    "M-bone R Forearm/M-bone R Hand";
inline constexpr const char* kLeftHand =
    "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone L Clavicle/M-bone L UpperArm/"
    "M-bone L Forearm/M-bone L Hand";
inline constexpr const char* kLeftFoot =
    "Scene Root/M-bone/下半身BOX/M-bone L Thigh/M-bone L Calf/M-bone L Foot";
inline constexpr const char* kRightFoot =
    "Scene Root/M-bone/下半身BOX/M-bone R Thigh/M-bone R Calf/M-bone R Foot";

// The three bones the visible model's "ThirdHit" swings (about their local y: a twist).
inline constexpr std::array<const char*, 3> kFlinchBones = {kSpine, kSpine1, kNeck};

// ---- Hit colliders -------------------------------------------------------------------------
//
// Each is its own object under a bone of the hit-box skeleton (content/prefabs/Soldier.json holds
// their capsules and numbers): tag "HitBox", layer 13 until the controller puts it on its team's
// layer, a solid CapsuleCollider, a kinematic Rigidbody and a "HitBox" component (Move: the
// soldier). PlayerMove.Hit holds them in this order; element 1, the chest, is the reference body
// collider, and element 0, the head, the only one with isHand.

struct HitBoxLayout {
    const char* name;  // object name
    const char* bone;  // bone path below the skeleton root
};

inline constexpr std::array<HitBoxLayout, 11> kHitBoxes = {{
    {"Hit_Head", kHead},
    {"Hit_Chest", kSpine1},
    {"Hit_Belly", kSpine},
    {"Hit_L_UpperArm",
     "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone L Clavicle/M-bone L "
     "UpperArm"},
    {"Hit_L_Forearm",
     "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone L Clavicle/M-bone L "
     "UpperArm/M-bone L Forearm"},
    {"Hit_R_UpperArm",
     "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/M-bone R "
     "UpperArm"},
    {"Hit_R_Forearm",
     "Scene Root/M-bone/上半身BOX/M-bone Spine/M-bone Spine1/M-bone Neck/M-bone R Clavicle/M-bone R "
     "UpperArm/M-bone R Forearm"},
    {"Hit_L_Thigh", "Scene Root/M-bone/下半身BOX/M-bone L Thigh"},
    {"Hit_L_Calf", "Scene Root/M-bone/下半身BOX/M-bone L Thigh/M-bone L Calf"},
    {"Hit_R_Thigh", "Scene Root/M-bone/下半身BOX/M-bone R Thigh"},
    {"Hit_R_Calf", "Scene Root/M-bone/下半身BOX/M-bone R Thigh/M-bone R Calf"},
}};
inline constexpr int kReferenceHitBox = 1;
// Path of a hit collider from the soldier root.
std::string HitBoxPath(const HitBoxLayout& box);

// ---- Animator states (content/anim/soldier.json, controller "Soldier") ----------------------

inline constexpr const char* kController = "Soldier";
inline constexpr int kDeathLayer = 0;
inline constexpr int kUpperLayer = 1;
inline constexpr int kLowerLayer = 2;

inline constexpr std::array<const char*, 4> kDeathStates = {"Dead_Body", "Dead_Head", "Dead_Leg",
                                                            "Dead_Grenade"};
inline constexpr const char* kGrenadeDeath = "Dead_Grenade";

// Upper body by weapon kind, for the weapon records' Weapon3PUpAnimation_Idle / _Shot / _Reload /
// _Attack_Kinfe fields. Shots, reloads, attacks and throws fall back to their kind's idle.
inline constexpr std::array<const char*, 12> kUpperStates = {
    "Rifle_Idle", "Rifle_Shot",   "Rifle_Reload", "Pistol_Idle", "Pistol_Shot",  "Pistol_Reload",
    "Knife_Idle", "Knife_Attack", "Knife_Slash",  "Knife_Stab",  "Grenade_Idle", "Grenade_Throw"};

// Lower body and hips. Quirk kept from the stick table: the crouched step to the right plays
// "Woman_Ctrl_Left", so that clip steps to the right and "Woman_Ctrl_Right" to the left.
inline constexpr std::array<const char*, 12> kLowerStates = {
    "Woman_Idle",      "Woman_Run_Up",     "Woman_Run_Down", "Woman_Run_Left",
    "Woman_Run_Right", "Woman_Ctrl_Idle",  "Woman_Ctrl_Up",  "Woman_Ctrl_Down",
    "Woman_Ctrl_Left", "Woman_Ctrl_Right", "Woman_Jump",     "Bot_Jump"};

}  // namespace soldier
