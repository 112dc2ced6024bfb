#pragma once
// Small owners of GL objects used inside the renderer. Only engine/render includes this.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/render/resources.h"

namespace engine::render::gl {

// True while a RenderSystem holds the GL context; objects made under an earlier context are not
// deleted through a later one.
uint64_t ContextGeneration();
bool ContextAlive(uint64_t generation);
void BeginContext();
void EndContext();

class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles with "#version 330 core" on desktop GL or "#version 300 es" (plus precision
    // lines) on GLES. Returns false and fills `error` on failure.
    bool Build(std::string_view vertex, std::string_view fragment, bool gles, std::string& error);
    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    GLint Loc(const char* name);

    void Set(const char* name, int v) { glUniform1i(Loc(name), v); }
    void Set(const char* name, float v) { glUniform1f(Loc(name), v); }
    void Set(const char* name, Vector2 v) { glUniform2f(Loc(name), v.x, v.y); }
    void Set(const char* name, const Vector3& v) { glUniform3f(Loc(name), v.x, v.y, v.z); }
    void Set(const char* name, const Vector4& v) { glUniform4f(Loc(name), v.x, v.y, v.z, v.w); }
    void Set(const char* name, const Color& c) { glUniform4f(Loc(name), c.r, c.g, c.b, c.a); }
    void SetRGB(const char* name, const Color& c) { glUniform3f(Loc(name), c.r, c.g, c.b); }
    void Set(const char* name, const Matrix4x4& m) { glUniformMatrix4fv(Loc(name), 1, GL_FALSE, m.m); }

  private:
    GLuint id_ = 0;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

// A colour texture with depth, optionally drawn through a multisampled twin and resolved.
class Target {
  public:
    Target() = default;
    ~Target() { Release(); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // (Re)makes the objects when the size or format changes. Returns false when the driver
    // refuses the combination (the target is then unusable).
    bool Ensure(int width, int height, int samples, bool hdr, bool depth);
    void Release();
    bool valid() const { return fbo_ != 0 && ContextAlive(generation_); }
    // Where to draw, and the single-sample picture (after Resolve when multisampled).
    GLuint drawFbo() const { return msFbo_ ? msFbo_ : fbo_; }
    GLuint fbo() const { return fbo_; }
    GLuint texture() const { return color_; }
    void Resolve() const;
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    bool hdr() const { return hdr_; }

  private:
    int width_ = 0, height_ = 0, samples_ = 0;
    bool hdr_ = false, depth_ = false;
    GLuint fbo_ = 0, color_ = 0, depthRb_ = 0;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    uint64_t generation_ = 0;
};

// Reads a framebuffer (0: the window's back buffer) into an Image, rows top to bottom. `opaque`
// sets every alpha to 255 (screenshots).
Image ReadFramebuffer(GLuint fbo, int width, int height, bool opaque);

}  // namespace engine::render::gl

namespace engine::render {
// The GPU side of a RenderTexture.
struct RenderTexture::Gpu {
    gl::Target target;
    bool drawn = false;
};
}  // namespace engine::render
