// The soldier's own read-outs (health and portrait, weapon strip, weapon and ammunition) and the
// touch-control layer "Android": look pad, movement joystick and buttons.
#include <cstdio>
#include <string>

#include "engine/anim/animator.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "match/hud/hud_animation.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_parts.h"

namespace hud {

namespace {

using engine::ui::TextAnchor;

// Centres of the four strip slots, from the screen's bottom centre.
constexpr float kSlotX[4] = {-276.0f, -92.0f, 92.0f, 276.0f};
constexpr Vector2 kSlotSize{176.0f, 80.0f};
constexpr float kStripY = 24.0f;  // bottom edge of the strip

std::string Fixed2(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Marks a control as one the layout editor moves: its own opacity group and its default placement.
void Editable(HudKit& kit, GameObject* control) {
    control->AddComponent<engine::ui::CanvasGroup>();
    Vector2 p = control->GetComponent<engine::ui::RectTransform>()->anchoredPosition();
    kit.Attach(control, "UserTouchItem", {{"data", Fixed2(p.x) + "," + Fixed2(p.y) + ",1,1"}});
}

// A touch button: clicks through ui::Button, press and release (and keys) through the touch kit.
// The kit tints the picture while pressed, so the button itself does not.
GameObject* TouchControl(HudKit& kit, GameObject* android, std::string_view name, Vector2 anchor, Vector2 pos,
                         Vector2 size, std::string_view picture, std::string_view caption = {}) {
    GameObject* go = kit.Node(android, name, anchor, pos, size);
    kit.Picture(go, picture, Color::white(), true);
    auto* button = go->AddComponent<engine::ui::Button>();
    button->transition = engine::ui::Selectable::Transition::None;
    go->AddComponent<engine::touch::TouchButton>();
    if (!caption.empty())
        kit.Label(kit.Fill(go, "Text"), caption, static_cast<int>(size.y * 0.26f), colour::kText);
    return go;
}

void BuildPortrait(HudKit& kit, GameObject* ui) {
    GameObject* status = kit.Node(ui, "PlayerUI", at::kBottomLeft, {24, 18}, {330, 132}, at::kBottomLeft);
    kit.Rounded(kit.Fill(status, "Back"), colour::kPanelSoft);
    const Vector2 bustPos{6, 0}, bustSize{126, 126};
    // The bust drawn dark, the same bust filled from the bottom by health, and its rim on top.
    kit.Picture(kit.Node(status, "Down", at::kLeft, bustPos, bustSize, at::kLeft), "刀锋Down",
                {0.5f, 0.52f, 0.56f, 0.35f});
    GameObject* in = kit.Node(status, "In", at::kLeft, bustPos, bustSize, at::kLeft);
    auto* fill = kit.Picture(in, "刀锋Down", colour::kHealth);
    fill->type = engine::ui::Image::Type::Filled;
    fill->fillMethod = engine::ui::Image::FillMethod::Vertical;
    fill->fillOrigin = 0;
    fill->fillAmount = 1.0f;
    GameObject* flash = kit.Fill(in, "Flash");
    kit.Picture(flash, "刀锋Down", {1.0f, 0.3f, 0.25f, 0.6f});
    flash->transform()->set_localScale(engine::Vector3::zero());
    auto* blink = in->AddComponent<engine::anim::Animator>();
    blink->set_controller(HealthFlashController());
    blink->set_enabled(false);
    in->AddComponent<HudAnimatorRest>();
    kit.Picture(kit.Node(status, "Up", at::kLeft, bustPos, bustSize, at::kLeft), "刀锋Up");

    GameObject* hp = kit.Node(status, "HP", at::kLeft, {146, 0}, {176, 120}, at::kLeft);
    kit.TextNode(hp, "Text", "100", 66, colour::kText, TextAnchor::MiddleLeft, at::kTopLeft, {0, -6},
                 {176, 76}, at::kTopLeft);
    kit.TextNode(hp, "Label", "生命值", 24, colour::kTextDim, TextAnchor::MiddleLeft, at::kBottomLeft, {2, 8},
                 {176, 30}, at::kBottomLeft);
}

void BuildWeaponStrip(HudKit& kit, GameObject* ui) {
    GameObject* strip =
        kit.Node(ui, "SelectUIAnimatoin", at::kBottom, {0, kStripY}, {740, kSlotSize.y}, at::kBottom);
    for (int i = 0; i < 4; ++i) {
        GameObject* plate =
            kit.Node(strip, "Plate (" + std::to_string(i + 1) + ")", at::kCentre, {kSlotX[i], 0}, kSlotSize);
        kit.Rounded(plate, colour::kPanelSoft);
        kit.TextNode(plate, "Key", std::to_string(i + 1), 20, colour::kTextDim, TextAnchor::UpperLeft,
                     at::kTopLeft, {8, -4}, {30, 24}, at::kTopLeft);
    }
    for (int i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "UI_%03d", i + 1);
        GameObject* slot = kit.Node(strip, name, at::kCentre, {kSlotX[i], 4}, {150, 54});
        kit.Picture(slot, "Slot_Empty");
        GameObject* light = kit.Node(slot, "Light", at::kBottom, {0, -12}, {134, 5}, at::kBottom);
        kit.Panel(light, colour::kAccent);
        light->transform()->set_localScale({0, 1, 1});
        slot->AddComponent<engine::anim::Animator>()->set_controller(SelectStripController());
    }
}

void BuildWeaponInfo(HudKit& kit, GameObject* ui) {
    GameObject* weapon = kit.Node(ui, "WeaponDown", at::kBottom, {0, 116}, {600, 74}, at::kBottom);
    kit.Rounded(kit.Fill(weapon, "Back"), colour::kPanelSoft);
    kit.Picture(kit.Node(weapon, "WeaponUI", at::kLeft, {10, 0}, {170, 57}, at::kLeft), "Slot_Empty");
    kit.TextNode(weapon, "WeaponText", "", 32, colour::kText, TextAnchor::MiddleLeft, at::kLeft, {196, 0},
                 {220, 60}, at::kLeft);
    GameObject* ammo = kit.Node(weapon, "AMMOUI", at::kRight, {-12, 0}, {190, 70}, at::kRight);
    kit.TextNode(ammo, "MainText", "0", 52, colour::kText, TextAnchor::MiddleRight, at::kLeft, {0, 0},
                 {96, 70}, at::kLeft);
    kit.TextNode(ammo, "Slash", "/", 32, colour::kTextDim, TextAnchor::MiddleCenter, at::kLeft, {100, -6},
                 {20, 56}, at::kLeft);
    kit.TextNode(ammo, "MinorText", "0", 32, colour::kTextDim, TextAnchor::MiddleLeft, at::kLeft, {124, -6},
                 {66, 56}, at::kLeft);
}

}  // namespace

void BuildSoldierStatus(HudKit& kit, GameObject* ui) {
    BuildPortrait(kit, ui);
    BuildWeaponStrip(kit, ui);
    BuildWeaponInfo(kit, ui);
}

void BuildTouchControls(HudKit& kit, GameObject* ui) {
    GameObject* android = kit.Fill(ui, "Android");

    // Looking around: a drag anywhere on the right half of the screen that no button takes.
    GameObject* pad = kit.Fill(android, "TouchPad");
    pad->GetComponent<engine::ui::RectTransform>()->set_anchorMin({0.5f, 0});
    kit.Panel(pad, colour::kInvisible, true);
    auto* look = pad->AddComponent<engine::touch::TouchPad>();
    look->axisXName = "Horizontal";
    look->axisYName = "Vertical";

    // Movement: the stick reads fingers anywhere on its touch area. Its axes are read from the
    // component itself; the names it publishes stay clear of the look pad's.
    GameObject* stick = kit.Node(android, "MoveJoystck", at::kBottomLeft, {340, 310}, {300, 300});
    kit.Panel(kit.Node(stick, "Joystick area", at::kCentre, {0, 0}, {500, 500}), colour::kInvisible, true);
    kit.Picture(kit.Node(stick, "Base", at::kCentre, {0, 0}, {300, 300}), "UI_Joystick_Base",
                {1, 1, 1, 0.9f});
    GameObject* thumb = kit.Node(stick, "Thumb", at::kCentre, {0, 0}, {130, 130});
    kit.Picture(thumb, "UI_Joystick_Knob");
    auto* joystick = stick->AddComponent<engine::touch::Joystick>();
    joystick->axisXName = "MoveHorizontal";
    joystick->axisYName = "MoveVertical";
    joystick->thumb =
        engine::Handle<engine::ui::RectTransform>(thumb->GetComponent<engine::ui::RectTransform>());
    joystick->radius = 110.0f;
    Editable(kit, stick);

    // Weapon choice: invisible touch areas over the four strip slots.
    const char* selects[] = {"SelectMainButton", "SelectMinorButton", "SelectMeleeButton",
                             "SelectGrenadeButton"};
    for (int i = 0; i < 4; ++i) {
        GameObject* go = TouchControl(kit, android, selects[i], at::kBottom,
                                      {kSlotX[i], kStripY + kSlotSize.y * 0.5f}, kSlotSize, "");
        go->GetComponent<engine::ui::Image>()->color = colour::kInvisible;
        Editable(kit, go);
    }

    // The right thumb's cluster around the fire button, positions from the bottom-right corner.
    struct Placement {
        const char* name;
        Vector2 pos;
        float size;
        const char* picture;
        const char* caption;
    };
    const Placement cluster[] = {
        {"SquatButton", {-100, 110}, 140, "Touch_Crouch", ""},
        {"JumpButton", {-100, 330}, 150, "Touch_Jump", ""},
        {"FireButton", {-300, 280}, 230, "Touch_Fire", ""},
        {"FastSelectButton", {-300, 520}, 110, "Touch_WeaponSelect", ""},
        {"ReloadButton", {-500, 450}, 130, "Touch_Reload", ""},
        {"GiveUpButton", {-100, 510}, 100, "Hud_RoundButton", "丢弃"},
        {"PaintButton", {-100, 630}, 100, "Hud_RoundButton", "喷漆"},
        {"MeleeType", {-520, 250}, 120, "Touch_Melee", ""},
    };
    for (const Placement& p : cluster) {
        GameObject* go = TouchControl(kit, android, p.name, at::kBottomRight, p.pos, {p.size, p.size},
                                      p.picture, p.caption);
        if (std::string_view(p.name) == "FireButton") {
            // Dragging the thumb that holds fire also turns the view.
            auto* aim = go->AddComponent<engine::touch::TouchPad>();
            aim->axisXName = "Horizontal_Shot";
            aim->axisYName = "Vertical_Shot";
            aim->useMouseLook = false;
            aim->useGamepad = false;
        }
        Editable(kit, go);
    }

    // The bag button lives outside the touch layer: the weapon frame shows it only in the bag zone.
    GameObject* bag = kit.Node(ui, "OpenBagUI", at::kBottom, {470, kStripY + kSlotSize.y * 0.5f}, {124, 80});
    GameObject* b = kit.Fill(bag, "B");
    kit.Rounded(b, {0.85f, 0.55f, 0.12f, 0.95f}, true);
    b->AddComponent<engine::ui::Button>();
    kit.Label(kit.Fill(b, "Text"), "背包", 32, colour::kText);
    bag->InitActiveSelf(false);
}

}  // namespace hud
