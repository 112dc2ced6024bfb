// The options panel: start-up from the stored settings, every handler, and stored values that do
// not fit.
#include <fstream>

#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "tests/settings/settings_fixture.h"

namespace settingstest {
namespace {

using engine::Prefs;

TEST_F(SettingsTest, FirstMatchCreatesTheSwitchesAndAppliesTheLobbyDefaults) {
    LobbyDefaults();
    StartMatch();
    // The three switches are expected in the store right after the first start, with shake on and
    // the other two off.
    EXPECT_EQ(Prefs::GetString("jszd"), "True");
    EXPECT_EQ(Prefs::GetString("gfbl"), "False");
    EXPECT_EQ(Prefs::GetString("hdr"), "False");
    EXPECT_EQ(Prefs::GetFloat("渲染分辨率滑条"), 1.0f);
    EXPECT_TRUE(Widget<engine::ui::Toggle>("EcsUI/击杀震动")->isOn());
    EXPECT_FALSE(Widget<engine::ui::Toggle>("EcsUI/高分辨率模式")->isOn());
    EXPECT_FALSE(Widget<engine::ui::Toggle>("EcsUI/最高画质HDR")->isOn());
    EXPECT_TRUE(state.applied.is杀敌震动);
    EXPECT_EQ(state.applied.mouseSense, 30.0f);
    EXPECT_EQ(state.applied.mouseSense_1, 16.0f);
    EXPECT_FALSE(state.applied.is3P);
    EXPECT_TRUE(state.applied.isShotMark);
    EXPECT_TRUE(state.applied.isEnemyName);
    EXPECT_EQ(Widget<engine::ui::Text>("EcsUI/鼠标速度进度/Text")->text, "30");
    // The bar is the sensitivity divided by its maximum: 30 / 100 = 0.3.
    EXPECT_FLOAT_EQ(Widget<engine::ui::Image>("EcsUI/鼠标速度进度")->fillAmount, 0.3f);
    // The button of the current choice is disabled, which is how the panel marks it; the other one
    // stays clickable.
    EXPECT_FALSE(Widget<engine::ui::Button>("Option/右手")->interactable()) << "the hand in use";
    EXPECT_TRUE(Widget<engine::ui::Button>("Option/左手")->interactable());
    // Without a layout file the panel offers to create one; the restore button takes its place
    // once the file exists.
    EXPECT_TRUE(At("Option/创建外部")->activeSelf());
    EXPECT_FALSE(At("Option/使用默认")->activeSelf());
}

TEST_F(SettingsTest, SensitivitiesStopAtZeroAndAHundred) {
    LobbyDefaults();
    // Written between the defaults and the start, because the panel reads the store when the match
    // begins. Both values lie 2 from their limit, so one click reaches it and the next must stay
    // there.
    Prefs::SetFloat("鼠标移动速度", 98);
    Prefs::SetFloat("狙击移动速度", 2);
    StartMatch();
    // The rows are consecutive clicks in one match, so each holds the state of both values after
    // that click: 98 becomes 100 and stays, then 2 becomes 0 and stays.
    struct Case {
        const char* button;
        float look, scoped;
    } cases[] = {{"EcsUI/鼠标移动速度+", 100, 2},
                 {"EcsUI/鼠标移动速度+", 100, 2},
                 {"EcsUI/狙击移动速度-", 100, 0},
                 {"EcsUI/狙击移动速度-", 100, 0}};
    for (const Case& c : cases) {
        Click(c.button);
        EXPECT_EQ(state.applied.mouseSense, c.look) << c.button;
        EXPECT_EQ(state.applied.mouseSense_1, c.scoped) << c.button;
        EXPECT_EQ(Prefs::GetFloat("鼠标移动速度"), c.look);
        EXPECT_EQ(Prefs::GetFloat("狙击移动速度"), c.scoped);
    }
    EXPECT_EQ(Widget<engine::ui::Text>("EcsUI/鼠标速度进度/Text")->text, "100");
    EXPECT_FLOAT_EQ(Widget<engine::ui::Image>("EcsUI/狙击速度进度")->fillAmount, 0.0f);
}

TEST_F(SettingsTest, YesNoButtonsStoreApplyAndMarkTheChoice) {
    LobbyDefaults();
    StartMatch();
    OpenOptions();
    Click("Option/第三人称_是");
    Click("Option/弹痕效果_否");
    Click("Option/敌人名称_否");
    EXPECT_EQ(Prefs::GetString("第三人称"), "是");
    EXPECT_EQ(Prefs::GetString("弹痕效果"), "否");
    EXPECT_EQ(Prefs::GetString("敌人名称"), "否");
    EXPECT_TRUE(state.applied.is3P);
    EXPECT_FALSE(state.applied.isShotMark);
    EXPECT_FALSE(state.applied.isEnemyName);
    // After the click the pair swaps: the chosen button is disabled and its opposite can be
    // pressed.
    EXPECT_FALSE(Widget<engine::ui::Button>("Option/第三人称_是")->interactable());
    EXPECT_TRUE(Widget<engine::ui::Button>("Option/第三人称_否")->interactable());
    // Left hand in third person: mirrored back and out of sight.
    Click("Option/左手");
    EXPECT_EQ(Prefs::GetString("持枪手臂"), "左手");
    // The height of 9999 is what hides the weapon in third person; the object itself is moved, not
    // switched off.
    EXPECT_EQ(state.weapon->localPosition(), engine::Vector3(0.064f, 9999, 0));
    EXPECT_EQ(state.weapon->localScale(), engine::Vector3(2.458763f, 2.458765f, 2.458765f));
    Click("Option/第三人称_否");
    Click("Option/右手");
    EXPECT_EQ(state.weapon->localPosition(), engine::Vector3(-0.058f, 0.869f, 0.55f));
    // The sign of x carries the mirroring: negative for the right hand, positive for the left,
    // with the same size.
    EXPECT_EQ(state.weapon->localScale().x, -2.458763f);
}

TEST_F(SettingsTest, CrosshairChoicesAndAStoredValueOutOfRange) {
    LobbyDefaults();
    // No such colour exists, so start-up must log the value and go on without rewriting the
    // record. The later click replaces the 7 with 1.
    Prefs::SetInt("准星颜色", 7);
    engine::LogCapture log;
    settings::Option* option = StartMatch();
    EXPECT_TRUE(log.Contains("准星颜色: 7"));
    EXPECT_EQ(Prefs::GetInt("准星颜色"), 7) << "kept until the user chooses";
    OpenOptions();
    Click("Option/C形状");
    Click("Option/准星颜色_1");
    EXPECT_EQ(Prefs::GetInt("准星形状"), 2);
    EXPECT_EQ(Prefs::GetInt("准星颜色"), 1);
    EXPECT_EQ(state.applied.CrossHairType, 2);
    EXPECT_EQ(state.applied.CrossHairColour, 1);
    auto* preview = Widget<engine::ui::Image>("Option/准星形状图片");
    // With no preview pictures the choice of a shape must still work, and the colour is the one
    // thing left to check on the preview.
    ASSERT_EQ(option->准星形状精灵.size(), 0u) << "this soldier has no previews set";
    EXPECT_FLOAT_EQ(preview->color.g, 214.0f / 255.0f);
    EXPECT_FALSE(Widget<engine::ui::Button>("Option/C形状")->interactable());
    EXPECT_TRUE(Widget<engine::ui::Button>("Option/A形状")->interactable());
}

TEST_F(SettingsTest, TheNextMatchOfARunWithoutTheStartUpGateStartsAtFullResolution) {
    LobbyDefaults();
    StartMatch()->渲染分辨率滑条方法(0.625f);
    ASSERT_EQ(engine::Screen::width(), 1200);
    // The old match is removed by hand and not through ResetEngine, since the point is a second
    // match within the same run, after the first left the screen at 1200 wide.
    engine::Destroy(ui);
    engine::Destroy(soldier);
    Frame();
    StartMatch();
    EXPECT_EQ(engine::Screen::width(), 1920);
    EXPECT_EQ(engine::Screen::height(), 1080);
}

TEST_F(SettingsTest, RenderScaleAndQualityShowTheLowQualityMark) {
    // The scale is applied to this stored size and not to the current screen: 2340 x 0.5 = 1170
    // and 1080 x 0.5 = 540.
    LobbyDefaults();
    online::Server::Ensure().W = 2340;
    online::Server::Ensure().H = 1080;
    settings::Option* option = StartMatch();
    EXPECT_FALSE(At("低画质模式")->activeSelf()) << "quality 5 at full scale";
    option->渲染分辨率滑条方法(0.5f);
    EXPECT_EQ(engine::Screen::width(), 1170);
    EXPECT_EQ(engine::Screen::height(), 540);
    EXPECT_EQ(Widget<engine::ui::Text>("EcsUI/Slider/Text")->text,
              "渲染倍率[0.50]倍1170x540(默认为满1，越低分辨率越小)");
    // The quality has not been touched yet, so the reduced scale alone is enough to show the mark.
    EXPECT_TRUE(At("低画质模式")->activeSelf());
    Widget<engine::ui::Dropdown>("EcsUI/Dropdown")->set_value(2);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(Prefs::GetFloat("渲染分辨率滑条"), 1.0f) << "the slider is not stored";
}

TEST_F(SettingsTest, SwitchesReachTheSessionTheInterfaceAndTheWeaponCamera) {
    LobbyDefaults();
    StartMatch();
    // A first match starts with these at on, off and off, so each call is a real change and its
    // handler has to run.
    Widget<engine::ui::Toggle>("EcsUI/击杀震动")->set_isOn(false);
    Widget<engine::ui::Toggle>("EcsUI/高分辨率模式")->set_isOn(true);
    Widget<engine::ui::Toggle>("EcsUI/最高画质HDR")->set_isOn(true);
    EXPECT_FALSE(state.applied.is杀敌震动);
    EXPECT_EQ(ui->GetComponent<engine::ui::CanvasScaler>()->referenceResolution, engine::Vector2(2800, 1080));
    // The HDR switch acts on the effects of the weapon camera, which belongs to the soldier and
    // not to the interface.
    Transform* camera = soldier->transform()->Find("WeaponCamera/Camera");
    EXPECT_TRUE(camera->gameObject()->GetComponent<engine::render::Bloom>()->enabled());
    EXPECT_TRUE(camera->gameObject()->GetComponent<engine::render::ColorCurves>()->enabled());
    EXPECT_EQ(Prefs::GetString("jszd"), "False");
    EXPECT_EQ(Prefs::GetString("gfbl"), "True");
    EXPECT_EQ(Prefs::GetString("hdr"), "True");
}

TEST_F(SettingsTest, StoredValuesThatDoNotFitGiveTheNearestValidOneAndALogLine) {
    LobbyDefaults();
    struct Case {
        const char* text;
        float applied;
    };
    // Text that is no number gives the default 30, and numbers outside the range go to the nearer
    // end: 101.3 to 100, -7 to 0. The text 44 is usable, yet it is logged too, because the record
    // holds a string where a float belongs.
    for (const Case& c : {Case{"fast", 30}, Case{"44", 44}, Case{"101.3", 100}, Case{"-7", 0}}) {
        Prefs::SetString("鼠标移动速度", c.text);
        // Neither True nor False, so the switch falls back to on, its first-match value.
        Prefs::SetString("jszd", "maybe");
        // A new capture for each case, so that a line logged for an earlier value cannot satisfy
        // the checks.
        engine::LogCapture log;
        ResetEngine();
        StartMatch();
        EXPECT_EQ(state.applied.mouseSense, c.applied) << c.text;
        EXPECT_TRUE(log.Contains("鼠标移动速度")) << c.text;
        EXPECT_TRUE(log.Contains("jszd: 'maybe'"));
        EXPECT_TRUE(state.applied.is杀敌震动);
        EXPECT_EQ(Prefs::GetString("鼠标移动速度"), c.text) << "the record is left as it was";
    }
}

TEST_F(SettingsTest, MenuButtonsCloseOpenAndLeaveForTheLobby) {
    LobbyDefaults();
    StartMatch();
    Click("EcsUI/设定");
    EXPECT_TRUE(At("Option")->activeSelf());
    Click("Option/SaveButton");
    EXPECT_FALSE(At("Option")->activeSelf());
    Click("EcsUI/进入游戏");
    EXPECT_TRUE(state.menuClosed);
    engine::LogCapture log;
    Click("EcsUI/返回仓库");
    // Leaving for the lobby also asks for the ranking again, at the click and before the scene
    // changes.
    EXPECT_TRUE(log.Contains("daily ranking: fetched again"));
    // Three frames are 0.05 s, still short of the delay; with five more it is about 0.13 s and the
    // lobby must be there.
    Frame(3);
    EXPECT_NE(engine::ActiveScene().name(), "House") << "not before 0.1 s";
    Frame(5);
    EXPECT_EQ(engine::ActiveScene().name(), "House");
}

TEST_F(SettingsTest, LayoutFileIsCreatedOnceAndRemovedAndEachEndsTheGame) {
    LobbyDefaults();
    StartMatch();
    const auto file = dir / "TouchPosition.rz";
    OpenOptions();
    engine::LogCapture log;
    Click("Option/创建外部");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(log.Contains("创建成功！5秒后自动退出游戏"));
    // Creating the file ends the game, so the next match is played on a restarted engine with the
    // same folder.
    ResetEngine();
    settings::Option* option = StartMatch();
    EXPECT_TRUE(At("Option/使用默认")->activeSelf()) << "the next match offers the restore button";
    EXPECT_FALSE(At("Option/创建外部")->activeSelf());
    // Restoring the default has to delete the file even when the user has edited it.
    std::ofstream(file) << "edited by the user";
    option->使用默认();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(log.Contains("恢复默认成功"));
    std::ofstream(file) << "edited by the user";
    // The file is there again, so this call must leave its text alone instead of writing the
    // default layout over it.
    option->创建外部自定义文件();
    std::ifstream in(file);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "edited by the user") << "an existing file is never overwritten";
    // 290 frames are about 4.8 s and must not quit yet; 20 more make about 5.2 s, past the
    // announced five seconds.
    Frame(60 * 5 - 10);
    EXPECT_FALSE(engine::Engine::Get().quitRequested());
    Frame(20);
    EXPECT_TRUE(engine::Engine::Get().quitRequested());
}

}  // namespace
}  // namespace settingstest
