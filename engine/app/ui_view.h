#pragma once
// The interface on screen: the draw list through the renderer's 2D layer, the interface and the
// input kept in step with engine::Screen, and the window's events fed to the input.
//
// In the windowed loop's `ready` callback:
//   engine::app::AttachToWindow(window, renderer);
#include "engine/ui/drawlist.h"

namespace engine {
class Window;
namespace render {
class Draw2D;
class RenderSystem;
}  // namespace render
}  // namespace engine

namespace engine::app {

// Draws the quads in order (pictures are re-uploaded when they change).
void DrawWithRenderer(const ui::DrawList& list, render::Draw2D& draw);

// Keeps the input and the interface in step with engine::Screen every frame (cursor lock set
// through either, the size the interface lays out for). Headless runs use it too.
void SyncWithScreen();

// Feeds the window's events to the input, draws the interface and the toasts as an overlay of
// `renderer` (at `overlayOrder`), carries cursor lock and text input out through the window and
// starts game-controller support. Returns the overlay's id.
int AttachToWindow(Window& window, render::RenderSystem& renderer, int overlayOrder = 0);

}  // namespace engine::app
