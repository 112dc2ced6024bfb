#pragma once
// Prefab files as their authors write them, worked out into plain object descriptions
// (engine/core/serialize.h) before anything is built. What a file may use beyond plain objects:
//
//   "palette": "palette.json"    (root only) named colours: a colour field may say "panel" or
//                                 "friend@0.85" (the named colour with alpha 0.85)
//   "styles": ["styles.json"]     (root only) files of named styles, or the styles themselves
//   "style": "button"             the object starts as the style: its fields, components and
//                                 children, with the style's parameters bound from the object's
//                                 own keys; the object's fields then win, its components merge
//                                 into the style's ones of the same type, its children into the
//                                 style's ones of the same name
//   "rect": { "anchor": "top-left", "pivot": "top", "pos": [x, y], "size": [w, h] }
//   "rect": { "fill": 12 }  or  { "fill": [left, bottom, right, top] }
//                                 a RectTransform (first component), on the 1920 x 1080 reference;
//                                 "anchorMin" and "anchorMax" may replace the anchor
//   "generate": "SoldierRig"      (a children entry) children made by a generator of the code
//   "under": "Scene Root/M-bone"  (a children entry) placed below that descendant of its parent
//   "at": "fpCam/Camera"          (a children entry) adds its "components" and "children" to that
//                                 descendant of its parent ("." the parent itself), after what
//                                 came before it: components attached later run later each frame
//
// A style is an object description with "params": { "caption": "", "face": "button" }; in its
// body a value "$caption" becomes the parameter's value and "${caption}" inside a text is replaced
// by it. A parameter whose default is null must be given. Files (palette, styles) are named
// relative to the file that names them. The same "$" and "${}" forms bind the parameters of a
// variant (Resources::RegisterVariant) anywhere in its file.
//
// Every file is read with the limits of engine/core/json_text.h. A style that contains itself
// (directly or through other styles) is an error where it is used; working a file out stops at
// 20000 objects, and at a few million values made by copying styles and parameters.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/serialize.h"

namespace engine::prefab {

using Palette = ColorPalette;

struct Document {
    std::string file;  // as errors name it ("content/ui/UI.json")
    nlohmann::json root;
    std::shared_ptr<const Palette> palette;
    std::vector<LoadError> errors;  // of the file itself; building adds the components' own
    // The files it was read from (the prefab, its palette and styles) as they were then.
    struct Source {
        std::filesystem::path path;
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
    };
    std::vector<Source> sources;

    // Whether every file it was read from is still as it was.
    bool Current() const;
};

// Reads the file at `path` and works out its styles, rectangles and parameters. Never null: a
// file that cannot be read is an empty document with its error.
std::shared_ptr<const Document> Read(const std::string& path, const nlohmann::json& params);

// "top-left", "top", "top-right", "left", "centre" ("center"), "right", "bottom-left", "bottom",
// "bottom-right" as a point of a rectangle (0..1 on each side).
std::optional<Vector2> NamedPoint(std::string_view name);

// A colour by its palette name, "name@alpha" included; null when the palette has no such name.
std::optional<Color> PaletteColor(const Palette& palette, std::string_view name);

// How errors name a file: below the content folder as "content/...", else as given.
std::string DisplayPath(const std::string& path);

}  // namespace engine::prefab
