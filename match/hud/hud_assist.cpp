// The debug button "OP" with its assist panel, the dialog that unlocks it for a video, and the
// in-match notice that opening the panel shows.
#include <string>

#include "match/hud/hud_parts.h"

namespace hud {

namespace {

using engine::ui::TextAnchor;

void BuildDebugPanel(HudKit& kit, GameObject* op) {
    // The panel is a child of the debug button; a click on its face must not reach the button.
    // Placed so that it sits in the middle of the screen's height, right of the button.
    GameObject* panel = kit.Node(op, "Image", at::kRight, {16, -120}, {900, 820}, at::kLeft);
    kit.Rounded(panel, colour::kModal, true);
    panel->AddComponent<engine::ui::Button>()->transition = engine::ui::Selectable::Transition::None;
    kit.TextNode(panel, "Title", "辅助功能", 38, colour::kAccent, TextAnchor::MiddleLeft, at::kTopLeft,
                 {30, -36}, {500, 50}, {0, 0.5f});

    const char* toggles[] = {"透视", "子弹穿墙", "飞天", "无后坐力", "自动开枪", "玩家暂停"};
    for (int i = 0; i < 6; ++i) {
        std::string name = i == 0 ? "Toggle" : "Toggle (" + std::to_string(i) + ")";
        float x = 150.0f + (i % 3) * 280.0f, y = -100.0f - (i / 3) * 64.0f;
        kit.MakeToggle(panel, name, toggles[i], at::kTopLeft, {x, y}, 240, false);
    }
    kit.CaptionButton(panel, "Button_无限手雷", "无限手雷", at::kTopLeft, {140, -240}, {220, 60},
                      colour::kButton, 28);
    kit.CaptionButton(panel, "Button_黑色天空", "黑色天空", at::kTopLeft, {380, -240}, {220, 60},
                      colour::kButton, 28);

    const char* sliders[][2] = {{"SliderX", "自瞄水平"}, {"SliderY", "自瞄垂直"}};
    for (int i = 0; i < 2; ++i) {
        float y = -310.0f - i * 60.0f;
        kit.TextNode(panel, std::string(sliders[i][0]) + "Label", sliders[i][1], 28, colour::kText,
                     TextAnchor::MiddleLeft, at::kTopLeft, {30, y}, {160, 50}, {0, 0.5f});
        kit.MakeSlider(panel, sliders[i][0], at::kTopLeft, {480, y}, {560, 36}, 0.0f, 2.0f, 0.5f);
    }

    // Weapon numbers, each applied by the button beside its field.
    struct Field {
        const char* name;
        const char* label;
    };
    const Field fields[] = {
        {"InputField (9)", "伤害"},     {"InputField", "主弹夹"},           {"InputField (1)", "备用弹夹"},
        {"InputField (2)", "射击速度"}, {"InputField (3)", "射击动画速度"}, {"InputField (4)", "切枪速度"},
        {"InputField (5)", "换弹速度"}, {"InputField (6)", "行走动画"},     {"InputField (7)", "重刀速度"},
        {"InputField (8)", "轻刀速度"}, {"InputField (10)", "渲染分辨率"},
    };
    for (int i = 0; i < 11; ++i) {
        float x = 30.0f + (i % 2) * 440.0f, y = -440.0f - (i / 2) * 62.0f;
        kit.TextNode(panel, std::string(fields[i].name) + "Label", fields[i].label, 24, colour::kTextDim,
                     TextAnchor::MiddleLeft, at::kTopLeft, {x, y}, {160, 50}, {0, 0.5f});
        engine::ui::InputField* field = kit.MakeInputField(
            panel, fields[i].name, i == 10 ? "1280x720" : "数值", at::kTopLeft, {x + 245, y}, {160, 52});
        kit.CaptionButton(field->gameObject(), "Button", "应用", at::kRight, {48, 0}, {80, 52},
                          colour::kPrimary, 24);
    }
    panel->InitActiveSelf(false);
}

void BuildUnlockDialog(HudKit& kit, GameObject* ui) {
    GameObject* dialog = kit.Node(ui, "ETCButtwnew", at::kRight, {-20, 150}, {380, 210}, at::kRight);
    kit.Rounded(dialog, colour::kModal, true);
    kit.TextNode(dialog, "Title", "观看视频开启辅助功能", 28, colour::kAccent, TextAnchor::MiddleCenter,
                 at::kTop, {0, -44}, {360, 50});
    engine::ui::Button* yes =
        kit.CaptionButton(dialog, "开启", "开启", at::kBottom, {-90, 56}, {160, 64}, colour::kPrimary, 30);
    engine::ui::Button* no =
        kit.CaptionButton(dialog, "不用", "不用(10)", at::kBottom, {90, 56}, {160, 64}, colour::kButton, 30);
    yes->onClick.persistent.push_back(HudKit::Call(dialog, "ETCButtwnew", "On_Yes"));
    no->onClick.persistent.push_back(HudKit::Call(dialog, "ETCButtwnew", "On_No"));
    std::string caption = HudKit::PathOf(no->gameObject()) + "/Text";
    // The dialog counts itself down and closes; without its component it never opens.
    if (!kit.Attach(dialog, "ETCButtwnew", {{"HelpText", caption}})) dialog->InitActiveSelf(false);
}

void BuildNotice(HudKit& kit, GameObject* ui) {
    GameObject* notice = kit.Node(ui, "HelpInGame", at::kCentre, {7, -15.3f}, {960, 250});
    kit.Rounded(notice, colour::kModal, true);
    GameObject* text = kit.Fill(notice, "HelpText");
    text->GetComponent<engine::ui::RectTransform>()->StretchToParent({30, 80}, {-30, -20});
    auto* body = kit.Label(text, "", 30, colour::kText);
    body->horizontalOverflow = engine::ui::Text::HorizontalWrap::Wrap;
    engine::ui::Button* close = kit.CaptionButton(notice, "CloseButton", "知道了", at::kBottom, {0, 46},
                                                  {220, 60}, colour::kPrimary, 30);
    close->onClick.persistent.push_back(HudKit::Call(notice, "HelpInGame", "CloseHelp"));
    // The notice hides itself when it starts; without its component it stays hidden from the start.
    if (!kit.Attach(notice, "HelpInGame")) notice->InitActiveSelf(false);
}

}  // namespace

void BuildAssist(HudKit& kit, GameObject* ui) {
    engine::ui::Button* op =
        kit.CaptionButton(ui, "OP", "辅助", at::kLeft, {24 + 55, 120}, {110, 64}, colour::kPanel, 30);
    BuildDebugPanel(kit, op->gameObject());
    op->gameObject()->InitActiveSelf(false);
    BuildUnlockDialog(kit, ui);
    BuildNotice(kit, ui);
}

}  // namespace hud
