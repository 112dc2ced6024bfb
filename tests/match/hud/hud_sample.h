/*
 * Finds objects in an instantiated UI tree by path and changes them in place: texts and sprites
 * are overwritten, panels are switched on or off, and feed rows and icons are added as children.
 * Every lookup goes through At, and SetText, SetPicture and Show do nothing more when it returns
 * null, so a wrong path costs them one line on stderr. FillSample writes the match values,
 * building its rows from Node, Label and Picture, while ApplyState switches panels for one named
 * state. Nothing is remembered between calls except in the tree itself.
 */
#pragma once
// Sample values and states for pictures of the in-match interface (the preview tools): what a
// match fills in (score, clock, weapon, a few kills) and the panels it opens.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "match/hud/hud_paths.h"
#include "match/hud/hud_pictures.h"

namespace hudsample {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// A rectangle anchored at its parent's centre, as the match's own rows and icons are made.
inline GameObject* Node(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                        Vector2 pivot = {0.5f, 0.5f}) {
    // The parent must not be null, since the new object is created in the parent's scene and under
    // its transform.
    GameObject* go = parent->scene()->CreateGameObject(name, parent->transform());
    auto* r = go->AddComponent<engine::ui::RectTransform>();
    r->set_pivot(pivot);
    r->set_sizeDelta(size);
    r->set_anchoredPosition(pos);
    return go;
}

// Ray casts are off so that an added picture takes no touches from controls beneath it. With
// preserveAspect the sprite keeps its proportions inside the node's box, which lets silhouettes of
// different lengths share one size.
inline void Picture(GameObject* go, const std::string& sprite) {
    auto* img = go->AddComponent<engine::ui::Image>();
    img->sprite = hud::Sprite(sprite);
    img->raycastTarget = false;
    img->preserveAspect = true;
}

// Both overflow modes let a long name run past its box instead of being wrapped or cut, so the box
// serves mainly to place and align the text.
inline void Label(GameObject* go, const std::string& text, Color c, engine::ui::TextAnchor align) {
    auto* t = go->AddComponent<engine::ui::Text>();
    t->text = text;
    t->fontSize = 28;
    t->color = c;
    t->alignment = align;
    t->raycastTarget = false;
    t->horizontalOverflow = engine::ui::Text::HorizontalWrap::Overflow;
    t->verticalOverflow = engine::ui::Text::VerticalWrap::Overflow;
}

inline GameObject* At(GameObject* ui, std::string_view path) {
    engine::Transform* t = ui->transform()->Find(path);
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    if (!t) std::fprintf(stderr, "no object at %.*s\n", static_cast<int>(path.size()), path.data());
    return t ? t->gameObject() : nullptr;
}

// An object that exists but has no Text is passed over silently; only a missing path is reported.
inline void SetText(GameObject* ui, std::string_view path, const std::string& text) {
    if (GameObject* go = At(ui, path))
        if (auto* t = go->GetComponent<engine::ui::Text>()) t->text = text;
}

inline void SetPicture(GameObject* ui, std::string_view path, const std::string& sprite) {
    if (GameObject* go = At(ui, path))
        if (auto* img = go->GetComponent<engine::ui::Image>()) img->sprite = hud::Sprite(sprite);
}

// This sets the object's own flag only: under a hidden parent it still does not appear.
inline void Show(GameObject* ui, std::string_view path, bool on = true) {
    if (GameObject* go = At(ui, path)) go->SetActive(on);
}

// A kill-feed row like the weapon code's: killer, weapon, victim.
inline void FeedRow(GameObject* content, const std::string& killer, const std::string& weapon,
                    const std::string& victim, bool ownKill) {
    // ownKill gives the killer the blue colour and the victim the pale one; false swaps them, so
    // the blue name is then the victim's.
    const Color own{0.318f, 0.576f, 1.0f, 1.0f}, other{1.0f, 0.992f, 0.745f, 1.0f};
    GameObject* row = Node(content, "KillRecordItme", {0, 0}, {470, 48});
    auto* back = row->AddComponent<engine::ui::Image>();
    back->color = {0.05f, 0.07f, 0.10f, 0.45f};
    back->raycastTarget = false;
    // A pivot x of 1 makes -75 the label's right edge, so the killer's box runs from -245 to -75.
    // The weapon box spans -55 to 55 and the victim's box, with pivot x 0, 75 to 245, which leaves
    // 20 units on each side of the weapon.
    Label(Node(row, "Text_0", {-75, 0}, {170, 44}, {1, 0.5f}), killer, ownKill ? own : other,
          engine::ui::TextAnchor::MiddleRight);
    Picture(Node(row, "WeaponUpImage", {0, 0}, {110, 38}), "Silhouette_" + weapon);
    Label(Node(row, "Text_1", {75, 0}, {170, 44}, {0, 0.5f}), victim, ownKill ? other : own,
          engine::ui::TextAnchor::MiddleLeft);
}

// Call it once per tree: texts and sprites are simply overwritten, but each call adds three more
// feed rows and four more kill icons.
inline void FillSample(GameObject* ui) {
    SetText(ui, hud::kKillText0, "12");
    SetText(ui, hud::kKillText1, "9");
    SetText(ui, hud::kKillText3, "杀敌40");
    SetText(ui, hud::kTimeText0, "08");
    SetText(ui, hud::kTimeText1, "41");
    Show(ui, hud::kTeamBannerBL, false);
    SetText(ui, hud::kIMEIText, "860000000000001");
    SetText(ui, hud::kMapName, "集装箱区");
    SetText(ui, hud::kWeaponText, "M4A1-S");
    SetText(ui, hud::kAmmoMainText, "30");
    SetText(ui, hud::kAmmoMinorText, "90");
    SetPicture(ui, hud::kWeaponUI, "Silhouette_M4A1-S");
    const char* loadout[] = {"M4A1-S", "沙漠之鹰-QT", "尼泊尔军刀", "Grenade"};
    // The order of loadout is the order of the strip's slots, and each entry must complete a
    // sprite name after "Silhouette_".
    for (int i = 0; i < 4; ++i) SetPicture(ui, hud::kSelectStrip[i], std::string("Silhouette_") + loadout[i]);
    SetText(ui, hud::kCrossHairName, "夜玫瑰");
    Show(ui, hud::kOpenBagUI);
    GameObject* content = At(ui, hud::kKillRecordContent);
    FeedRow(content, "刀锋", "AK47", "灵狐者", false);
    FeedRow(content, "玩家", "M4A1-S", "猎狐者", true);
    FeedRow(content, "新奥摩", "AWM", "夜玫瑰", false);
    GameObject* icons = At(ui, hud::kKillDisplay);
    // The first icon gets its own picture and the other three share the second one. All are
    // created at position zero, so no spacing is set here.
    for (int i = 0; i < 4; ++i)
        Picture(Node(icons, "KillDisplayItme", {0, 0}, {44, 44}), i == 0 ? "KillDisplay_0" : "KillDisplay_1");
    Show(ui, hud::kKillIcon);
    SetPicture(ui, hud::kKillIcon, "KillIcon_2");
}

// States add up, because nothing is put back first: "menu" followed by "options" leaves both
// panels shown. The order of the arguments matters only where two states set the same object.
inline void ApplyState(GameObject* ui, const std::string& state) {
    if (state == "menu")
        Show(ui, hud::kEcsUI);
    else if (state == "options")
        Show(ui, hud::kOptionUI);
    else if (state == "bag")
        Show(ui, hud::kBagUI);
    else if (state == "win")
        Show(ui, hud::kEndWinText);
    else if (state == "lose")
        Show(ui, hud::kEndLoseText);
    else if (state == "scope")
        Show(ui, hud::kSniperImage), Show(ui, hud::kCrossHair, false);
    else if (state == "flash")
        Show(ui, hud::kFlashbangFX);
    else if (state == "assist")
        Show(ui, hud::kOP), Show(ui, hud::kDebugPanel);
    else if (state == "editor") {
        Show(ui, hud::kUserTouchPanel);
        Show(ui, hud::kTouchBackground);
    } else if (state == "bomb") {
        // Three of the user's team and two of the others alive, as the bomb-mode panel shows them.
        Show(ui, hud::kBPUpMuber);
        // The slot number doubles as the child's name in both lists. Slots past the living players
        // are set to the empty picture explicitly, so what the tree held before does not show
        // through.
        for (int slot = 1; slot <= 8; ++slot) {
            std::string n = std::to_string(slot);
            SetPicture(ui, "BPUpMuber/UIList01/" + n, slot <= 3 ? "Team_GR" : "Team_Empty");
            SetPicture(ui, "BPUpMuber/UIList02/" + n, slot <= 2 ? "Team_BL" : "Team_Empty");
        }
    } else if (state == "death") {
        Show(ui, hud::kDeathBack);
        SetText(ui, hud::kDeathKillTexts[0], "新斯沃特");
        SetPicture(ui, hud::kDeathWeapon, "Silhouette_AK47");
        SetText(ui, hud::kDeathKillTexts[1], "灵狐者");
        SetText(ui, hud::kDeathKillTexts[2], "猎狐者-X");
        // The play read-outs are hidden so that they are not drawn together with the death screen.
        for (std::string_view hidden : {hud::kMinmap, hud::kPlayerUI, hud::kCrossHair, hud::kWeaponDown})
            Show(ui, hidden, false);
    } else {
        // An unknown name changes nothing and does not stop the tool, so the picture is still
        // written.
        std::fprintf(stderr, "unknown state %s\n", state.c_str());
    }
}

}  // namespace hudsample
