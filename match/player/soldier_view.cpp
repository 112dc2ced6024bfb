/*
 * Computes look values, view switches and the health display from plain inputs, keeping no state
 * beyond the two latch bytes that the caller owns.
 */
#include "match/player/soldier_view.h"

#include "match/player/latch.h"

namespace match {

// Vertical input is negated, so a positive axis gives a negative pitch value. Unscoped with
// mouseSense 20, a horizontal 0.5 gives 0.5 * 20 / 5 = 2.
SoldierView::Look SoldierView::ReadLook(const LookInput& in) {
    const float s = in.scoped ? in.mouseSense_1 : in.mouseSense;
    const float d = in.scoped ? kScopedDivisor : kDivisor;
    Look look;
    look.roYShot = in.horizontalShot * s / d;
    look.roXShot = -(in.verticalShot * s) / d;
    look.roY = in.horizontal * s / d;
    look.roX = -(in.vertical * s) / d;
    return look;
}

SoldierView::Switch SoldierView::ViewSwitch(bool is3P, std::uint8_t& is3p_0_byte, std::uint8_t& is3p_1_byte) {
    if (is3P) {
        // The latch of the other switch is cleared on each call, so it starts from zero after the
        // next change of view.
        is3p_1_byte = 0;
        return Fires(is3p_0_byte, kSwitchLatchCeiling) ? Switch::ToThirdPerson : Switch::None;
    }
    is3p_0_byte = 0;
    return Fires(is3p_1_byte, kSwitchLatchCeiling) ? Switch::ToFirstPerson : Switch::None;
}

std::int32_t SoldierView::ProtectedHealth(std::int32_t hp, bool iswd) {
    return iswd ? kFullHealth : hp;
}

std::int32_t SoldierView::CappedHealth(std::int32_t hp) {
    return hp > kFullHealth ? kFullHealth : hp;
}

SoldierView::HealthDisplay SoldierView::ShowHealth(std::int32_t hp) {
    return {std::to_string(hp), static_cast<float>(hp) * 0.01f, HealthColour(hp), HealthFlashes(hp)};
}

engine::Color HealthColour(int hp) {
    if (hp >= 50) return {55 / 255.0f, 167 / 255.0f, 92 / 255.0f, 1.0f};
    if (hp >= 30) return {171 / 255.0f, 138 / 255.0f, 0.0f, 1.0f};
    return {163 / 255.0f, 48 / 255.0f, 48 / 255.0f, 1.0f};
}

bool HealthFlashes(int hp) {
    return hp < 30;
}

}  // namespace match
