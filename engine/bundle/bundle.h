#pragma once
// Asset bundles: one file that carries named assets (scenes among them) for the game to load
// after it has shipped. Once a bundle is open, its scenes load by name like built-in ones.
//
// File layout (little-endian):
//   "SKRZBNDL"            8 bytes, magic
//   u32 version           1
//   u32 count             number of entries (at most 4096)
//   count x entry header: u16 name length, name (UTF-8, unique), u8 kind, u32 size, u32 crc32 of the data
//   the entries' data, in header order
// Kinds: 1 scene (a map file's JSON text), 2 text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace engine {

// A bundle file larger than this is refused unread.
inline constexpr std::size_t kMaxBundleBytes = 64u * 1024u * 1024u;

enum class BundleEntryKind : uint8_t { Scene = 1, Text = 2 };

struct BundleEntry {
    std::string name;
    BundleEntryKind kind = BundleEntryKind::Text;
    std::string data;
};

class AssetBundle {
  public:
    // Reads and checks a bundle file. Null, with the reason in `error`, when it is missing,
    // truncated, of another format or damaged (a checksum that does not match).
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string& error);
    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::string& bytes, std::string& error);
    // Writes a bundle file (the packing tool and tests).
    static bool Write(const std::filesystem::path& path, const std::vector<BundleEntry>& entries,
                      std::string& error);
    static std::string Serialize(const std::vector<BundleEntry>& entries);

    const std::vector<BundleEntry>& entries() const { return entries_; }
    std::vector<std::string> GetAllScenePaths() const;
    const BundleEntry* Find(const std::string& name) const;

    // Makes the bundle's scenes loadable by name (Engine::LoadScene) while the bundle stays open.
    void RegisterScenes();

    // How a scene entry becomes a scene: set by the game (maps are built by the match code).
    using SceneBuilder =
        std::function<bool(const std::string& sceneName, const std::string& data, Scene& scene)>;
    static void SetSceneBuilder(SceneBuilder builder);

    // Bundles kept open for the rest of the run.
    static void KeepOpen(std::shared_ptr<AssetBundle> bundle);
    static void UnloadAll();

  private:
    std::vector<BundleEntry> entries_;
};

uint32_t Crc32(const std::string& data);

}  // namespace engine
