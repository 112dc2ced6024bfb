/*
 * Checks how the data and content folders are chosen: an explicit folder wins over XDG_DATA_HOME,
 * which wins over HOME. The tests change process-wide state, both the environment and the
 * override, so they put it back before they end.
 */
#include "engine/config/paths.h"

#include <gtest/gtest.h>

#include "tests/engine/config/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

TEST(Paths, DataDirFollowsXdgAndOverrideAndIsCreated) {
    TempDir dir;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    engine::config::SetDataDir({});
    EXPECT_EQ(engine::config::DataDir(), dir.path() / "skirmish");
    EXPECT_TRUE(fs::is_directory(dir.path() / "skirmish"));

    EXPECT_TRUE(engine::config::SetDataDir(dir / "given/deeper"));
    EXPECT_EQ(engine::config::DataDir(), dir / "given/deeper");
    EXPECT_TRUE(fs::is_directory(dir / "given/deeper"));

    engine::config::SetDataDir({});
    // XDG base directories must be absolute, so a relative value counts as unset and the folder
    // under HOME is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", dir.path().c_str(), 1);
    EXPECT_EQ(engine::config::DataDir(), dir.path() / ".local/share/skirmish");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
}

TEST(Paths, DataDirThatCannotBeCreatedIsReported) {
    TempDir dir;
    auto file = dir.Write("plain-file", "x");
    // A plain file cannot have children, so creating the folder fails whatever rights the test
    // runs with.
    EXPECT_FALSE(engine::config::SetDataDir(file / "sub"));
    engine::config::SetDataDir({});
}

TEST(Paths, ContentDirComesFromTheEnvironment) {
    // ctest sets SKIRMISH_CONTENT_DIR to the source tree's content folder.
    ASSERT_NE(std::getenv("SKIRMISH_CONTENT_DIR"), nullptr);
    EXPECT_EQ(engine::config::ContentDir(), fs::path(std::getenv("SKIRMISH_CONTENT_DIR")));
    EXPECT_TRUE(fs::is_regular_file(engine::config::ContentDir() / "settings.toml"));
}

}  // namespace
