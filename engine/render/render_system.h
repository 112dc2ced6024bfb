#pragma once
// The renderer: an engine::System that, after LateUpdate, draws every enabled Camera in depth
// order, each with the renderers and sprites of the layers in its culling mask, applies camera
// image effects, then the screen overlays and the interface hooks.
//
// Add it only when a Window is open: it owns GL objects of the window's context.
//   auto window = engine::Window::Open(options, error);
//   engine::Engine::Get().AddSystem(std::make_unique<engine::render::RenderSystem>(*window), 100);
//   while (window->PumpEvents()) { engine::Engine::Get().Frame(dt); window->Present(); }
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/draw2d.h"

namespace engine {
class Window;
}

namespace engine::render {

namespace gl {
class Program;
class Target;
}  // namespace gl

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;     // every glDraw* of the frame
    int instances = 0;     // mesh instances drawn (over all cameras)
    int culled = 0;        // mesh instances skipped by the view frustum
    int sprites = 0;
};

class RenderSystem final : public System {
public:
    explicit RenderSystem(Window& window);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The RenderSystem of the open window, or null.
    static RenderSystem* Current();
    // False when the GL context lacks what the renderer needs (then nothing is drawn).
    bool ok() const { return ok_; }
    // False once its window was closed: the renderer then does nothing and can be dropped safely.
    bool windowOpen() const;

    void LateFrame() override { Render(); }
    // Draws one frame into the window's back buffer (the caller presents it).
    void Render();

    // Drawn after the cameras and screen overlays, lowest order first, with the screen size.
    int AddOverlay(std::function<void(int width, int height)> draw, int order = 0);
    void RemoveOverlay(int id);
    Draw2D& draw2D() { return *draw2D_; }

    // The last frame drawn, rows top to bottom, at the screen resolution.
    Image ReadPixels();
    // Keeps every frame in an offscreen picture as well, so ReadPixels works after Present
    // (the app turns it on for --screenshot).
    void SetKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

    const RenderStats& stats() const { return stats_; }

    // GPU copies, made on first use and dropped when their source is gone.
    unsigned TextureFor(const engine::Image& image, bool allowMipmaps);
    unsigned TextureFor(const ImagePtr& image, bool allowMipmaps);
    unsigned TextureFor(RenderTexture& texture);
    void InvalidateImage(const engine::Image* image);

private:
    struct GpuMesh;
    struct DrawItem;
    struct Batch;
    struct CameraView;
    struct TextureEntry;
    struct Programs;

    bool BuildPrograms();
    GpuMesh* MeshFor(const MeshPtr& mesh);
    void CollectItems();
    void DrawCamera(Camera& camera, unsigned fbo, int targetW, int targetH);
    void DrawSky(const CameraView& view);
    void DrawMeshes(const CameraView& view, std::vector<const DrawItem*>& items, bool transparent);
    void DrawSprites(const CameraView& view);
    void SetMaterial(const Material& material);
    bool HasActiveEffects(const Camera& camera) const;
    // Runs the camera's effects on the world picture. With `toFrame` the result goes straight into
    // the frame (frameFbo, frameW x frameH) instead of back into the world picture.
    void ApplyEffects(Camera& camera, gl::Target& world, bool toFrame, unsigned frameFbo, int frameW, int frameH);
    void DrawFullscreen(gl::Program& program);
    void DrawScreenOverlays(int width, int height);
    void ReleaseExpired();
    gl::Target& Scratch(int index, int width, int height, bool hdr);

    Window& window_;
    uint64_t windowSerial_ = 0;
    bool ok_ = false;
    bool gles_ = false;
    std::unique_ptr<Programs> programs_;
    std::unique_ptr<gl::Target> world_;
    std::unique_ptr<gl::Target> frame_;
    std::vector<std::unique_ptr<gl::Target>> scratch_;
    bool keepLastFrame_ = false;
    bool lastFrameOffscreen_ = false;
    unsigned emptyVao_ = 0;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    size_t uiCapacity_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned curvesTexture_ = 0;
    unsigned samplerRepeat_ = 0, samplerRepeatMip_ = 0, samplerClamp_ = 0;

    std::unordered_map<const MeshData*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const engine::Image*, std::unique_ptr<TextureEntry>> textures_;
    std::vector<DrawItem> items_;
    std::vector<float> instanceData_;
    std::vector<Batch> batches_;
    std::unique_ptr<Draw2D> draw2D_;
    struct Overlay {
        int id;
        int order;
        std::function<void(int, int)> draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    long frames_ = 0;
    RenderStats stats_;
    // Objects with a renderer drawn by some camera in the last frame, and all their parents.
    std::unordered_set<const GameObject*> seen_;
    void NoteSeen(const std::vector<const DrawItem*>& drawn);
    friend class Draw2D;
    friend bool SeenLastFrame(const GameObject* root);
};

// Whether a renderer at or below the object was drawn by a camera in the last frame of the open
// window (false without one). Animators that cull off-screen models ask this.
bool SeenLastFrame(const GameObject* root);

// Writes the last frame of the current RenderSystem to a PNG. False (logged) without a renderer
// or when the file cannot be written.
bool SaveScreenshot(const std::string& path);

}  // namespace engine::render
