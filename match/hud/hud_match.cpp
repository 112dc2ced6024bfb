// The match's own read-outs: minimap, score and clock, bomb-mode rows, kill feed and kill-count
// row, crosshair and kill icons, death screen, result banners and the overlays.
#include <string>

#include "engine/ui/canvas.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_parts.h"

namespace hud {

namespace {

using engine::Vector3;
using engine::ui::TextAnchor;

engine::ui::RectTransform* RectOf(GameObject* go) {
    return go->GetComponent<engine::ui::RectTransform>();
}

// A one-shot effect that replays each time its object is switched on.
HudEffect* Effect(GameObject* go, float delay, float duration, Vector3 fromScale, Vector3 toScale,
                  float fromAlpha, float toAlpha, bool hideAtEnd) {
    go->AddComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    auto* fx = go->AddComponent<HudEffect>();
    fx->delay = delay;
    fx->duration = duration;
    fx->fromScale = fromScale;
    fx->toScale = toScale;
    fx->fromAlpha = fromAlpha;
    fx->toAlpha = toAlpha;
    fx->hideAtEnd = hideAtEnd;
    return fx;
}

// A thin bar along one edge of its parent.
void EdgeBar(HudKit& kit, GameObject* parent, std::string_view name, bool top, float thickness, Color c) {
    GameObject* bar = kit.Node(parent, name, top ? at::kTop : at::kBottom, {0, 0}, {0, thickness},
                               top ? at::kTop : at::kBottom);
    RectOf(bar)->set_anchorMin({0, top ? 1.0f : 0.0f});
    RectOf(bar)->set_anchorMax({1, top ? 1.0f : 0.0f});
    kit.Panel(bar, c);
}

void BuildScoreBar(HudKit& kit, GameObject* ui) {
    GameObject* bar = kit.Node(ui, "ModeUp", at::kTop, {0, -14}, {600, 112}, at::kTop);
    kit.Panel(kit.Fill(bar, "Back"), colour::kPanel);
    EdgeBar(kit, bar, "Line", false, 3, {1, 1, 1, 0.12f});

    const Color ownFace{colour::kFriend.r, colour::kFriend.g, colour::kFriend.b, 0.85f};
    const Color enemyFace{colour::kEnemy.r, colour::kEnemy.g, colour::kEnemy.b, 0.85f};
    kit.Panel(kit.Node(bar, "OwnBack", at::kTopLeft, {0, 0}, {170, 80}, at::kTopLeft), ownFace);
    kit.Panel(kit.Node(bar, "EnemyBack", at::kTopRight, {0, 0}, {170, 80}, at::kTopRight), enemyFace);
    kit.TextNode(bar, "Text_0", "0", 58, colour::kText, TextAnchor::MiddleCenter, at::kTopLeft, {0, 0},
                 {170, 80}, at::kTopLeft);
    kit.TextNode(bar, "Text_1", "0", 58, colour::kText, TextAnchor::MiddleCenter, at::kTopRight, {0, 0},
                 {170, 80}, at::kTopRight);

    kit.TextNode(bar, "TimeText", "00", 54, colour::kText, TextAnchor::MiddleRight, at::kTop, {-16, -4},
                 {100, 72}, {1, 1});
    kit.TextNode(bar, "Colon", ":", 50, colour::kText, TextAnchor::MiddleCenter, at::kTop, {0, -6}, {32, 72},
                 at::kTop);
    kit.TextNode(bar, "TimeText (1)", "00", 54, colour::kText, TextAnchor::MiddleLeft, at::kTop, {16, -4},
                 {100, 72}, {0, 1});
    kit.TextNode(bar, "Text_3", "", 24, colour::kAccent, TextAnchor::MiddleCenter, at::kBottom, {0, 2},
                 {240, 30}, at::kBottom);

    // The user's team banner sits under the user's score; only the one of the user's team is shown.
    const char* teams[] = {"GR", "BL"};
    for (const char* team : teams) {
        GameObject* banner = kit.Node(bar, std::string("团队模式") + team, at::kBottomLeft, {0, 0}, {170, 30},
                                      at::kBottomLeft);
        kit.Panel(banner, {colour::kFriend.r, colour::kFriend.g, colour::kFriend.b, 0.3f});
        kit.Label(kit.Fill(banner, "Text"), std::string(team) + " 我方", 22, colour::kText);
        if (std::string_view(team) == "BL") banner->InitActiveSelf(false);  // the session shows the user's
    }
    GameObject* enemy = kit.Node(bar, "EnemyTag", at::kBottomRight, {0, 0}, {170, 30}, at::kBottomRight);
    kit.Panel(enemy, {colour::kEnemy.r, colour::kEnemy.g, colour::kEnemy.b, 0.3f});
    kit.Label(kit.Fill(enemy, "Text"), "敌方", 22, colour::kText);
}

// Two rows of eight soldier icons, the user's team left of the centre and the other team right;
// slot 1 of each row sits nearest the centre, so the icons that go out first are the outer ones.
void BuildBombRows(HudKit& kit, GameObject* ui) {
    GameObject* panel = kit.Node(ui, "BPUpMuber", at::kTop, {0, -134}, {630, 44}, at::kTop);
    kit.Rounded(panel, colour::kPanelSoft);
    nlohmann::json rows[2] = {nlohmann::json::array(), nlohmann::json::array()};
    const char* rowNames[] = {"UIList01", "UIList02"};
    for (int side = 0; side < 2; ++side) {
        GameObject* row = kit.Fill(panel, rowNames[side]);
        for (int slot = 0; slot <= 8; ++slot) {
            float x = (side == 0 ? -1.0f : 1.0f) * (44.0f + (slot - 1) * 36.0f);
            GameObject* icon = kit.Node(row, std::to_string(slot), at::kCentre, {x, 0}, {32, 32});
            kit.Picture(icon, "Team_Empty");
            if (slot == 0) icon->InitActiveSelf(false);  // the rows count from 1
            rows[side].push_back(HudKit::PathOf(icon));
        }
    }
    kit.TextNode(panel, "Versus", "VS", 22, colour::kTextDim, TextAnchor::MiddleCenter, at::kCentre, {0, 0},
                 {40, 40});
    bool attached = kit.Attach(panel, "BlastUpNumber",
                               {{"UIList01", rows[0]},
                                {"UIList02", rows[1]},
                                {"GRSpr", "Team_GR"},
                                {"BLSpr", "Team_BL"},
                                {"UINo", "Team_Empty"}});
    // Without its counter the panel has nothing to show and nobody to hide it outside the bomb mode.
    if (!attached) panel->InitActiveSelf(false);
}

void BuildMinimap(HudKit& kit, GameObject* ui) {
    GameObject* map = kit.Node(ui, "Minmap", at::kTopLeft, {24, -24}, {300, 300}, at::kTopLeft);
    GameObject* disc = kit.Node(map, "MinmapDown", at::kCentre, {0, 0}, {290, 290});
    kit.Picture(disc, "Hud_MinimapDisc");
    kit.TextNode(disc, "North", "北", 26, colour::kAccent, TextAnchor::MiddleCenter, at::kCentre, {0, 104},
                 {40, 36});
    kit.Picture(kit.Node(map, "Self", at::kCentre, {0, 0}, {36, 36}), "Minimap_Self");
    kit.TextNode(map, "MapName", "", 26, colour::kText, TextAnchor::MiddleCenter, at::kBottom, {0, -6},
                 {300, 36}, at::kTop);
}

void BuildKillFeed(HudKit& kit, GameObject* ui) {
    GameObject* feed = kit.Node(ui, "KillRecord", at::kTopRight, {-24, -24}, {480, 236}, at::kTopRight);
    GameObject* viewport = kit.Fill(feed, "Viewport");
    viewport->AddComponent<engine::ui::RectMask2D>();
    GameObject* content = kit.Node(viewport, "Content", at::kTopRight, {0, 0}, {480, 236}, at::kTopRight);
    auto* stack = content->AddComponent<HudStack>();
    stack->vertical = true;
    stack->cross = 1.0f;
    stack->spacing = 6.0f;

    GameObject* row = kit.Node(ui, "KillDisplay", at::kTop, {0, -188}, {560, 52}, at::kTop);
    auto* icons = row->AddComponent<HudStack>();
    icons->vertical = false;
    icons->centre = true;
    icons->spacing = 4.0f;
}

}  // namespace

void BuildUnderlays(HudKit& kit, GameObject* ui) {
    // The scope picture is a square; black fills the screen on both sides of it.
    GameObject* scope = kit.Node(ui, "SniperImage", at::kCentre, {0, 0}, {1080, 1080});
    kit.Picture(scope, "Scope_0");
    for (bool left : {true, false}) {
        GameObject* side = kit.Node(scope, left ? "Left" : "Right", left ? at::kLeft : at::kRight, {0, 0},
                                    {1600, 1080}, left ? at::kRight : at::kLeft);
        kit.Panel(side, Color::black());
    }
    scope->InitActiveSelf(false);

    GameObject* backdrop = kit.Fill(ui, "UserTouchBack");
    kit.Panel(backdrop, {0.0f, 0.02f, 0.05f, 0.45f});
    backdrop->InitActiveSelf(false);

    // The arrow turns about the screen centre toward the last attacker and fades after each hit.
    GameObject* arrow = kit.Node(ui, "DamageUI", at::kCentre, {0, 0}, {440, 440});
    kit.Picture(arrow, "DamageArrow", {1.0f, 0.22f, 0.16f, 0.9f});
    Effect(arrow, 0.6f, 0.6f, Vector3::one(), Vector3::one(), 1.0f, 0.0f, true);
    arrow->InitActiveSelf(false);
}

void BuildMatchInfo(HudKit& kit, GameObject* ui) {
    BuildMinimap(kit, ui);
    BuildScoreBar(kit, ui);
    BuildBombRows(kit, ui);
    BuildKillFeed(kit, ui);
    kit.TextNode(ui, "IMEIText", "", 20, {1, 1, 1, 0.3f}, TextAnchor::MiddleLeft, at::kTopLeft, {24, -372},
                 {460, 28}, at::kTopLeft);
    // The frame rate reads over sky and walls alike on a dark plate under its text.
    GameObject* fps = kit.Node(ui, "FPSLabel", at::kTopLeft, {340, -24}, {120, 34}, at::kTopLeft);
    kit.Rounded(fps, colour::kPanel);
    kit.Label(fps, "FPS", 24, colour::kText, TextAnchor::MiddleCenter);
    fps->AddComponent<HudFpsLabel>();
    GameObject* lowQuality =
        kit.TextNode(ui, "低画质模式", "低画质模式", 22, colour::kAccent, TextAnchor::MiddleLeft,
                     at::kTopLeft, {340, -58}, {180, 30}, at::kTopLeft);
    lowQuality->InitActiveSelf(false);
}

void BuildCombatCentre(HudKit& kit, GameObject* ui) {
    kit.Picture(kit.Node(ui, "CrossHair", at::kCentre, {0, 0}, {128, 128}), "Crosshair_0_2",
                colour::kCrosshair);
    kit.TextNode(ui, "CrossHairName", "", 30, colour::kEnemy, TextAnchor::MiddleCenter, at::kCentre, {0, 96},
                 {560, 40});

    GameObject* icons = kit.Node(ui, "KillIcon", at::kCentre, {0, -200}, {200, 200});
    // The streak bursts lie behind the icon: a ring that opens and fades each time one is restarted.
    for (int k = 1; k <= 8; ++k) {
        std::string name = k == 8 ? "Kill_Max" : "Kill_" + std::to_string(k);
        GameObject* burst = kit.Node(icons, name, at::kCentre, {0, 0}, {200, 200});
        Color tint = k == 8 ? Color{1.0f, 0.35f, 0.2f, 1.0f} : Color{1.0f, 0.85f, 0.45f, 1.0f};
        kit.Picture(burst, "Hud_Ring", tint);
        float grow = 1.6f + 0.05f * static_cast<float>(k);
        Effect(burst, 0.0f, 0.5f, {0.8f, 0.8f, 1}, {grow, grow, 1}, 0.9f, 0.0f, true);
        burst->InitActiveSelf(false);
    }
    GameObject* kill = kit.Node(icons, "Kill", at::kCentre, {0, 0}, {170, 170});
    kit.Picture(kill, "KillIcon_0");
    Effect(kill, 0.0f, 0.18f, {1.6f, 1.6f, 1}, Vector3::one(), 0.2f, 1.0f, false);
    kill->InitActiveSelf(false);
}

void BuildMatchOverlays(HudKit& kit, GameObject* ui) {
    // Death screen: the first child shows the killer's weapon, the second ("Name") the killer;
    // Text (1) .. Text (18) list the soldiers the user killed in that life.
    GameObject* death = kit.Node(ui, "DeathBack", at::kCentre, {0, -120}, {1000, 330});
    kit.Rounded(death, {0.06f, 0.08f, 0.11f, 0.92f});
    kit.Picture(kit.Node(death, "WeaponImage", at::kTopLeft, {40, -78}, {240, 80}, at::kTopLeft),
                "Slot_Empty");
    kit.TextNode(death, "Name", "", 48, colour::kEnemy, TextAnchor::MiddleLeft, at::kTopLeft, {300, -78},
                 {660, 80}, at::kTopLeft);
    kit.TextNode(death, "Title", "你被击杀了", 36, colour::kText, TextAnchor::MiddleLeft, at::kTopLeft,
                 {40, -18}, {600, 50}, at::kTopLeft);
    kit.TextNode(death, "KillsTitle", "本次击杀", 26, colour::kTextDim, TextAnchor::MiddleLeft, at::kTopLeft,
                 {40, -176}, {300, 34}, at::kTopLeft);
    for (int k = 1; k <= 18; ++k) {
        int column = (k - 1) % 6, line = (k - 1) / 6;
        kit.TextNode(death, "Text (" + std::to_string(k) + ")", "", 24, colour::kCream,
                     TextAnchor::MiddleLeft, at::kTopLeft, {40.0f + column * 154.0f, -214.0f - line * 36.0f},
                     {150, 34}, at::kTopLeft);
    }
    EdgeBar(kit, death, "Line", true, 4, colour::kEnemy);
    death->InitActiveSelf(false);

    struct Banner {
        const char* name;
        const char* text;
        Color colour;
    };
    for (const Banner& b :
         {Banner{"EndWinText", "胜利", colour::kAccent}, Banner{"EndLoseText", "失败", colour::kEnemy}}) {
        GameObject* banner = kit.Node(ui, b.name, at::kCentre, {0, 230}, {1000, 150});
        kit.Panel(banner, colour::kPanel);
        EdgeBar(kit, banner, "Top", true, 4, b.colour);
        EdgeBar(kit, banner, "Bottom", false, 4, b.colour);
        kit.Label(kit.Fill(banner, "Text"), b.text, 96, b.colour);
        banner->InitActiveSelf(false);
    }

    // The white-out of a flashbang: full white for a second, then clearing over two.
    GameObject* flash = kit.Fill(ui, "FlashbangFX");
    kit.Panel(flash, Color::white());
    Effect(flash, 1.0f, 2.2f, Vector3::one(), Vector3::one(), 1.0f, 0.0f, true);
    flash->InitActiveSelf(false);
}

}  // namespace hud
