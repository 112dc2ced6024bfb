// The in-match menu "EcsUI" and the options panel "Option". The options component finds and
// binds every control here by its path; only the pass field is wired by the tree itself.
#include <string>
#include <vector>

#include "match/hud/hud_parts.h"

namespace hud {

namespace {

using engine::ui::TextAnchor;

// Measured from the panel centre. The toggles are placed by their centre, so each adds half its
// width: the first is 195 wide and sits at -190 + 97.5 = -92.5, which puts its left edge back on
// -190.
constexpr float kLabelX = -190.0f;  // left edge of the menu's settings column

// A full-screen shade that swallows touches, with a framed panel as its first child.
GameObject* Screen(HudKit& kit, GameObject* ui, std::string_view name, Vector2 panelSize,
                   std::string_view title) {
    GameObject* screen = kit.Fill(ui, name);
    kit.Panel(screen, colour::kShade, true);
    GameObject* panel = kit.Node(screen, "Panel", at::kCentre, {0, 0}, panelSize);
    kit.Rounded(panel, colour::kModal);
    // Once the anchors below span the panel's upper edge, the width of -40 is taken off the
    // panel's: 1160 gives a line of 1120, 20 short at each end.
    GameObject* line = kit.Node(panel, "Line", at::kTop, {0, -2}, {-40, 4}, at::kTop);
    line->GetComponent<engine::ui::RectTransform>()->set_anchorMin({0, 1});
    line->GetComponent<engine::ui::RectTransform>()->set_anchorMax({1, 1});
    kit.Panel(line, colour::kAccent);
    // The title hangs on the screen and not on the panel, as do the controls the callers add, so a
    // lookup path is just the screen's name and the control's. A panel 800 high puts the title at
    // 400 - 50 = 350.
    kit.TextNode(screen, "Title", title, 44, colour::kAccent, TextAnchor::MiddleCenter, at::kCentre,
                 {0, panelSize.y * 0.5f - 50}, {panelSize.x - 80, 60});
    return screen;
}

// The pivot {0, 0.5} makes pos the middle of the left edge, so labels of different widths line up
// on one x.
void RowLabel(HudKit& kit, GameObject* parent, std::string_view name, std::string_view text, Vector2 pos,
              float width) {
    kit.TextNode(parent, name, text, 30, colour::kText, TextAnchor::MiddleLeft, at::kCentre, pos, {width, 56},
                 {0, 0.5f});
}

// "-" [bar with value] "+": a sensitivity from 0 to 100.
void SpeedRow(HudKit& kit, GameObject* menu, std::string_view label, std::string_view minus,
              std::string_view plus, std::string_view bar, float y, float value) {
    // The name in bar serves three objects: the label and the track add a suffix to it, and the
    // fill takes it bare, because that is the path the options look up.
    RowLabel(kit, menu, std::string(bar) + "Label", label, {kLabelX, y}, 220);
    kit.CaptionButton(menu, minus, "-", at::kCentre, {70, y}, {64, 60}, colour::kButton, 40);
    kit.Panel(kit.Node(menu, std::string(bar) + "底", at::kCentre, {262, y}, {300, 40}), {1, 1, 1, 0.12f});
    GameObject* fillGo = kit.Node(menu, bar, at::kCentre, {262, y}, {300, 40});
    auto* fill = kit.Panel(fillGo, colour::kPrimary);
    fill->type = engine::ui::Image::Type::Filled;
    fill->fillMethod = engine::ui::Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    // A value of 30 gives 0.30, so 90 of the 300 units are filled and the track behind shows
    // through the rest.
    fill->fillAmount = value * 0.01f;
    // The rectangle of the fill object stays 300 wide whatever the fill amount, so the number
    // under it remains centred.
    kit.Label(kit.Fill(fillGo, "Text"), std::to_string(static_cast<int>(value)), 26, colour::kText);
    kit.CaptionButton(menu, plus, "+", at::kCentre, {454, y}, {64, 60}, colour::kButton, 40);
}

void BuildMenu(HudKit& kit, GameObject* ui) {
    GameObject* menu = Screen(kit, ui, "EcsUI", {1160, 800}, "游戏菜单");

    // The name is the last part of the lookup path and the caption is what the player reads. They
    // may differ, as in the first entry, so change a text through the caption alone.
    struct Entry {
        const char* name;
        const char* caption;
        Color face;
    };
    const Entry entries[] = {
        {"进入游戏", "继续游戏", colour::kPrimary},
        {"设定", "设定", colour::kButton},
        {"自定义按键", "自定义按键", colour::kButton},
        {"返回仓库", "返回仓库", colour::kDanger},
    };
    // The four buttons land at 230, 114, -2 and -118; at 86 high that leaves 30 between them.
    float y = 230.0f;
    for (const Entry& e : entries) {
        kit.CaptionButton(menu, e.name, e.caption, at::kCentre, {-400, y}, {300, 86}, e.face, 34);
        y -= 116.0f;
    }

    kit.MakeToggle(menu, "击杀震动", "击杀震动", at::kCentre, {kLabelX + 97.5f, 250}, 195, true);
    kit.MakeToggle(menu, "高分辨率模式", "高分辨率模式", at::kCentre, {kLabelX + 337.5f, 250}, 245, false);
    kit.MakeToggle(menu, "最高画质HDR", "最高画质HDR", at::kCentre, {kLabelX + 597.5f, 250}, 235, false);

    RowLabel(kit, menu, "画质Label", "画质", {kLabelX, 160}, 120);
    kit.MakeDropdown(menu, "Dropdown", at::kCentre, {120, 160}, {340, 60},
                     {"最低", "较低", "简单", "良好", "优秀", "极致"});

    RowLabel(kit, menu, "渲染Label", "渲染倍率", {kLabelX, 70}, 160);
    engine::ui::Slider* scale =
        kit.MakeSlider(menu, "Slider", at::kCentre, {250, 70}, {420, 40}, 0.25f, 1.0f, 1.0f);
    // The text is a child of the slider because it is looked up as "EcsUI/Slider/Text". The
    // slider's left edge is at 250 - 210 = 40, so the offset of -230 brings the text back to
    // kLabelX.
    kit.TextNode(scale->gameObject(), "Text", "渲染倍率[1.00]倍", 22, colour::kTextDim,
                 TextAnchor::MiddleLeft, at::kBottomLeft, {-230, -8}, {720, 30}, at::kTopLeft);

    SpeedRow(kit, menu, "鼠标移动速度", "鼠标移动速度-", "鼠标移动速度+", "鼠标速度进度", -60, 30);
    SpeedRow(kit, menu, "狙击移动速度", "狙击移动速度-", "狙击移动速度+", "狙击速度进度", -150, 16);

    // The pass field: its confirm reveals the debug button (a child of the field's grandparent).
    RowLabel(kit, menu, "辅助Label", "辅助口令", {kLabelX, -280}, 160);
    engine::ui::InputField* pass =
        kit.MakeInputField(menu, "辅助口令", "输入口令", at::kCentre, {150, -280}, {300, 60});
    // Ending the edit and pressing the confirm button both lead to the same oBStart on the field's
    // object, so a single entry can reach it twice.
    pass->onEndEdit.persistent.push_back(HudKit::Call(pass->gameObject(), "OPcons", "oBStart"));
    kit.Attach(pass->gameObject(), "OPcons");
    engine::ui::Button* confirm =
        kit.CaptionButton(menu, "辅助确认", "确定", at::kCentre, {390, -280}, {140, 60});
    confirm->onClick.persistent.push_back(HudKit::Call(pass->gameObject(), "OPcons", "oBStart"));

    menu->InitActiveSelf(false);
}

// Two choice buttons side by side ("是"/"否", "右手"/"左手").
void ChoicePair(HudKit& kit, GameObject* panel, std::string_view a, std::string_view captionA,
                std::string_view b, std::string_view captionB, float y) {
    MakeChoiceLook(kit.CaptionButton(panel, a, captionA, at::kCentre, {-60, y}, {150, 64}, colour::kPrimary));
    MakeChoiceLook(kit.CaptionButton(panel, b, captionB, at::kCentre, {110, y}, {150, 64}, colour::kPrimary));
}

void BuildOptions(HudKit& kit, GameObject* ui) {
    GameObject* options = Screen(kit, ui, "Option", {1160, 900}, "设定");
    // The panel reaches 580 to the left of the centre, so the labels start 60 inside its edge.
    const float labelX = -520.0f;

    RowLabel(kit, options, "第三人称Label", "第三人称", {labelX, 320}, 300);
    ChoicePair(kit, options, "第三人称_是", "是", "第三人称_否", "否", 320);
    RowLabel(kit, options, "弹痕效果Label", "弹痕效果", {labelX, 230}, 300);
    ChoicePair(kit, options, "弹痕效果_是", "是", "弹痕效果_否", "否", 230);
    RowLabel(kit, options, "敌人名称Label", "敌人名称", {labelX, 140}, 300);
    ChoicePair(kit, options, "敌人名称_是", "是", "敌人名称_否", "否", 140);
    RowLabel(kit, options, "持枪手臂Label", "持枪手臂", {labelX, 50}, 300);
    ChoicePair(kit, options, "右手", "右手", "左手", "左手", 50);

    RowLabel(kit, options, "准星形状Label", "准星形状", {labelX, -50}, 300);
    const char* shapes[] = {"A形状", "B形状", "C形状"};
    for (int n = 0; n < 3; ++n) {
        // The index fixes both the name and the picture: 0 is "A形状" with CrosshairPreview_0 at x =
        // -100, and the next two follow 110 apart.
        engine::ui::Button* b = kit.CaptionButton(options, shapes[n], "", at::kCentre,
                                                  {-100.0f + n * 110.0f, -50}, {96, 80}, colour::kButton);
        MakeChoiceLook(b);
        kit.Picture(kit.Node(b->gameObject(), "Picture", at::kCentre, {0, 0}, {64, 64}),
                    "CrosshairPreview_" + std::to_string(n));
    }

    RowLabel(kit, options, "准星颜色Label", "准星颜色", {labelX, -150}, 300);
    // The order gives the number in each button's name; the preview below starts with the first
    // colour and the first shape, so keep them in step.
    const Color swatches[] = {
        {0, 1, 0, 1}, {1, 214 / 255.0f, 22 / 255.0f, 1}, {0, 217 / 255.0f, 236 / 255.0f, 1}};
    for (int n = 0; n < 3; ++n) {
        MakeChoiceLook(kit.CaptionButton(options, "准星颜色_" + std::to_string(n), "", at::kCentre,
                                         {-100.0f + n * 110.0f, -150}, {96, 60}, swatches[n]));
    }

    // The preview takes the chosen shape's picture and colour.
    GameObject* frame = kit.Node(options, "准星预览", at::kCentre, {380, -100}, {200, 200});
    kit.Rounded(frame, {0.02f, 0.03f, 0.05f, 0.95f});
    // A sibling of the frame, made after it so that it draws on top, with 20 of the frame left
    // visible on each side.
    kit.Picture(kit.Node(options, "准星形状图片", at::kCentre, {380, -100}, {160, 160}), "CrosshairPreview_0",
                {0, 1, 0, 1});

    RowLabel(kit, options, "外部文件Label", "外部布局文件", {labelX, -260}, 300);
    // This button and the next share one place, so the second starts hidden and only one of them
    // should be active at a time.
    kit.CaptionButton(options, "创建外部", "创建文件", at::kCentre, {-30, -260}, {230, 64});
    kit.CaptionButton(options, "使用默认", "使用默认", at::kCentre, {-30, -260}, {230, 64})
        ->gameObject()
        ->InitActiveSelf(false);

    kit.CaptionButton(options, "SaveButton", "保存", at::kCentre, {0, -370}, {320, 86}, colour::kPrimary, 36);
    options->InitActiveSelf(false);
}

}  // namespace

// The options come second, so they draw over the menu when both are active.
void BuildMenus(HudKit& kit, GameObject* ui) {
    BuildMenu(kit, ui);
    BuildOptions(kit, ui);
}

}  // namespace hud
