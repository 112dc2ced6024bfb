// Pointer routing: the top-most touchable widget, blocking and pass-through, bubbling, several
// fingers at once, and game components that register the events they take.
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::ui::Button;
using engine::ui::CanvasGroup;
using engine::ui::Image;

// A game component (not a PointerReceiver) that registers the events it takes.
class PointerLog final : public engine::ComponentT<PointerLog> {
  public:
    std::vector<std::string> events;
    void OnPointerEnter(const engine::PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(const engine::PointerEventData&) override { events.push_back("exit"); }
    void OnPointerDown(const engine::PointerEventData& e) override {
        events.push_back("down" + std::to_string(e.pointerId));
    }
    void OnPointerUp(const engine::PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(const engine::PointerEventData&) override { events.push_back("click"); }
};

class EventSystemTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::ui::AcceptPointerEvents<PointerLog>(engine::ui::kPointerDown | engine::ui::kPointerUp |
                                                    engine::ui::kPointerClick);
    }
    Button* MakeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, int* clicks) {
        GameObject* go = Panel(parent, name, pos, size);
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(EventSystemTest, TheTopMostTouchableWidgetTakesTheClick) {
    int below = 0, above = 0;
    MakeButton(canvasObject, "Below", {0, 0}, {200, 200}, &below);
    Button* top = MakeButton(canvasObject, "Above", {50, 0}, {100, 100}, &above);
    Tap({450, 300});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);

    // Outside the upper one the lower one gets it.
    Tap({320, 300});
    EXPECT_EQ(below, 1);

    // A graphic that does not catch pointers lets them through.
    top->GetComponent<Image>()->raycastTarget = false;
    Tap({450, 300});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 2);
}

TEST_F(EventSystemTest, ANonInteractableButtonNeitherClicksNorPassesTheClickOn) {
    int below = 0, above = 0;
    MakeButton(canvasObject, "Below", {0, 0}, {200, 200}, &below);
    Button* top = MakeButton(canvasObject, "Above", {0, 0}, {100, 100}, &above);
    top->set_interactable(false);
    Tap({400, 300});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);

    // A group that is not interactable disables every button in it.
    top->set_interactable(true);
    CanvasGroup* own = top->gameObject()->AddComponent<CanvasGroup>();
    own->interactable = false;
    Tap({400, 300});
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
    // The group's switch is read at every press; a group above counts once the button moves in.
    own->interactable = true;
    Tap({400, 300});
    EXPECT_EQ(above, 1);
    GameObject* locked = engine::ActiveScene().CreateGameObject("Locked", canvasObject->transform());
    locked->AddComponent<CanvasGroup>()->interactable = false;
    top->transform()->SetParent(locked->transform(), true);
    Tap({400, 300});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
}

TEST_F(EventSystemTest, GroupsThatLetPointersThroughAndGroupsThatBlock) {
    int below = 0, inGroup = 0;
    MakeButton(canvasObject, "Below", {0, 0}, {200, 200}, &below);
    GameObject* group = Rect(canvasObject, "Group", {0, 0}, {200, 200});
    auto* g = group->AddComponent<CanvasGroup>();
    MakeButton(group, "InGroup", {0, 0}, {100, 100}, &inGroup);

    g->blocksRaycasts = false;  // a faded-out panel: touches reach what lies under it
    Tap({400, 300});
    EXPECT_EQ(inGroup, 0);
    EXPECT_EQ(below, 1);

    g->blocksRaycasts = true;
    Panel(canvasObject, "Cover", {0, 0}, {300, 300});  // a plain picture over everything
    Tap({400, 300});
    EXPECT_EQ(inGroup, 0);
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestParentThatTakesThem) {
    int clicks = 0;
    Button* b = MakeButton(canvasObject, "Button", {0, 0}, {200, 80}, &clicks);
    GameObject* label = Panel(b->gameObject(), "Label", {0, 0}, {100, 40});
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);

    // A registered game component on the label takes the press itself, the button does not.
    auto* log = label->AddComponent<PointerLog>();
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter", "down0", "up", "click", "exit"}));
}

TEST_F(EventSystemTest, ReleasingElsewhereIsNoClickAndFingersAreIndependent) {
    int left = 0, right = 0;
    MakeButton(canvasObject, "Left", {-200, 0}, {100, 100}, &left);
    MakeButton(canvasObject, "Right", {200, 0}, {100, 100}, &right);

    TouchDown(0, {200, 300});
    Frame();
    TouchMove(0, {600, 300});
    TouchUp(0, {600, 300});
    Frame();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);

    // Two fingers on the two buttons at once, released in turn.
    TouchDown(3, {200, 300});
    TouchDown(7, {600, 300});
    Frame();
    TouchUp(7, {600, 300});
    Frame();
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);
    TouchUp(3, {200, 300});
    Frame();
    EXPECT_EQ(left, 1);
}

TEST_F(EventSystemTest, TheMouseIsPointerMinusOneUntilTheCursorIsLocked) {
    int clicks = 0;
    MakeButton(canvasObject, "Button", {0, 0}, {100, 100}, &clicks);
    Push(InputEvent::MouseMoveTo({400, 300}));
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, true));
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, false));
    Frame();
    EXPECT_EQ(clicks, 1);
    auto* es = engine::Engine::Get().GetSystem<engine::ui::EventSystem>();
    EXPECT_TRUE(es->IsPointerOverGameObject(-1));

    Input::SetCursorLocked(true);
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, true));
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, false));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(es->IsPointerOverGameObject(-1));
}

TEST_F(EventSystemTest, DraggingAListTakesThePointerFromItsButton) {
    int clicks = 0;
    GameObject* view = Panel(canvasObject, "View", {0, 0}, {200, 200});
    GameObject* content = Rect(view, "Content", {0, 0}, {200, 600}, {0.5f, 1}, {0.5f, 1});
    auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
    scroll->content = content->GetComponent<engine::ui::RectTransform>();
    scroll->horizontal = false;
    scroll->inertia = false;
    GameObject* item = Rect(content, "Item", {0, -50}, {180, 60}, {0.5f, 1});
    item->AddComponent<Image>();
    item->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    Frame();

    // A short tap clicks the item.
    Tap({400, 350});
    EXPECT_EQ(clicks, 1);
    // A drag beyond the threshold scrolls (from where it crossed the threshold) and does not click.
    TouchDown(0, {400, 350});
    Frame();
    TouchMove(0, {400, 370});
    Frame();
    TouchMove(0, {400, 410});
    Frame();
    TouchUp(0, {400, 410});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content->GetComponent<engine::ui::RectTransform>()->anchoredPosition().y, 40.0f, 1e-3f);

    // The wheel over the list scrolls it; clamped lists stop at their ends.
    scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
    scroll->scrollSensitivity = 30;
    Push(InputEvent::MouseMoveTo({400, 300}));
    Push(InputEvent::Wheel({0, -2}));  // towards the user: further down the list
    Frame();
    EXPECT_NEAR(content->GetComponent<engine::ui::RectTransform>()->anchoredPosition().y, 100.0f, 1e-3f);
    Push(InputEvent::Wheel({0, -100}));
    Frame();
    EXPECT_NEAR(content->GetComponent<engine::ui::RectTransform>()->anchoredPosition().y, 400.0f, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace uitest
