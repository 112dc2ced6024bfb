// The include graph of the source tree follows the table in layers.h: no cycle between folders or
// engine modules, no include against the table, backend headers only where their owners live.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/architecture/include_graph.h"
#include "tests/architecture/layers.h"

namespace {

namespace fs = std::filesystem;
using arch::Rules;

// Puts each finding on its own indented line, so a failed expectation prints the whole list
// instead of only its size.
std::string Lines(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& f : findings) text += "\n  " + f;
    return text;
}

// ---- The project's own tree ----

class ProjectTree : public ::testing::Test {
  protected:
    // The tree is scanned once for the suite, and the tests share the result as read-only data.
    // CheckSdlInEngineHeaders and the folder listing below go to the disk again through root().
    static void SetUpTestSuite() { includes_ = arch::ScanTree(root(), arch::ProjectRules()); }
    static fs::path root() { return fs::path(SKIRMISH_SOURCE_DIR); }
    static std::vector<arch::Include> includes_;
};
std::vector<arch::Include> ProjectTree::includes_;

// Guards the tests that follow: ScanTree gives an empty list for a wrong root, and the checks find
// nothing wrong in an empty list. One file comes from a folder of the rules, the other from
// tests/, which ScanTree adds by itself. A file counts as seen only through its includes, so both
// must keep at least one.
TEST_F(ProjectTree, IsReadFromTheSourceDirectory) {
    auto seen = [](const std::string& file) {
        return std::any_of(includes_.begin(), includes_.end(),
                           [&](const arch::Include& i) { return i.file == file; });
    };
    EXPECT_TRUE(seen("engine/core/scene.cpp")) << "no sources under " << root();
    EXPECT_TRUE(seen("tests/architecture/architecture_test.cpp"));
}

TEST_F(ProjectTree, EveryIncludeGoesDownTheTable) {
    std::vector<std::string> findings = arch::CheckDirections(includes_, arch::ProjectRules());
    EXPECT_TRUE(findings.empty()) << Lines(findings);
}

TEST_F(ProjectTree, NoCycleBetweenFoldersOrEngineModules) {
    std::vector<std::string> findings = arch::CheckCycles(includes_, arch::ProjectRules());
    EXPECT_TRUE(findings.empty()) << Lines(findings);
}

TEST_F(ProjectTree, BackendHeadersStayInEngineAndPlatform) {
    std::vector<std::string> findings = arch::CheckBackendHeaders(includes_, arch::ProjectRules());
    EXPECT_TRUE(findings.empty()) << Lines(findings);
}

TEST_F(ProjectTree, NoSdlInPublicEngineHeadersOutsideTheWindow) {
    std::vector<std::string> findings = arch::CheckSdlInEngineHeaders(root());
    EXPECT_TRUE(findings.empty()) << Lines(findings);
}

// CheckDirections reports an unlisted module only once an include joins it to another engine
// module. This test goes by the folder alone, so a new one needs its row from the start.
TEST_F(ProjectTree, EveryEngineFolderIsAModuleOfTheTable) {
    const Rules rules = arch::ProjectRules();
    for (const auto& entry : fs::directory_iterator(root() / "engine")) {
        // Files that lie directly in engine/ belong to no module and need no row.
        if (!entry.is_directory()) continue;
        const std::string module = "engine/" + entry.path().filename().string();
        bool listed = std::any_of(rules.engineModules.begin(), rules.engineModules.end(),
                                  [&](const arch::Layer& l) { return l.name == module; });
        EXPECT_TRUE(listed) << module << " is missing from the table in tests/architecture/layers.h";
    }
}

// Looks at what the rows permit, not at what the sources do, so a loop in the table fails here
// even while no include uses it.
TEST(Table, HasNoCycle) {
    std::vector<std::string> findings = arch::CheckTable(arch::ProjectRules());
    EXPECT_TRUE(findings.empty()) << Lines(findings);
}

// ---- Small trees that carry one fault each ----

class FaultTree : public ::testing::Test {
  protected:
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder. Whatever an earlier run left under the same name is removed first. The root itself
    // only comes into being with the first Write.
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("arch_" + std::to_string(::getpid()) + "_" + test->name());
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // Scan reads it. Writing to the same path again replaces the old text.
        std::ofstream(root_ / file) << text;
    }
    std::vector<arch::Include> Scan(const Rules& rules = arch::ProjectRules()) {
        return arch::ScanTree(root_, rules);
    }

    fs::path root_;
};

TEST_F(FaultTree, AnIncludeAgainstTheTableNamesTheFileTheLineAndTheInclude) {
    Write("engine/ui/widget.cpp",
          "#include \"engine/ui/widget.h\"\n"
          "\n"
          "#include \"engine/render/draw2d.h\"  // for the overlay\n");
    Write("match/session.cpp", "#include \"frontend/lobby.h\"\n");
    Write("engine/core/log.cpp", "#include \"match/session.h\"\n");
    Write("engine/sound/mixer.cpp", "#include \"engine/core/log.h\"\n");

    std::vector<std::string> findings = arch::CheckDirections(Scan(), arch::ProjectRules());
    EXPECT_EQ(findings,
              (std::vector<std::string>{
                  "engine/core/log.cpp:1: #include \"match/session.h\": engine may not include match",
                  "engine/sound/mixer.cpp:1: #include \"engine/core/log.h\": engine/sound is not in the "
                  "table of engine modules",
                  "engine/ui/widget.cpp:3: #include \"engine/render/draw2d.h\": engine/ui may not "
                  "include engine/render",
                  "match/session.cpp:1: #include \"frontend/lobby.h\": match may not include frontend",
              }));
}

TEST_F(FaultTree, ACycleIsShownWithOneIncludeForEachStep) {
    Rules rules = arch::ProjectRules();
    // The table already lets engine/ui include engine/input. Adding the opposite direction to this
    // copy of the rules closes a loop in the table as well as in the files.
    for (arch::Layer& l : rules.engineModules)
        if (l.name == "engine/input") l.mayInclude.push_back("engine/ui");
    Write("engine/input/touch.h", "#pragma once\n#include \"engine/ui/event_system.h\"\n");
    Write("engine/ui/event_system.cpp", "#include \"engine/input/input.h\"\n");
    // This include adds an edge from engine/ui to engine/core, which has no way back, so it must
    // not show up in the reported cycle.
    Write("engine/ui/canvas.cpp", "#include \"engine/core/log.h\"\n");

    // The cycle starts at engine/input because the search begins at the alphabetically first
    // member. Each step then quotes the include that proves it.
    EXPECT_EQ(
        arch::CheckCycles(Scan(rules), rules),
        (std::vector<std::string>{"cycle engine/input -> engine/ui -> engine/input"
                                  "\n    engine/input -> engine/ui: engine/input/touch.h:2: #include "
                                  "\"engine/ui/event_system.h\""
                                  "\n    engine/ui -> engine/input: engine/ui/event_system.cpp:1: #include "
                                  "\"engine/input/input.h\""}));
    EXPECT_EQ(arch::CheckTable(rules).size(), 1u) << "the table allows both directions";
}

// The table allows match to include combat but not the reverse. While the pair is excepted, its
// edge is skipped by both checks, and match -> combat alone makes no cycle. Once the list is
// cleared, the same two files give one forbidden direction and one cycle.
TEST_F(FaultTree, TheKnownExceptionIsAllowedUntilItsLineGoes) {
    Write("combat/frame.cpp", "#include \"match/player.h\"\n");
    Write("match/player.cpp", "#include \"combat/frame.h\"\n");

    Rules rules = arch::ProjectRules();
    rules.knownExceptions = {{"combat", "match"}};
    EXPECT_TRUE(arch::CheckDirections(Scan(rules), rules).empty());
    EXPECT_TRUE(arch::CheckCycles(Scan(rules), rules).empty());

    rules.knownExceptions.clear();
    EXPECT_EQ(arch::CheckDirections(Scan(rules), rules),
              (std::vector<std::string>{
                  "combat/frame.cpp:1: #include \"match/player.h\": combat may not include match"}));
    EXPECT_EQ(arch::CheckCycles(Scan(rules), rules).size(), 1u);
}

TEST_F(FaultTree, IncludesInCommentsDoNotCount) {
    Write("engine/ui/a.cpp",
          "// #include \"engine/render/draw2d.h\"\n"
          "/* the old way:\n"
          "#include \"engine/render/draw2d.h\"\n"
          "*/\n"
          "#include \"engine/ui/a.h\" /* #include <SDL.h> */\n");
    std::vector<arch::Include> includes = Scan();
    ASSERT_EQ(includes.size(), 1u);
    EXPECT_EQ(includes[0].line, 5);
    EXPECT_EQ(includes[0].target, "engine/ui/a.h");
}

TEST_F(FaultTree, BackendHeadersAreFoundOutsideTheirOwners) {
    struct Case {
        const char* file;
        const char* include;
        const char* finding;  // null: allowed
    };
    // The owner decides each case, not the literal path. tests/engine/... belongs to engine and
    // tests/match/... to match. bench/render belongs to engine because engine/render is a module,
    // while bench/match belongs to match because that is a folder of the rules.
    const Case cases[] = {
        {"engine/window/window.cpp", "<SDL.h>", nullptr},
        {"engine/render/gl_util.h", "<epoxy/gl.h>", nullptr},
        {"platform/device/desktop_device.cpp", "<openssl/evp.h>", nullptr},
        {"tests/engine/physics/overlap_test.cpp", "<BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>",
         nullptr},
        {"bench/render/render_bench.cpp", "<epoxy/gl.h>", nullptr},
        {"save/des_cipher.cpp", "<openssl/des.h>", nullptr},
        {"save/des_cipher.cpp", "<sqlite3.h>", "SQLite"},
        {"save/records.cpp", "<openssl/evp.h>", "OpenSSL"},
        {"match/player.cpp", "<SDL2/SDL_keyboard.h>", "SDL"},
        {"combat/hit.cpp", "<btBulletDynamicsCommon.h>", "Bullet"},
        {"match/bots.cpp", "<DetourNavMeshQuery.h>", "Recast/Detour"},
        {"app/main.cpp", "<AL/al.h>", "OpenAL"},
        {"content/art/draw.cpp", "<GL/gl.h>", "GL"},
        {"tests/match/hud_test.cpp", "<SDL.h>", "SDL"},
        {"bench/match/match_bench.cpp", "<SDL.h>", "SDL"},
    };
    for (const Case& c : cases) Write(c.file, std::string("#include ") + c.include + "\n");

    std::vector<std::string> expected;
    // A file here holds a single directive, so the expected line number is always 1.
    for (const Case& c : cases)
        if (c.finding)
            expected.push_back(std::string(c.file) + ":1: #include " + c.include + ": " + c.finding +
                               " header outside engine/ and platform/");
    // The scan goes folder by folder while the cases are listed by topic, so both sides are sorted
    // before they are compared.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> findings = arch::CheckBackendHeaders(Scan(), arch::ProjectRules());
    std::sort(findings.begin(), findings.end());
    EXPECT_EQ(findings, expected);
}

TEST_F(FaultTree, SdlInAPublicEngineHeaderOutsideTheWindowIsFound) {
    Write("engine/window/window.h", "#pragma once\n#include <SDL.h>\nunion SDL_Event;\n");
    Write("engine/input/sdl_input.h", "#pragma once\nunion SDL_Event;\n");
    Write("engine/app/loop.h", "#pragma once\n#include <SDL2/SDL.h>\n");
    Write(
        "engine/ui/keys.h",
        "#pragma once\n// Keys as the SDL_Scancode values name them.\nconst char* kName = \"SDL_Event\";\n");
    Write("engine/render/render_internal.h", "#pragma once\nstruct SDL_Window;\n");
    Write("engine/ui/feed.cpp", "#include <SDL.h>\n");

    EXPECT_EQ(
        arch::CheckSdlInEngineHeaders(root_),
        (std::vector<std::string>{
            "engine/app/loop.h:2: #include <SDL2/SDL.h>: SDL in a public engine header outside engine/window",
            "engine/input/sdl_input.h:2: union SDL_Event;: SDL in a public engine header outside "
            "engine/window",
        }));
}

}  // namespace
