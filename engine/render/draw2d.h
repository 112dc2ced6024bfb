#pragma once
// Flat drawing for the interface and toasts, used inside RenderSystem overlays. Positions are
// pixels of the screen (engine::Screen size) with y down from the top-left; pictures keep their
// rows top to bottom (UV (0, 0) is a picture's top-left). Draws are collected and sent in as few
// calls as the pictures allow, in the order given.
#include <memory>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/math.h"
#include "engine/render/resources.h"

namespace engine::render {

class GlRenderer;

class Draw2D {
  public:
    void Rect(float x, float y, float w, float h, Color color);
    void Image(const ImagePtr& image, float x, float y, float w, float h, Color tint = Color::white(),
               Vector4 uv = {0, 0, 1, 1});
    // A picture the caller keeps alive; after changing its pixels call InvalidateImage.
    void Image(const engine::Image& image, float x, float y, float w, float h, Color tint = Color::white(),
               Vector4 uv = {0, 0, 1, 1});
    // What a camera drew into a render texture (the minimap).
    void Texture(const std::shared_ptr<RenderTexture>& texture, float x, float y, float w, float h,
                 Color tint = Color::white(), Vector4 uv = {0, 0, 1, 1});
    // Any four corners of what a camera drew (UVs as for pictures: v = 0 at the top).
    void TextureQuad(const std::shared_ptr<RenderTexture>& texture, const Vector2 corners[4],
                     const Vector2 uvs[4], Color color);
    // A picture turned by `degrees` (clockwise on screen) about `pivot` (0..1 inside the rectangle).
    void RotatedImage(const ImagePtr& image, float x, float y, float w, float h, float degrees,
                      Vector2 pivot = {0.5f, 0.5f}, Color tint = Color::white(), Vector4 uv = {0, 0, 1, 1});
    // Any four corners (clockwise from the top-left) with their UVs; null image: plain colour.
    void Quad(const engine::Image* image, const Vector2 corners[4], const Vector2 uvs[4], Color color);
    // Limits the following draws to a rectangle; ClearClip lifts it.
    void SetClip(float x, float y, float w, float h);
    void ClearClip();
    void InvalidateImage(const engine::Image* image);

    // Sends what was collected (the renderer calls it after each overlay).
    void Flush();
    int drawCalls() const { return drawCalls_; }

  private:
    friend class GlRenderer;
    explicit Draw2D(GlRenderer& renderer) : renderer_(renderer) {}
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Batch {
        unsigned texture;
        size_t first;
        size_t count;
        bool clip;
        int clipRect[4];
    };
    void Push(unsigned texture, const Vector2 corners[4], const Vector2 uvs[4], Color color);
    void BeginFrame(int width, int height);

    GlRenderer& renderer_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    bool clip_ = false;
    int clipRect_[4] = {0, 0, 0, 0};
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0;
};

}  // namespace engine::render
