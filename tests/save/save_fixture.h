#pragma once
// A fresh preference store in a temporary folder, with the shipped settings
// (never the user's own settings file) and no installation key drawn yet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"
#include "tests/engine/config/temp_dir.h"

class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        ASSERT_TRUE(shipped.ok());
        engine::config::SetCurrent(std::move(shipped.settings));
        ASSERT_TRUE(engine::Prefs::Open(dir.path()));
        save::PlayerPrefs_MD5::ReadKey();  // forgets any key of an earlier test: the store is empty
    }
    void TearDown() override { engine::Prefs::Close(); }

    // A new run of the game on the same installation.
    void Restart() {
        engine::Prefs::Close();
        ASSERT_TRUE(engine::Prefs::Open(dir.path()));
        save::PlayerPrefs_MD5::Init();
    }

    // The bytes of the store's file, with the write-ahead log folded in.
    std::string RawFile() {
        engine::Prefs::Close();
        std::ifstream in(dir / "prefs.db", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_TRUE(engine::Prefs::Open(dir.path()));
        return s.str();
    }

    testing_support::TempDir dir;
};
