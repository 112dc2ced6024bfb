#pragma once
// Animator controllers of the HUD, made in code once and shared; RegisterHudResource puts them in
// the animation library under their names, as content/ui/UI.json names them.
//
// "HudSelectStrip": one layer whose states are played by the weapon frame on the four strip slots:
// "Select001_ture", "Select002_true", "Select003_true", "Select004_true" lift the slot (scale 1 to
// 1.12) and open its underline "Light"; "Select001_false" ... "Select004_false" put it back. The
// default state "Idle" moves nothing.
// "HudHealthFlash": a looping blink of the health picture's child "Flash" (shown 0.3 s, hidden
// 0.3 s), switched on below 30 health.
#include "engine/anim/controller.h"

namespace hud {

engine::anim::ControllerPtr SelectStripController();
engine::anim::ControllerPtr HealthFlashController();

}  // namespace hud
