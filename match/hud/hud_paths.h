/*
 * Names the objects of the in-match interface by path and states what each must carry, so that the
 * code building the tree and the code reading it can be held to one list. The constants serve
 * single lookups, and kHudPaths gathers the same constants with their component bits and starting
 * state for a check of the whole tree. The builders in hud_menu.cpp and hud_match.cpp write the
 * object names as literals of their own, so a rename has to be made on both sides. Odd spellings
 * are part of the keys and must match letter for letter.
 */
#pragma once
// Every object path the game looks up under the in-match interface "UI", with the widget the code
// that reads it expects and whether the object starts hidden. Grouped by the code that reads it;
// the comment names the field (or operation) that holds the result.
#include <cstdint>
#include <span>
#include <string_view>

namespace hud {

// What an object must carry for its reader. Several bits may be set.
namespace need {
// The enum is unscoped with a fixed underlying type, so the bits combine with | into a plain
// uint32_t without a cast, while the namespace keeps the short names apart. For example kRect |
// kImage is 1 + 4 = 5. A new kind takes the next free bit, 1u << 13.
enum : uint32_t {
    // Zero is the absence of demands and not a bit: testing for it with & gives 0 every time. A
    // row with this value asks only that the object exists.
    kObject = 0,      // only shown, hidden or parented
    kRect = 1u << 0,  // a rectangle (placed, rotated, used as a parent)
    kText = 1u << 1,
    kImage = 1u << 2,
    // Separate from kTouchButton, because an object can need both: the soldier's action buttons
    // under "Android" carry the click button and the touch-kit button together.
    kButton = 1u << 3,       // ui::Button (click)
    kTouchButton = 1u << 4,  // touch-kit button (press and release)
    kToggle = 1u << 5,
    kSlider = 1u << 6,
    kDropdown = 1u << 7,
    kInputField = 1u << 8,
    kJoystick = 1u << 9,
    kTouchPad = 1u << 10,
    kAnimator = 1u << 11,
    // The rows of all thirteen entries in kEditableControls ask for this bit and no other row
    // does. With a group on each control, the opacity of one can change without fading its
    // neighbours.
    kCanvasGroup = 1u << 12,  // an opacity group of its own
};
}  // namespace need

// The table fills this by position, so the order of the fields is part of its contract: path,
// needs, startsHidden.
struct HudPath {
    // Relative to "UI" and without its name, with "/" between parent and child. The view does not
    // own its characters; the constants below point at string literals, which last as long as the
    // program.
    std::string_view path;
    // A combination of need bits. The bits listed are the least the object must have, so a builder
    // may add further components without touching the row.
    uint32_t needs;
    // Describes the object's own switch and not whether it can be seen. "DeathBack/WeaponImage" is
    // false here although "DeathBack" is true: the picture is switched on but stays out of sight
    // until its parent is shown.
    bool startsHidden;
};

// ---- Match session (GameStay) ----
inline constexpr std::string_view kModeUp = "ModeUp";                   // score and clock bar
// The score bar places this counter on the left and Text_1 on the right, so the side follows the
// user's team and not a fixed one.
inline constexpr std::string_view kKillText0 = "ModeUp/Text_0";         // KillText_0: user's team counter
inline constexpr std::string_view kKillText1 = "ModeUp/Text_1";         // KillText_1: other team's counter
// The numbering skips 2: the score bar builds Text_0, Text_1 and Text_3 only. This one starts
// empty, at the lower edge of the bar.
inline constexpr std::string_view kKillText3 = "ModeUp/Text_3";         // KillText_3, TargetKillNumber
inline constexpr std::string_view kTimeText0 = "ModeUp/TimeText";       // TimeText_0: minutes
// The space and the brackets belong to the object's name. The colon between minutes and seconds is
// a separate object, so each of the two texts takes digits alone.
inline constexpr std::string_view kTimeText1 = "ModeUp/TimeText (1)";   // TimeText_1: seconds
// The two banners lie on the same spot under the left counter, so showing one calls for hiding the
// other.
inline constexpr std::string_view kTeamBannerGR = "ModeUp/团队模式GR";  // 团队模式GRUI
inline constexpr std::string_view kTeamBannerBL = "ModeUp/团队模式BL";  // 团队模式BLUI
inline constexpr std::string_view kIMEIText = "IMEIText";               // IMEIText: device watermark
// The panel holds both icon rows, so switching this one object shows or hides them together with
// the "VS" between them.
inline constexpr std::string_view kBPUpMuber = "BPUpMuber";             // Blast (BlastUpNumber)
inline constexpr std::string_view kEndWinText = "EndWinText";           // WinUI
inline constexpr std::string_view kEndLoseText = "EndLoseText";         // LoseUI
// Its children start switched on, so activating this object brings up the whole death screen at
// once.
inline constexpr std::string_view kDeathBack = "DeathBack";             // PlayerMove.BackUI
// DeathKillNumber[0..18]; the kill code also writes the killer's name into the death screen's
// second child (Name) and the killer's weapon into its first child (WeaponImage).
inline constexpr std::string_view kDeathWeapon = "DeathBack/WeaponImage";
// Index 0 is the killer's name, and from 1 on the index equals the number in brackets: entry 7 is
// "Text (7)". A loop over the victims therefore starts at 1 and ends at 18; starting at 0 would
// overwrite the killer.
inline constexpr std::string_view kDeathKillTexts[19] = {
    "DeathBack/Name",      "DeathBack/Text (1)",  "DeathBack/Text (2)",  "DeathBack/Text (3)",
    "DeathBack/Text (4)",  "DeathBack/Text (5)",  "DeathBack/Text (6)",  "DeathBack/Text (7)",
    "DeathBack/Text (8)",  "DeathBack/Text (9)",  "DeathBack/Text (10)", "DeathBack/Text (11)",
    "DeathBack/Text (12)", "DeathBack/Text (13)", "DeathBack/Text (14)", "DeathBack/Text (15)",
    "DeathBack/Text (16)", "DeathBack/Text (17)", "DeathBack/Text (18)",
};
inline constexpr std::string_view kUserTouchPanel =
    "UserTouchPanel";                          // touch-layout set-up (UserTouchManager)
// Also the parent of "OP/Image", so the assist panel and everything in it stay out of sight while
// this button is hidden, whatever their own switches say.
inline constexpr std::string_view kOP = "OP";  // Option.调试按钮, shown for the top rank

// ---- Soldier controller, user side (PlayerMove) ----
inline constexpr std::string_view kMinmap = "Minmap";  // DeathHidUI[0]; parent of the bots' markers
// The north mark is a child of this disc and turns with it, while the user's own marker and the
// map name are children of "Minmap" and stay upright.
inline constexpr std::string_view kMinmapDown = "Minmap/MinmapDown";  // MinanRot
inline constexpr std::string_view kPlayerUI = "PlayerUI";             // DeathHidUI[1]
// Two readers share this object, so its visibility and its picture are changed from different
// places. The name tag "CrossHairName" is a sibling and is not hidden along with it.
inline constexpr std::string_view kCrossHair = "CrossHair";           // DeathHidUI[2]; WeaponFrame crosshair
inline constexpr std::string_view kWeaponDown = "WeaponDown";         // DeathHidUI[3]
// Parent of the touch controls: hiding it takes away the look pad, the joystick and the buttons in
// one step, but not the bag button, which lives under "OpenBagUI".
inline constexpr std::string_view kAndroid = "Android";            // DeathHidUI[4]; UserTouchManager.UITouchs
inline constexpr std::string_view kTouchPad = "Android/TouchPad";  // look pad "Horizontal"/"Vertical"
inline constexpr std::string_view kMoveJoystck = "Android/MoveJoystck";                 // MoveJoystck
// The path holds only while the area is still under the joystick. Once it has been given another
// parent, a lookup by this path no longer finds it, so fetch it beforehand.
inline constexpr std::string_view kJoystickArea = "Android/MoveJoystck/Joystick area";  // editor detaches it
inline constexpr std::string_view kSquatButton = "Android/SquatButton";  // CtrlButton -> Ctrl()
inline constexpr std::string_view kJumpButton = "Android/JumpButton";    // JumpButton -> Jump() on press
// The only button in the table that must also carry a touch pad, so a finger resting on it can
// deliver movement as well as the press.
inline constexpr std::string_view kFireButton = "Android/FireButton";    // ShotButton, ShotButtonImage
inline constexpr std::string_view kSelectMainButton = "Android/SelectMainButton";    // Select_1 -> Main_
inline constexpr std::string_view kSelectMinorButton = "Android/SelectMinorButton";  // Select_2 -> Minor_
inline constexpr std::string_view kSelectMeleeButton = "Android/SelectMeleeButton";  // Select_3 -> Melee_
inline constexpr std::string_view kSelectGrenadeButton =
    "Android/SelectGrenadeButton";                                         // Select_4 -> Grenade_
inline constexpr std::string_view kReloadButton = "Android/ReloadButton";  // ReloadButton, press/release
inline constexpr std::string_view kGiveUpButton = "Android/GiveUpButton";  // G_Button -> G
inline constexpr std::string_view kPaintButton = "Android/PaintButton";    // T_Button -> Point_T()
inline constexpr std::string_view kFastSelectButton = "Android/FastSelectButton";  // SelectButton
// Unlike the weapon icon under "WeaponDown", this picture sits on a touch control, so it needs the
// button parts too and appears among the editable controls.
inline constexpr std::string_view kMeleeType = "Android/MeleeType";  // WeaponFrame Melee0, its image
// Its row says it starts switched on, yet it is out of sight at first because its parent
// "OpenBagUI" starts hidden.
inline constexpr std::string_view kOpenBagButton = "OpenBagUI/B";    // B_Button -> b()
// One object answers for three fields, so the image and the animator must sit together on it;
// moving either to a child would leave one of the readers without its component.
inline constexpr std::string_view kPlayerUIIn =
    "PlayerUI/In";  // PlayerHPImage, PlayerUI_In, PlayerHPImageAnimator
inline constexpr std::string_view kPlayerUIUp = "PlayerUI/Up";         // PlayerUI_Up
inline constexpr std::string_view kPlayerUIDown = "PlayerUI/Down";     // PlayerUI_Down
inline constexpr std::string_view kPlayerHPText = "PlayerUI/HP/Text";  // PlayerHPText
inline constexpr std::string_view kEcsUI = "EcsUI";                    // EcsUI: the in-match menu
inline constexpr std::string_view kBagUI = "BagUI";                    // BagUI, WeaponBAG.BagUI

// ---- Aim assist and map areas ----
inline constexpr std::string_view kSliderX = "OP/Image/SliderX";  // AimAssist.X
inline constexpr std::string_view kSliderY = "OP/Image/SliderY";  // AimAssist.Y
inline constexpr std::string_view kMapName = "Minmap/MapName";    // MapPointName.Name

// ---- Weapon frame (WeaponFrame): weapon HUD, kills, combat HUD ----
inline constexpr std::string_view kKillIcon = "KillIcon/Kill";  // KillIcon
// The array counts from 0 and the field from 1, so entry n here belongs to KillIconFX[n + 1]:
// index 0 is "Kill_1" and index 7 is "Kill_Max", the field's eighth. Each burst starts hidden,
// because its effect plays when the object is switched on.
inline constexpr std::string_view kKillIconFX[8] = {
    // KillIconFX[1..8]
    "KillIcon/Kill_1", "KillIcon/Kill_2", "KillIcon/Kill_3", "KillIcon/Kill_4",
    "KillIcon/Kill_5", "KillIcon/Kill_6", "KillIcon/Kill_7", "KillIcon/Kill_Max",
};
inline constexpr std::string_view kWeaponText = "WeaponDown/WeaponText";           // weapon name
inline constexpr std::string_view kAmmoMainText = "WeaponDown/AMMOUI/MainText";    // magazine
inline constexpr std::string_view kAmmoMinorText = "WeaponDown/AMMOUI/MinorText";  // reserve
inline constexpr std::string_view kWeaponUI = "WeaponDown/WeaponUI";  // weapon icon (SelectDownUI)
// Parent of the magazine and reserve texts, so hiding it removes both counts while the weapon's
// name and icon remain.
inline constexpr std::string_view kAmmoUI = "WeaponDown/AMMOUI";      // ammunition box
// Shifted by one like the kill effects: index 0 is "UI_001" and belongs to SetlectAnimationUI[1].
// Each entry needs an animator and an image on the same object.
inline constexpr std::string_view kSelectStrip[4] = {
    // SetlectAnimationUI[1..4]
    "SelectUIAnimatoin/UI_001",
    "SelectUIAnimatoin/UI_002",
    "SelectUIAnimatoin/UI_003",
    "SelectUIAnimatoin/UI_004",
};
// Listed apart from its child button because the two are used differently: this object is switched
// on and off, the child takes the press.
inline constexpr std::string_view kOpenBagUI = "OpenBagUI";          // OpenBagUI
inline constexpr std::string_view kKillDisplay = "KillDisplay";      // KillDisplayContent
// Needs both a rectangle and an image: the rectangle is what turns toward the attacker. It starts
// hidden, since its fade replays each time the object is switched on.
inline constexpr std::string_view kDamageUI = "DamageUI";            // DamageUI: arrow to the attacker
inline constexpr std::string_view kCrossHairName = "CrossHairName";  // name tag (NameRadial)
inline constexpr std::string_view kSniperImage = "SniperImage";      // scope overlay (SniperType)
// The feed's rows go under this innermost object, which stacks them; the viewport above it clips
// what runs past the feed's area.
inline constexpr std::string_view kKillRecordContent = "KillRecord/Viewport/Content";  // KillRecordContent
// A full-screen white panel, so it has to start hidden or the match would open with the picture
// covered.
inline constexpr std::string_view kFlashbangFX = "FlashbangFX";                        // Grenade.FlashbangFX

// ---- Loadout bags (WeaponBAG) ----
inline constexpr std::string_view kBagButtons[3] = {"BagUI/BAG 1 Button", "BagUI/BAG 2 Button",
                                                    "BagUI/BAG 3 Button"};
// Each name is that of the bag button plus " (1)", and the two are siblings, not parent and child.
// The first starts shown and the other two hidden, so the panel begins with bag 1; keep the index
// equal to that of kBagButtons.
inline constexpr std::string_view kBagConfirmButtons[3] = {"BagUI/BAG 1 Button (1)", "BagUI/BAG 2 Button (1)",
                                                           "BagUI/BAG 3 Button (1)"};  // HidBAGButton_1..3
inline constexpr std::string_view kBagClose = "BagUI/BAGEcsButton";                    // BAGEcsButton
// This and the next three are plain images, one per weapon slot; their rows ask for no button.
inline constexpr std::string_view kBagMain = "BagUI/BAGMain";                          // BAGMain
inline constexpr std::string_view kBagMinor = "BagUI/BAGMinor";                        // BAGMinor
inline constexpr std::string_view kBagMelee = "BagUI/BAGMelee";                        // BAGMelee
inline constexpr std::string_view kBagGrenade = "BagUI/BAGGrenade";                    // BAGGrenade

// ---- Options panel (Option) ----
inline constexpr std::string_view kCancelButton = "EcsUI/进入游戏";             // CancelButton
inline constexpr std::string_view kOptionButton = "EcsUI/设定";                 // OptionButton
inline constexpr std::string_view kBackHouseButton = "EcsUI/返回仓库";          // BackHouseButton
// For the three toggles the object's name is the same text as the caption. They are separate
// arguments where the toggle is built, so a new caption need not alter this path.
inline constexpr std::string_view kKillVibration = "EcsUI/击杀震动";            // 击杀震动
inline constexpr std::string_view kHighResolution = "EcsUI/高分辨率模式";       // 高分辨率模式
inline constexpr std::string_view kHighQualityHDR = "EcsUI/最高画质HDR";        // 高画质HDR
inline constexpr std::string_view kRenderScaleSlider = "EcsUI/Slider";          // 渲染分辨率滑条
// A child of the slider, so it is hidden and moved with it. Its first text reads 1.00 to match the
// slider's starting value.
inline constexpr std::string_view kRenderScaleText = "EcsUI/Slider/Text";       // 渲染分辨率滑条text
inline constexpr std::string_view kQualityDropdown = "EcsUI/Dropdown";          // 画质
// The buttons and the bar do not share a stem: the buttons are "鼠标移动速度" plus an ASCII sign, the
// bar is "鼠标速度进度". Deriving one path from the other would miss.
inline constexpr std::string_view kLookSpeedPlus = "EcsUI/鼠标移动速度+";       // 鼠标速度按钮_加
inline constexpr std::string_view kLookSpeedMinus = "EcsUI/鼠标移动速度-";      // 鼠标速度按钮_减
// This is the filled image. The faint track behind it has the same name with "底" added and is not
// looked up, so a new fill amount must go here.
inline constexpr std::string_view kLookSpeedBar = "EcsUI/鼠标速度进度";         // 鼠标速度进度条
inline constexpr std::string_view kLookSpeedText = "EcsUI/鼠标速度进度/Text";   // 鼠标速度进度字体
// The scope row repeats the pattern of the look row, with 狙击 in place of 鼠标 in all four names.
inline constexpr std::string_view kScopeSpeedPlus = "EcsUI/狙击移动速度+";      // 狙击速度按钮_加
inline constexpr std::string_view kScopeSpeedMinus = "EcsUI/狙击移动速度-";     // 狙击速度按钮_减
inline constexpr std::string_view kScopeSpeedBar = "EcsUI/狙击速度进度";        // 狙击速度进度条
inline constexpr std::string_view kScopeSpeedText = "EcsUI/狙击速度进度/Text";  // 狙击速度进度字体
// A sibling of "EcsUI" and not its child, so the options can be open while the menu is hidden, and
// closing one leaves the other as it was.
inline constexpr std::string_view kOptionUI = "Option";                         // OptionUI
inline constexpr std::string_view kSaveButton = "Option/SaveButton";            // SaveButton
// Each choice is a pair of buttons, and the chosen one is marked by making it not interactable.
// Both halves must therefore be updated together, or the pair would show two choices or none.
inline constexpr std::string_view kThirdPersonYes = "Option/第三人称_是";       // 第三人称_是
inline constexpr std::string_view kThirdPersonNo = "Option/第三人称_否";        // 第三人称_否
inline constexpr std::string_view kBulletHolesYes = "Option/弹痕效果_是";       // 弹痕效果_是
inline constexpr std::string_view kBulletHolesNo = "Option/弹痕效果_否";        // 弹痕效果_否
inline constexpr std::string_view kEnemyNamesYes = "Option/敌人名称_是";        // 敌人名称_是
inline constexpr std::string_view kEnemyNamesNo = "Option/敌人名称_否";         // 敌人名称_否
// The hand pair has no "_是" and "_否" endings as the three rows above do; the buttons are named
// after the hands alone.
inline constexpr std::string_view kRightHand = "Option/右手";                   // 持枪手臂_右手
inline constexpr std::string_view kLeftHand = "Option/左手";                    // 持枪手臂_左手
// Points at the picture and not at its dark frame "准星预览", so shape and colour can be changed
// without repainting the frame.
inline constexpr std::string_view kCrosshairPreview = "Option/准星形状图片";    // 准星形状图片
// The index is the shape's number: 0, 1 and 2 are A, B and C, and the button at n shows the
// picture "CrosshairPreview_" plus n.
inline constexpr std::string_view kCrosshairShapes[3] = {"Option/A形状", "Option/B形状",
                                                         "Option/C形状"};  // 准星形状_0..2
// The digit in the name counts from 0 and equals the index here, so the order must follow the
// swatches in the options panel.
inline constexpr std::string_view kCrosshairColours[3] = {"Option/准星颜色_0", "Option/准星颜色_1",
                                                          "Option/准星颜色_2"};  // 准星颜色_0..2
inline constexpr std::string_view kCreateLayoutFile = "Option/创建外部";  // 创建外部自定义文件Button
// Occupies the same place as the button above and starts hidden. Whoever shows one has to hide the
// other, or they would overlap.
inline constexpr std::string_view kDefaultLayoutFile = "Option/使用默认";  // 恢复外部自定义文件Button
inline constexpr std::string_view kLowQualityMark = "低画质模式";          // shown below full quality
inline constexpr std::string_view kFPSLabel = "FPSLabel";  // HUD layout file's one non-touch name

// ---- Debug and assist panel (Option, ETCButtwnew, OPcons, HelpInGame) ----
inline constexpr std::string_view kDebugPanel = "OP/Image";  // 调试UI
// The first name has no number and the later ones carry their index: entry 3 is "Toggle (3)". The
// order is the one given in the comment inside, so inserting a toggle in the middle would shift
// the meaning of those after it.
inline constexpr std::string_view kDebugToggles[6] = {
    // 透视, 子弹穿墙, 飞天, 无后坐力, 自动开枪, 玩家暂停
    "OP/Image/Toggle",     "OP/Image/Toggle (1)", "OP/Image/Toggle (2)",
    "OP/Image/Toggle (3)", "OP/Image/Toggle (4)", "OP/Image/Toggle (5)",
};
// Plain buttons and not toggles, so the widget itself holds no on or off state for the reader to
// query.
inline constexpr std::string_view kEndlessGrenades = "OP/Image/Button_无限手雷";  // _无限手雷
inline constexpr std::string_view kBlackSky = "OP/Image/Button_黑色天空";         // _黑色天空
// Weapon-stat input fields (each with its apply button "…/Button"), in the order of the fields
// 伤害, 主弹夹, 备用弹夹, 射击速度, 射击动画速度, 切枪速度, 换弹速度, 行走动画, 重刀速度, 轻刀速度,
// 渲染分辨率.
inline constexpr std::string_view kStatFields[11] = {
    "OP/Image/InputField (9)", "OP/Image/InputField",      "OP/Image/InputField (1)",
    "OP/Image/InputField (2)", "OP/Image/InputField (3)",  "OP/Image/InputField (4)",
    "OP/Image/InputField (5)", "OP/Image/InputField (6)",  "OP/Image/InputField (7)",
    "OP/Image/InputField (8)", "OP/Image/InputField (10)",
};
// Entry i is kStatFields[i] with "/Button" added, so one index serves a field and its apply
// button. The index is not the number in the name: index 0 is "(9)", index 1 has no number, index
// 2 is "(1)" and so on to index 9 with "(8)"; index 10 is "(10)".
inline constexpr std::string_view kStatButtons[11] = {
    "OP/Image/InputField (9)/Button", "OP/Image/InputField/Button",      "OP/Image/InputField (1)/Button",
    "OP/Image/InputField (2)/Button", "OP/Image/InputField (3)/Button",  "OP/Image/InputField (4)/Button",
    "OP/Image/InputField (5)/Button", "OP/Image/InputField (6)/Button",  "OP/Image/InputField (7)/Button",
    "OP/Image/InputField (8)/Button", "OP/Image/InputField (10)/Button",
};
// Being beside "OP" and not under it, the dialog can be shown while the debug button is still
// hidden.
inline constexpr std::string_view kUnlockDialog = "ETCButtwnew";                // ETCButtwnew (sibling of OP)
inline constexpr std::string_view kUnlockYes = "ETCButtwnew/开启";              // On_Yes
inline constexpr std::string_view kUnlockNo = "ETCButtwnew/不用";               // On_No
// This is the caption of the refusing button itself, so a text written here replaces what that
// button says.
inline constexpr std::string_view kUnlockNoText = "ETCButtwnew/不用/Text";      // ETCButtwnew.HelpText
inline constexpr std::string_view kPassField = "EcsUI/辅助口令";                // OPcons (grandparent: UI)
// A sibling of the pass field. Its click is routed to the component on the field's object, so the
// button needs no component of that kind.
inline constexpr std::string_view kPassConfirm = "EcsUI/辅助确认";              // OPcons.oBStart
inline constexpr std::string_view kHelpInGame = "HelpInGame";                   // HelpInGame
// The text and the close button are children of the notice, so hiding the notice removes all three
// together.
inline constexpr std::string_view kHelpInGameText = "HelpInGame/HelpText";      // HelpInGame's "HelpText"
inline constexpr std::string_view kHelpInGameClose = "HelpInGame/CloseButton";  // CloseHelp

// ---- Touch-layout editor (UserTouchManager) ----
inline constexpr std::string_view kOpenTouchEditor = "EcsUI/自定义按键";             // OpenPanel
// Lies directly under "UI" and is built with the underlays, which puts it behind the controls
// being arranged. It is no child of "UserTouchPanel", so opening or closing the editor has to
// switch both objects.
inline constexpr std::string_view kTouchBackground = "UserTouchBack";                // background
inline constexpr std::string_view kTouchSelectUI = "UserTouchPanel/SelectUI";        // SelectUI
inline constexpr std::string_view kTouchLockPanel = "UserTouchPanel/LockPanel";      // LockPanel
// The three sliders of the editor differ only in their reader: size and opacity go through SetSize
// and SetAlp.
inline constexpr std::string_view kTouchSizeSlider = "UserTouchPanel/SizeSlider";    // sliderSize -> SetSize
inline constexpr std::string_view kTouchSpeedSlider = "UserTouchPanel/SpeedSlider";  // sliderSpeed
inline constexpr std::string_view kTouchAlphaSlider = "UserTouchPanel/AlphaSlider";  // sliderAlp -> SetAlp
// The order is up, down, left, right, and the index is what tells the directions apart, so the
// entries must not be rearranged without their reader.
inline constexpr std::string_view kTouchMoveButtons[4] = {
    // Move_Up, Move_Down, Move_Left, Move_Rigth
    "UserTouchPanel/Up",
    "UserTouchPanel/Down",
    "UserTouchPanel/Left",
    "UserTouchPanel/Right",
};
// Like the save button, a child of the editor panel, so neither can be pressed while that panel is
// hidden.
inline constexpr std::string_view kTouchResetAll = "UserTouchPanel/ResAll";  // ResAll
inline constexpr std::string_view kTouchSave = "UserTouchPanel/Save";        // Save

// The editable touch controls (UserTouchManager.Touchs, in order); each object's name is the name
// of its layout record "Touch_" + name.
inline constexpr std::string_view kEditableControls[13] = {
    kMoveJoystck,       kSquatButton,         kJumpButton,       kSelectMainButton, kSelectMinorButton,
    kSelectMeleeButton, kSelectGrenadeButton, kFastSelectButton, kReloadButton,     kGiveUpButton,
    kFireButton,        kPaintButton,         kMeleeType,
};

// Everything above in one table: checked when "UI" loads (hud_resource.h), and by the tests.
inline constexpr HudPath kHudPaths[] = {
    // Match session.
    {kModeUp, need::kRect, false},
    {kKillText0, need::kText, false},
    {kKillText1, need::kText, false},
    {kKillText3, need::kText, false},
    {kTimeText0, need::kText, false},
    {kTimeText1, need::kText, false},
    {kTeamBannerGR, need::kObject, false},
    {kTeamBannerBL, need::kObject, false},
    {kIMEIText, need::kText, false},
    {kBPUpMuber, need::kRect, false},
    {kEndWinText, need::kObject, true},
    {kEndLoseText, need::kObject, true},
    {kDeathBack, need::kObject, true},
    {kDeathWeapon, need::kImage, false},
    {kDeathKillTexts[0], need::kText, false},
    {kDeathKillTexts[1], need::kText, false},
    {kDeathKillTexts[2], need::kText, false},
    {kDeathKillTexts[3], need::kText, false},
    {kDeathKillTexts[4], need::kText, false},
    {kDeathKillTexts[5], need::kText, false},
    {kDeathKillTexts[6], need::kText, false},
    {kDeathKillTexts[7], need::kText, false},
    {kDeathKillTexts[8], need::kText, false},
    {kDeathKillTexts[9], need::kText, false},
    {kDeathKillTexts[10], need::kText, false},
    {kDeathKillTexts[11], need::kText, false},
    {kDeathKillTexts[12], need::kText, false},
    {kDeathKillTexts[13], need::kText, false},
    {kDeathKillTexts[14], need::kText, false},
    {kDeathKillTexts[15], need::kText, false},
    {kDeathKillTexts[16], need::kText, false},
    {kDeathKillTexts[17], need::kText, false},
    {kDeathKillTexts[18], need::kText, false},
    {kUserTouchPanel, need::kRect, true},
    {kOP, need::kButton, true},
    // Soldier controller.
    {kMinmap, need::kRect, false},
    {kMinmapDown, need::kRect | need::kImage, false},
    {kPlayerUI, need::kObject, false},
    {kCrossHair, need::kImage, false},
    {kWeaponDown, need::kObject, false},
    {kAndroid, need::kRect, false},
    {kTouchPad, need::kTouchPad, false},
    {kMoveJoystck, need::kJoystick | need::kCanvasGroup, false},
    {kJoystickArea, need::kRect | need::kImage, false},
    {kSquatButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kJumpButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kFireButton, need::kButton | need::kImage | need::kTouchButton | need::kTouchPad | need::kCanvasGroup,
     false},
    {kSelectMainButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kSelectMinorButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kSelectMeleeButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kSelectGrenadeButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kReloadButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kGiveUpButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kPaintButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kFastSelectButton, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kMeleeType, need::kButton | need::kImage | need::kTouchButton | need::kCanvasGroup, false},
    {kOpenBagButton, need::kButton | need::kImage, false},
    {kPlayerUIIn, need::kImage | need::kAnimator, false},
    {kPlayerUIUp, need::kImage, false},
    {kPlayerUIDown, need::kImage, false},
    {kPlayerHPText, need::kText, false},
    {kEcsUI, need::kObject, true},
    {kBagUI, need::kObject, true},
    // Aim assist and map areas.
    {kSliderX, need::kSlider, false},
    {kSliderY, need::kSlider, false},
    {kMapName, need::kText, false},
    // Weapon frame.
    {kKillIcon, need::kImage, true},
    {kKillIconFX[0], need::kObject, true},
    {kKillIconFX[1], need::kObject, true},
    {kKillIconFX[2], need::kObject, true},
    {kKillIconFX[3], need::kObject, true},
    {kKillIconFX[4], need::kObject, true},
    {kKillIconFX[5], need::kObject, true},
    {kKillIconFX[6], need::kObject, true},
    {kKillIconFX[7], need::kObject, true},
    {kWeaponText, need::kText, false},
    {kAmmoMainText, need::kText, false},
    {kAmmoMinorText, need::kText, false},
    {kWeaponUI, need::kImage, false},
    {kAmmoUI, need::kObject, false},
    {kSelectStrip[0], need::kAnimator | need::kImage, false},
    {kSelectStrip[1], need::kAnimator | need::kImage, false},
    {kSelectStrip[2], need::kAnimator | need::kImage, false},
    {kSelectStrip[3], need::kAnimator | need::kImage, false},
    {kOpenBagUI, need::kObject, true},
    {kKillDisplay, need::kRect, false},
    {kDamageUI, need::kRect | need::kImage, true},
    {kCrossHairName, need::kText, false},
    {kSniperImage, need::kImage, true},
    {kKillRecordContent, need::kRect, false},
    {kFlashbangFX, need::kImage, true},
    // Loadout bags.
    {kBagButtons[0], need::kButton, false},
    {kBagButtons[1], need::kButton, false},
    {kBagButtons[2], need::kButton, false},
    {kBagConfirmButtons[0], need::kButton, false},
    {kBagConfirmButtons[1], need::kButton, true},
    {kBagConfirmButtons[2], need::kButton, true},
    {kBagClose, need::kButton, false},
    {kBagMain, need::kImage, false},
    {kBagMinor, need::kImage, false},
    {kBagMelee, need::kImage, false},
    {kBagGrenade, need::kImage, false},
    // Options.
    {kCancelButton, need::kButton, false},
    {kOptionButton, need::kButton, false},
    {kBackHouseButton, need::kButton, false},
    {kKillVibration, need::kToggle, false},
    {kHighResolution, need::kToggle, false},
    {kHighQualityHDR, need::kToggle, false},
    {kRenderScaleSlider, need::kSlider, false},
    {kRenderScaleText, need::kText, false},
    {kQualityDropdown, need::kDropdown, false},
    {kLookSpeedPlus, need::kButton, false},
    {kLookSpeedMinus, need::kButton, false},
    {kLookSpeedBar, need::kImage, false},
    {kLookSpeedText, need::kText, false},
    {kScopeSpeedPlus, need::kButton, false},
    {kScopeSpeedMinus, need::kButton, false},
    {kScopeSpeedBar, need::kImage, false},
    {kScopeSpeedText, need::kText, false},
    {kOptionUI, need::kObject, true},
    {kSaveButton, need::kButton, false},
    {kThirdPersonYes, need::kButton, false},
    {kThirdPersonNo, need::kButton, false},
    {kBulletHolesYes, need::kButton, false},
    {kBulletHolesNo, need::kButton, false},
    {kEnemyNamesYes, need::kButton, false},
    {kEnemyNamesNo, need::kButton, false},
    {kRightHand, need::kButton, false},
    {kLeftHand, need::kButton, false},
    {kCrosshairPreview, need::kImage, false},
    {kCrosshairShapes[0], need::kButton, false},
    {kCrosshairShapes[1], need::kButton, false},
    {kCrosshairShapes[2], need::kButton, false},
    {kCrosshairColours[0], need::kButton, false},
    {kCrosshairColours[1], need::kButton, false},
    {kCrosshairColours[2], need::kButton, false},
    {kCreateLayoutFile, need::kButton, false},
    {kDefaultLayoutFile, need::kButton, true},
    {kLowQualityMark, need::kObject, true},
    {kFPSLabel, need::kText, false},
    // Debug and assist panel.
    {kDebugPanel, need::kObject, true},
    {kDebugToggles[0], need::kToggle, false},
    {kDebugToggles[1], need::kToggle, false},
    {kDebugToggles[2], need::kToggle, false},
    {kDebugToggles[3], need::kToggle, false},
    {kDebugToggles[4], need::kToggle, false},
    {kDebugToggles[5], need::kToggle, false},
    {kEndlessGrenades, need::kButton, false},
    {kBlackSky, need::kButton, false},
    {kStatFields[0], need::kInputField, false},
    {kStatFields[1], need::kInputField, false},
    {kStatFields[2], need::kInputField, false},
    {kStatFields[3], need::kInputField, false},
    {kStatFields[4], need::kInputField, false},
    {kStatFields[5], need::kInputField, false},
    {kStatFields[6], need::kInputField, false},
    {kStatFields[7], need::kInputField, false},
    {kStatFields[8], need::kInputField, false},
    {kStatFields[9], need::kInputField, false},
    {kStatFields[10], need::kInputField, false},
    {kStatButtons[0], need::kButton, false},
    {kStatButtons[1], need::kButton, false},
    {kStatButtons[2], need::kButton, false},
    {kStatButtons[3], need::kButton, false},
    {kStatButtons[4], need::kButton, false},
    {kStatButtons[5], need::kButton, false},
    {kStatButtons[6], need::kButton, false},
    {kStatButtons[7], need::kButton, false},
    {kStatButtons[8], need::kButton, false},
    {kStatButtons[9], need::kButton, false},
    {kStatButtons[10], need::kButton, false},
    {kUnlockDialog, need::kObject, false},
    {kUnlockYes, need::kButton, false},
    {kUnlockNo, need::kButton, false},
    {kUnlockNoText, need::kText, false},
    {kPassField, need::kInputField, false},
    {kPassConfirm, need::kButton, false},
    {kHelpInGame, need::kObject, false},
    {kHelpInGameText, need::kText, false},
    {kHelpInGameClose, need::kButton, false},
    // Touch-layout editor.
    {kOpenTouchEditor, need::kButton, false},
    {kTouchBackground, need::kObject, true},
    {kTouchSelectUI, need::kRect, false},
    {kTouchLockPanel, need::kObject, false},
    {kTouchSizeSlider, need::kSlider, false},
    {kTouchSpeedSlider, need::kSlider, false},
    {kTouchAlphaSlider, need::kSlider, false},
    {kTouchMoveButtons[0], need::kButton, false},
    {kTouchMoveButtons[1], need::kButton, false},
    {kTouchMoveButtons[2], need::kButton, false},
    {kTouchMoveButtons[3], need::kButton, false},
    {kTouchResetAll, need::kButton, false},
    {kTouchSave, need::kButton, false},
};

// Hands out a view of the table without copying it; the table lasts as long as the program, so the
// span may be kept. The rows are grouped by reader and not by depth: "OpenBagUI/B" comes before
// "OpenBagUI", and "OP/Image/SliderX" before "OP/Image". A caller must not expect a parent to have
// been visited before its child.
inline std::span<const HudPath> AllHudPaths() {
    // The length comes from the array's type, so a row added to the table is included with no
    // count to update.
    return kHudPaths;
}

}  // namespace hud
