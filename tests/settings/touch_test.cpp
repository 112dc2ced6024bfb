// The touch-layout editor: the stored layout applied at the match start, edit mode, moving,
// sizing, saving, resetting, and records that do not fit.
#include "engine/core/time.h"
#include "settings/touch/touch_layout.h"
#include "settings/touch/user_touch_manager.h"
#include "tests/settings/settings_fixture.h"

namespace settingstest {
namespace {

using engine::Prefs;
using settings::UserTouchManager;

class TouchTest : public SettingsTest {
  protected:
    // Needs StartMatch first. Setup is called here because tests read placements without opening
    // the panel. The scene owns the editor, so fetch it again after ResetEngine.
    UserTouchManager* Editor() {
        auto* editor = Widget<UserTouchManager>("UserTouchPanel");
        editor->Setup();
        return editor;
    }
    engine::ui::RectTransform* Control(std::string_view name) {
        return Widget<engine::ui::RectTransform>("Android/" + std::string(name));
    }
    // The name has to be a known control: FindIndex gives -1 for others, which the cast would turn
    // into a huge index.
    settings::TouchPlacement PlacementOf(UserTouchManager* editor, std::string_view name) {
        return editor->Placement(static_cast<size_t>(editor->FindIndex(name)));
    }
};

TEST(TouchLayoutRecord, ReadsFourNumbersAndWritesTwoDecimals) {
    // The float nearest to 12.345 is about 12.3450003, just above the half, so two decimals give
    // 12.35 and not 12.34.
    EXPECT_EQ(settings::TouchRecordText({12.345f, -3, 1.5f, 0.25f}), "12.35,-3.00,1.50,0.25");
    // In order: empty, too few fields, too many, a word, an empty last field, and nan, which
    // number readers often accept.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,0,1,1", "0,0,1,", "0,0,nan,1"})
        EXPECT_FALSE(settings::ParseTouchPlacement(bad)) << bad;
    // Spaces around a number are allowed.
    auto p = settings::ParseTouchPlacement(" 1.5, -2 ,1,0.5");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->y, -2);
}

TEST_F(TouchTest, FreshInstallKeepsEveryControlAtItsDefault) {
    StartMatch();
    UserTouchManager* editor = Editor();
    for (std::string_view name : rec::kTouchControls) {
        const settings::TouchPlacement p = PlacementOf(editor, name);
        EXPECT_EQ(p.scale, 1.0f) << name;
        EXPECT_EQ(p.alpha, 1.0f) << name;
    }
    // Placement reports where the control lies, not its stored offset, so x is -300 here even with
    // no record.
    EXPECT_EQ(PlacementOf(editor, "FireButton").x, -300.0f);
    EXPECT_EQ(editor->FindIndex("NoSuchButton"), -1);
}

TEST_F(TouchTest, AMovedAndResizedControlIsStoredAndFoundAgain) {
    StartMatch();
    UserTouchManager* editor = Editor();
    editor->OpenPanel();
    EXPECT_TRUE(state.editing);
    EXPECT_FALSE(At("EcsUI")->activeSelf());
    EXPECT_FALSE(At("Android/TouchPad")->activeSelf());
    // The lock panel stays up until a control is selected; the tap below takes it down.
    EXPECT_TRUE(At("UserTouchPanel/LockPanel")->activeSelf());
    editor->Tap(Control("FireButton"));
    EXPECT_FALSE(At("UserTouchPanel/LockPanel")->activeSelf());
    // The slider value is not the scale itself: 0.5 gives scale 1.5, and the end of this test
    // checks the way back.
    editor->sliderSize->set_value(0.5f);
    EXPECT_FLOAT_EQ(Control("FireButton")->transform()->localScale().x, 1.5f);
    // 12.345 to the right: MoveSpeed 400 x speed 0.5 x frame time.
    editor->sliderSpeed->set_value(0.5f);
    // Set by hand so the step is exact: 400 x 0.5 is 200 units a second, and 0.061725 seconds of
    // that is 12.345.
    engine::Time::deltaTime = 12.345f / 200.0f;
    editor->Move_Rigth();
    EXPECT_EQ(At("UserTouchPanel/SelectUI")->transform()->localPosition(),
              Control("FireButton")->transform()->localPosition());
    editor->Save();
    EXPECT_FALSE(state.editing);
    EXPECT_TRUE(state.menuClosed);
    EXPECT_TRUE(At("Android/TouchPad")->activeSelf());
    EXPECT_NE(At("Android/MoveJoystck/Joystick area"), nullptr) << "back under the joystick";
    // The record holds the offset from the default place, so the -300 does not appear in it.
    EXPECT_EQ(Prefs::GetString("Touch_FireButton"), "12.35,0.00,1.50,1.00");

    // Starts a second match on the same preferences. The old editor and controls are gone, hence
    // the new lookup.
    ResetEngine();
    StartMatch();
    UserTouchManager* next = Editor();
    // The rounded record counts: -300 + 12.35 is -287.65. The unrounded -287.655 would miss the
    // tolerance.
    EXPECT_NEAR(PlacementOf(next, "FireButton").x, -300.0f + 12.35f, 1e-3);
    next->OpenPanel();
    next->Tap(Control("FireButton"));
    EXPECT_FLOAT_EQ(next->sliderSize->value(), 0.5f);
}

TEST_F(TouchTest, TapsSelectOnlyInEditMode) {
    StartMatch();
    UserTouchManager* editor = Editor();
    // The panel is not open yet, so this tap must select nothing, and SetSize must then do
    // nothing.
    editor->Tap(Control("JumpButton"));
    EXPECT_FALSE(editor->FrontTouch);
    editor->SetSize();
    EXPECT_EQ(Control("JumpButton")->transform()->localScale().x, 1.0f) << "nothing selected";
    editor->OpenPanel();
    Frame();
    // A mouse click on the jump button (1820, 330 on the 1920 x 1080 screen).
    engine::Input::state().Push(engine::input::InputEvent::MouseMoveTo({1820, 330}));
    // Press and release go into separate frames, so the interface sees a down and then an up.
    engine::Input::state().Push(engine::input::InputEvent::MouseButtonEvent(0, true));
    Frame();
    engine::Input::state().Push(engine::input::InputEvent::MouseButtonEvent(0, false));
    Frame();
    ASSERT_TRUE(editor->FrontTouch);
    EXPECT_EQ(editor->FrontTouch->gameObject()->name(), "JumpButton");
}

TEST_F(TouchTest, ResetAllWritesTheDefaultsAtOnce) {
    // Stored before StartMatch, because the layout is read as the match starts.
    Prefs::SetString("Touch_ReloadButton", "40.00,-20.00,2.00,0.50");
    StartMatch();
    UserTouchManager* editor = Editor();
    EXPECT_EQ(PlacementOf(editor, "ReloadButton").scale, 2.0f);
    editor->OpenPanel();
    editor->ResAll();
    // No Save comes before this check; ResAll alone must have written each record.
    for (std::string_view name : rec::kTouchControls)
        EXPECT_EQ(Prefs::GetString(rec::TouchRecord(name)), "0,0,1,1");
    // With the old record x would be -500 + 40 = -460.
    EXPECT_EQ(PlacementOf(editor, "ReloadButton").x, -500.0f);
    EXPECT_EQ(PlacementOf(editor, "ReloadButton").alpha, 1.0f);
}

TEST_F(TouchTest, RecordsThatDoNotFitNeverHideOrLoseAControl) {
    // Three kinds of misfit: text that cannot be read falls back to the default, scale 9 and alpha
    // 0 are clamped to the limits, and a huge offset is pulled back onto the screen.
    Prefs::SetString("Touch_JumpButton", "garbage");
    Prefs::SetString("Touch_SquatButton", "0,0,9,0");
    Prefs::SetString("Touch_FireButton", "99999,-99999,1,1");
    // Has to exist before StartMatch to catch what is logged while the layout is applied.
    engine::LogCapture log;
    StartMatch();
    UserTouchManager* editor = Editor();
    EXPECT_EQ(PlacementOf(editor, "JumpButton").x, -100.0f) << "default place";
    EXPECT_EQ(PlacementOf(editor, "SquatButton").scale, settings::kMaxTouchScale);
    EXPECT_EQ(PlacementOf(editor, "SquatButton").alpha, settings::kMinTouchAlpha);
    // The offset pushes right and down, so the right edge at 1920 and the lower edge at 0 are the
    // bounds at stake.
    engine::Vector3 fire = Control("FireButton")->transform()->position();
    EXPECT_GE(fire.x, 0.0f);
    EXPECT_LE(fire.x, 1920.0f);
    EXPECT_GE(fire.y, 0.0f);
    EXPECT_TRUE(log.Contains("Touch_JumpButton 'garbage'"));
    EXPECT_TRUE(log.Contains("Touch_SquatButton"));
    EXPECT_TRUE(log.Contains("FireButton would lie off screen"));
    EXPECT_EQ(Prefs::GetString("Touch_JumpButton"), "garbage") << "kept until the user saves";
}

}  // namespace
}  // namespace settingstest
