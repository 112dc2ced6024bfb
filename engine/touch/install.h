#pragma once
// Registers the touch-control kit and the interface widgets with the component registry and adds
// their systems (the input state, the interface's event system and the controls' frame step) to the
// engine. Safe to call more than once (after Engine::Reset too).

namespace engine::touch {
void Install();
}  // namespace engine::touch
