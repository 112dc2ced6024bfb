// The debug and assist panel of the options: its switches, the weapon-stat fields and the mark
// that the match was played with assists.
#include <charconv>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "online/session/server.h"
#include "save/number_text.h"
#include "settings/assist/help_in_game.h"
#include "settings/options/option.h"

namespace settings {

using engine::GameObject;
using engine::Transform;

namespace {

// Yellow marks bots tagged AIEnemy and green those tagged AITeam; 打开透视 picks between them.
const engine::Color kEnemyMarker{1.0f, 0.92f, 0.016f, 1.0f};
const engine::Color kTeamMarker{0.0f, 1.0f, 0.0f, 1.0f};

// A soldier without an "EspBox" child is skipped. The colour is written on hiding as well as on
// showing, so the box has its side's colour whichever call comes first.
void ShowMarker(GameObject* soldier, bool shown, engine::Color colour) {
    Transform* box = soldier->transform()->Find("EspBox");
    if (!box) return;
    box->gameObject()->SetActive(shown);
    if (auto* sprite = box->gameObject()->GetComponent<engine::render::SpriteRenderer>())
        sprite->color = colour;
}

// The whole text must be one integer of at least 1. std::from_chars accepts neither leading spaces
// nor a plus sign and reports overflow as an error; the end check refuses trailing characters, so
// "720p" fails although 720 was read. "0" and "-5" parse but fail the lower bound.
std::optional<int> ParsePositive(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

// Paths are relative to the panel, so the names must match the scene's object names exactly. A
// control that is absent or lacks the expected component gives a null handle. Binding comes last
// because it works on the handles filled here.
void Option::FindDebugPanel() {
    if (!调试UI) return;
    Transform* panel = 调试UI->transform();
    auto toggle = [panel](std::string_view name) -> engine::ui::Toggle* {
        Transform* t = panel->Find(name);
        return t ? t->gameObject()->GetComponent<engine::ui::Toggle>() : nullptr;
    };
    auto button = [panel](std::string_view name) -> engine::ui::Button* {
        Transform* t = panel->Find(name);
        return t ? t->gameObject()->GetComponent<engine::ui::Button>() : nullptr;
    };
    透视 = toggle("Toggle");
    子弹穿墙 = toggle("Toggle (1)");
    飞天 = toggle("Toggle (2)");
    无后坐力 = toggle("Toggle (3)");
    自动开枪 = toggle("Toggle (4)");
    玩家暂停 = toggle("Toggle (5)");
    _无限手雷 = button("Button_无限手雷");
    _黑色天空 = button("Button_黑色天空");
    // Each stat button is a child of the input field it confirms. Its handler reads the text
    // through the parent part of the same path, so 伤害函数 uses "InputField (9)"; the two strings
    // must be changed together.
    伤害 = button("InputField (9)/Button");
    主弹夹 = button("InputField/Button");
    备用弹夹 = button("InputField (1)/Button");
    射击速度 = button("InputField (2)/Button");
    射击动画速度 = button("InputField (3)/Button");
    切枪速度 = button("InputField (4)/Button");
    换弹速度 = button("InputField (5)/Button");
    行走动画 = button("InputField (6)/Button");
    重刀速度 = button("InputField (7)/Button");
    轻刀速度 = button("InputField (8)/Button");
    渲染分辨率 = button("InputField (10)/Button");
    BindDebugControls();
    BindStatButtons();
}

// The toggle handlers call through link_ without a null check, as does 无限手雷_, so link_ has to be
// set before these controls can fire.
void Option::BindDebugControls() {
    BindToggle(透视, &Option::打开透视);
    BindToggle(子弹穿墙, &Option::打开子弹穿墙);
    BindToggle(飞天, &Option::打开飞天);
    BindToggle(无后坐力, &Option::无后坐力函数);
    BindToggle(自动开枪, &Option::自动开枪函数);
    BindToggle(玩家暂停, &Option::玩家暂停函数);
    Bind(_无限手雷, &Option::无限手雷_);
    Bind(_黑色天空, &Option::黑色天空_);
}

// The handlers hang on the buttons, not on the input fields: typing a number changes nothing until
// the button beside it is pressed.
void Option::BindStatButtons() {
    Bind(伤害, &Option::伤害函数);
    Bind(主弹夹, &Option::主弹夹函数);
    Bind(备用弹夹, &Option::备用夹函数);
    Bind(射击速度, &Option::射击速度函数);
    Bind(射击动画速度, &Option::射击动画速度函数);
    Bind(切枪速度, &Option::切枪速度函数);
    Bind(换弹速度, &Option::换弹速度函数);
    Bind(行走动画, &Option::行走动画函数);
    Bind(重刀速度, &Option::重刀速度函数);
    Bind(轻刀速度, &Option::轻刀速度函数);
    Bind(渲染分辨率, &Option::渲染分辨率函数);
}

// Opening marks the match as played with assists; closing again does not take the mark back.
void Option::打开调试() {
    if (!调试UI) return;
    if (调试UI->activeSelf()) {
        调试UI->SetActive(false);
        return;
    }
    调试UI->SetActive(true);
    engine::LogInfo("FZ");
    // With a HelpInGame in the scene, the notice goes through ShowHelp; without one, GameisFZ is
    // set directly on the server object. This runs on each opening, not just the first.
    if (HelpInGame* help = HelpInGame::_this.get()) {
        help->ShowHelp(kAssistHelp);
    } else {
        online::Server::Ensure().GameisFZ = true;
    }
}

// Works on the bots that carry the tags at the moment of the call, so a bot that appears later is
// not covered until the switch is used again. The "CameraTS" object under the view pivot is
// optional and follows the same switch.
void Option::打开透视(bool B) {
    if (Transform* pivot = link_->ViewPivot())
        if (Transform* ts = pivot->Find("Camera/CameraTS")) ts->gameObject()->SetActive(B);
    for (GameObject* bot : engine::GameObject::FindGameObjectsWithTag("AIEnemy")) {
        link_->SetEspBox(bot, B);
        ShowMarker(bot, B, kEnemyMarker);
    }
    for (GameObject* bot : engine::GameObject::FindGameObjectsWithTag("AITeam")) {
        link_->SetEspBox(bot, B);
        ShowMarker(bot, B, kTeamMarker);
    }
}

// Only the wall bit changes and the other layers of each mask stay: 0x500 becomes 0x100 when
// switched on and 0x500 again when switched off. Shots and aim assist are changed as a pair, so
// both treat walls alike.
void Option::打开子弹穿墙(bool B) {
    if (B) {
        link_->SetShotMask(link_->ShotMask() & ~kWallBit);
        link_->SetAimAssistMask(link_->AimAssistMask() & ~kWallBit);
    } else {
        link_->SetShotMask(link_->ShotMask() | kWallBit);
        link_->SetAimAssistMask(link_->AimAssistMask() | kWallBit);
    }
}

void Option::打开飞天(bool B) {
    link_->SetFly(B);
}

void Option::无后坐力函数(bool b) {
    link_->SetNoRecoil(b);
}

void Option::自动开枪函数(bool b) {
    link_->SetAutoShoot(b);
}

// Both tags are walked, so the user's own side stops along with the enemies. As with the markers,
// bots that appear afterwards are not reached by this call.
void Option::玩家暂停函数(bool b) {
    for (const char* tag : {"AIEnemy", "AITeam"})
        for (GameObject* bot : engine::GameObject::FindGameObjectsWithTag(tag)) link_->SetAIStop(bot, b);
}

// Does nothing unless a grenade is in hand. The values are written once, on the press, and 9999 is
// a plain ammunition count rather than a special "endless" mark.
void Option::无限手雷_() {
    if (link_->WeaponType() != kGrenadeWeaponType) return;
    link_->SetHandStat(HandStat::MaimAmmo, 9999);
    link_->SetHandStat(HandStat::PrefireSpeed, 999);
    link_->SetHandStat(HandStat::FireAniSpeed, 999);
}

// The background colour shows only where the camera clears to a solid colour, so both are set, and
// the sky object is hidden because it would still be drawn over the black. This is one-way: a
// second press sets the same state again.
void Option::黑色天空_() {
    if (engine::render::Camera* main = engine::render::Camera::main()) {
        main->clearFlags = engine::render::CameraClearFlags::SolidColor;
        main->backgroundColor = engine::Color{0, 0, 0, 1};
    }
    if (GameObject* sky = engine::GameObject::Find("ziroskybox")) sky->SetActive(false);
}

// --- Weapon-stat fields ------------------------------------------------------------------

std::string Option::FieldText(std::string_view field) const {
    // A missing panel, field or input component gives the same empty string as a field left blank,
    // so callers need no separate check.
    Transform* panel = 调试UI ? 调试UI->transform() : nullptr;
    Transform* t = panel ? panel->Find(field) : nullptr;
    auto* input = t ? t->gameObject()->GetComponent<engine::ui::InputField>() : nullptr;
    return input ? input->text() : std::string();
}

// A text that does not parse changes nothing.
void Option::StatField(std::string_view field, HandStat first, std::optional<HandStat> second, bool integer) {
    // Parses the field as a whole number or a float, as `integer` asks, and keeps either as a
    // double for SetHandStat. The isfinite test keeps infinity and NaN from reaching the weapon.
    // Nothing is written before parsing has succeeded, so a pair of stats is not left half changed
    // by bad text.
    const std::string text = FieldText(field);
    std::optional<double> value;
    if (integer) {
        if (auto i = save::ParseInt(text)) value = *i;
    } else if (auto f = save::ParseFloat(text); f && std::isfinite(*f)) {
        value = *f;
    }
    if (!value) {
        engine::LogInfo("assist panel: '" + text + "' is not a number for " + std::string(field));
        return;
    }
    link_->SetHandStat(first, *value);
    if (second) link_->SetHandStat(*second, *value);
}

// One field drives two stats: 50 typed here becomes both MainDamage and KinfeDamage.
void Option::伤害函数() {
    StatField("InputField (9)", HandStat::MainDamage, HandStat::KinfeDamage, true);
}
// The Hid_ counterpart gets the same number in the same press, so the two values agree afterwards;
// the reserve field below does likewise.
void Option::主弹夹函数() {
    StatField("InputField", HandStat::MaimAmmo, HandStat::Hid_MaimAmmo, true);
}
void Option::备用夹函数() {
    StatField("InputField (1)", HandStat::MinorAmmo, HandStat::Hid_MinorAmmo, true);
}
void Option::射击速度函数() {
    StatField("InputField (2)", HandStat::ShotTime, std::nullopt, false);
}
void Option::射击动画速度函数() {
    StatField("InputField (3)", HandStat::FireAniSpeed, std::nullopt, false);
}
void Option::切枪速度函数() {
    StatField("InputField (4)", HandStat::SelectSpeed, std::nullopt, false);
}
void Option::换弹速度函数() {
    StatField("InputField (5)", HandStat::ReloadSpeed, std::nullopt, false);
}
void Option::行走动画函数() {
    StatField("InputField (6)", HandStat::RunAniSpeed, std::nullopt, false);
}
void Option::重刀速度函数() {
    StatField("InputField (7)", HandStat::Melee_Bigshot_Speed, std::nullopt, false);
}
// Both combo strikes share one field and so get the same speed.
void Option::轻刀速度函数() {
    StatField("InputField (8)", HandStat::Melee_Combo1_Speed, HandStat::Melee_Combo2_Speed, false);
}

// SetScreenResolution is reached only with a width and height of at least 1; any other text leaves
// the screen alone and is logged.
void Option::渲染分辨率函数() {
    const std::string text = FieldText("InputField (10)");
    if (auto size = ParseResolution(text)) {
        SetScreenResolution(size->first, size->second);
    } else {
        engine::LogInfo("assist panel: '" + text + "' is no resolution (write 1280x720)");
    }
}

// Splits at the first lower-case x: "1280x720" gives "1280" and "720". "1280 x 720" fails on the
// spaces, "x720" on the empty width, and "1280x720x2" because the second part is "720x2".
std::optional<std::pair<int, int>> Option::ParseResolution(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    std::optional<int> width = ParsePositive(text.substr(0, x));
    std::optional<int> height = ParsePositive(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

}  // namespace settings
