#pragma once
// The recipes of every named picture; art::Library makes each one the first time it is asked for.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/image.h"

namespace art {

// Pixels kept unscaled at each edge when a picture is stretched as a 9-slice.
struct SliceBorder {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

struct PictureRecipe {
    std::string name;
    std::function<engine::Image()> make;
    SliceBorder border;
};

using Recipes = std::vector<PictureRecipe>;

inline constexpr int kCrosshairShapes = 3;
inline constexpr int kCrosshairSpreads = 12;
inline constexpr int kLevelCount = 100;

void AddHudPictures(Recipes& out);    // crosshairs, scopes, damage arrow, minimap, flashes, marks
void AddKillPictures(Recipes& out);   // kill icons, kill-count row, feed marks
void AddBadgePictures(Recipes& out);  // Level_1 .. Level_100
void AddUiPictures(Recipes& out);     // panels, buttons, joystick, touch buttons

engine::Image LevelBadge(int level);

}  // namespace art
