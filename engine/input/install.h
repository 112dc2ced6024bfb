#pragma once
// Registers the touch-control kit with the component registry and adds the input systems (the
// input state, the interface's event system and the controls' frame step) to the engine. Safe to
// call more than once (after Engine::Reset too).
#include <string>

namespace engine::input {
void Install();
}  // namespace engine::input
