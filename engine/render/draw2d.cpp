/*
 * Gathers textured and plain quads on the CPU and draws them through OpenGL in the order they were
 * added. The shape methods work out corners and texture coordinates and pass them to Push, which
 * extends the last batch or starts a new one. BeginFrame must come first because it sets the size
 * that SetClip and Flush use; Flush then uploads the vertices and issues one draw call per batch.
 */
#include "engine/render/draw2d.h"

#include <cmath>
#include <cstring>

#include "engine/render/gl_renderer.h"

namespace engine::render {

namespace {
// Clamping keeps the cast in range, and adding 0.5 rounds: 0.5 becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// The corners run around the rectangle. RectUvs uses the same order, and Push depends on it to
// split the quad along one diagonal.
void RectCorners(float x, float y, float w, float h, Vector2 out[4]) {
    out[0] = {x, y};
    out[1] = {x + w, y};
    out[2] = {x + w, y + h};
    out[3] = {x, y + h};
}

// Width or height may be negative, which runs the picture backwards; Texture uses this to flip.
void RectUvs(Vector4 uv, Vector2 out[4]) {
    out[0] = {uv.x, uv.y};
    out[1] = {uv.x + uv.z, uv.y};
    out[2] = {uv.x + uv.z, uv.y + uv.w};
    out[3] = {uv.x, uv.y + uv.w};
}
}  // namespace

// Quads that were never flushed are dropped here. The size is kept at 1 or more, so a window of no
// size does not pass zero to the shader.
void Draw2D::BeginFrame(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    batches_.clear();
    clip_ = false;
    drawCalls_ = 0;
}

// Only the last batch is considered, since joining an earlier one would change what covers what.
// Quads with textures A, B, A therefore make three batches.
void Draw2D::Push(unsigned texture, const Vector2 corners[4], const Vector2 uvs[4], Color color) {
    // The clip rectangles are compared only while clipping is on, so one left over from earlier
    // does not split unclipped batches.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().clip != clip_ ||
        (clip_ && std::memcmp(batches_.back().clipRect, clipRect_, sizeof(clipRect_)) != 0)) {
        Batch b{
            texture, vertices_.size(), 0, clip_, {clipRect_[0], clipRect_[1], clipRect_[2], clipRect_[3]}};
        batches_.push_back(b);
    }
    const uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
    // Two triangles share the diagonal from corner 0 to corner 2, which makes the six vertices
    // counted below.
    for (int i : {0, 1, 2, 0, 2, 3})
        vertices_.push_back({corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, r, g, b, a});
    batches_.back().count += 6;
}

// Plain fills take the same textured path as pictures, so neighbouring ones share a batch.
void Draw2D::Rect(float x, float y, float w, float h, Color color) {
    Vector2 c[4], uv[4];
    RectCorners(x, y, w, h, c);
    RectUvs({0, 0, 1, 1}, uv);
    Push(renderer_.whiteTexture_, c, uv, color);
}

void Draw2D::Image(const ImagePtr& image, float x, float y, float w, float h, Color tint, Vector4 uv) {
    Vector2 c[4], u[4];
    RectCorners(x, y, w, h, c);
    RectUvs(uv, u);
    // A null image still draws, as a plain rectangle in the tint colour.
    Push(image ? renderer_.TextureFor(image, false) : renderer_.whiteTexture_, c, u, tint);
}

void Draw2D::Image(const engine::Image& image, float x, float y, float w, float h, Color tint, Vector4 uv) {
    Vector2 c[4], u[4];
    RectCorners(x, y, w, h, c);
    RectUvs(uv, u);
    Push(renderer_.TextureFor(image, false), c, u, tint);
}

void Draw2D::Texture(const std::shared_ptr<RenderTexture>& texture, float x, float y, float w, float h,
                     Color tint, Vector4 uv) {
    if (!texture) return;
    unsigned t = renderer_.TextureFor(*texture);
    // Zero is no texture in OpenGL, so nothing is drawn.
    if (!t) return;
    Vector2 c[4], u[4];
    // A full uv of {0, 0, 1, 1} turns into {0, 1, 1, -1}, so the top corners read v = 1 and the
    // bottom ones v = 0.
    RectCorners(x, y, w, h, c);
    // Render textures hold their bottom row first.
    RectUvs({uv.x, 1.0f - uv.y, uv.z, -uv.w}, u);
    Push(t, c, u, tint);
}

void Draw2D::TextureQuad(const std::shared_ptr<RenderTexture>& texture, const Vector2 corners[4],
                         const Vector2 uvs[4], Color color) {
    if (!texture) return;
    unsigned t = renderer_.TextureFor(*texture);
    if (!t) return;
    // Flipped corner by corner, because the caller's coordinates need not form a rectangle.
    Vector2 flipped[4];
    for (int i = 0; i < 4; ++i) flipped[i] = {uvs[i].x, 1.0f - uvs[i].y};  // bottom row first
    Push(t, corners, flipped, color);
}

void Draw2D::RotatedImage(const ImagePtr& image, float x, float y, float w, float h, float degrees,
                          Vector2 pivot, Color tint, Vector4 uv) {
    Vector2 c[4], u[4];
    RectCorners(x, y, w, h, c);
    RectUvs(uv, u);
    // The pivot is a fraction of the size: (0.5, 0.5) turns the picture about its centre. With y
    // pointing down, positive degrees turn it clockwise.
    const Vector2 p{x + w * pivot.x, y + h * pivot.y};
    const float a = degrees * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
    for (Vector2& v : c) {
        Vector2 d = v - p;
        v = {p.x + d.x * cs - d.y * sn, p.y + d.x * sn + d.y * cs};
    }
    Push(image ? renderer_.TextureFor(image, false) : renderer_.whiteTexture_, c, u, tint);
}

void Draw2D::Quad(const engine::Image* image, const Vector2 corners[4], const Vector2 uvs[4], Color color) {
    Push(image ? renderer_.TextureFor(*image, false) : renderer_.whiteTexture_, corners, uvs, color);
}

// Replaces the previous clip instead of intersecting with it, and affects only quads added
// afterwards.
void Draw2D::SetClip(float x, float y, float w, float h) {
    clip_ = true;
    clipRect_[0] = static_cast<int>(std::floor(x));
    // glScissor counts from the bottom-left: in a height of 600, y = 100 with h = 50 starts at
    // 450.
    clipRect_[1] = static_cast<int>(std::floor(height_ - (y + h)));
    // glScissor rejects negative sizes, so they become 0, which hides everything.
    clipRect_[2] = std::max(0, static_cast<int>(std::ceil(w)));
    clipRect_[3] = std::max(0, static_cast<int>(std::ceil(h)));
}

void Draw2D::ClearClip() {
    clip_ = false;
}

void Draw2D::InvalidateImage(const engine::Image* image) {
    renderer_.InvalidateImage(image);
}

void Draw2D::Flush() {
    if (batches_.empty()) return;
    GlRenderer& rs = renderer_;
    glBindVertexArray(rs.uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, rs.uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), GL_STREAM_DRAW);
    gl::Program& p = rs.programs_->ui;
    p.Use();
    p.Set("uScreen", Vector2{static_cast<float>(width_), static_cast<float>(height_)});
    p.Set("uTex", 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that coverage adds up: 0.5 over 0.5 gives 0.75, where
    // the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, rs.samplerClamp_);
    for (const Batch& b : batches_) {
        // Scissor state persists between draws, so each batch sets or disables it.
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clipRect[0], b.clipRect[1], b.clipRect[2], b.clipRect[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++drawCalls_;
    }
    // glClear also obeys the scissor, so leaving it on would cut later clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Emptying both lists lets more quads be added and flushed in the same frame, while drawCalls_
    // keeps counting until BeginFrame.
    vertices_.clear();
    batches_.clear();
}

}  // namespace engine::render
