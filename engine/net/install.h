#pragma once
// Adds the net step to the engine: at the start of every frame it hands finished downloads over
// and polls every peer client, so their results and calls arrive between frames. Safe to call more
// than once (after Engine::Reset too).
namespace engine::net {
void Install();
}  // namespace engine::net
