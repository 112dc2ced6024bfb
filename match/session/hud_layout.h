#pragma once
// The user's external HUD layout file "TouchPosition.rz": one line per HUD element,
//   name,label:x,label:y,label:scale
// The element is "Android/" + name under the in-match interface ("FPSLabel" stands alone); it is
// put at (x, y, 0) in world space (screen pixels) with scale (s, s, s). Lines that do not hold
// four fields, a number after a colon in fields 1 to 3, or a known element are skipped with a
// log line; the others still apply.
#include <filesystem>
#include <string_view>

namespace engine {
class Transform;
}

namespace match {

inline constexpr const char* kHudLayoutFileName = "TouchPosition.rz";

// Where the file lives: the data folder of the game.
std::filesystem::path HudLayoutFile();

// Applies layout text to the elements under `ui`. Returns the number of elements placed.
int ApplyHudLayoutText(std::string_view text, engine::Transform* ui);

// Applies the file when it exists (nothing happens without one).
int ApplyHudLayoutFile(const std::filesystem::path& file, engine::Transform* ui);

}  // namespace match
