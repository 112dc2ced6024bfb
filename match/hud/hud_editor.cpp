// The touch-layout editor "UserTouchPanel": a tool strip at the top of the screen (move, size,
// speed and opacity of the chosen control, reset, save), a cover over it until a control is
// chosen, and the frame drawn over the chosen control. The controls themselves stay in "Android".
#include <string>

#include "match/hud/hud_components.h"
#include "match/hud/hud_parts.h"
#include "match/hud/hud_paths.h"

namespace hud {

namespace {

using engine::ui::TextAnchor;

constexpr float kToolsTop = -150.0f;
constexpr Vector2 kToolsSize{1100.0f, 300.0f};

// Position in the tool strip: x from the screen's centre, y from the strip's top.
Vector2 InTools(float x, float y) {
    return {x, kToolsTop + y};
}

}  // namespace

void BuildTouchEditor(HudKit& kit, GameObject* ui) {
    GameObject* editor = kit.Fill(ui, "UserTouchPanel");
    GameObject* tools = kit.Node(editor, "Tools", at::kTop, {0, kToolsTop}, kToolsSize, at::kTop);
    kit.Rounded(tools, colour::kModal, true);
    kit.TextNode(tools, "Title", "自定义按键", 30, colour::kAccent, TextAnchor::MiddleLeft, at::kTopLeft,
                 {24, -26}, {400, 40}, {0, 0.5f});

    struct Arrow {
        const char* name;
        const char* caption;
        Vector2 pos;
        const char* method;
    };
    const Arrow arrows[] = {
        {"Up", "上", InTools(-400, -110), "Move_Up"},
        {"Down", "下", InTools(-400, -250), "Move_Down"},
        {"Left", "左", InTools(-470, -180), "Move_Left"},
        {"Right", "右", InTools(-330, -180), "Move_Rigth"},
    };
    for (const Arrow& a : arrows) {
        engine::ui::Button* b =
            kit.CaptionButton(editor, a.name, a.caption, at::kTop, a.pos, {68, 68}, colour::kButton);
        b->gameObject()->AddComponent<HudHoldRepeat>()->whileHeld.push_back(
            HudKit::Call(editor, "UserTouchManager", a.method));
    }

    struct Setting {
        const char* name;
        const char* label;
        float min, max, value;
        const char* method;
    };
    const Setting settings[] = {
        {"SizeSlider", "大小", 0.0f, 1.0f, 1.0f / 3.0f, "SetSize"},
        {"SpeedSlider", "速度", 0.1f, 1.0f, 0.5f, ""},
        {"AlphaSlider", "透明度", 0.2f, 1.0f, 1.0f, "SetAlp"},
    };
    for (int i = 0; i < 3; ++i) {
        Vector2 pos = InTools(40, -90.0f - i * 80.0f);
        kit.TextNode(editor, std::string(settings[i].name) + "Label", settings[i].label, 28, colour::kText,
                     TextAnchor::MiddleLeft, at::kTop, {pos.x - 260, pos.y}, {110, 50}, {0, 0.5f});
        engine::ui::Slider* s =
            kit.MakeSlider(editor, settings[i].name, at::kTop, {pos.x + 40, pos.y}, {360, 40},
                           settings[i].min, settings[i].max, settings[i].value);
        if (*settings[i].method)
            s->onValueChanged.persistent.push_back(
                HudKit::Call(editor, "UserTouchManager", settings[i].method));
    }

    engine::ui::Button* reset = kit.CaptionButton(editor, "ResAll", "恢复默认", at::kTop, InTools(400, -110),
                                                  {220, 72}, colour::kDanger);
    reset->onClick.persistent.push_back(HudKit::Call(editor, "UserTouchManager", "ResAll"));
    engine::ui::Button* save =
        kit.CaptionButton(editor, "Save", "保存", at::kTop, InTools(400, -220), {220, 72}, colour::kPrimary);
    save->onClick.persistent.push_back(HudKit::Call(editor, "UserTouchManager", "Save"));

    // Until a control is chosen the tools are covered.
    GameObject* lock = kit.Node(editor, "LockPanel", at::kTop, {0, kToolsTop}, kToolsSize, at::kTop);
    kit.Rounded(lock, {0.03f, 0.04f, 0.06f, 0.92f}, true);
    kit.Label(kit.Fill(lock, "Text"), "请点击要调整的按钮", 36, colour::kText);

    // The frame over the chosen control: four bars along the edges of whatever size it is given.
    GameObject* frame = kit.Node(editor, "SelectUI", at::kCentre, {9999, 9999}, {100, 100});
    const struct {
        const char* name;
        Vector2 min, max, size;
    } edges[] = {
        {"Top", {0, 1}, {1, 1}, {0, 5}},
        {"Bottom", {0, 0}, {1, 0}, {0, 5}},
        {"Left", {0, 0}, {0, 1}, {5, 0}},
        {"Right", {1, 0}, {1, 1}, {5, 0}},
    };
    for (const auto& e : edges) {
        GameObject* bar = kit.Node(frame, e.name, at::kCentre, {0, 0}, e.size);
        auto* r = bar->GetComponent<engine::ui::RectTransform>();
        r->set_anchorMin(e.min);
        r->set_anchorMax(e.max);
        kit.Panel(bar, colour::kAccent);
    }

    // Paths of the controls the editor moves, and of each one's opacity group (on the control).
    nlohmann::json controls = nlohmann::json::array();
    for (std::string_view path : kEditableControls) controls.push_back("UI/" + std::string(path));
    auto path = [&](GameObject* go) { return HudKit::PathOf(go); };
    GameObject* backdrop = ui->transform()->Find(std::string(kTouchBackground))->gameObject();
    GameObject* android = ui->transform()->Find(std::string(kAndroid))->gameObject();
    auto slider = [&](const char* name) { return path(editor->transform()->Find(name)->gameObject()); };
    kit.Attach(editor, "UserTouchManager",
               {{"MoveSpeed", 400.0f},
                {"Touchs", controls},
                {"TouchsAlps", controls},
                {"SelectUI", path(frame)},
                {"background", path(backdrop)},
                {"sliderSize", slider("SizeSlider")},
                {"sliderSpeed", slider("SpeedSlider")},
                {"sliderAlp", slider("AlphaSlider")},
                {"UITouchs", path(android)},
                {"LockPanel", path(lock)}});
    editor->InitActiveSelf(false);

    // The menu's button that opens the editor.
    if (engine::Transform* open = ui->transform()->Find("EcsUI/自定义按键")) {
        if (auto* b = open->gameObject()->GetComponent<engine::ui::Button>())
            b->onClick.persistent.push_back(HudKit::Call(editor, "UserTouchManager", "OpenPanel"));
    }
}

}  // namespace hud
