#pragma once
// Registers the interface components with the component registry (scene files name them) and adds
// the event system to the engine. Safe to call more than once (after Engine::Reset too).
namespace engine::ui {
void Install();
}  // namespace engine::ui
