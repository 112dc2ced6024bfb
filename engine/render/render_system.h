#pragma once
// The renderer: an engine::System that, after LateUpdate, draws every enabled Camera in depth
// order, each with the renderers and sprites of the layers in its culling mask, applies camera
// image effects, then the screen overlays and the interface hooks. What the cameras see is
// collected without GL (DrawListBuilder); the GL side only draws that list.
//
// Add it only when a Window is open: it owns GL objects of the window's context.
//   auto window = engine::Window::Open(options, error);
//   engine::Engine::Get().AddSystem(std::make_unique<engine::render::RenderSystem>(*window), 100);
//   while (window->PumpEvents()) { engine::Engine::Get().Frame(dt); window->Present(); }
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/draw2d.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_list_builder.h"
#include "engine/render/render_stats.h"

namespace engine {
class Window;
}

namespace engine::render {

class GlRenderer;

class RenderSystem final : public System {
  public:
    explicit RenderSystem(Window& window);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The RenderSystem of the open window, or null.
    static RenderSystem* Current();
    // False when the GL context lacks what the renderer needs (then nothing is drawn).
    bool ok() const;
    // False once its window was closed: the renderer then does nothing and can be dropped safely.
    bool windowOpen() const;

    void LateFrame() override { Render(); }
    // Draws one frame into the window's back buffer (the caller presents it).
    void Render();

    // Drawn after the cameras and screen overlays, lowest order first, with the screen size.
    int AddOverlay(std::function<void(int width, int height)> draw, int order = 0);
    void RemoveOverlay(int id);
    Draw2D& draw2D();

    // The last frame drawn, rows top to bottom, at the screen resolution.
    Image ReadPixels();
    // Keeps every frame in an offscreen picture as well, so ReadPixels works after Present
    // (the app turns it on for --screenshot).
    void SetKeepLastFrame(bool keep);

    const RenderStats& stats() const { return stats_; }

    // GPU copies, made on first use and dropped when their source is gone.
    unsigned TextureFor(const engine::Image& image, bool allowMipmaps);
    unsigned TextureFor(const ImagePtr& image, bool allowMipmaps);
    unsigned TextureFor(RenderTexture& texture);
    void InvalidateImage(const engine::Image* image);

  private:
    void CollectCameras();

    std::unique_ptr<GlRenderer> gl_;
    DrawListBuilder builder_;
    FrameDrawList list_;
    RenderStats stats_;
    friend bool SeenLastFrame(const GameObject* root);
};

// Whether a renderer at or below the object was drawn by a camera in the last frame of the open
// window (false without one). Animators that cull off-screen models ask this.
bool SeenLastFrame(const GameObject* root);

// Writes the last frame of the current RenderSystem to a PNG. False (logged) without a renderer
// or when the file cannot be written.
bool SaveScreenshot(const std::string& path);

}  // namespace engine::render
