#pragma once
// The user's view without a scene: how far the two touch areas turn the view (sensitivity and
// divisor by scope), which view switch a frame makes, and what the health display shows.
// PlayerMove reads the axes, calls these and turns the transforms.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace match {

class SoldierView {
  public:
    static constexpr float kDivisor = 5.0f;
    static constexpr float kScopedDivisor = 10.0f;
    static constexpr std::uint8_t kSwitchLatchCeiling = 250;
    static constexpr int kFullHealth = 100;

    // The axes of the two touch areas ("Horizontal_Shot"/"Vertical_Shot" on the fire side,
    // "Horizontal"/"Vertical" on the other) and the sensitivities.
    struct LookInput {
        float horizontalShot = 0.0f, verticalShot = 0.0f, horizontal = 0.0f, vertical = 0.0f;
        bool scoped = false;
        float mouseSense = 0.0f, mouseSense_1 = 0.0f;
    };
    // The look values of this frame, in degrees per second over two (the controller multiplies
    // by twice the frame time): x pitches the head pivot, y yaws the soldier.
    struct Look {
        float roX = 0.0f, roY = 0.0f, roXShot = 0.0f, roYShot = 0.0f;
    };
    static Look ReadLook(const LookInput& in);
    // Degrees a look value turns in a frame.
    static float TurnDegrees(float lookValue, float dt) { return lookValue * dt * 2.0f; }

    // The view switch a frame makes, with the two one-shot latches of the switches.
    enum class Switch { None, ToThirdPerson, ToFirstPerson };
    static Switch ViewSwitch(bool is3P, std::uint8_t& is3p_0_byte, std::uint8_t& is3p_1_byte);

    // The user's health after the frame's rules: full while protected, never above full.
    static std::int32_t ProtectedHealth(std::int32_t hp, bool iswd);
    static std::int32_t CappedHealth(std::int32_t hp);

    // What the health display shows.
    struct HealthDisplay {
        std::string text;
        float fill = 1.0f;
        engine::Color colour;
        bool flashes = false;
    };
    static HealthDisplay ShowHealth(std::int32_t hp);
};

// The health bar's colour at a health (alpha 1) and whether it flashes.
engine::Color HealthColour(int hp);
bool HealthFlashes(int hp);

}  // namespace match
