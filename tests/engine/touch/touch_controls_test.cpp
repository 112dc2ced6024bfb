// The touch-control kit from synthetic touches, keys, mouse, gamepad and scripts.
#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/touch/bindings.h"
#include "engine/touch/install.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::input::KeyCode;
using engine::touch::Joystick;
using engine::touch::TouchButton;
using engine::touch::TouchPad;

class TouchControlsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::touch::Install();
    }
    // The movement joystick in the lower-left corner: centre (150, 150), radius 100.
    Joystick* MakeJoystick() {
        GameObject* go = Rect(canvasObject, "MoveJoystck", {150, 150}, {200, 200}, {0, 0});
        GameObject* area = Rect(go, "Joystick area", {0, 0}, {200, 200});
        area->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 0.2f};
        thumb = Rect(go, "Thumb", {0, 0}, {60, 60});
        thumb->AddComponent<engine::ui::Image>()->raycastTarget = false;
        auto* j = go->AddComponent<Joystick>();
        j->thumb = thumb->GetComponent<engine::ui::RectTransform>();
        return j;
    }
    // The look pad over the right half of the screen.
    TouchPad* MakePad() {
        GameObject* go = Rect(canvasObject, "TouchPad", {0, 0}, {400, 600}, {1, 0.5f}, {1, 0.5f});
        go->AddComponent<engine::ui::Image>()->color = engine::Color::clear();
        return go->AddComponent<TouchPad>();
    }
    TouchButton* MakeButton(const std::string& name, Vector2 pos) {
        GameObject* go = Panel(canvasObject, name, pos, {100, 100});
        return go->AddComponent<TouchButton>();
    }
    GameObject* thumb = nullptr;
};

TEST_F(TouchControlsTest, JoystickAxesFollowTheFingerWithinItsRadius) {
    Joystick* j = MakeJoystick();
    int starts = 0, ups = 0;
    j->onTouchStart.AddListener([&starts] { ++starts; });
    j->onTouchUp.AddListener([&ups] { ++ups; });

    TouchDown(0, {200, 150});
    Frame();
    EXPECT_FLOAT_EQ(j->axisX(), 0.5f);
    EXPECT_FLOAT_EQ(j->axisY(), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(thumb->GetComponent<engine::ui::RectTransform>()->anchoredPosition(), (Vector2{50, 0}));

    TouchMove(0, {150 + 70, 150 + 70});
    Frame();
    EXPECT_NEAR(j->axisX(), 0.7f, 1e-5f);  // forward-right for the soldier
    EXPECT_NEAR(j->axisY(), 0.7f, 1e-5f);

    TouchMove(0, {150, 400});  // far beyond the rim
    Frame();
    EXPECT_NEAR(j->axisY(), 1.0f, 1e-5f);
    EXPECT_NEAR(j->axisX(), 0.0f, 1e-5f);

    TouchMove(0, {153, 150});  // inside the dead zone: centred, but the raw direction is kept
    Frame();
    EXPECT_EQ(j->axis(), (Vector2{0, 0}));
    EXPECT_EQ(j->direction(), (Vector2{1, 0}));

    // A second finger landing on the joystick does not take it over.
    TouchDown(1, {100, 150});
    Frame();
    EXPECT_EQ(j->axis(), (Vector2{0, 0}));

    TouchUp(0, {153, 150});
    TouchUp(1, {100, 150});
    Frame();
    EXPECT_FALSE(j->isTouched());
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(thumb->GetComponent<engine::ui::RectTransform>()->anchoredPosition(), (Vector2{0, 0}));
}

TEST_F(TouchControlsTest, KeysAndTheGamepadDriveTheJoystickAxes) {
    Joystick* j = MakeJoystick();
    Push(InputEvent::KeyEvent(KeyCode::W, true));
    Frame();
    EXPECT_EQ(j->axis(), (Vector2{0, 1}));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    // Diagonals lie on the rim, as a stick held at 45 degrees does.
    Push(InputEvent::KeyEvent(KeyCode::D, true));
    Frame();
    EXPECT_NEAR(j->axisX(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(j->axisY(), std::sqrt(0.5f), 1e-5f);
    // A finger wins over the keys while it holds the stick.
    TouchDown(0, {100, 150});
    Frame();
    EXPECT_FLOAT_EQ(j->axisX(), -0.5f);
    TouchUp(0, {100, 150});
    Push(InputEvent::KeyEvent(KeyCode::W, false));
    Push(InputEvent::KeyEvent(KeyCode::D, false));
    Frame();
    EXPECT_EQ(j->axis(), (Vector2{0, 0}));

    Push(InputEvent::PadAxis(engine::input::GamepadAxis::LeftX, -0.6f));
    Frame();
    EXPECT_FLOAT_EQ(j->axisX(), -0.6f);
    Push(InputEvent::PadAxis(engine::input::GamepadAxis::LeftX, 0.1f));  // inside the stick's dead zone
    Frame();
    EXPECT_FLOAT_EQ(j->axisX(), 0.0f);
}

TEST_F(TouchControlsTest, TouchPadGivesFingerMovementInInterfaceUnits) {
    TouchPad* pad = MakePad();
    TouchDown(1, {600, 300});
    Frame();
    EXPECT_FLOAT_EQ(pad->axisX(), 0.0f);
    TouchMove(1, {630, 288});
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal_Shot"), 30.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical_Shot"), -12.0f);
    Frame();
    EXPECT_FLOAT_EQ(pad->axisX(), 0.0f);

    // On a canvas scaled by 2 the same movement is half as many interface units; sensitivity multiplies.
    auto* scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    scaler->scaleFactor = 2.0f;
    pad->sensitivity = 3.0f;
    TouchMove(1, {650, 288});
    Frame();
    EXPECT_FLOAT_EQ(pad->axisX(), 30.0f);
    TouchUp(1, {650, 288});
    Frame();
    EXPECT_FALSE(pad->isTouched());

    // Mouse look while the cursor is locked feeds the same axes.
    Input::SetCursorLocked(true);
    Push(InputEvent::MouseMotionBy({5, -1}));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal_Shot"), 5.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical_Shot"), -1.0f);
}

TEST_F(TouchControlsTest, AFingerSwipingInFromTheFireButtonTurnsTheViewOnlyWhenAccepted) {
    TouchPad* pad = MakePad();
    TouchButton* fire = MakeButton("FireButton", {-300, 0});  // centre (100, 300), off the pad
    auto* fireImage = fire->GetComponent<engine::ui::Image>();
    // What the weapon does on press and release: the button stops catching touches and the pad
    // takes the finger that slides over.
    bool wire = false;
    fire->onDown.AddListener([&] {
        if (!wire) return;
        fireImage->raycastTarget = false;
        pad->acceptSwipeIn = true;
    });
    fire->onUp.AddListener([&] {
        fireImage->raycastTarget = true;
        pad->acceptSwipeIn = false;
    });

    for (bool accept : {false, true}) {
        wire = accept;
        TouchDown(0, {100, 300});
        Frame();
        EXPECT_TRUE(fire->isPressed());
        TouchMove(0, {500, 300});  // onto the pad
        Frame();
        EXPECT_FLOAT_EQ(pad->axisX(), 0.0f);  // the way over counts for nothing
        TouchMove(0, {525, 310});
        Frame();
        EXPECT_FLOAT_EQ(pad->axisX(), accept ? 25.0f : 0.0f) << accept;
        EXPECT_FLOAT_EQ(pad->axisY(), accept ? 10.0f : 0.0f) << accept;
        EXPECT_TRUE(fire->isPressed());  // still firing while turning
        TouchUp(0, {525, 310});
        Frame();
        EXPECT_FALSE(fire->isPressed());
        EXPECT_FALSE(pad->isTouched());
        EXPECT_FALSE(pad->acceptSwipeIn);
    }
}

TEST_F(TouchControlsTest, ButtonsAnswerToTouchesKeysMouseAndScripts) {
    TouchButton* reload = MakeButton("ReloadButton", {0, 0});
    TouchButton* fire = MakeButton("FireButton", {200, 0});
    std::vector<std::string> log;
    reload->onDown.AddListener([&log] { log.push_back("down"); });
    reload->onUp.AddListener([&log] { log.push_back("up"); });
    reload->onClick.AddListener([&log] { log.push_back("click"); });

    Push(InputEvent::KeyEvent(KeyCode::R, true));
    Frame();
    EXPECT_TRUE(reload->isPressed());
    EXPECT_TRUE(Input::GetButtonDown("ReloadButton"));
    Push(InputEvent::KeyEvent(KeyCode::R, false));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));

    // A tap within one frame still presses and releases.
    log.clear();
    Tap({400, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
    // Sliding off before letting go releases without a click.
    log.clear();
    TouchDown(0, {400, 300});
    Frame();
    TouchMove(0, {400, 100});
    TouchUp(0, {400, 100});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));

    // A button that is not activated takes no new press.
    reload->activated = false;
    Tap({400, 300});
    Push(InputEvent::KeyEvent(KeyCode::R, true));
    Frame();
    EXPECT_FALSE(reload->isPressed());
    EXPECT_EQ(log.size(), 2u);

    // The left mouse button fires only while the cursor is locked for mouse look.
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, true));
    Frame();
    EXPECT_FALSE(fire->isPressed());
    Input::SetCursorLocked(true);
    Frame();
    EXPECT_TRUE(fire->isPressed());
    Push(InputEvent::MouseButtonEvent(engine::input::kMouseLeft, false));
    Frame();
    EXPECT_FALSE(fire->isPressed());

    // A script presses it by name, and so does the gamepad's trigger.
    Push(InputEvent::NamedButton("FireButton", true));
    Frame();
    EXPECT_TRUE(fire->isPressed());
    Push(InputEvent::NamedButton("FireButton", false));
    Push(InputEvent::PadAxis(engine::input::GamepadAxis::RightTrigger, 0.9f));
    Frame();
    EXPECT_TRUE(Input::GetButton("FireButton"));
}

// Records what the game would read every frame.
class AxisRecorder final : public engine::ComponentT<AxisRecorder> {
  public:
    std::vector<float> values;
    Joystick* stick = nullptr;
    void Update() override {
        for (const char* a : {"Horizontal", "Vertical", "Horizontal_Shot", "Vertical_Shot"})
            values.push_back(Input::GetAxis(a));
        values.push_back(Input::GetButton("FireButton") ? 1.0f : 0.0f);
        values.push_back(stick->direction().x);
        values.push_back(engine::Random::Range(0.0f, 1.0f));
    }
};

TEST_F(TouchControlsTest, TheSameScriptGivesTheSameFramesTwice) {
    const char* script = R"(
at 0.1s key down W
at 0.3s key down D
at 0.4s touch down 0 600 300
at frame 30 touch move 0 640 290
at frame 31 touch move 0 700 250
at 0.6s touch up 0
at 0.7s key up W
at 0.7s touch down 1 170 150
at 0.8s touch move 1 230 200
at 0.9s button down FireButton
at 1.1s button up FireButton
at 1.2s axis Horizontal_Shot 0.3
at 1.5s touch up 1
)";
    auto run = [&] {
        TearDown();
        SetUp();
        engine::Random::InitState(7);
        Joystick* j = MakeJoystick();
        MakePad();
        MakeButton("FireButton", {-300, 150});
        auto* rec = scene->CreateGameObject("Recorder")->AddComponent<AxisRecorder>();
        rec->stick = j;
        auto parsed = engine::input::InputScript::Parse(script, "script");
        EXPECT_TRUE(parsed);
        engine::Engine::Get().AddSystem(std::make_unique<engine::input::InputScriptSystem>(*parsed),
                                        engine::input::kScriptPriority);
        Frame(120);
        return rec->values;
    };
    std::vector<float> first = run();
    std::vector<float> second = run();
    ASSERT_EQ(first.size(), 120u * 7u);
    EXPECT_EQ(first, second);
    // The script did move things.
    EXPECT_NE(std::count(first.begin(), first.end(), 0.0f), static_cast<long>(first.size()));
    EXPECT_FLOAT_EQ(first[7 * 31 + 2], 60.0f);  // frame 31: the pad finger moved 60 to the right
}

}  // namespace
}  // namespace uitest
