#pragma once
// A bot without a scene: the model and gender of its draw, the timers its difficulty gives it,
// and when a teammate shows as an arrow at the minimap's edge. PlayerMove applies them.
#include <cstdint>
#include <string_view>

namespace match {

class SoldierBot {
  public:
    static constexpr float kMinimapArrowDistance = 53.0f;

    // The model and gender a bot draws (1 to 9 uniformly).
    struct Model {
        std::string_view model;
        bool man;
    };
    static Model ModelForDraw(int draw);

    // The timers a bot starts with; drawn from the match's generator in this order: the weapon
    // switch period, the moving period (by difficulty), the first hold.
    struct Timers {
        std::int32_t StartBotSelectTime = 0;
        float BotMoveWaitTimeINT = 0.0f;
        float BotWaitTime = 0.0f;
        bool BotDefftKN = false;  // hard difficulty
    };
    static Timers DrawTimers(std::string_view difficulty);

    // A teammate this far from the user or farther shows as an arrow instead of a map point.
    static bool ShowsAsArrow(float distanceToUser) { return distanceToUser >= kMinimapArrowDistance; }
};

}  // namespace match
