/*
 * Tests a component that loads a scene, five seconds after it is added, from the bundle file named
 * in the settings. The fixture points that setting at a temporary directory and steps time by
 * hand. The tests supply a good bundle, none or a damaged one, then check the active scene's name
 * and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/bundle.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "match/bundle/mesh_test.h"

using namespace engine;

namespace {

class MeshTestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        match::RegisterBundleComponents();
        dir_ = std::filesystem::temp_directory_path() / ("skirmish-meshtest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        auto s = config::Current();
        s.Set("map.bundle_file", (dir_ / "Transportship_ren.rz").string());
        config::SetCurrent(s);
    }
    // The scene builder is static state that would carry over into later tests, so it is cleared.
    // Bundles are unloaded before their directory is deleted.
    void TearDown() override {
        AssetBundle::UnloadAll();
        AssetBundle::SetSceneBuilder({});
        Engine::Reset();
        std::filesystem::remove_all(dir_);
    }
    // Frames are 0.02 s, fifty to the second: 4.9 gives 245 frames, and 0.2 more makes 255, or 5.1
    // s, just past the delay.
    void RunSeconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 50); ++i) Engine::Get().Frame(0.02f);
    }
    std::filesystem::path dir_;
};

TEST_F(MeshTestTest, LoadsTheBundledSceneFiveSecondsLater) {
    std::string error;
    ASSERT_TRUE(AssetBundle::Write(dir_ / "Transportship_ren.rz",
                                   {{"Transportship_ren", BundleEntryKind::Scene, "{}"}}, error));
    AssetBundle::SetSceneBuilder([](const std::string&, const std::string&, Scene& s) {
        s.CreateGameObject("Deck");
        return true;
    });
    ActiveScene().CreateGameObject("Loader")->AddComponent<match::meshTest>();
    RunSeconds(4.9f);
    EXPECT_EQ(ActiveScene().name(), "Untitled");
    RunSeconds(0.2f);
    EXPECT_EQ(ActiveScene().name(), "Transportship_ren");
    EXPECT_NE(GameObject::Find("Deck"), nullptr);
}

TEST_F(MeshTestTest, MissingOrDamagedBundleIsLoggedNotFatal) {
    for (bool damaged : {false, true}) {
        // The first round has no file. Here the temporary stream closes at the end of the
        // statement, so the text is on disk before the load.
        if (damaged) std::ofstream(dir_ / "Transportship_ren.rz") << "SKRZBNDL garbage";
        Engine::Reset();
        match::RegisterBundleComponents();
        LogCapture log;
        ActiveScene().CreateGameObject("Loader")->AddComponent<match::meshTest>();
        RunSeconds(5.2f);
        EXPECT_EQ(ActiveScene().name(), "Untitled");
        EXPECT_TRUE(log.Contains("Transportship_ren")) << log.Text();
        if (damaged) {
            EXPECT_TRUE(log.Contains("bundle:")) << log.Text();
        }
    }
}

}  // namespace
