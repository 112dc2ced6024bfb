#pragma once
// Every record of the preference store, by its stored name, with its defaults
// and the fixed texts stored in it. Scenes share state only through these
// records, so every name is spelled here once and used from here.
//
// "P" marks a protected record (PlayerPrefs_MD5); all others are plain records
// of engine::Prefs with the type given.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace save::records {

// --- Cipher and balance ----------------------------------------------------
inline constexpr std::string_view kInstallationKey = "view";  // text: the per-installation key, enciphered
inline constexpr std::string_view kGold = "AK47-G";           // text: the premium balance, enciphered
inline constexpr std::string_view kGoldCopy = "UserRZ";       // int: plain copy of the balance
inline constexpr std::int32_t kInitialGold = 14994;

// --- Profile ---------------------------------------------------------------
inline constexpr std::string_view kUserName = "UserName";          // P text, and a plain text copy
inline constexpr std::string_view kUserExp = "UserExp";            // P int: level 1..100, and a plain copy
inline constexpr std::string_view kUserExpSpeed = "UserExpSpeed";  // int: points within the level
inline constexpr std::string_view kUserGP = "UserGP";              // int: GP, 6 below the displayed figure
inline constexpr std::string_view kUserWin = "UserWin";            // int
inline constexpr std::string_view kUserLost = "UserLost";          // int
inline constexpr std::string_view kAllKill = "ALLKill";            // int
inline constexpr std::string_view kAllDeath = "ALLDeath";          // int
inline constexpr std::string_view kFrontKill = "FrontKill";        // int: kills of the current or last match
inline constexpr std::string_view kFrontDeath = "FrontDeath";      // int
inline constexpr std::string_view kUserKill = "UserKill";          // int, legacy, never read
inline constexpr std::string_view kUserDeath = "UserDeath";        // int, legacy, never read
inline constexpr std::string_view kPlayerGender = "PlayerGender";  // text: kGenderMan / kGenderWoman
inline constexpr std::string_view kFrontPlayer = "FrontPlayer";    // text: the selected soldier model

inline constexpr std::int32_t kDefaultUserExp = 1;
inline constexpr std::int32_t kDefaultUserGP = 34994;      // created by the lobby
inline constexpr std::int32_t kShopDefaultUserGP = 35000;  // created by the shop when it is reached first
inline constexpr std::string_view kShopNamePrefix = "德玛西亚之力";  // + a random number 1..998
inline constexpr std::string_view kGenderMan = "Man";
inline constexpr std::string_view kGenderWoman = "Woman";
inline constexpr std::string_view kDefaultPlayerGender = kGenderMan;
inline constexpr std::string_view kDefaultFrontPlayer = "新斯沃特";

// --- Ownership -------------------------------------------------------------
// An item (weapon or soldier model) is owned while the int record named by its
// display name exists: durability 1..100, uses left, or kPermanent.
inline constexpr std::int32_t kPermanent = 999;
inline constexpr std::int32_t kCompanionValue = 25;  // value of every "_MD5" companion
inline constexpr std::string_view kCompanionSuffix = "_MD5";
inline constexpr std::string_view kOneTimeGrantMarker = "V1.99.53";  // int 1 once the grant below is made
inline constexpr std::array<std::string_view, 5> kFreeItems = {"M16", "Glock18", "KNIFE", "Grenade",
                                                               "新斯沃特"};
inline constexpr std::array<std::string_view, 3> kOneTimeGrantItems = {"M4A1-黑龙", "修罗", "屠龙"};
inline constexpr std::array<std::string_view, 3> kStandingGrantItems = {"王者之心", "王者之魄", "M4A1-死神"};

// --- Loadout ---------------------------------------------------------------
inline constexpr std::string_view kFrontBag = "FrontBAG";  // int: the selected bag 1..3
inline constexpr std::int32_t kDefaultFrontBag = 1;
inline constexpr int kBagCount = 3;
inline constexpr std::array<std::string_view, 4> kBagSlots = {"Main", "Minor", "Melee", "Grenade"};
// The default weapon of each slot, in the order of kBagSlots.
inline constexpr std::array<std::string_view, 4> kBagSlotDefaults = {"M16", "Glock18", "KNIFE", "Grenade"};

// --- Match settings --------------------------------------------------------
inline constexpr std::string_view kGameMode = "GameMode";          // text: a mode below
inline constexpr std::string_view kGameTarget = "GameTarget";      // text: a target below
inline constexpr std::string_view kGRNumber = "GRNumber";          // int: bots of GR
inline constexpr std::string_view kBLNumber = "BLNumber";          // int: bots of BL
inline constexpr std::string_view kGRDifficulty = "GRDifficulty";  // text: a difficulty below
inline constexpr std::string_view kBLDifficulty = "BLDifficulty";  // text
inline constexpr std::string_view kMyTeam = "MyTeam";              // text: kTeamGR / kTeamBL
inline constexpr std::string_view kGameState = "GameState";        // text: kGameWon / kGameLost

inline constexpr std::string_view kModeTeam = "团队模式";
inline constexpr std::string_view kModeKnife = "刀战模式";
inline constexpr std::string_view kModeBigHead = "大头模式";
inline constexpr std::string_view kModePistol = "手枪战";
inline constexpr std::string_view kModeBomb = "爆破模式";
inline constexpr std::array<std::string_view, 5> kModes = {kModeTeam, kModeKnife, kModeBigHead, kModePistol,
                                                           kModeBomb};

inline constexpr std::string_view kTargetKill40 = "杀敌40";
inline constexpr std::string_view kTargetKill100 = "杀敌100";
inline constexpr std::string_view kTargetKill150 = "杀敌150";
inline constexpr std::string_view kTarget5Minutes = "5 分钟";
inline constexpr std::string_view kTarget10Minutes = "10 分钟";
inline constexpr std::array<std::string_view, 5> kTargets = {kTargetKill40, kTargetKill100, kTargetKill150,
                                                             kTarget5Minutes, kTarget10Minutes};

inline constexpr std::string_view kDifficultyEasy = "简单";
inline constexpr std::string_view kDifficultyMedium = "中等";
inline constexpr std::string_view kDifficultyHard = "困难";
inline constexpr std::array<std::string_view, 3> kDifficulties = {kDifficultyEasy, kDifficultyMedium,
                                                                  kDifficultyHard};

inline constexpr std::string_view kTeamGR = "GR";
inline constexpr std::string_view kTeamBL = "BL";
inline constexpr std::string_view kGameWon = "胜利";
inline constexpr std::string_view kGameLost = "失败";

// The lobby's default choices, written at every lobby start.
inline constexpr std::string_view kDefaultGameMode = kModeTeam;
inline constexpr std::string_view kDefaultGameTarget = kTargetKill100;
inline constexpr std::int32_t kDefaultGRNumber = 4;
inline constexpr std::int32_t kDefaultBLNumber = 5;
inline constexpr std::int32_t kCreatedGRNumber = 5;  // "GRNumber" when first created
inline constexpr std::string_view kDefaultDifficulty = kDifficultyEasy;
inline constexpr std::string_view kDefaultMyTeam = kTeamGR;

// --- Options ---------------------------------------------------------------
inline constexpr std::string_view kThirdPerson = "第三人称";          // text yes/no, default no
inline constexpr std::string_view kBulletHoles = "弹痕效果";          // text yes/no, default yes
inline constexpr std::string_view kCrosshairShape = "准星形状";       // int 0..2, default 0
inline constexpr std::string_view kCrosshairColour = "准星颜色";      // int 0..2, default 0
inline constexpr std::string_view kEnemyNames = "敌人名称";           // text yes/no, default yes
inline constexpr std::string_view kWeaponHand = "持枪手臂";           // text kHandRight / kHandLeft
inline constexpr std::string_view kLookSpeed = "鼠标移动速度";        // float 0..100, default 30
inline constexpr std::string_view kScopedLookSpeed = "狙击移动速度";  // float 0..100, default 16
inline constexpr std::string_view kRenderScale = "渲染分辨率滑条";    // float, default 1
inline constexpr std::string_view kKillVibration = "jszd";            // text switch, default on
inline constexpr std::string_view kHighResolution = "gfbl";           // text switch, default off
inline constexpr std::string_view kHdr = "hdr";                       // text switch, default off

inline constexpr std::string_view kYes = "是";
inline constexpr std::string_view kNo = "否";
inline constexpr std::string_view kOn = "True";
inline constexpr std::string_view kOff = "False";
inline constexpr std::string_view kHandRight = "右手";
inline constexpr std::string_view kHandLeft = "左手";

inline constexpr float kDefaultLookSpeed = 30.0f;
inline constexpr float kDefaultScopedLookSpeed = 16.0f;
inline constexpr float kDefaultRenderScale = 1.0f;

// --- Touch layout ----------------------------------------------------------
inline constexpr std::string_view kTouchPrefix = "Touch_";
// The thirteen controls ("MoveJoystck" is spelled so).
inline constexpr std::array<std::string_view, 13> kTouchControls = {
    "MoveJoystck",       "SquatButton",         "JumpButton",       "SelectMainButton", "SelectMinorButton",
    "SelectMeleeButton", "SelectGrenadeButton", "FastSelectButton", "ReloadButton",     "GiveUpButton",
    "FireButton",        "PaintButton",         "MeleeType"};
inline constexpr std::string_view kTouchDefault = "0,0,1,1";  // x, y, scale, opacity
inline constexpr std::string_view kTouchLayoutMarker = "Touch_SquatButton";

// --- Other -----------------------------------------------------------------
inline constexpr std::string_view kLastRewardDay = "LastLingTime";  // text: short date of the last reward
inline constexpr std::string_view kRepairMarker = "PLYA";           // int 1 after the start-up's repair
// Deleted by the start-up, never written.
inline constexpr std::string_view kSuperAuthority = "SuperAuthority";

// --- Names built from values -----------------------------------------------
// "BAG_" + n + "_" + slot, for example BagSlotRecord(2, "Melee") == "BAG_2_Melee".
std::string BagSlotRecord(int bag, std::string_view slot);
// "Touch_" + control.
std::string TouchRecord(std::string_view control);
// The protected companion of an owned item: item + "_MD5".
std::string CompanionRecord(std::string_view item);

// --- Ownership helpers -----------------------------------------------------
// Grants an item: the plain value first, then its companion, in one commit.
void GrantItem(std::string_view item, std::int32_t value);
// Removes an item and its companion, in one commit.
void RemoveItem(std::string_view item);
bool IsOwned(std::string_view item);
bool HasCompanion(std::string_view item);
// The integrity test: an owned item without its companion. Never true while the
// installation key cannot be used (nothing protected can be seen then).
bool CompanionMissing(std::string_view item);

// --- Created if absent -----------------------------------------------------
// Each writes the record only when there is none; true when it wrote.
bool CreateInt(std::string_view name, std::int32_t value);
bool CreateFloat(std::string_view name, float value);
bool CreateString(std::string_view name, std::string_view value);

}  // namespace save::records
