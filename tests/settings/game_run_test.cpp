// The game itself, run twice on one data folder: the first run changes every setting by clicking
// (an input script) and leaves for the lobby; the store keeps every value, and the second run's
// report shows each applied. A layout moved in the editor is found again in the next match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/engine/config/temp_dir.h"

namespace {

// Built from the source folder, so the scripts are found whatever directory the test is started
// in.
const std::string kScripts = std::string(SKIRMISH_SOURCE_DIR) + "/tests/settings/scripts/";

// Runs the game headless on a 1920 x 1080 screen; returns its report.
nlohmann::json Play(const testing_support::TempDir& dir, const std::string& scene, double seconds,
                    const std::string& script = "") {
    const std::string report = (dir / "report.json").string();
    // The paths stand in single quotes because the line goes through a shell, where a space would
    // otherwise split them.
    std::string command = std::string(SKIRMISH_GAME_EXE) + " --headless --data-dir '" + dir.path().string() +
                          "' --scene " + scene + " --seconds " + std::to_string(seconds) +
                          " --width 1920 --height 1080 --report '" + report + "'";
    if (!script.empty()) command += " --input '" + kScripts + script + "'";
    command += " >'" + (dir / "log.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(report);
    // With exceptions turned off, a missing or broken report gives a discarded value instead of a
    // throw, so the checks in the test fail and name what they missed.
    return nlohmann::json::parse(in, nullptr, false);
}

// Every record as `prefs dump` prints it.
std::map<std::string, nlohmann::json> Dump(const testing_support::TempDir& dir) {
    const std::string command =
        std::string(SKIRMISH_GAME_EXE) + " prefs dump --data-dir '" + dir.path().string() + "'";
    std::map<std::string, nlohmann::json> records;
    FILE* out = popen(command.c_str(), "r");
    // A record has to fit in 4095 characters; fgets would hand over a longer line in pieces that
    // do not parse.
    char line[4096];
    while (out && fgets(line, sizeof line, out)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // Lines that are not an object with a name are skipped, so other output does no harm. A
        // repeated name keeps its last value.
        if (j.is_object() && j.contains("name")) records[j["name"].get<std::string>()] = j["value"];
    }
    if (out) pclose(out);
    return records;
}

TEST(GameRun, EverySettingChangedByClickingIsKeptAndAppliedAfterARestart) {
    testing_support::TempDir dir;
    nlohmann::json first = Play(dir, "竞技场", 12, "options_change_all.txt");
    ASSERT_TRUE(first.contains("settings"));
    // 1920 x 0.625 = 1200 and 1080 x 0.625 = 675.
    EXPECT_EQ(first["settings"]["screen"]["resolution"], nlohmann::json({1200, 675})) << "render scale 0.625";

    auto records = Dump(dir);
    // The last entry is still 1.0 although the run ended at a scale of 0.625: moving the slider
    // changes the screen but not the store.
    const std::map<std::string, nlohmann::json> kept = {
        {"jszd", "False"},      {"gfbl", "True"},   {"hdr", "True"},      {"第三人称", "是"},
        {"弹痕效果", "否"},     {"敌人名称", "否"}, {"持枪手臂", "左手"}, {"鼠标移动速度", 34.0},
        {"狙击移动速度", 14.0}, {"准星形状", 2},    {"准星颜色", 2},      {"QualityLevel", 3},
        {"渲染分辨率滑条", 1.0}};
    // Indexing adds a null for a record that was never written, so a missing one fails the
    // comparison under its name.
    for (const auto& [name, value] : kept) EXPECT_EQ(records[name], value) << name;

    // No script this time: what the report shows can only come from the store or from defaults.
    nlohmann::json second = Play(dir, "竞技场", 1);
    const nlohmann::json& applied = second["settings"]["applied"];
    EXPECT_EQ(applied["is3P"], true);
    EXPECT_EQ(applied["isShotMark"], false);
    EXPECT_EQ(applied["isEnemyName"], false);
    EXPECT_EQ(applied["mouseSense"], 34.0);
    EXPECT_EQ(applied["mouseSense_1"], 14.0);
    EXPECT_EQ(applied["CrossHairType"], 2);
    EXPECT_EQ(applied["CrossHairColour"], 2);
    EXPECT_EQ(applied["is杀敌震动"], false);
    // This is the float 2.458763 widened to double, hence the long number. Its positive sign marks
    // the left hand; the right hand has a negative x scale.
    EXPECT_EQ(applied["weaponLocalScale"][0], nlohmann::json(2.4587628841400146)) << "left hand";
    const nlohmann::json& screen = second["settings"]["screen"];
    EXPECT_EQ(screen["qualityLevel"], 3);
    EXPECT_EQ(screen["hdrEffects"], true);
    // The width of 2800 comes from the high-resolution switch, stored as gfbl.
    EXPECT_EQ(screen["referenceResolution"], nlohmann::json({2800.0, 1080.0}));
    EXPECT_EQ(screen["resolution"], nlohmann::json({1920, 1080})) << "every match starts at full resolution";
}

TEST(GameRun, ALayoutMovedInTheEditorIsFoundInTheNextMatch) {
    testing_support::TempDir dir;
    nlohmann::json first = Play(dir, "竞技场", 6, "touch_layout_move.txt");
    const nlohmann::json& moved = first["settings"]["touchControls"]["FireButton"];
    // The limits are loose on purpose of the check: the button must have moved right past -250 and
    // grown beyond 1.2, while its exact place is compared between the two runs.
    EXPECT_GT(moved["x"].get<double>(), -300.0 + 50);
    EXPECT_GT(moved["scale"].get<double>(), 1.2);
    EXPECT_EQ(first["settings"]["panels"]["UserTouchPanel"], false) << "saved and closed";

    // Another map on the same data folder, so the layout must not be tied to the scene in which it
    // was edited.
    nlohmann::json second = Play(dir, "运输船", 1);
    const nlohmann::json& again = second["settings"]["touchControls"]["FireButton"];
    EXPECT_NEAR(again["x"].get<double>(), moved["x"].get<double>(), 0.01);
    EXPECT_NEAR(again["scale"].get<double>(), moved["scale"].get<double>(), 0.01);
}

}  // namespace
