// The bag panel "BagUI": three bag buttons with the confirm buttons that lie over them, the four
// slot pictures and the close button. The bag component finds and wires them by path.
#include <string>

#include "match/hud/hud_parts.h"

namespace hud {

namespace {

using engine::ui::TextAnchor;

}  // namespace

void BuildBagPanel(HudKit& kit, GameObject* ui) {
    GameObject* bag = kit.Fill(ui, "BagUI");
    kit.Panel(bag, colour::kShade, true);
    GameObject* panel = kit.Node(bag, "Panel", at::kCentre, {0, 0}, {1240, 720});
    kit.Rounded(panel, colour::kModal);
    kit.TextNode(bag, "Title", "选择背包", 44, colour::kAccent, TextAnchor::MiddleLeft, at::kCentre,
                 {-580, 300}, {500, 60}, {0, 0.5f});

    for (int n = 1; n <= 3; ++n) {
        float y = 170.0f - (n - 1) * 150.0f;
        std::string name = "BAG " + std::to_string(n) + " Button";
        engine::ui::Button* button = kit.CaptionButton(bag, name, "背包 " + std::to_string(n), at::kCentre,
                                                       {-430, y}, {320, 120}, colour::kPrimary, 36);
        MakeChoiceLook(button);
        kit.Attach(button->gameObject(), "ButtonInput");
    }
    // The confirm buttons come after all three bag buttons, so each lies over its own.
    for (int n = 1; n <= 3; ++n) {
        float y = 170.0f - (n - 1) * 150.0f;
        engine::ui::Button* confirm =
            kit.CaptionButton(bag, "BAG " + std::to_string(n) + " Button (1)", "装备", at::kCentre, {-430, y},
                              {320, 120}, colour::kAccent, 40);
        confirm->gameObject()->GetComponentInChildren<engine::ui::Text>(true)->color = {0.1f, 0.08f, 0.02f,
                                                                                        1.0f};
        if (n != 1) confirm->gameObject()->InitActiveSelf(false);
    }

    struct Slot {
        const char* name;
        const char* label;
        const char* picture;
        Vector2 pos;
    };
    // The lobby's default loadout until the bag component shows the real one.
    const Slot slots[] = {
        {"BAGMain", "主武器", "ItemIcon_M16", {20, 150}},
        {"BAGMinor", "副武器", "ItemIcon_Glock18", {400, 150}},
        {"BAGMelee", "近战武器", "ItemIcon_KNIFE", {20, -120}},
        {"BAGGrenade", "投掷武器", "ItemIcon_Grenade", {400, -120}},
    };
    for (const Slot& s : slots) {
        kit.Panel(kit.Node(bag, std::string(s.name) + "底", at::kCentre, s.pos, {350, 220}),
                  {0.16f, 0.19f, 0.25f, 1.0f});
        kit.TextNode(bag, std::string(s.name) + "Label", s.label, 26, colour::kTextDim,
                     TextAnchor::MiddleLeft, at::kCentre, {s.pos.x - 160, s.pos.y + 88}, {300, 36},
                     {0, 0.5f});
        kit.Picture(kit.Node(bag, s.name, at::kCentre, {s.pos.x, s.pos.y - 14}, {320, 160}), s.picture);
    }

    kit.CaptionButton(bag, "BAGEcsButton", "关闭", at::kCentre, {520, 300}, {150, 64}, colour::kDanger, 30);
    bag->InitActiveSelf(false);
}

}  // namespace hud
