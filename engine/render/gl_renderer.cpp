/*
 * Draws a FrameDrawList with OpenGL or OpenGL ES and owns the GPU copies of the meshes and
 * pictures it needs. BeginFrame fixes the frame's sizes and targets in plan_ and targets_; once
 * the passes have been collected for those sizes, DrawFrame draws the cameras, composites an
 * offscreen world picture if there is one, adds overlays and copies an offscreen frame to the
 * window. GPU copies are made on first use and cached by the source's address, with weak pointers
 * to notice when that source has gone. GL state carries over from step to step, so the order of
 * the calls matters throughout.
 */
#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/shaders.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"

namespace engine::render {

namespace {

// 20 and 24 floats, that is five and six vec4 attributes, which must agree with the counts passed
// to PointInstances.
constexpr int kMeshInstanceFloats = sizeof(MeshInstance) / sizeof(float);
constexpr int kSpriteInstanceFloats = sizeof(SpriteInstance) / sizeof(float);
// Locations 0 to 3 belong to the mesh vertex, so instance data starts at 4: meshes use 4 to 8,
// sprites 4 to 9.
constexpr GLuint kInstanceLocation = 4;
// GPU copies whose source is gone are dropped this often (frames).
constexpr long kReleaseInterval = 120;

// The layout of the vertex buffer, 36 bytes per vertex. PointVertexAttributes describes the same
// fields to GL, so the two must change together.
struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// Clamps and rounds to the nearest byte, so 0.5 becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// Points the per-instance attributes of the bound VAO at `firstFloat` of the instance buffer.
void PointInstances(GLuint vbo, size_t firstFloat, int floatsPerInstance, int vec4Count) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = floatsPerInstance * sizeof(float);
    for (int i = 0; i < vec4Count; ++i) {
        GLuint loc = kInstanceLocation + i;
        glEnableVertexAttribArray(loc);
        // Moving the pointers selects where a group starts, since the draw calls used here take no
        // first instance. For a mesh group starting at instance 10, attribute 1 begins at float
        // 200 + 4, byte 816. The call also records the buffer bound above.
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>((firstFloat + i * 4) * sizeof(float)));
        // Advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

// Sets depth writing along with blending: blended surfaces are still tested against depth but do
// not write it, or they would hide what is drawn behind them later. The mask also governs glClear,
// so DrawCamera turns it back on before clearing.
void SetBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // The alpha channel has its own factors so that it accumulates coverage: 0.5 over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds light to the colour and leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

}  // namespace

// The buffers of one mesh. The weak source shows whether the mesh at the cached address is still
// the one uploaded, and the generation names the context that made the buffers.
struct GlRenderer::GpuMesh {
    std::weak_ptr<const MeshData> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t generation = 0;
    ~GpuMesh() {
        // After the context is gone, the same names could belong to objects of a newer one, so
        // nothing is deleted.
        if (!gl::ContextAlive(generation)) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct GlRenderer::TextureEntry {
    std::weak_ptr<const Image> source;
    // True when the picture came as a shared pointer, so its end can be noticed. Otherwise the
    // entry stays until InvalidateImage, a replacement or the renderer's end.
    bool weak = false;
    GLuint texture = 0;
    int width = 0, height = 0;
    uint64_t generation = 0;
    ~TextureEntry() {
        if (texture && gl::ContextAlive(generation)) glDeleteTextures(1, &texture);
    }
};

namespace {

// Mesa's llvmpipe and softpipe, and SwiftShader: every pixel is the CPU's, and multisampling
// doubles the frame's cost for edges a player hardly sees at this size.
bool IsSoftwareRasterizer(const char* renderer) {
    if (!renderer) return false;
    const std::string name = renderer;
    // Searched for inside the string, because drivers add details such as versions to the name.
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace

// Compares serial numbers and not addresses, so a new window at the old address is not taken for
// this one, and window_ is not touched after it may be gone.
bool GlRenderer::windowOpen() const {
    return Window::Current() && Window::Current()->serial() == windowSerial_;
}

// The context is begun before any GL object is made. If a shader fails to build, ok_ stays false
// and the buffers, textures and samplers are not created, which is why other methods check ok_.
GlRenderer::GlRenderer(Window& window)
    : window_(window), windowSerial_(window.serial()), draw2D_(new Draw2D(*this)) {
    gl::BeginContext();
    gles_ = window.isGLES();
    programs_ = std::make_unique<Programs>();
    worldTarget_ = std::make_unique<gl::Target>();
    frameTarget_ = std::make_unique<gl::Target>();
    ok_ = BuildPrograms();
    if (!ok_) return;
    softwareRasterizer_ = IsSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (softwareRasterizer_) LogDebug("renderer: a software rasterizer, drawing without multisampling");
    CreateBuffers();
    CreateTextures();
    CreateSamplers();
}

void GlRenderer::CreateBuffers() {
    // Has no attributes. A core profile needs some vertex array bound even for draws that read no
    // buffers, such as DrawFullscreen.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);

    // The sprite quad: four corners as a triangle strip.
    const float corners[8] = {-0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f};
    glGenVertexArrays(1, &quadVao_);
    glBindVertexArray(quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // Must match Draw2D::Vertex: four floats for position and UV, then four colour bytes, 20 in
    // all. The colour bytes are normalized to 0..1 for the shader.
    const GLsizei uiStride = sizeof(float) * 4 + 4;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, uiStride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

void GlRenderer::CreateTextures() {
    // Stands in where there is no picture: multiplying by white leaves the tint unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default filter expects mipmaps; without this limit, a texture with a single level would
    // count as incomplete whenever no sampler is bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenTextures(1, &curvesTexture_);
    glBindTexture(GL_TEXTURE_2D, curvesTexture_);
    // Reserves 256 texels, one for each entry of CurvesSettings::lookup, without giving them
    // values yet.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
}

void GlRenderer::CreateSamplers() {
    // A sampler overrides the texture's own settings, so one uploaded picture can repeat on a mesh
    // and be clamped on a sprite.
    auto makeSampler = [](GLuint& s, GLint wrap, GLint minFilter) {
        glGenSamplers(1, &s);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    };
    makeSampler(samplerRepeat_, GL_REPEAT, GL_LINEAR);
    makeSampler(samplerRepeatMip_, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR);
    makeSampler(samplerClamp_, GL_CLAMP_TO_EDGE, GL_LINEAR);
}

GlRenderer::~GlRenderer() {
    // Closed window, lost context: nothing to delete through GL.
    if (!windowOpen()) {
        // Ended before the caches are emptied, so the destructors of meshes and textures learn
        // from ContextAlive to make no GL calls.
        gl::EndContext();
        ok_ = false;
    }
    // With the window still open, these go while their context is alive and their GL names are
    // really deleted.
    meshes_.clear();
    textures_.clear();
    worldTarget_.reset();
    frameTarget_.reset();
    scratch_.clear();
    programs_.reset();
    // ok_ is also false when the shaders did not build, in which case these names were never
    // generated.
    if (ok_) {
        GLuint vaos[3] = {emptyVao_, quadVao_, uiVao_};
        glDeleteVertexArrays(3, vaos);
        GLuint buffers[3] = {instanceVbo_, quadVbo_, uiVbo_};
        glDeleteBuffers(3, buffers);
        GLuint textures[2] = {whiteTexture_, curvesTexture_};
        glDeleteTextures(2, textures);
        GLuint samplers[3] = {samplerRepeat_, samplerRepeatMip_, samplerClamp_};
        glDeleteSamplers(3, samplers);
    }
    // Render textures made under this context keep their names; they are remade on next use.
    gl::EndContext();
}

bool GlRenderer::BuildPrograms() {
    struct Source {
        gl::Program* program;
        const char* vs;
        const char* fs;
        const char* label;
    };
    Programs& p = *programs_;
    const Source sources[] = {
        {&p.sprite, shaders::kSpriteVS, shaders::kSpriteFS, "sprite"},
        {&p.sky, shaders::kSkyVS, shaders::kSkyFS, "sky"},
        {&p.blit, shaders::kFullscreenVS, shaders::kBlitFS, "blit"},
        {&p.effects, shaders::kFullscreenVS, shaders::kEffectsFS, "image effects"},
        {&p.bright, shaders::kFullscreenVS, shaders::kBrightFS, "bloom threshold"},
        {&p.blur, shaders::kFullscreenVS, shaders::kBlurFS, "blur"},
        {&p.ui, shaders::k2DVS, shaders::k2DFS, "interface"},
    };
    // Stops at the first failure and logs its label with the compiler's message; the constructor
    // then leaves the renderer unusable.
    for (const Source& s : sources) {
        std::string error;
        if (!s.program->Build(s.vs, s.fs, gles_, error)) {
            LogError(std::string("renderer: cannot build the ") + s.label + " shader: " + error);
            return false;
        }
    }
    // One program per combination of features, chosen at draw time by the bits MeshVariant
    // returns. The defines are put in front of the same fragment source.
    for (int variant = 0; variant < shaders::kMeshVariants; ++variant) {
        std::string error;
        const std::string fs = shaders::MeshVariantDefines(variant) + shaders::kMeshFS;
        if (!p.mesh[variant].Build(shaders::kMeshVS, fs, gles_, error)) {
            LogError("renderer: cannot build the mesh shader (" + shaders::MeshVariantDefines(variant) +
                     "): " + error);
            return false;
        }
    }
    return true;
}

// Keeps the overlays sorted, later additions after earlier ones of equal order. The returned id is
// what RemoveOverlay needs; removing an unknown id does nothing.
int GlRenderer::AddOverlay(std::function<void(int, int)> draw, int order) {
    int id = nextOverlayId_++;
    overlays_.push_back({id, order, std::move(draw)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void GlRenderer::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

// GPU copies

namespace {

std::vector<MeshVertex> Vertices(const MeshData& m) {
    MeshData withNormals;
    const std::vector<Vector3>* normals = &m.normals;
    // Normals that do not match the positions one for one are computed on a private copy, because
    // the mesh itself is const.
    if (m.normals.size() != m.positions.size()) {
        withNormals.positions = m.positions;
        withNormals.indices = m.indices;
        withNormals.RecalculateNormals();
        normals = &withNormals.normals;
    }
    std::vector<MeshVertex> vertices(m.positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vector3& p = m.positions[i];
        const Vector3& n = (*normals)[i];
        // Short or missing lists are filled up: UV (0, 0), and white, which leaves the material's
        // colour as it is.
        const Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
        const Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        vertices[i] = {{p.x, p.y, p.z},
                       {n.x, n.y, n.z},
                       {uv.x, uv.y},
                       {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
    }
    return vertices;
}

// The indices that name a vertex, cut to whole triangles.
std::vector<uint32_t> TriangleIndices(const MeshData& m) {
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    // An index beyond the last vertex would make the GPU read outside the buffer. With 3
    // positions, the indices 0, 1, 2, 7, 1 lose the 7, and the cut to whole triangles leaves 0, 1,
    // 2.
    for (uint32_t i : m.indices)
        if (i < m.positions.size()) indices.push_back(i);
    indices.resize(indices.size() / 3 * 3);
    return indices;
}

// Call with the mesh's vertex array and vertex buffer bound: the array records both the layout and
// the buffer.
void PointVertexAttributes() {
    const GLsizei stride = sizeof(MeshVertex);
    auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(MeshVertex, color)));
}

}  // namespace

// Uploads a mesh on first use and returns the cached copy afterwards, so later changes to a living
// mesh's vertices do not reach the GPU. The pointer holds until the entry is erased; missing and
// empty meshes give null.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const MeshPtr& mesh) {
    if (!mesh || mesh->empty()) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        if (!it->second->source.expired()) return it->second.get();
        meshes_.erase(it);  // an earlier mesh lived at this address
    }
    const std::vector<MeshVertex> vertices = Vertices(*mesh);
    const std::vector<uint32_t> indices = TriangleIndices(*mesh);
    auto g = std::make_unique<GpuMesh>();
    g->source = mesh;
    g->generation = gl::ContextGeneration();
    g->indexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenBuffers(1, &g->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g->ibo);
    // This binding is stored in the vertex array, so the array must still be bound here. Drawing
    // later needs only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    PointVertexAttributes();
    glBindVertexArray(0);

    GpuMesh* raw = g.get();
    meshes_[mesh.get()] = std::move(g);
    return raw;
}

namespace {
GLuint UploadImage(const Image& image) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The first row of pixels lands at v = 0, so pictures stored top to bottom have their top at v
    // = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // Made whatever the quality setting, so that the choice of sampler alone can turn mipmapping
    // on and off.
    glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}
}  // namespace

GLuint GlRenderer::TextureFor(const Image& image, bool) {
    // White is also the answer when the pixel array is too short for the stated size, which GL
    // would read past: 64 by 64 needs 16384 bytes.
    if (!ok_ || image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
        return whiteTexture_;
    auto it = textures_.find(&image);
    // Address and size identify a picture. New pixels at the same size go unnoticed until
    // InvalidateImage, and a weak entry whose source has gone belongs to an earlier picture at
    // this address.
    if (it != textures_.end() && it->second->width == image.width && it->second->height == image.height &&
        !(it->second->weak && it->second->source.expired()))
        return it->second->texture;
    auto e = std::make_unique<TextureEntry>();
    e->texture = UploadImage(image);
    e->width = image.width;
    e->height = image.height;
    e->generation = gl::ContextGeneration();
    GLuint t = e->texture;
    // Assigning over an old entry destroys it, which deletes its texture.
    textures_[&image] = std::move(e);
    return t;
}

GLuint GlRenderer::TextureFor(const ImagePtr& image, bool allowMipmaps) {
    if (!image) return whiteTexture_;
    auto it = textures_.find(image.get());
    // An entry made through the plain reference overload is not weak yet. It falls through to that
    // overload, which returns the cached texture, and is then marked weak below.
    if (it != textures_.end() && it->second->weak && !it->second->source.expired() &&
        it->second->width == image->width && it->second->height == image->height)
        return it->second->texture;
    GLuint t = TextureFor(*image, allowMipmaps);
    // White means nothing was uploaded, so there is no entry to tie to the picture.
    if (t != whiteTexture_) {
        auto& e = textures_[image.get()];
        e->weak = true;
        e->source = image;
    }
    return t;
}

GLuint GlRenderer::TextureFor(RenderTexture& texture) {
    auto* g = texture.gpu();
    // 0 until a camera has drawn into it, so that undefined contents are not shown; SetMaterial
    // puts white in its place.
    if (!g || !g->drawn || !g->target.valid()) return 0;
    return g->target.texture();
}

// Deletes the texture, and the next use uploads the pixels afresh. Unknown pictures are ignored.
void GlRenderer::InvalidateImage(const Image* image) {
    textures_.erase(image);
}

void GlRenderer::ReleaseExpired() {
    std::erase_if(meshes_, [](const auto& kv) { return kv.second->source.expired(); });
    // Only weak entries can be judged; a picture given by plain reference has no lifetime to
    // watch.
    std::erase_if(textures_, [](const auto& kv) { return kv.second->weak && kv.second->source.expired(); });
}

gl::Target& GlRenderer::Scratch(int index, int width, int height, bool hdr) {
    while (static_cast<int>(scratch_.size()) <= index) scratch_.push_back(std::make_unique<gl::Target>());
    // The targets are held by pointer, so references handed out earlier survive when the vector
    // grows.
    scratch_[index]->Ensure(width, height, 0, hdr, false);
    return *scratch_[index];
}

// Frame

void GlRenderer::ClearWindow() {
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window_.drawableWidth(), window_.drawableHeight());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Fixes the sizes and targets of the frame: first the frame itself, then the world picture, then
// one target per camera, each step reading the one before. False means the offscreen frame could
// not be made; the camera targets are not prepared then, so DrawFrame must not follow.
bool GlRenderer::BeginFrame(const FrameDrawList& list) {
    stats_ = {};
    if (++frames_ % kReleaseInterval == 0) ReleaseExpired();
    plan_ = {};
    plan_.drawWidth = window_.drawableWidth();
    plan_.drawHeight = window_.drawableHeight();
    plan_.renderWidth = std::max(1, window_.renderWidth());
    plan_.renderHeight = std::max(1, window_.renderHeight());
    // The frame needs its own picture when it must outlast presentation or when the render size
    // differs from the window's.
    plan_.frameOffscreen =
        keepLastFrame_ || plan_.renderWidth != plan_.drawWidth || plan_.renderHeight != plan_.drawHeight;
    if (plan_.frameOffscreen && !frameTarget_->Ensure(plan_.renderWidth, plan_.renderHeight, 0, false, true))
        return false;
    plan_.frameFbo = plan_.frameOffscreen ? frameTarget_->fbo() : 0;
    lastFrameOffscreen_ = plan_.frameOffscreen;
    PlanWorldTarget(list);
    PrepareCameraTargets(list);
    return true;
}

// The screen cameras draw into an offscreen world picture when it is scaled, multisampled, run
// through image effects or kept in HDR; it is composited into the frame afterwards.
void GlRenderer::PlanWorldTarget(const FrameDrawList& list) {
    bool screenEffects = false, hdr = false;
    for (const CameraPass& pass : list.cameras) {
        // Cameras with a render texture have their own target and do not affect how the screen is
        // drawn.
        if (pass.target) continue;
        plan_.screenCameras = true;
        screenEffects |= pass.effects.any();
        hdr |= pass.allowHDR;
    }
    // OpenGL ES needs this extension to render into floating-point textures.
    hdr = hdr && (!gles_ || epoxy_has_gl_extension("GL_EXT_color_buffer_float"));
    const Quality& quality = QualitySettings::current();
    const float scale = Mathf::Clamp(quality.renderScale, 0.1f, 1.0f);
    int samples = softwareRasterizer_ ? 0 : quality.msaaSamples;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, static_cast<int>(maxSamples));
    }
    plan_.worldOffscreen = plan_.screenCameras && (scale < 1.0f || samples > 0 || screenEffects || hdr);
    if (!plan_.worldOffscreen) return;
    // Scales on top of the render size: 1280 by 720 at 0.75 gives 960 by 540.
    const int ww = std::max(1, static_cast<int>(std::lround(plan_.renderWidth * scale)));
    const int wh = std::max(1, static_cast<int>(std::lround(plan_.renderHeight * scale)));
    // The second attempt gives up multisampling and HDR. If that fails too, the cameras draw
    // straight into the frame and DrawCameras runs no image effects.
    if (!worldTarget_->Ensure(ww, wh, samples, hdr, true) && !worldTarget_->Ensure(ww, wh, 0, false, true))
        plan_.worldOffscreen = false;
}

void GlRenderer::PrepareCameraTargets(const FrameDrawList& list) {
    targets_.assign(list.cameras.size(), {});
    for (size_t i = 0; i < list.cameras.size(); ++i) {
        const CameraPass& pass = list.cameras[i];
        CameraTarget& t = targets_[i];
        if (pass.target) {
            RenderTexture& rt = *pass.target;
            // The GPU side of a render texture is created the first time a camera draws into it.
            if (!rt.gpu()) {
                rt.SetGpu(std::unique_ptr<RenderTexture::Gpu, void (*)(RenderTexture::Gpu*)>(
                    new RenderTexture::Gpu, [](RenderTexture::Gpu* g) { delete g; }));
            }
            gl::Target& target = rt.gpu()->target;
            // The entry keeps its default state, and DrawCameras skips cameras whose target is not
            // ready.
            if (!target.Ensure(rt.width(), rt.height(), 0, false, true)) continue;
            t = {true, target.fbo(), rt.width(), rt.height()};
        } else if (plan_.worldOffscreen) {
            t = {true, worldTarget_->drawFbo(), worldTarget_->width(), worldTarget_->height()};
        } else {
            t = {true, plan_.frameFbo, plan_.renderWidth, plan_.renderHeight};
        }
    }
}

void GlRenderer::DrawFrame(const FrameDrawList& list) {
    SetFrameState();
    glBindFramebuffer(GL_FRAMEBUFFER, plan_.frameFbo);
    glViewport(0, 0, plan_.renderWidth, plan_.renderHeight);
    // With no screen camera, nothing else would clear the last frame's picture.
    if (!plan_.screenCameras) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawCameras(list);
    DrawOverlays(list);
    PresentOffscreenFrame();
}

// Brings back the state the cameras start from, whatever ran since the last frame. Clockwise
// triangles are front faces, and LEQUAL lets the sky pass at the far plane's own depth.
void GlRenderer::SetFrameState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::DrawCameras(const FrameDrawList& list) {
    // The camera count stands for none, an index the loop below never reaches.
    size_t lastScreenCamera = list.cameras.size();
    for (size_t i = 0; i < list.cameras.size(); ++i)
        if (!list.cameras[i].target) lastScreenCamera = i;
    bool worldComposited = false;
    for (size_t i = 0; i < list.cameras.size(); ++i) {
        if (!targets_[i].ready) continue;
        const CameraPass& pass = list.cameras[i];
        DrawCamera(pass, list.environment, targets_[i].fbo);
        // A software rasterizer starts on this camera's pixels while the next camera's calls are made.
        glFlush();
        if (pass.target) {
            // From here on TextureFor returns the picture, so a camera later in the same frame can
            // already show it.
            pass.target->gpu()->drawn = true;
        } else if (plan_.worldOffscreen && pass.effects.any()) {
            // Effects run right after their own camera, before the next screen camera draws over
            // the world picture. On the last one, ApplyEffects is told so, and the plain composite
            // below is left out.
            const bool last = i == lastScreenCamera;
            ApplyEffects(pass.effects, *worldTarget_, last);
            worldComposited = last;
        }
        ++stats_.cameras;
    }
    // Leftover scissoring or culling would cut into the full-screen draws that follow.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    if (plan_.worldOffscreen && !worldComposited) CompositeWorld();
}

void GlRenderer::CompositeWorld() {
    // Multisampled pixels must be resolved before the world picture is read as a texture.
    worldTarget_->Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, plan_.frameFbo);
    glViewport(0, 0, plan_.renderWidth, plan_.renderHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    programs_->blit.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, worldTarget_->texture());
    glBindSampler(0, samplerClamp_);
    programs_->blit.Set("uTex", 0);
    DrawFullscreen();
}

// Screen overlays and the interface, at the screen resolution.
void GlRenderer::DrawOverlays(const FrameDrawList& list) {
    const int w = plan_.renderWidth, h = plan_.renderHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, plan_.frameFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    draw2D_->BeginFrame(w, h);
    DrawScreenOverlays(list.screenOverlays);
    for (size_t i = 0; i < overlays_.size(); ++i) {
        auto draw = overlays_[i].draw;  // an overlay may add or remove overlays
        draw(w, h);
        // Sent after each overlay, so that its draws land below those of the next one and do not
        // mix with GL calls the next one makes itself.
        draw2D_->Flush();
        // An overlay may have bound a framebuffer of its own, so the frame is bound again for the
        // next.
        glBindFramebuffer(GL_FRAMEBUFFER, plan_.frameFbo);
        glViewport(0, 0, w, h);
    }
    stats_.drawCalls += draw2D_->drawCalls();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // A sampler left on the unit would override the settings of textures that other code draws
    // with.
    glBindSampler(0, 0);
}

void GlRenderer::DrawScreenOverlays(const std::vector<ScreenOverlayItem>& overlays) {
    if (overlays.empty()) return;
    const float w = static_cast<float>(plan_.renderWidth), h = static_cast<float>(plan_.renderHeight);
    for (const ScreenOverlayItem& o : overlays) {
        if (o.sprite)
            draw2D_->Image(o.sprite, 0, 0, w, h, o.color);
        else
            draw2D_->Rect(0, 0, w, h, o.color);
    }
    draw2D_->Flush();
}

void GlRenderer::PresentOffscreenFrame() {
    if (plan_.frameOffscreen) {
        const int rw = plan_.renderWidth, rh = plan_.renderHeight, dw = plan_.drawWidth,
                  dh = plan_.drawHeight;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, plan_.frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Equal sizes are copied pixel for pixel; only a real change of size is filtered.
        glBlitFramebuffer(0, 0, rw, rh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                          rw == dw && rh == dh ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

void GlRenderer::DrawFullscreen() {
    glBindVertexArray(emptyVao_);
    // No buffer feeds these three vertices, so the vertex shader has to place them by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// One camera

void GlRenderer::DrawCamera(const CameraPass& pass, const SkyAndFog& environment, GLuint fbo) {
    const Viewport& vp = pass.viewport;
    if (vp.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera covering half the
    // screen would wipe the other half too.
    glScissor(vp.x, vp.y, vp.width, vp.height);
    glEnable(GL_SCISSOR_TEST);
    // glClear leaves depth untouched while depth writing is off, so this must come before
    // ClearCamera.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    ClearCamera(pass);
    // A new number makes UseMeshVariant send the camera and lights again to each program this pass
    // uses.
    ++passSerial_;
    // One upload serves both the opaque and the transparent groups. DrawSprites refills the same
    // buffer, so it must come after both.
    if (!pass.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, pass.instances.size() * sizeof(MeshInstance), pass.instances.data(),
                     GL_STREAM_DRAW);
    }
    DrawMeshGroups(pass.opaque, pass, environment);
    // The sky comes after the opaque meshes, to shade only what they leave open, and before the
    // transparent ones, which blend over it.
    if (pass.clearFlags == CameraClearFlags::Skybox) DrawSky(pass.view, environment);
    DrawMeshGroups(pass.transparent, pass, environment);
    DrawSprites(pass);
    // Sprites may have left depth writing off; this turns it back on for whatever is drawn next.
    SetBlend(BlendMode::Opaque);
    glDisable(GL_SCISSOR_TEST);
}

// A skybox camera clears depth only: its sky fills what the opaque meshes leave (DrawSky).
void GlRenderer::ClearCamera(const CameraPass& pass) {
    switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor: {
            const Color& c = pass.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        // Draws over the colour and depth that are already in the target.
        case CameraClearFlags::Nothing:
            break;
    }
}

// On the far plane, where the depth test passes only the pixels no opaque mesh covers.
void GlRenderer::DrawSky(const CameraView& view, const SkyAndFog& environment) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetBlend(BlendMode::Opaque);
    gl::Program& sky = programs_->sky;
    sky.Use();
    // The camera's position is left out, so the sky turns with the camera but never comes closer.
    // The inverse leads from screen positions back to directions in the world.
    Matrix4x4 rotOnly = view.proj * Matrix4x4::Rotate(Quaternion::Inverse(view.rotation));
    sky.Set("uInvViewProj", rotOnly.inverse());
    sky.SetRGB("uTop", environment.skyTop);
    sky.SetRGB("uHorizon", environment.skyHorizon);
    sky.SetRGB("uGround", environment.skyGround);
    DrawFullscreen();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

int GlRenderer::MeshVariant(const Material& material, const CameraPass& pass, const SkyAndFog& environment) {
    int variant = 0;
    if (material.renderTexture || material.mainTexture) variant |= shaders::kMeshTextured;
    // Unlit materials return early and use neither the light nor the fog variants, which keeps the
    // number of program changes down.
    if (material.unlit) return variant | shaders::kMeshUnlit;
    if (pass.lights.pointCount > 0) variant |= shaders::kMeshPointLights;
    if (environment.fog) variant |= shaders::kMeshFog;
    return variant;
}

// Uses a variant, with the lights of this camera pass (given once per pass and variant).
gl::Program& GlRenderer::UseMeshVariant(int variant, const CameraPass& pass, const SkyAndFog& environment) {
    gl::Program& mesh = programs_->mesh[variant];
    mesh.Use();
    uint64_t& lit = programs_->meshPass[variant];
    // Uniforms stay with their program, so switching back to a variant within the same pass needs
    // no second upload.
    if (lit != passSerial_) {
        SetMeshLighting(mesh, pass, environment);
        lit = passSerial_;
    }
    return mesh;
}

void GlRenderer::SetMeshLighting(gl::Program& mesh, const CameraPass& pass, const SkyAndFog& environment) {
    const LightSetup& lights = pass.lights;
    mesh.Set("uViewProj", pass.view.viewProj);
    mesh.Set("uCameraPos", pass.view.position);
    mesh.SetRGB("uAmbient", environment.ambient);
    mesh.Set("uFog", Vector2{environment.fogStart, environment.fogEnd});
    mesh.SetRGB("uFogColor", environment.fogColor);
    mesh.Set("uTex", 0);
    mesh.Set("uLightDir", lights.sunDirection);
    mesh.SetRGB("uLightColor", lights.sunColor);
    mesh.Set("uPointCount", lights.pointCount);
    // Sends the whole arrays whatever the count; entries past uPointCount hold zeros from
    // LightSetup.
    glUniform4fv(mesh.Loc("uPointPos"), Quality::kMaxPointLights, &lights.pointPositions[0].x);
    glUniform3fv(mesh.Loc("uPointColor"), Quality::kMaxPointLights, &lights.pointColors[0].x);
}

void GlRenderer::DrawMeshGroups(const std::vector<MeshGroup>& groups, const CameraPass& pass,
                                const SkyAndFog& environment) {
    if (groups.empty()) return;
    const Material* current = nullptr;
    gl::Program* program = nullptr;
    int currentVariant = -1;
    for (const MeshGroup& g : groups) {
        const GpuMesh* mesh = MeshFor(g.mesh);
        if (!mesh) continue;
        const int variant = MeshVariant(*g.material, pass, environment);
        if (variant != currentVariant) {
            program = &UseMeshVariant(variant, pass, environment);
            currentVariant = variant;
            // Uniforms belong to the program, so the material must be set again even if it is the
            // same one as before.
            current = nullptr;  // the new program has none of the material's values yet
        }
        if (g.material != current) {
            SetMaterial(*program, *g.material);
            current = g.material;
        }
        glBindVertexArray(mesh->vao);
        // Set again for each group, because each mesh has its own vertex array and each group its
        // own start.
        PointInstances(instanceVbo_, g.first * kMeshInstanceFloats, kMeshInstanceFloats, 5);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, g.count);
        // A mesh of 36 indices drawn 10 times counts as 12 * 10 = 120 triangles.
        stats_.triangles += mesh->indexCount / 3 * g.count;
        ++stats_.drawCalls;
        stats_.instances += g.count;
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawSprites(const CameraPass& pass) {
    if (pass.sprites.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, pass.spriteInstances.size() * sizeof(SpriteInstance),
                 pass.spriteInstances.data(), GL_STREAM_DRAW);
    gl::Program& p = programs_->sprite;
    p.Use();
    p.Set("uViewProj", pass.view.viewProj);
    p.Set("uTex", 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls sprites slightly towards the camera in depth, so that one lying on a surface does not
    // flicker against it.
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(quadVao_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, samplerClamp_);
    for (const SpriteGroup& g : pass.sprites) {
        SetBlend(g.blend);
        glBindTexture(GL_TEXTURE_2D, g.image ? TextureFor(g.image, false) : whiteTexture_);
        p.Set("uHasTex", g.image ? 1 : 0);
        PointInstances(instanceVbo_, g.first * kSpriteInstanceFloats, kSpriteInstanceFloats, 6);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, g.count);
        ++stats_.drawCalls;
        stats_.sprites += g.count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlRenderer::SetMaterial(gl::Program& p, const Material& mat) {
    if (mat.doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    SetBlend(mat.blend);
    GLuint tex = 0;
    bool flip = false;
    GLuint sampler = QualitySettings::current().mipmaps ? samplerRepeatMip_ : samplerRepeat_;
    // A render texture takes precedence over a picture. GL stores its rows from the bottom up
    // while pictures go top to bottom, hence the flip, and it is sampled without mipmaps.
    if (mat.renderTexture) {
        tex = TextureFor(*mat.renderTexture);
        flip = true;
        sampler = samplerRepeat_;
    } else if (mat.mainTexture) {
        tex = TextureFor(mat.mainTexture, true);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    glBindSampler(0, sampler);
    p.Set("uFlipV", flip ? 1.0f : 0.0f);
    p.Set("uUVTransform", Vector4{mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                                  mat.mainTextureOffset.y});
    p.SetRGB("uEmission", mat.emission);
    p.Set("uVertexColors", mat.useVertexColors ? 1.0f : 0.0f);
}

// Returns an empty image once the window has closed or if the shaders did not build. An offscreen
// frame is read from its own target, which keeps its contents, while a window's back buffer is
// undefined after a swap.
Image GlRenderer::ReadPixels() {
    if (!ok_ || !windowOpen()) return {};
    if (lastFrameOffscreen_ && frameTarget_->valid())
        return gl::ReadFramebuffer(frameTarget_->fbo(), frameTarget_->width(), frameTarget_->height(), true);
    return gl::ReadFramebuffer(0, window_.drawableWidth(), window_.drawableHeight(), true);
}

}  // namespace engine::render
