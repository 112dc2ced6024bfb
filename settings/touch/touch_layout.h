#pragma once
// The layout records of the touch controls ("Touch_" + control name) and the default placements
// of the controls (`UserTouchItem.data`): four numbers separated by ",". A record holds the
// offset from the default anchored position, the uniform scale and the opacity; a placement holds
// the anchored position itself, the scale and the opacity.
#include <optional>
#include <string>
#include <string_view>

namespace settings {

struct TouchPlacement {
    float x = 0, y = 0, scale = 1, alpha = 1;
};

// The four numbers of a record or a placement; nothing unless there are four finite numbers.
std::optional<TouchPlacement> ParseTouchPlacement(std::string_view text);
// Each number with two decimals: "12.35,0.00,1.50,1.00".
std::string TouchRecordText(const TouchPlacement& p);

// The range the editor's sliders give: a scale of 0.3 to 3, an opacity of 0.2 to 1.
inline constexpr float kMinTouchScale = 0.3f, kMaxTouchScale = 3.0f;
inline constexpr float kMinTouchAlpha = 0.2f, kMaxTouchAlpha = 1.0f;
// The scale and opacity moved into that range; true when anything had to move.
bool ClampTouchLook(TouchPlacement& p);

}  // namespace settings
