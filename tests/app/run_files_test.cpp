// The files a run is told to read and write, refused before anything is written when they are
// folders, lead nowhere, or would overwrite the saved game or each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_files.h"
#include "tests/engine/config/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::app::Options;

// Gives each test its own data folder with three store files in it, and an empty "out" folder
// beside it. Problem returns an empty text when the options are acceptable.
class RunFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(data_);
        for (const char* name : {"prefs.db", "prefs.db-wal", "game.lock"})
            dir_.Write("data/" + std::string(name), "x");
        fs::create_directories(dir_ / "out");
    }
    std::string Problem(const Options& o) const { return skirmish::RunFilesProblem(o, data_); }

    // Must stay declared before data_, whose initialiser uses it; members are built in order of
    // declaration.
    testing_support::TempDir dir_;
    fs::path data_ = dir_ / "data";
};

TEST_F(RunFilesTest, OutputsThatWouldOverwriteTheSavedGameAreRefused) {
    // Both links reach the store under another name, so comparing path texts alone would miss
    // them.
    fs::create_symlink(data_ / "prefs.db", dir_ / "out/link.db");
    fs::create_hard_link(data_ / "prefs.db", dir_ / "out/hard.db");
    // Some of these are never created here, such as "prefs.db-shm", so a refusal must not depend
    // on the file existing.
    const std::vector<fs::path> store = {
        data_ / "prefs.db",         data_ / "prefs.db-wal", data_ / "prefs.db-shm",
        data_ / "prefs.db-journal", data_ / "game.lock",    data_ / "../data/prefs.db",
        dir_ / "out/link.db",       dir_ / "out/hard.db",   data_ / "prefs.db.unreadable-20261224-120000",
    };
    for (const fs::path& target : store) {
        // Each of the nine targets is tried with each of the three output options, 27 checks in
        // all.
        for (std::string Options::*field : {&Options::report, &Options::record, &Options::screenshot}) {
            Options o;
            o.*field = target.string();
            EXPECT_NE(Problem(o).find("would overwrite the saved game"), std::string::npos) << target;
        }
    }
    Options beside;
    beside.report = (data_ / "report.json").string();
    EXPECT_EQ(Problem(beside), "") << "another file in the data folder is the user's to write";
}

TEST_F(RunFilesTest, FoldersMissingFoldersAndOneFileForTwoJobsAreRefused) {
    struct Case {
        Options options;
        const char* problem;
    };
    // Builds default options with one change, so each case shows only what makes it fail.
    auto with = [](auto setter) {
        Options o;
        setter(o);
        return o;
    };
    const std::string folder = (dir_ / "out").string(), file = (dir_ / "out/run.txt").string();
    // The text is a part of the expected message. Where two options share a file, the message has
    // to name the other option, not just report a clash.
    const Case cases[] = {
        {with([&](Options& o) { o.inputScript = folder; }), "--input"},
        {with([&](Options& o) { o.configFile = folder; }), "--config"},
        {with([&](Options& o) { o.report = folder; }), "--report"},
        {with([&](Options& o) { o.record = folder; }), "--record"},
        {with([&](Options& o) { o.screenshot = folder; }), "--screenshot"},
        {with([&](Options& o) { o.report = (dir_ / "none/r.json").string(); }), "is not there"},
        {with([&](Options& o) { o.report = o.record = file; }), "is also the file of --report"},
        {with([&](Options& o) { o.inputScript = o.record = file; }), "is also the file of --input"},
    };
    for (const Case& c : cases) {
        const std::string problem = Problem(c.options);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.problem << ": " << problem;
    }
    // The table checks folders by option name only; this pins down the stated reason for one of
    // them.
    EXPECT_NE(Problem(cases[0].options).find("is a folder, not a file"), std::string::npos);

    Options fine;
    // No test step creates this file, so a missing input file is not a problem to this check.
    fine.inputScript = file;
    fine.report = (dir_ / "out/r.json").string();
    fine.record = (dir_ / "out/rec.txt").string();
    fine.screenshot = "shot.png";  // the working folder
    EXPECT_EQ(Problem(fine), "");
}

}  // namespace
