/*
 * Opens a preference store in a temporary folder for each test and closes it again afterwards.
 * SetUp works in order: settings, data folder, store, then the MD5 key, which is cleared first
 * because it is static and would carry over from the test before. The static helpers read
 * engine::Prefs directly under the name they are given, so they need the store that SetUp opened.
 */
#pragma once
// A fresh preference store in a temporary folder with the shipped settings and a new
// installation key, as after the start-up's first run.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"
#include "tests/engine/config/temp_dir.h"

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        ASSERT_TRUE(shipped.ok());
        engine::config::SetCurrent(std::move(shipped.settings));
        ASSERT_TRUE(engine::config::SetDataDir(dir.path()));
        ASSERT_TRUE(engine::Prefs::Open(dir.path()));
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
        // A fixed seed makes random draws repeat from run to run.
        engine::Random::InitState(20261224);
    }
    void TearDown() override {
        engine::Prefs::Close();
        engine::config::SetDataDir({});
    }

    static int Int(std::string_view name) { return engine::Prefs::GetInt(name); }
    static std::string Text(std::string_view name) { return engine::Prefs::GetString(name); }
    static bool Has(std::string_view name) { return engine::Prefs::HasKey(name); }
    static void Grant(std::string_view item, int value) { save::records::GrantItem(item, value); }

    // Members are destroyed after TearDown has run, so the store is closed before this object
    // goes.
    testing_support::TempDir dir;
};
