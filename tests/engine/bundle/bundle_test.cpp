/*
 * Round-trips a two-entry bundle through Serialize and LoadFromMemory, then gives the loader
 * damaged bytes, unreadable paths and a repeated name. A failed load yields a null bundle and
 * leaves a reason in the caller's error string, which the tests search for a fragment of text.
 * Scenes take a longer path: RegisterScenes makes them known to the engine, and loading one by
 * name hands its stored data to the builder set beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/bundle.h"
#include "engine/core/engine.h"

using namespace engine;

namespace {

std::vector<BundleEntry> Sample() {
    return {{"Transportship_ren", BundleEntryKind::Scene, R"({"name":"Transportship_ren","boxes":[]})"},
            {"readme", BundleEntryKind::Text, "运输船 packed for testing"}};
}

TEST(AssetBundle, RoundTripAndScenesLoadByName) {
    Engine::Reset();
    std::string error;
    auto b = AssetBundle::LoadFromMemory(AssetBundle::Serialize(Sample()), error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->GetAllScenePaths(), std::vector<std::string>{"Transportship_ren"});
    EXPECT_EQ(b->Find("readme")->data, "运输船 packed for testing");

    std::string seenName, seenData;
    // The builder is set for the whole class and captures locals of this test by reference, so it
    // has to be cleared again before they go out of scope.
    AssetBundle::SetSceneBuilder([&](const std::string& name, const std::string& data, Scene& scene) {
        seenName = name;
        seenData = data;
        scene.CreateGameObject("FromBundle");
        return true;
    });
    EXPECT_FALSE(Engine::Get().CanLoadScene("Transportship_ren"));
    b->RegisterScenes();
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Transportship_ren"));
    EXPECT_EQ(seenName, "Transportship_ren");
    EXPECT_EQ(seenData, Sample()[0].data);
    EXPECT_NE(GameObject::Find("FromBundle"), nullptr);
    AssetBundle::SetSceneBuilder({});
    Engine::Reset();
}

TEST(AssetBundle, DamagedInputIsRejectedWithAReason) {
    std::string good = AssetBundle::Serialize(Sample());
    std::string flipped = good;
    // XOR with a nonzero value always changes the byte and leaves the length alone, so only the
    // content check can notice it.
    flipped[flipped.size() - 3] ^= 0x5A;  // inside the last entry's data
    struct Case {
        const char* what;
        std::string bytes;
        const char* expect;
    } cases[] = {
        {"empty", "", "not an asset bundle"},
        {"other format", "PK\x03\x04 zip file", "not an asset bundle"},
        {"truncated table", good.substr(0, 20), "truncated"},
        {"truncated data", good.substr(0, good.size() - 5), "truncated"},
        {"bit flip", flipped, "checksum"},
        {"trailing bytes", good + "x", "trailing"},
    };
    // The expected texts also pin the order of the checks: data cut by five bytes is reported as
    // truncated, not as a checksum mismatch.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AssetBundle, FilesAreWrittenWholeAndMissingFilesReported) {
    auto dir = std::filesystem::temp_directory_path() / ("skirmish-bundle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(AssetBundle::Write(dir / "Transportship_ren.rz", Sample(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "Transportship_ren.rz.tmp"));
    EXPECT_TRUE(AssetBundle::LoadFromFile(dir / "Transportship_ren.rz", error));
    std::filesystem::create_directories(dir / "folder.rz");
    const struct {
        std::filesystem::path file;
        const char* reason;
    } unreadable[] = {
        {dir / "missing.rz", "no such file"},
        {dir / "folder.rz", "is a folder"},
        {"/dev/zero", "is not a regular file"},
    };
    // Each message must start its reason right after the full path. /dev/zero has no end, so
    // reading it until end of file would never finish.
    for (const auto& c : unreadable) {
        EXPECT_FALSE(AssetBundle::LoadFromFile(c.file, error));
        EXPECT_NE(error.find(c.file.string() + ": " + c.reason), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(AssetBundle, TwoEntriesOfOneNameAreRefused) {
    auto entries = Sample();
    entries.push_back(entries.front());
    std::string error;
    // Serialize accepts the repeated name; the refusal comes when the bundle is loaded.
    EXPECT_EQ(AssetBundle::LoadFromMemory(AssetBundle::Serialize(entries), error), nullptr);
    EXPECT_NE(error.find("two entries are named 'Transportship_ren'"), std::string::npos) << error;
}

}  // namespace
