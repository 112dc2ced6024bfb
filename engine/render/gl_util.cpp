/*
 * Owns shader programs and offscreen framebuffers, and keeps their GL names from being deleted in
 * the wrong context. BeginContext starts a new generation, Program and Target stamp themselves
 * with it when they make objects, and their cleanup checks that stamp through ContextAlive before
 * it touches GL. A Program is built, put in use and then given uniforms. A Target is ensured,
 * drawn through drawFbo, resolved and then sampled as a texture.
 */
#include "engine/render/gl_util.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/window/window.h"

namespace engine::render::gl {

namespace {
// The first BeginContext makes this 1, so the default stamp of 0 in an unbuilt Program or Target
// never matches a live context.
uint64_t g_generation = 0;
bool g_alive = false;

// On failure the shader object is already deleted and the driver's log is in `error`, so a caller
// that gets 0 has nothing to free.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

uint64_t ContextGeneration() {
    return g_generation;
}
// A context also dies with its window, whether or not the renderer has gone yet (render textures
// held by scene cameras are often released after the window has closed).
bool ContextAlive(uint64_t generation) {
    // GL names can repeat between contexts. A target stamped 1 fails here once a second
    // BeginContext has made the generation 2, so its old names cannot delete new objects with the
    // same numbers.
    return g_alive && generation == g_generation && Window::Current() != nullptr;
}
void BeginContext() {
    ++g_generation;
    g_alive = true;
}
void EndContext() {
    g_alive = false;
}

Program::~Program() {
    if (id_ && ContextAlive(generation_)) glDeleteProgram(id_);
}

// The members change only after a successful link; a failed Build leaves the id, stamp and
// location cache as they were.
bool Program::Build(std::string_view vertex, std::string_view fragment, bool gles, std::string& error) {
    // The #version line has to come first in the source, so the shader text passed in must not
    // carry its own.
    std::string head =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, head + std::string(vertex), error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + std::string(fragment), error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with the program, so
    // neither outcome of the link needs further shader cleanup.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return false;
    }
    id_ = p;
    generation_ = ContextGeneration();
    // Locations belong to one linked program; numbers kept from an earlier link could name other
    // uniforms.
    locations_.clear();
    return true;
}

// A name the program lacks is cached too, as -1, which glUniform calls ignore. The Set overloads
// write to the program in use, so call Use first.
GLint Program::Loc(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, name);
    locations_.emplace(name, l);
    return l;
}

bool Target::Ensure(int width, int height, int samples, bool hdr, bool depth) {
    // Clamped before the comparison, so a repeated 0x0 request matches the stored 1x1 and makes
    // nothing new.
    width = std::max(1, width);
    height = std::max(1, height);
    if (fbo_ && ContextAlive(generation_) && width == width_ && height == height_ && samples == samples_ &&
        hdr == hdr_ && depth == depth_)
        return true;
    // Must run before generation_ is overwritten: Release uses the old stamp to decide whether the
    // old names may be deleted.
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;
    hdr_ = hdr;
    depth_ = depth;
    generation_ = ContextGeneration();
    const GLenum internal = hdr ? GL_RGBA16F : GL_RGBA8;

    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA,
                 hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and the default minifying filter expects mipmaps, so without these
    // settings the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    // With samples above 0 the depth test happens in the multisampled framebuffer, so this one
    // carries colour only.
    if (depth && samples == 0) {
        glGenRenderbuffers(1, &depthRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        // Same format and size as the colour texture, as the resolving blit needs.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        if (depth) {
            glGenRenderbuffers(1, &msDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Whenever objects were remade, framebuffer 0 is left bound, so bind the target again before
    // drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        LogWarning("render target " + std::to_string(width) + "x" + std::to_string(height) + " (" +
                   std::to_string(samples) + " samples" + (hdr ? ", HDR" : "") + ") is not supported");
        // Zeroes fbo_, so valid() turns false and the next Ensure tries again from the start.
        Release();
        return false;
    }
    return true;
}

// Names from a dead context are just forgotten. Zero names are skipped, so a second call, or one
// on an empty target, does nothing.
void Target::Release() {
    if (ContextAlive(generation_)) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
        if (color_) glDeleteTextures(1, &color_);
        GLuint rbs[3] = {depthRb_, msColor_, msDepth_};
        for (GLuint rb : rbs)
            if (rb) glDeleteRenderbuffers(1, &rb);
    }
    fbo_ = color_ = depthRb_ = msFbo_ = msColor_ = msDepth_ = 0;
    width_ = height_ = 0;
}

void Target::Resolve() const {
    if (!msFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // Source and destination rectangles are equal because a multisampled blit cannot scale. Depth
    // is not copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Image ReadFramebuffer(GLuint fbo, int width, int height, bool opaque) {
    Image img(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    // Rows must arrive without padding: at an alignment of 8, three RGBA pixels (12 bytes) would
    // take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL returns the bottom row first.
    img.FlipVertical();
    if (opaque)
        for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

}  // namespace engine::render::gl
