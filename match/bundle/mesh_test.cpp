/*
 * Opens a map bundle from disk, registers its scenes, then loads one of them by name after a
 * delay. LoadMap walks the paths from BundleCandidates in order and starts the enumerator
 * coroutine whether or not a bundle was opened.
 */
#include "match/bundle/mesh_test.h"

#include <unistd.h>

#include "engine/bundle/bundle.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace match {

std::vector<std::filesystem::path> meshTest::BundleCandidates() {
    std::filesystem::path file =
        engine::config::Current().GetString("map.bundle_file", "maps/Transportship_ren.rz");
    // An absolute setting is the only candidate; the fallback folders apply to relative paths.
    if (file.is_absolute()) return {file};
    std::vector<std::filesystem::path> out{engine::config::DataDir() / file};
    std::error_code ec;
    // With the error code a failed read does not throw; this candidate is just left out. An
    // executable at /opt/game/bin/app gives /opt/game/bin/../content/ plus the relative file.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back(exe.parent_path() / ".." / "content" / file);
    out.push_back(engine::config::ContentDir() / file);
    return out;
}

void meshTest::LoadMap() {
    // A missing or unreadable bundle is not reported to the player; the scene load below then
    // fails on its own and the log says why.
    for (const auto& path : BundleCandidates()) {
        std::error_code ec;
        // An error while checking counts as not found, and the search goes on.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string error;
        auto bundle = engine::AssetBundle::LoadFromFile(path, error);
        if (!bundle) {
            engine::LogWarning("bundle: " + error);
            // The first file that exists decides: if it fails to load, later candidates are not
            // tried.
            break;
        }
        bundle->RegisterScenes();
        engine::AssetBundle::KeepOpen(bundle);
        engine::LogInfo("bundle: opened " + path.lexically_normal().string());
        break;
    }
    StartCoroutine(enumerator());
}

engine::Task meshTest::enumerator() {
    co_await engine::WaitSeconds{5.0f};
    engine::Engine::Get().LoadScene("Transportship_ren");
}

void RegisterBundleComponents() {
    engine::ComponentRegistry::Get().Register<meshTest>("meshTest");
    engine::ComponentRegistry::Get().RegisterMethod<meshTest>("LoadMap", &meshTest::LoadMap);
}

}  // namespace match
