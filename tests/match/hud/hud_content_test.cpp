// The interface's files as an author may get them wrong: a copy of content/ui with one mistake,
// loaded as the match loads it, names the file, the object and the field.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/match/hud/hud_fixture.h"

namespace hudtest {
namespace {

namespace fs = std::filesystem;

class HudContentTest : public HudTest {
  protected:
    // Puts the content directory back and empties the cache before deleting the copy, so that
    // nothing loaded later comes from it. A test that made no copy leaves the path empty, and
    // nothing is deleted.
    void TearDown() override {
        engine::Engine::SetContentDir("");
        engine::Resources::ClearCache();
        if (!copy_.empty()) fs::remove_all(copy_);
        HudTest::TearDown();
    }
    // Loads "UI" from a copy of the content in which `from` (which must be there) became `to`.
    engine::LoadResult LoadEdited(const std::string& from, const std::string& to) {
        // Without this reset a second call would take the previous copy as its source and then
        // delete it before copying. It also makes every case start from unedited files.
        engine::Engine::SetContentDir("");
        const fs::path content = engine::Engine::ContentDir();
        copy_ = fs::temp_directory_path() / ("skirmish-hud-content-" + std::to_string(::getpid()));
        fs::remove_all(copy_);
        fs::create_directories(copy_);
        fs::copy(content / "ui", copy_ / "ui", fs::copy_options::recursive);
        std::ifstream in(copy_ / "ui" / "UI.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string file = text.str();
        const size_t at = file.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Only the first match is replaced. If the text is not there the file stays as it was, and
        // the missing error message then fails the caller's check too.
        if (at != std::string::npos) file.replace(at, from.size(), to);
        // The temporary stream closes here, so the edit is on disk before the load reads it.
        std::ofstream(copy_ / "ui" / "UI.json") << file;
        engine::Engine::SetContentDir(copy_.string());
        // Otherwise the UI cached by an earlier load could be used in place of the edited file.
        engine::Resources::ClearCache();
        return engine::Resources::InstantiateChecked("UI");
    }
    // Joins the messages one to a line; a load without problems gives an empty string, which the
    // test of the shipped files relies on.
    static std::string Errors(const engine::LoadResult& r) {
        std::string all;
        for (const engine::LoadError& e : r.errors) all += e.text() + "\n";
        return all;
    }
    fs::path copy_;
};

TEST_F(HudContentTest, TheShippedFilesLoadWithoutAProblem) {
    for (const char* name : {"UI", "HelpText"}) {
        engine::LoadResult r = engine::Resources::InstantiateChecked(name);
        ASSERT_NE(r.root, nullptr) << name;
        EXPECT_EQ(Errors(r), "") << name;
    }
}

TEST_F(HudContentTest, MistakesAreNamedWithFileObjectAndField) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    // The snippets are matched character for character, spaces included, so a change in how
    // UI.json is laid out can break a case. The expected text is a fragment and may leave out the
    // file name, as the palette case does.
    const Case cases[] = {
        // A path the game looks up, renamed: the load-time check of the path table.
        {R"("name": "FireButton")", R"("name": "FireButon")",
         "content/ui/UI.json: UI/Android/FireButton: missing (the game looks it up)"},
        // What the reader of a path needs, gone.
        {R"({ "type": "TouchPad", "axisX": "Horizontal_Shot")",
         R"({ "type": "Joystick", "axisX": "Horizontal_Shot")",
         "content/ui/UI.json: UI/Android/FireButton: needs a TouchPad (the game reads it)"},
        {R"("picture": "Touch_Fire")", R"("picture": "Touch_Fir")",
         "content/ui/UI.json: UI/Android/FireButton: Image.sprite: no picture named 'Touch_Fir'"},
        {R"("colour": "panel-soft" },)", R"("colour": "panel-sof" },)",
         "Image.color: no colour named 'panel-sof' in the palette"},
        {R"("target": "UI/UserTouchPanel", "component": "UserTouchManager", "method": "$method")",
         R"("target": "UI/UserTouchPane", "component": "UserTouchManager", "method": "$method")",
         "content/ui/UI.json: UI/UserTouchPanel/Up: HudHoldRepeat.whileHeld: no object at "
         "'UI/UserTouchPane'"},
        {R"({ "type": "HudStack", "vertical": false)", R"({ "type": "HudStak", "vertical": false)",
         "content/ui/UI.json: UI/KillDisplay: components[1]: no component type 'HudStak'"},
        {R"("centre": true, "spacing": 4)", R"("center": true, "spacing": 4)",
         "content/ui/UI.json: UI/KillDisplay: HudStack.center: unknown field"},
        {R"("fromAlpha": 0.2)", R"("fromAlpha": "0.2")",
         "UI/KillIcon/Kill: HudEffect.fromAlpha: must be a number"},
        {R"("style": "strip-slot" })", R"("style": "strip-slto" })",
         "content/ui/UI.json: UI/SelectUIAnimatoin/UI_001: style: no style named 'strip-slto'"},
        {R"("anchor": "top-left", "pivot": "top-left", "pos": [24, -24])",
         R"("anchor": "top-let", "pivot": "top-left", "pos": [24, -24])",
         "content/ui/UI.json: UI/Minmap: rect.anchor: not a point name or [x, y]"},
    };
    for (const Case& c : cases) {
        engine::LoadResult r = LoadEdited(c.from, c.to);
        EXPECT_NE(Errors(r).find(c.error), std::string::npos) << c.to << ":\n" << Errors(r);
        // The rest of the interface is there all the same.
        ASSERT_NE(r.root, nullptr);
        // A fault at the FireButton must not take down its neighbour in the same Android branch.
        EXPECT_NE(r.root->transform()->Find("Android/JumpButton"), nullptr);
        // Removes this case's tree at once, so that trees do not pile up in the scene beside the
        // fixture's own.
        engine::ActiveScene().DestroyImmediate(r.root);
    }
}

}  // namespace
}  // namespace hudtest
