// The input script lines that act on widgets by path: "click PATH" and "type PATH TEXT".
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/install.h"
#include "engine/ui/selectable.h"
#include "engine/window/screen.h"
#include "tests/engine/config/temp_dir.h"

namespace {

using engine::input::InputScript;
using engine::input::InputScriptSystem;

// The form is laid out for 1920x1080 while SetUp gives a 1280x720 screen, so it is scaled by 2/3:
// the 200x80 button covers about 133x53 pixels. A click by path therefore has to find the widget's
// place after scaling.
constexpr const char* kForm = R"({
  "name": "Form", "rect": { "fill": 0 },
  "components": [ { "type": "Canvas" },
                  { "type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080] } ],
  "children": [
    { "name": "Go", "rect": { "anchor": "top-left", "pivot": "top-left", "pos": [100, -100], "size": [200, 80] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] },
    { "name": "Name", "rect": { "pos": [300, -200], "size": [400, 80] },
      "components": [ { "type": "Image" }, { "type": "InputField", "textComponent": "./Text" } ],
      "children": [ { "name": "Text", "rect": { "fill": 0 }, "components": [ { "type": "Text" } ] } ] },
    { "name": "Hidden", "active": false, "rect": { "size": [100, 100] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] }
  ] })";

class ScriptLines : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::input::Input::state().Reset();
        engine::Screen::SetHeadlessSize(1280, 720);
        engine::ui::Install();
        engine::LoadResult form = engine::Resources::LoadPrefabFile(dir.Write("form.json", kForm).string());
        ASSERT_TRUE(form.root && form.errors.empty());
        root = form.root;
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::input::Input::state().Reset();
    }
    // Parses first, so a bad script fails before its system is added. The ASSERT leaves only this
    // helper, not the calling test. The 30 frames are half a second of game time, well past the
    // last script line used here, at frame 6.
    void Play(const std::string& text) {
        std::string error;
        auto script = InputScript::Parse(text, "form.txt", &error);
        ASSERT_TRUE(script) << error;
        engine::input::InstallCore();
        engine::Engine::Get().AddSystem(std::make_unique<InputScriptSystem>(std::move(*script)),
                                        engine::input::kScriptPriority);
        for (int i = 0; i < 30; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
    }

    testing_support::TempDir dir;
    engine::GameObject* root = nullptr;
};

// The second click comes after typing, so it also shows that a filled field doesn't keep the
// button from being pressed. The quotes keep the name with its space together as one argument.
TEST_F(ScriptLines, AClickPressesTheWidgetAtItsPathAndTypeFillsAField) {
    int clicks = 0;
    root->scene()->Find("Form/Go")->GetComponent<engine::ui::Button>()->onClick.AddListener(
        [&] { ++clicks; });
    Play("at frame 1 click Form/Go\nat frame 3 type Form/Name \"玩家 alpha\"\nat frame 6 click Form/Go\n");
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(root->scene()->Find("Form/Name")->GetComponent<engine::ui::InputField>()->text(), "玩家 alpha");
}

// Form/Hidden exists but is inactive, and Form/Nothing doesn't exist; both get the same message,
// numbered by script line. Find needs its second argument here to reach the inactive button.
TEST_F(ScriptLines, AMissingOrHiddenWidgetIsLoggedAndNothingFires) {
    int clicks = 0;
    root->scene()->Find("Form/Hidden", true)->GetComponent<engine::ui::Button>()->onClick.AddListener([&] {
        ++clicks;
    });
    // Has to exist before Play, since the messages are logged while the frames run.
    engine::LogCapture capture;
    Play("at frame 1 click Form/Hidden\nat frame 2 click Form/Nothing\n");
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(capture.Contains("input script line 1: no active widget at 'Form/Hidden'"));
    EXPECT_TRUE(capture.Contains("input script line 2: no active widget at 'Form/Nothing'"));
}

// An error carries the given file name and the line number, then what is wrong. click takes one
// word and type takes two, so B and y are left over, while a missing text is reported as such.
TEST(ScriptLinesParse, ClickNeedsAPathAndTypeAPathAndAText) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1s click", "t.txt:1: missing widget path"},
        {"at 1s click A B", "t.txt:1: unexpected 'B'"},
        {"at 1s type A", "t.txt:1: missing text"},
        {"at 1s type A \"x\" y", "t.txt:1: unexpected 'y'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "t.txt", &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
