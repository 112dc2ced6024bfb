// A scene or prefab file of any content, beside the interface's own styles and palette: read as a
// prefab with its load check and as a scene, woken for a frame, then every button pressed once
// (a click that presses itself, or buttons that press each other, must come back).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/ui/install.h"
#include "engine/ui/selectable.h"

namespace {

namespace fs = std::filesystem;

// Removed with everything in it when the fuzzer ends.
struct Folder {
    fs::path path;
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A content folder of our own with the interface's style and palette files, so that a file naming
// them (as the shipped screens do) works them out.
const fs::path& ContentFolder() {
    static const Folder folder{[] {
        engine::SetLogLevel(engine::LogLevel::Error);
        const fs::path dir =
            fs::temp_directory_path() / ("skirmish-fuzz-scene-" + std::to_string(::getpid()));
        fs::create_directories(dir / "ui");
        fs::create_directories(dir / "scenes");
        const fs::path shipped = fs::path(SKIRMISH_SOURCE_DIR) / "content" / "ui";
        for (const char* name : {"styles.json", "frontend_styles.json", "palette.json", "items.json"})
            fs::copy_file(shipped / name, dir / "ui" / name, fs::copy_options::overwrite_existing);
        engine::Engine::SetContentDir(dir.string());
        return dir;
    }()};
    return folder.path;
}

void Write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void PressEveryButton(engine::Scene& scene) {
    std::vector<engine::Handle<engine::ui::Button>> buttons;
    for (engine::ui::Button* b : scene.FindObjectsOfType<engine::ui::Button>(true)) buttons.emplace_back(b);
    for (auto& b : buttons)
        if (engine::ui::Button* button = b.get()) button->Press();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& folder = ContentFolder();
    engine::Engine::Reset();
    engine::ui::Install();
    Write(folder / "ui" / "Fuzz.json", data, size);
    Write(folder / "scenes" / "Fuzz.json", data, size);
    engine::Resources::ClearCache();

    engine::Resources::LoadPrefabFile((folder / "ui" / "Fuzz.json").string());
    engine::Engine::Get().LoadSceneNow("Fuzz");
    engine::Engine::Get().Frame(1.0f / 60.0f);
    PressEveryButton(engine::ActiveScene());
    engine::Engine::Get().Frame(1.0f / 60.0f);
    return 0;
}
