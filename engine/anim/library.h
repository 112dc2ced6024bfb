#pragma once
// Clips and controllers by name, built in code or read from JSON files (format: README.md beside
// this file). The content folder's anim/ files are read the first time a name is not found.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/clip.h"
#include "engine/anim/controller.h"

namespace engine::anim {

class AnimationLibrary {
  public:
    static AnimationLibrary& Get();

    // Replaces an entry of the same name (players of the old one keep it until they let go).
    void AddClip(ClipPtr clip);
    void AddController(ControllerPtr controller);
    // Null when unknown, after reading the content folder once.
    ClipPtr FindClip(std::string_view name);
    ControllerPtr FindController(std::string_view name);
    bool HasClip(std::string_view name) const { return clips_.count(std::string(name)) > 0; }

    struct LoadResult {
        int clips = 0;
        int controllers = 0;
        std::vector<std::string> errors;  // one line per rejected file or entry, also logged
        bool ok() const { return errors.empty(); }
    };
    // An entry with an error is skipped (an entry of the same name already loaded stays); the rest
    // of the file loads. A file that is not JSON loads nothing.
    LoadResult LoadJson(const nlohmann::json& doc, const std::string& source);
    LoadResult LoadFile(const std::string& path);
    // Every *.json file of a folder, in name order.
    LoadResult LoadDirectory(const std::string& dir);

    // Empties the library; the content folder will be read again on the next miss.
    void Clear();
    // Whether a miss reads the content folder (tests turn it off to stay self-contained).
    void set_autoLoadContent(bool on) { autoLoad_ = on; }

  private:
    void LoadContentOnce();

    std::map<std::string, ClipPtr, std::less<>> clips_;
    std::map<std::string, ControllerPtr, std::less<>> controllers_;
    bool contentLoaded_ = false;
    bool autoLoad_ = true;
};

// Readers of single entries. On failure they return nothing and say why in `error`.
std::optional<AnimationClip> ParseClip(const nlohmann::json& j, std::string& error);
std::optional<AnimatorController> ParseController(const nlohmann::json& j, std::string& error);
// "once", "loop", "clamp" (clamp forever), "default".
std::optional<WrapMode> ParseWrapMode(std::string_view text);

}  // namespace engine::anim
