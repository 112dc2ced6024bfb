#pragma once
// The GL side of the renderer: draws a FrameDrawList into the window with its shaders, buffers,
// instanced calls, image effects and render textures, then the screen overlays and the 2D
// overlays. It knows nothing of the scene. Only engine/render includes this.
//
// A frame: BeginFrame(list) makes the targets the list's cameras need and tells, in targets(),
// where and at what size each camera draws; once the cameras are collected for those sizes,
// DrawFrame(list) draws them.
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/draw2d.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_util.h"
#include "engine/render/render_stats.h"
#include "engine/render/shaders.h"

namespace engine {
class Window;
}

namespace engine::render {

class GlRenderer {
  public:
    explicit GlRenderer(Window& window);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the GL context lacks what the renderer needs (then only ClearWindow draws).
    bool ok() const { return ok_; }
    bool windowOpen() const;

    struct CameraTarget {
        bool ready = false;  // false: the camera's target could not be made, it is skipped
        GLuint fbo = 0;
        int width = 0, height = 0;
    };
    // False when the frame cannot be drawn at all.
    bool BeginFrame(const FrameDrawList& list);
    const std::vector<CameraTarget>& targets() const { return targets_; }
    void DrawFrame(const FrameDrawList& list);
    // The whole frame of a renderer that is not ok: black.
    void ClearWindow();
    const RenderStats& stats() const { return stats_; }

    int AddOverlay(std::function<void(int width, int height)> draw, int order);
    void RemoveOverlay(int id);
    Draw2D& draw2D() { return *draw2D_; }

    Image ReadPixels();
    void SetKeepLastFrame(bool keep) { keepLastFrame_ = keep; }

    GLuint TextureFor(const engine::Image& image, bool allowMipmaps);
    GLuint TextureFor(const ImagePtr& image, bool allowMipmaps);
    GLuint TextureFor(RenderTexture& texture);
    void InvalidateImage(const engine::Image* image);

  private:
    struct GpuMesh;
    struct TextureEntry;
    struct Programs {
        gl::Program sprite, sky, blit, effects, bright, blur, ui;
        // Mesh shader variants by shaders::kMesh* bits, each with the camera pass whose lights it holds.
        std::array<gl::Program, shaders::kMeshVariants> mesh;
        std::array<uint64_t, shaders::kMeshVariants> meshPass{};
    };
    // Sizes and framebuffers of the frame being drawn.
    struct FramePlan {
        int drawWidth = 0, drawHeight = 0;      // the window's back buffer
        int renderWidth = 0, renderHeight = 0;  // the frame at the window's render resolution
        bool frameOffscreen = false;            // the frame goes through frameTarget_
        GLuint frameFbo = 0;
        bool screenCameras = false;
        bool worldOffscreen = false;  // screen cameras draw into worldTarget_
    };
    struct Overlay {
        int id;
        int order;
        std::function<void(int, int)> draw;
    };

    void CreateBuffers();
    void CreateTextures();
    void CreateSamplers();
    bool BuildPrograms();
    GpuMesh* MeshFor(const MeshPtr& mesh);
    void ReleaseExpired();
    gl::Target& Scratch(int index, int width, int height, bool hdr);

    void PlanWorldTarget(const FrameDrawList& list);
    void PrepareCameraTargets(const FrameDrawList& list);
    void SetFrameState();
    void DrawCameras(const FrameDrawList& list);
    void CompositeWorld();
    void DrawOverlays(const FrameDrawList& list);
    void DrawScreenOverlays(const std::vector<ScreenOverlayItem>& overlays);
    void PresentOffscreenFrame();

    void DrawCamera(const CameraPass& pass, const SkyAndFog& environment, GLuint fbo);
    void ClearCamera(const CameraPass& pass);
    void DrawSky(const CameraView& view, const SkyAndFog& environment);
    static int MeshVariant(const Material& material, const CameraPass& pass, const SkyAndFog& environment);
    gl::Program& UseMeshVariant(int variant, const CameraPass& pass, const SkyAndFog& environment);
    void SetMeshLighting(gl::Program& mesh, const CameraPass& pass, const SkyAndFog& environment);
    void DrawMeshGroups(const std::vector<MeshGroup>& groups, const CameraPass& pass,
                        const SkyAndFog& environment);
    void DrawSprites(const CameraPass& pass);
    void SetMaterial(gl::Program& mesh, const Material& material);
    // Runs the camera's effects on the world picture. With `toFrame` the result goes straight into
    // the frame instead of back into the world picture.
    void ApplyEffects(const ImageEffects& effects, gl::Target& world, bool toFrame);
    GLuint BloomTexture(const BloomSettings& bloom, const gl::Target& world);
    void UploadCurves(const CurvesSettings& curves);
    void DrawEffectsPass(const ImageEffects& effects, GLuint world, GLuint bloomTexture);
    void CopyBackIntoWorld(const gl::Target& picture, gl::Target& world);
    void DrawFullscreen();

    Window& window_;
    uint64_t windowSerial_ = 0;
    bool ok_ = false;
    bool gles_ = false;
    bool softwareRasterizer_ = false;  // llvmpipe and the like: multisampling costs it double
    uint64_t passSerial_ = 0;          // counts the camera passes drawn
    std::unique_ptr<Programs> programs_;
    std::unique_ptr<gl::Target> worldTarget_;
    std::unique_ptr<gl::Target> frameTarget_;
    std::vector<std::unique_ptr<gl::Target>> scratch_;
    bool keepLastFrame_ = false;
    bool lastFrameOffscreen_ = false;
    GLuint emptyVao_ = 0;
    GLuint instanceVbo_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint curvesTexture_ = 0;
    GLuint samplerRepeat_ = 0, samplerRepeatMip_ = 0, samplerClamp_ = 0;

    std::unordered_map<const MeshData*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const engine::Image*, std::unique_ptr<TextureEntry>> textures_;
    std::unique_ptr<Draw2D> draw2D_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    long frames_ = 0;
    FramePlan plan_;
    std::vector<CameraTarget> targets_;
    RenderStats stats_;
    friend class Draw2D;
};

}  // namespace engine::render
