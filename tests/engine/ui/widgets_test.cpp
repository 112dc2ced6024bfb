// Toggles, sliders, drop-downs, input fields and scene-file wiring.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/text/text_system.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using namespace engine::ui;

// Adds nothing to UiTest beyond a suite name for these tests; gtest builds a new fixture per test,
// so each one starts with a reset engine and an 800 x 600 screen. Rect and Panel place a widget by
// its centre, as an offset from the parent's centre, with y growing upwards: {0, 100} on the
// canvas is screen point (400, 400). Pushed touches and keys wait in the input queue until Frame
// runs, while Tap runs that frame itself.
class WidgetsTest : public UiTest {};

// Three toggles centred at x 280, 400 and 520 share one group, and every change is logged as index
// plus sign, so both the state and the order of notifications can be checked.
TEST_F(WidgetsTest, ToggleGroupKeepsOneOn) {
    GameObject* holder = Rect(canvasObject, "Modes", {0, 0}, {400, 100});
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        std::string name = "T";
        name += std::to_string(i);
        GameObject* go = Panel(holder, name, {-120.0f + 120 * i, 0}, {100, 100});
        auto* t = go->AddComponent<Toggle>();
        // The starting state is set before the toggle joins the group and before its listener
        // exists, so nothing from the setup lands in changes.
        t->SetIsOnWithoutNotify(i == 0);
        t->set_group(group);
        t->onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Tap({520, 300});  // the third
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    // The toggle being replaced reports off before the tapped one reports on, so a listener of the
    // new toggle already sees the old one off.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    Tap({520, 300});  // the only one on cannot be switched off
    EXPECT_TRUE(toggles[2]->isOn());
    group->allowSwitchOff = true;
    // The same tap that had no effect above now clears the last toggle, because allowSwitchOff
    // lifts the rule that one stays on.
    Tap({520, 300});
    EXPECT_FALSE(group->AnyTogglesOn());
}

// The slider spans x 300 to 500, so a touch maps to (x - 300) / 200 of the 0 to 10 range and is
// then rounded. The fill has no size of its own; its width comes from the anchors the slider
// moves.
TEST_F(WidgetsTest, SliderFollowsTheFingerInWholeNumbersAndMovesItsFill) {
    GameObject* go = Panel(canvasObject, "Slider", {0, 0}, {200, 20});
    GameObject* area = Rect(go, "Fill Area", {0, 0}, {200, 20});
    GameObject* fill = Rect(area, "Fill", {0, 0}, {0, 0});
    auto* s = go->AddComponent<Slider>();
    s->fillRect = fill->GetComponent<RectTransform>();
    s->set_minValue(0);
    s->set_maxValue(10);
    s->set_wholeNumbers(true);
    std::vector<float> values;
    s->onValueChanged.AddListener([&values](float v) { values.push_back(v); });

    TouchDown(0, {300 + 50, 300});  // a quarter along
    Frame();
    EXPECT_EQ(s->value(), 3.0f);  // 2.5 rounded
    // 190 of 200 units is 9.5, which rounds up to 10, so the maximum is reached before the finger
    // gets to the end.
    TouchMove(0, {300 + 190, 300});
    Frame();
    TouchUp(0, {300 + 250, 300});  // beyond the end
    Frame();
    EXPECT_EQ(s->value(), 10.0f);
    EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax().x, 1.0f);
    // Setting the value from code moves the fill to 4 / 10 and notifies listeners just as a drag
    // does.
    s->set_value(4);
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax().x, 0.4f);
    EXPECT_EQ(values.back(), 4.0f);
    EXPECT_EQ(values, (std::vector<float>{3, 10, 4}));  // the release beyond the end changes nothing
}

// Runs the list through its three outcomes: covered by another widget, an item picked, and
// dismissed by a tap beside it.
TEST_F(WidgetsTest, DropdownListOpensOverEverythingAndPicksAValue) {
    GameObject* go = Panel(canvasObject, "Dropdown", {0, 100}, {200, 40});
    GameObject* caption = Rect(go, "Label", {0, 0}, {200, 40});
    auto* label = caption->AddComponent<Text>();
    // With the label out of hit testing, a pointer over the caption lands on the drop-down's own
    // panel.
    label->raycastTarget = false;
    auto* d = go->AddComponent<Dropdown>();
    d->captionText = label;
    // The caption is assigned before the options are added and shows the first of them without any
    // choice being made.
    d->AddOptions({"简单", "中等", "困难"});
    // Starts at -1 because 0 is a valid option index; this keeps "never called" apart from "first
    // option chosen".
    int chosen = -1;
    d->onValueChanged.AddListener([&chosen](int v) { chosen = v; });
    // A button drawn later than the drop-down, where the list will open.
    int under = 0;
    GameObject* other = Panel(canvasObject, "Other", {0, 0}, {300, 300});
    other->AddComponent<Button>()->onClick.AddListener([&under] { ++under; });
    other->transform()->SetAsLastSibling();
    EXPECT_EQ(label->text, "简单");

    Tap({400, 400});  // the caption is covered by "Other"? no: Other spans y 150..450
    EXPECT_EQ(under, 1);
    // Opened from code, since "Other" lies on top of the drop-down at this point and takes the
    // taps.
    d->Show();
    ASSERT_TRUE(d->IsExpanded());
    Frame();
    // The list hangs below the drop-down: items 40 high from y = 380 down; the second is at 320.
    Tap({400, 320});
    // The tap point also lies inside "Other", so an unchanged count proves that the open list took
    // the tap.
    EXPECT_EQ(under, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(label->text, "中等");
    EXPECT_FALSE(d->IsExpanded());

    // A tap beside an open list closes it and reaches nothing else.
    d->Show();
    Frame();
    Tap({100, 100});
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(under, 1);
    EXPECT_EQ(chosen, 1);
}

// Follows one field through composing, typing, deleting and the three ways an edit ends: Return,
// Escape and a tap elsewhere.
TEST_F(WidgetsTest, InputFieldTakesTypedAndComposedTextWithinItsLimit) {
    GameObject* go = Panel(canvasObject, "NameInput", {0, 0}, {300, 40});
    GameObject* textObject = Rect(go, "Text", {0, 0}, {300, 40});
    auto* shown = textObject->AddComponent<Text>();
    shown->raycastTarget = false;
    auto* field = go->AddComponent<InputField>();
    field->textComponent = shown;
    field->characterLimit = 3;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&ended](const std::string& s) { ended.push_back(s); });

    Tap({400, 300});
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(Input::textInputActive());
    Push(InputEvent::Composing("ni", 2));
    Frame();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(shown->text, "ni");  // the composition shows but is not text yet
    Push(InputEvent::TextTyped("你好世界"));
    Frame();
    EXPECT_EQ(field->text(), "你好世");  // three characters, not three bytes
    // Events of one frame apply in the order they were pushed: Backspace shortens the text to two
    // characters first, which leaves room for just the "<" of the next three typed.
    Push(InputEvent::KeyEvent(engine::KeyCode::Backspace, true));
    Push(InputEvent::KeyEvent(engine::KeyCode::Backspace, false));
    Push(InputEvent::TextTyped("<b>"));
    Frame();
    EXPECT_EQ(field->text(), "你好<");
    // The field turns rich text off on its text component, so typed angle brackets show as
    // characters instead of being read as tags.
    EXPECT_FALSE(shown->richText);
    Push(InputEvent::KeyEvent(engine::KeyCode::Return, true));
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(Input::textInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"你好<"}));

    // Escape restores the text the edit started from; a tap elsewhere ends the edit too.
    Tap({400, 300});
    Push(InputEvent::TextTyped("x"));
    Push(InputEvent::KeyEvent(engine::KeyCode::Escape, true));
    Frame();
    EXPECT_EQ(field->text(), "你好<");
    Tap({400, 300});
    Tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    // One call each for Return, Escape and the tap elsewhere: cancelling with Escape also raises
    // onEndEdit.
    EXPECT_EQ(ended.size(), 3u);
}

// The filter works character by character instead of refusing the whole input: the leading minus
// stays, while the letter, the second minus and the line break drop out and the digits around them
// close up.
TEST_F(WidgetsTest, NumberFieldsKeepOnlyWhatTheyAccept) {
    GameObject* go = Panel(canvasObject, "Code", {0, 0}, {300, 40});
    auto* field = go->AddComponent<InputField>();
    field->contentType = InputField::ContentType::IntegerNumber;
    // Focus is given from code, and no textComponent is set; the field takes typed text without
    // either a tap or a visible label.
    field->ActivateInputField();
    Push(InputEvent::TextTyped("-12a3-4\n5"));
    Frame();
    EXPECT_EQ(field->text(), "-12345");
}

// A component of the game that a button in a scene file calls by name.
class MenuLogic final : public engine::ComponentT<MenuLogic> {
  public:
    int cancels = 0;
    // Starts outside the slider's 0 to 2 range, so a call that never came cannot look like a real
    // value.
    float lastValue = -1;
    void Cancel() { ++cancels; }
    void SetSpeed(float v) { lastValue = v; }
};

// Loads a menu whose buttons and slider name their targets by path and method, then taps them to
// see the calls arrive. An entry may leave out "component", as the SetSpeed one does, and
// "dynamic" passes the slider's current value in place of a fixed argument.
TEST_F(WidgetsTest, SceneFilesWireWidgetsToRegisteredMethods) {
    auto& reg = engine::ComponentRegistry::Get();
    // Type and methods are registered before the scene is loaded, because the JSON refers to them
    // by these strings alone.
    reg.Register<MenuLogic>("MenuLogic");
    reg.RegisterMethod<MenuLogic>("Cancel", &MenuLogic::Cancel);
    reg.RegisterMethod<MenuLogic>("SetSpeed", &MenuLogic::SetSpeed);
    auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Menu", "components": [ { "type": "Canvas" }, { "type": "MenuLogic" } ], "children": [
        { "name": "EcsUI", "components": [ { "type": "RectTransform", "sizeDelta": [400, 300] } ], "children": [
          { "name": "进入游戏", "components": [
              { "type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [200, 60] },
              { "type": "Image", "color": "#3366CC" },
              { "type": "Button", "onClick": [
                  { "target": "Menu", "component": "MenuLogic", "method": "Cancel" },
                  { "target": "Menu/EcsUI", "method": "SetActive", "arg": false } ] } ] },
          { "name": "Slider", "components": [
              { "type": "RectTransform", "anchoredPosition": [0, -50], "sizeDelta": [200, 20] },
              { "type": "Image" },
              { "type": "Slider", "minValue": 0, "maxValue": 2, "value": 1,
                "onValueChanged": [ { "target": "Menu", "method": "SetSpeed", "dynamic": true } ] } ] }
        ] } ] } ] })");
    ASSERT_TRUE(engine::LoadSceneJson(doc, *scene));
    Frame();
    GameObject* menu = scene->Find("Menu");
    auto* logic = menu->GetComponent<MenuLogic>();
    auto* slider = scene->Find("Menu/EcsUI/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);

    // The slider is centred at (400, 250) and 200 wide, so x 450 is 150 / 200 of the range 0 to 2,
    // which is 1.5. It has to be tapped before the button, whose second call switches off the
    // parent of both.
    Tap({450, 250});  // the slider at three quarters
    EXPECT_FLOAT_EQ(logic->lastValue, 1.5f);
    Tap({400, 350});  // the button
    EXPECT_EQ(logic->cancels, 1);
    // The flag lets Find return an inactive object. The button itself was not switched off; it is
    // inactive through its parent EcsUI.
    EXPECT_FALSE(scene->Find("Menu/EcsUI/进入游戏", true)->activeInHierarchy());
}

// Targets written relative to the widget ("./Fill" and ".") must lead to the copy's own child and
// components after Instantiate, while changes to the copy leave the original alone.
TEST_F(WidgetsTest, ACopyOfAWidgetPointsAtItsOwnParts) {
    engine::ComponentRegistry::Get().Register<MenuLogic>("MenuLogic");
    engine::ComponentRegistry::Get().RegisterMethod<MenuLogic>("Cancel", &MenuLogic::Cancel);
    auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Row", "components": [ { "type": "RectTransform", "sizeDelta": [200, 20] }, { "type": "Image" },
                                         { "type": "MenuLogic" },
            { "type": "Slider", "fillRect": "./Fill", "value": 0.5 },
            { "type": "Button", "onClick": [ { "target": ".", "method": "Cancel" } ] } ],
          "children": [ { "name": "Fill", "components": [ { "type": "RectTransform" } ] } ] } ] } ] })");
    ASSERT_TRUE(engine::LoadSceneJson(doc, *scene));
    // The fixture's canvas object is also named "UI", so two roots share the name; the path still
    // resolves because just the loaded one has a child "Row".
    GameObject* row = scene->Find("UI/Row");
    int runtime = 0;
    row->GetComponent<Button>()->onClick.AddListener([&runtime] { ++runtime; });
    GameObject* copy = engine::Instantiate(row, row->transform()->parent());
    auto* copySlider = copy->GetComponent<Slider>();
    EXPECT_EQ(copySlider->fillRect.get(),
              copy->transform()->Find("Fill")->gameObject()->GetComponent<RectTransform>());
    copySlider->set_value(1.0f);
    EXPECT_FLOAT_EQ(copySlider->fillRect->anchorMax().x, 1.0f);
    // If both sliders shared one fill, setting the copy to 1 would have moved this anchor from 0.5
    // as well.
    EXPECT_FLOAT_EQ(row->GetComponent<Slider>()->fillRect->anchorMax().x, 0.5f);
    copy->GetComponent<Button>()->Press();
    EXPECT_EQ(copy->GetComponent<MenuLogic>()->cancels, 1);
    EXPECT_EQ(row->GetComponent<MenuLogic>()->cancels, 0);
    EXPECT_EQ(runtime, 0);  // listeners added in code stay with the original
}

// The two broken entries, a missing object and a missing method, come before the good one, so a
// click that stopped at the first failure would leave cancels at 0.
TEST_F(WidgetsTest, ABrokenCallIsReportedAndTheOthersStillRun) {
    engine::ComponentRegistry::Get().Register<MenuLogic>("MenuLogic");
    engine::ComponentRegistry::Get().RegisterMethod<MenuLogic>("Cancel", &MenuLogic::Cancel);
    auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Menu", "components": [ { "type": "Canvas" }, { "type": "MenuLogic" } ], "children": [
        { "name": "B", "components": [ { "type": "Image" }, { "type": "Button", "onClick": [
            { "target": "Nowhere", "method": "Cancel" },
            { "target": "Menu", "method": "NoSuchMethod" },
            { "target": "Menu", "method": "Cancel" } ] } ] } ] } ] })");
    ASSERT_TRUE(engine::LoadSceneJson(doc, *scene));
    Frame();
    // Capturing starts after loading and the first frame, so the messages checked below must come
    // from the click itself.
    engine::LogCapture log;
    Tap({400, 300});
    EXPECT_EQ(scene->Find("Menu")->GetComponent<MenuLogic>()->cancels, 1);
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("NoSuchMethod"));
}

// Checks the guard against events that call themselves, directly or through another button: a
// press that arrives while the same button's event is still running is dropped.
TEST_F(WidgetsTest, ButtonsThatPressThemselvesOrEachOtherRunOnceAndSaySoOnce) {
    engine::ComponentRegistry::Get().Register<MenuLogic>("MenuLogic");
    engine::ComponentRegistry::Get().RegisterMethod<MenuLogic>("Cancel", &MenuLogic::Cancel);
    // "Self" presses itself; "A" presses "B" twice and "B" presses "A" twice, which would double at
    // every turn; both also count in the menu.
    auto doc = nlohmann::json::parse(R"({ "objects": [
      { "name": "Menu", "components": [ { "type": "Canvas" }, { "type": "MenuLogic" } ], "children": [
        { "name": "Self", "components": [ { "type": "Image" }, { "type": "Button", "onClick": [
            { "target": "Menu", "method": "Cancel" },
            { "target": "Menu/Self", "component": "Button", "method": "Press" } ] } ] },
        { "name": "A", "components": [ { "type": "Button", "onClick": [
            { "target": "Menu", "method": "Cancel" },
            { "target": "Menu/B", "component": "Button", "method": "Press" },
            { "target": "Menu/B", "component": "Button", "method": "Press" } ] } ] },
        { "name": "B", "components": [ { "type": "Button", "onClick": [
            { "target": "Menu", "method": "Cancel" },
            { "target": "Menu/A", "component": "Button", "method": "Press" },
            { "target": "Menu/A", "component": "Button", "method": "Press" } ] } ] } ] } ] })");
    ASSERT_TRUE(engine::LoadSceneJson(doc, *scene));
    Frame();
    auto* logic = scene->Find("Menu")->GetComponent<MenuLogic>();
    engine::LogCapture log;
    Tap({400, 300});  // the self-pressing button fills the screen
    // Self counts once, then its own Press is refused because its event has not finished.
    EXPECT_EQ(logic->cancels, 1);
    EXPECT_EQ(log.Text(), "interface event: an event called itself; the call is left out\n")
        << "one line for the whole click";

    scene->Find("Menu/A")->GetComponent<Button>()->Press();
    // Counting on from 1: A adds one, then each of its two presses of B adds one, giving 4. B may
    // run twice because its first run has ended by then, whereas A is still running and refuses
    // all four presses from B.
    EXPECT_EQ(logic->cancels, 4) << "A, then B twice, each pressing A in vain";
    scene->Find("Menu/Self")->GetComponent<Button>()->Press();
    EXPECT_EQ(logic->cancels, 5) << "the guard lets the next outside press through";
}

}  // namespace
}  // namespace uitest
