#pragma once
// The user's external HUD layout file "TouchPosition.rz": one line per HUD element,
//   name,label:x,label:y,label:scale
// The element is "Android/" + name under the in-match interface ("FPSLabel" stands alone); it is
// put at (x, y, 0) in world space (screen pixels) with scale (s, s, s). Lines that do not hold
// four fields, a number after a colon in fields 1 to 3, or a known element (an empty name or a
// path among them) are skipped with a log line; the others still apply. A place off the screen
// (a file made on a larger one) is moved to the nearest place on it, and a scale outside 0.2 to 3
// to the nearest of the two, each with a log line. At most kHudLayoutReportedLines lines are named in the
// log; one more line counts the rest.
#include <filesystem>
#include <string_view>

namespace engine {
class Transform;
}

namespace match {

inline constexpr const char* kHudLayoutFileName = "TouchPosition.rz";
inline constexpr float kHudLayoutMinScale = 0.2f, kHudLayoutMaxScale = 3.0f;
inline constexpr int kHudLayoutReportedLines = 5;

// Where the file lives: the data folder of the game.
std::filesystem::path HudLayoutFile();

// Applies layout text to the elements under `ui` on a screen of `width` x `height` pixels. Returns
// the number of elements placed.
int ApplyHudLayoutText(std::string_view text, engine::Transform* ui, float width, float height);
// The same on the interface's screen.
int ApplyHudLayoutText(std::string_view text, engine::Transform* ui);

// Applies the file when it exists (nothing happens without one).
int ApplyHudLayoutFile(const std::filesystem::path& file, engine::Transform* ui);

}  // namespace match
