#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/render_internal.h"
#include "engine/render/shaders.h"
#include "engine/window/quality.h"
#include "engine/window/window.h"

namespace engine::render {

namespace {

RenderSystem* g_current = nullptr;

constexpr int kMeshInstanceFloats = 20;    // model matrix, colour
constexpr int kSpriteInstanceFloats = 24;  // model matrix, colour, picture rectangle
constexpr GLuint kInstanceLocation = 4;

struct MeshVertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

float MaxScale(const Matrix4x4& m) {
    float sx = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0) + m.at(2, 0) * m.at(2, 0));
    float sy = std::sqrt(m.at(0, 1) * m.at(0, 1) + m.at(1, 1) * m.at(1, 1) + m.at(2, 1) * m.at(2, 1));
    float sz = std::sqrt(m.at(0, 2) * m.at(0, 2) + m.at(1, 2) * m.at(1, 2) + m.at(2, 2) * m.at(2, 2));
    return std::max(sx, std::max(sy, sz));
}

void AppendInstance(std::vector<float>& out, const Matrix4x4& m, const Color& c) {
    out.insert(out.end(), m.m, m.m + 16);
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

// Points the per-instance attributes of the bound VAO at `firstFloat` of the instance buffer.
void PointInstances(GLuint vbo, size_t firstFloat, int floatsPerInstance, int vec4Count) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = floatsPerInstance * sizeof(float);
    for (int i = 0; i < vec4Count; ++i) {
        GLuint loc = kInstanceLocation + i;
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>((firstFloat + i * 4) * sizeof(float)));
        glVertexAttribDivisor(loc, 1);
    }
}

void SetBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

}  // namespace

struct RenderSystem::GpuMesh {
    std::weak_ptr<const MeshData> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Vector3 center;
    float radius = 0;
    uint64_t generation = 0;
    ~GpuMesh() {
        if (!gl::ContextAlive(generation)) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

struct RenderSystem::TextureEntry {
    std::weak_ptr<const Image> source;
    bool weak = false;
    GLuint texture = 0;
    int width = 0, height = 0;
    uint64_t generation = 0;
    ~TextureEntry() {
        if (texture && gl::ContextAlive(generation)) glDeleteTextures(1, &texture);
    }
};

struct RenderSystem::DrawItem {
    const GameObject* object;
    Matrix4x4 model;
    Color color;
    const Material* material;
    GpuMesh* mesh;
    int layer;
    Vector3 center;
    float radius;
    float sortDepth;
};

struct RenderSystem::Batch {
    const Material* material;
    GpuMesh* mesh;
    size_t firstFloat;
    int count;
    float nearest;
};

struct RenderSystem::CameraView {
    Camera* camera;
    Matrix4x4 view, proj, viewProj;
    Vector3 position;
    Vector3 forward;
    Quaternion rotation;
    Vector4 planes[6];

    bool Visible(const Vector3& c, float r) const {
        for (const Vector4& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
        return true;
    }
};

RenderSystem* RenderSystem::Current() { return g_current; }

bool RenderSystem::windowOpen() const {
    return Window::Current() && Window::Current()->serial() == windowSerial_;
}

RenderSystem::RenderSystem(Window& window)
    : window_(window), windowSerial_(window.serial()), draw2D_(new Draw2D(*this)) {
    gl::BeginContext();
    g_current = this;
    gles_ = window.isGLES();
    programs_ = std::make_unique<Programs>();
    world_ = std::make_unique<gl::Target>();
    frame_ = std::make_unique<gl::Target>();
    ok_ = BuildPrograms();
    if (!ok_) return;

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
    const GLsizei uiStride = sizeof(float) * 4 + 4;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, uiStride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenTextures(1, &curvesTexture_);
    glBindTexture(GL_TEXTURE_2D, curvesTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);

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

RenderSystem::~RenderSystem() {
    // Closed window, lost context: nothing to delete through GL.
    if (!windowOpen()) {
        gl::EndContext();
        ok_ = false;
    }
    meshes_.clear();
    textures_.clear();
    world_.reset();
    frame_.reset();
    scratch_.clear();
    programs_.reset();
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
    if (g_current == this) g_current = nullptr;
}

bool RenderSystem::BuildPrograms() {
    struct Source {
        gl::Program* program;
        const char* vs;
        const char* fs;
        const char* label;
    };
    Programs& p = *programs_;
    const Source sources[] = {
        {&p.mesh, shaders::kMeshVS, shaders::kMeshFS, "mesh"},
        {&p.sprite, shaders::kSpriteVS, shaders::kSpriteFS, "sprite"},
        {&p.sky, shaders::kFullscreenVS, shaders::kSkyFS, "sky"},
        {&p.blit, shaders::kFullscreenVS, shaders::kBlitFS, "blit"},
        {&p.effects, shaders::kFullscreenVS, shaders::kEffectsFS, "image effects"},
        {&p.bright, shaders::kFullscreenVS, shaders::kBrightFS, "bloom threshold"},
        {&p.blur, shaders::kFullscreenVS, shaders::kBlurFS, "blur"},
        {&p.ui, shaders::k2DVS, shaders::k2DFS, "interface"},
    };
    for (const Source& s : sources) {
        std::string error;
        if (!s.program->Build(s.vs, s.fs, gles_, error)) {
            LogError(std::string("renderer: cannot build the ") + s.label + " shader: " + error);
            return false;
        }
    }
    return true;
}

int RenderSystem::AddOverlay(std::function<void(int, int)> draw, int order) {
    int id = nextOverlayId_++;
    overlays_.push_back({id, order, std::move(draw)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

// GPU copies

RenderSystem::GpuMesh* RenderSystem::MeshFor(const MeshPtr& mesh) {
    if (!mesh || mesh->empty()) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        if (!it->second->source.expired()) return it->second.get();
        meshes_.erase(it);  // an earlier mesh lived at this address
    }
    const MeshData& m = *mesh;
    std::vector<MeshVertex> vertices(m.positions.size());
    MeshData withNormals;
    const std::vector<Vector3>* normals = &m.normals;
    if (m.normals.size() != m.positions.size()) {
        withNormals.positions = m.positions;
        withNormals.indices = m.indices;
        withNormals.RecalculateNormals();
        normals = &withNormals.normals;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vector3& p = m.positions[i];
        const Vector3& n = (*normals)[i];
        Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
    }
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    for (uint32_t i : m.indices)
        if (i < m.positions.size()) indices.push_back(i);
    indices.resize(indices.size() / 3 * 3);

    auto g = std::make_unique<GpuMesh>();
    g->source = mesh;
    g->generation = gl::ContextGeneration();
    g->indexCount = static_cast<GLsizei>(indices.size());
    Vector3 mn, mx;
    m.Bounds(mn, mx);
    g->center = (mn + mx) * 0.5f;
    g->radius = (mx - mn).magnitude() * 0.5f;

    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenBuffers(1, &g->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}
}  // namespace

unsigned RenderSystem::TextureFor(const Image& image, bool) {
    if (!ok_ || image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4)
        return whiteTexture_;
    auto it = textures_.find(&image);
    if (it != textures_.end() && it->second->width == image.width && it->second->height == image.height &&
        !(it->second->weak && it->second->source.expired()))
        return it->second->texture;
    auto e = std::make_unique<TextureEntry>();
    e->texture = UploadImage(image);
    e->width = image.width;
    e->height = image.height;
    e->generation = gl::ContextGeneration();
    GLuint t = e->texture;
    textures_[&image] = std::move(e);
    return t;
}

unsigned RenderSystem::TextureFor(const ImagePtr& image, bool allowMipmaps) {
    if (!image) return whiteTexture_;
    auto it = textures_.find(image.get());
    if (it != textures_.end() && it->second->weak && !it->second->source.expired() &&
        it->second->width == image->width && it->second->height == image->height)
        return it->second->texture;
    GLuint t = TextureFor(*image, allowMipmaps);
    if (t != whiteTexture_) {
        auto& e = textures_[image.get()];
        e->weak = true;
        e->source = image;
    }
    return t;
}

unsigned RenderSystem::TextureFor(RenderTexture& texture) {
    auto* g = texture.gpu();
    if (!g || !g->drawn || !g->target.valid()) return 0;
    return g->target.texture();
}

void RenderSystem::InvalidateImage(const Image* image) { textures_.erase(image); }

void RenderSystem::ReleaseExpired() {
    std::erase_if(meshes_, [](const auto& kv) { return kv.second->source.expired(); });
    std::erase_if(textures_, [](const auto& kv) { return kv.second->weak && kv.second->source.expired(); });
}

gl::Target& RenderSystem::Scratch(int index, int width, int height, bool hdr) {
    while (static_cast<int>(scratch_.size()) <= index) scratch_.push_back(std::make_unique<gl::Target>());
    scratch_[index]->Ensure(width, height, 0, hdr, false);
    return *scratch_[index];
}

// Frame

void RenderSystem::CollectItems() {
    items_.clear();
    for (MeshRenderer* r : RenderLists::Get().renderers) {
        MeshFilter* mf = r->GetComponent<MeshFilter>();
        if (!mf) continue;
        GpuMesh* mesh = MeshFor(mf->mesh());
        if (!mesh) continue;
        const Material* mat = r->sharedMaterial().get();
        DrawItem item;
        item.object = r->gameObject();
        item.model = r->transform()->localToWorldMatrix();
        item.color = mat->color * r->tint();
        item.material = mat;
        item.mesh = mesh;
        item.layer = r->gameObject()->layer();
        item.center = item.model.MultiplyPoint3x4(mesh->center);
        item.radius = mesh->radius * MaxScale(item.model);
        item.sortDepth = 0;
        items_.push_back(item);
    }
}

bool RenderSystem::HasActiveEffects(const Camera& camera) const {
    if (!QualitySettings::current().imageEffects) return false;
    for (ImageEffect* e : camera.gameObject()->GetComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) return true;
    return false;
}

void RenderSystem::NoteSeen(const std::vector<const DrawItem*>& drawn) {
    for (const DrawItem* item : drawn)
        for (const Transform* t = item->object->transform(); t; t = t->parent())
            if (!seen_.insert(t->gameObject()).second) break;  // its parents are in already
}

bool SeenLastFrame(const GameObject* root) {
    RenderSystem* r = RenderSystem::Current();
    return r && r->seen_.count(root) > 0;
}

void RenderSystem::Render() {
    stats_ = {};
    if (!windowOpen()) return;
    ++frames_;
    seen_.clear();
    const int drawW = window_.drawableWidth(), drawH = window_.drawableHeight();
    const int renderW = std::max(1, window_.renderWidth()), renderH = std::max(1, window_.renderHeight());
    if (!ok_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawW, drawH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (frames_ % 120 == 0) ReleaseExpired();
    const Quality& quality = QualitySettings::current();

    const bool frameOffscreen = keepLastFrame_ || renderW != drawW || renderH != drawH;
    if (frameOffscreen && !frame_->Ensure(renderW, renderH, 0, false, true)) return;
    const GLuint frameFbo = frameOffscreen ? frame_->fbo() : 0;
    lastFrameOffscreen_ = frameOffscreen;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    CollectItems();
    std::vector<Camera*> cameras = Camera::allCameras();
    bool screenCameras = false, screenEffects = false, hdr = false;
    for (Camera* c : cameras) {
        if (c->targetTexture) continue;
        screenCameras = true;
        if (HasActiveEffects(*c)) screenEffects = true;
        hdr |= c->allowHDR;
    }
    hdr = hdr && (!gles_ || epoxy_has_gl_extension("GL_EXT_color_buffer_float"));
    const float scale = Mathf::Clamp(quality.renderScale, 0.1f, 1.0f);
    int samples = quality.msaaSamples;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, static_cast<int>(maxSamples));
    }
    bool worldOffscreen = screenCameras && (scale < 1.0f || samples > 0 || screenEffects || hdr);
    if (worldOffscreen) {
        int ww = std::max(1, static_cast<int>(std::lround(renderW * scale)));
        int wh = std::max(1, static_cast<int>(std::lround(renderH * scale)));
        if (!world_->Ensure(ww, wh, samples, hdr, true) && !world_->Ensure(ww, wh, 0, false, true))
            worldOffscreen = false;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, renderW, renderH);
    if (!screenCameras) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const Camera* lastScreenCamera = nullptr;
    for (Camera* c : cameras)
        if (!c->targetTexture) lastScreenCamera = c;
    bool worldComposited = false;
    for (Camera* camera : cameras) {
        if (camera->targetTexture) {
            RenderTexture& rt = *camera->targetTexture;
            if (!rt.gpu()) {
                rt.SetGpu(std::unique_ptr<RenderTexture::Gpu, void (*)(RenderTexture::Gpu*)>(
                    new RenderTexture::Gpu, [](RenderTexture::Gpu* g) { delete g; }));
            }
            auto* g = rt.gpu();
            if (!g->target.Ensure(rt.width(), rt.height(), 0, false, true)) continue;
            DrawCamera(*camera, g->target.fbo(), rt.width(), rt.height());
            g->drawn = true;
        } else if (worldOffscreen) {
            DrawCamera(*camera, world_->drawFbo(), world_->width(), world_->height());
            if (HasActiveEffects(*camera)) {
                const bool last = camera == lastScreenCamera;
                ApplyEffects(*camera, *world_, last, frameFbo, renderW, renderH);
                worldComposited = last;
            }
        } else {
            DrawCamera(*camera, frameFbo, renderW, renderH);
        }
        ++stats_.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);

    if (worldOffscreen && !worldComposited) {
        world_->Resolve();
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, renderW, renderH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        programs_->blit.Use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, world_->texture());
        glBindSampler(0, samplerClamp_);
        programs_->blit.Set("uTex", 0);
        DrawFullscreen(programs_->blit);
    }

    // Screen overlays and the interface, at the screen resolution.
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, renderW, renderH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    draw2D_->BeginFrame(renderW, renderH);
    DrawScreenOverlays(renderW, renderH);
    for (size_t i = 0; i < overlays_.size(); ++i) {
        auto draw = overlays_[i].draw;  // an overlay may add or remove overlays
        draw(renderW, renderH);
        draw2D_->Flush();
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, renderW, renderH);
    }
    stats_.drawCalls += draw2D_->drawCalls();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindSampler(0, 0);

    if (frameOffscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, renderW, renderH, 0, 0, drawW, drawH, GL_COLOR_BUFFER_BIT,
                          renderW == drawW && renderH == drawH ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
}

void RenderSystem::DrawFullscreen(gl::Program&) {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void RenderSystem::DrawCamera(Camera& camera, unsigned fbo, int targetW, int targetH) {
    const Vector4 r = camera.rect;
    int vx = static_cast<int>(std::lround(Mathf::Clamp01(r.x) * targetW));
    int vy = static_cast<int>(std::lround(Mathf::Clamp01(r.y) * targetH));
    int vw = static_cast<int>(std::lround(Mathf::Clamp01(r.z) * targetW));
    int vh = static_cast<int>(std::lround(Mathf::Clamp01(r.w) * targetH));
    vw = std::min(vw, targetW - vx);
    vh = std::min(vh, targetH - vy);
    if (vw <= 0 || vh <= 0) return;

    CameraView view;
    view.camera = &camera;
    Transform* t = camera.transform();
    view.position = t->position();
    view.rotation = t->rotation();
    view.forward = view.rotation * Vector3::forward();
    view.view = Matrix4x4::View(view.position, view.rotation);
    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    const float n = std::max(1e-4f, camera.nearClipPlane), f = std::max(n + 1e-3f, camera.farClipPlane);
    if (camera.orthographic) {
        const float h = camera.orthographicSize, w = h * aspect;
        view.proj = Matrix4x4::Ortho(-w, w, -h, h, n, f);
    } else {
        view.proj = Matrix4x4::Perspective(Mathf::Clamp(camera.fieldOfView, 0.01f, 179.0f), aspect, n, f);
    }
    view.viewProj = view.proj * view.view;
    const Matrix4x4& m = view.viewProj;
    auto row = [&](int i) { return Vector4{m.at(i, 0), m.at(i, 1), m.at(i, 2), m.at(i, 3)}; };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto plane = [](Vector4 a, Vector4 b, float s) {
        Vector4 p{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return len > 0 ? Vector4{p.x / len, p.y / len, p.z / len, p.w / len} : p;
    };
    view.planes[0] = plane(r3, r0, 1);
    view.planes[1] = plane(r3, r0, -1);
    view.planes[2] = plane(r3, r1, 1);
    view.planes[3] = plane(r3, r1, -1);
    view.planes[4] = plane(r3, r2, 1);
    view.planes[5] = plane(r3, r2, -1);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(view);
            break;
        case CameraClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    std::vector<const DrawItem*> opaque, transparent;
    for (DrawItem& item : items_) {
        if (!camera.DrawsLayer(item.layer)) continue;
        if (!view.Visible(item.center, item.radius)) {
            ++stats_.culled;
            continue;
        }
        item.sortDepth = Vector3::Dot(item.center - view.position, view.forward);
        if (item.material->transparent()) {
            transparent.push_back(&item);
        } else {
            opaque.push_back(&item);
        }
    }
    NoteSeen(opaque);
    NoteSeen(transparent);

    // Per-camera lighting.
    Programs& p = *programs_;
    p.mesh.Use();
    p.mesh.Set("uViewProj", view.viewProj);
    p.mesh.Set("uCameraPos", view.position);
    p.mesh.SetRGB("uAmbient", RenderSettings::ambientLight);
    p.mesh.Set("uFog", Vector3{RenderSettings::fogStart, RenderSettings::fogEnd, RenderSettings::fog ? 1.0f : 0.0f});
    p.mesh.SetRGB("uFogColor", RenderSettings::fogColor);
    p.mesh.Set("uTex", 0);
    const Light* sun = nullptr;
    std::vector<const Light*> points;
    for (const Light* l : RenderLists::Get().lights) {
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->intensity > 0 && l->range > 0) {
            points.push_back(l);
        }
    }
    if (sun) {
        p.mesh.Set("uLightDir", sun->transform()->forward().normalized());
        p.mesh.SetRGB("uLightColor", sun->color * sun->intensity);
    } else {
        p.mesh.Set("uLightDir", Vector3{0, -1, 0});
        p.mesh.SetRGB("uLightColor", Color::black());
    }
    const int maxPoints = std::clamp(QualitySettings::current().maxPointLights, 0, Quality::kMaxPointLights);
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return (a->transform()->position() - view.position).sqrMagnitude() <
               (b->transform()->position() - view.position).sqrMagnitude();
    });
    int pointCount = 0;
    float pointPos[4 * Quality::kMaxPointLights] = {};
    float pointColor[3 * Quality::kMaxPointLights] = {};
    for (const Light* l : points) {
        if (pointCount >= maxPoints) break;
        Vector3 pos = l->transform()->position();
        float* pp = &pointPos[pointCount * 4];
        pp[0] = pos.x, pp[1] = pos.y, pp[2] = pos.z, pp[3] = l->range;
        float* pc = &pointColor[pointCount * 3];
        pc[0] = l->color.r * l->intensity, pc[1] = l->color.g * l->intensity, pc[2] = l->color.b * l->intensity;
        ++pointCount;
    }
    p.mesh.Set("uPointCount", pointCount);
    glUniform4fv(p.mesh.Loc("uPointPos"), Quality::kMaxPointLights, pointPos);
    glUniform3fv(p.mesh.Loc("uPointColor"), Quality::kMaxPointLights, pointColor);

    DrawMeshes(view, opaque, false);
    DrawMeshes(view, transparent, true);
    DrawSprites(view);
    SetBlend(BlendMode::Opaque);
    glDisable(GL_SCISSOR_TEST);
}

void RenderSystem::DrawSky(const CameraView& view) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    gl::Program& sky = programs_->sky;
    sky.Use();
    Matrix4x4 rotOnly = view.proj * Matrix4x4::Rotate(Quaternion::Inverse(view.rotation));
    sky.Set("uInvViewProj", rotOnly.inverse());
    sky.SetRGB("uTop", RenderSettings::skyTop);
    sky.SetRGB("uHorizon", RenderSettings::skyHorizon);
    sky.SetRGB("uGround", RenderSettings::skyGround);
    DrawFullscreen(sky);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void RenderSystem::SetMaterial(const Material& mat) {
    gl::Program& p = programs_->mesh;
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
    p.Set("uHasTex", tex ? 1 : 0);
    p.Set("uFlipV", flip ? 1.0f : 0.0f);
    p.Set("uUVTransform", Vector4{mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                                  mat.mainTextureOffset.y});
    p.SetRGB("uEmission", mat.emission);
    p.Set("uUnlit", mat.unlit ? 1 : 0);
    p.Set("uVertexColors", mat.useVertexColors ? 1.0f : 0.0f);
}

void RenderSystem::DrawMeshes(const CameraView&, std::vector<const DrawItem*>& items, bool transparent) {
    if (items.empty()) return;
    if (transparent) {
        std::stable_sort(items.begin(), items.end(),
                         [](const DrawItem* a, const DrawItem* b) { return a->sortDepth > b->sortDepth; });
    } else {
        std::sort(items.begin(), items.end(), [](const DrawItem* a, const DrawItem* b) {
            if (a->material != b->material) return a->material < b->material;
            if (a->mesh != b->mesh) return a->mesh < b->mesh;
            return a->sortDepth < b->sortDepth;
        });
    }
    instanceData_.clear();
    batches_.clear();
    for (const DrawItem* item : items) {
        if (batches_.empty() || batches_.back().material != item->material || batches_.back().mesh != item->mesh)
            batches_.push_back({item->material, item->mesh, instanceData_.size(), 0, item->sortDepth});
        AppendInstance(instanceData_, item->model, item->color);
        ++batches_.back().count;
    }
    // Opaque batches nearest first, instances inside them nearest first: the depth test then
    // throws away hidden pixels before they are shaded, which a software renderer feels most.
    if (!transparent)
        std::stable_sort(batches_.begin(), batches_.end(),
                         [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, instanceData_.size() * sizeof(float), instanceData_.data(), GL_STREAM_DRAW);

    programs_->mesh.Use();
    const Material* current = nullptr;
    for (const Batch& b : batches_) {
        if (b.material != current) {
            SetMaterial(*b.material);
            current = b.material;
        }
        glBindVertexArray(b.mesh->vao);
        PointInstances(instanceVbo_, b.firstFloat, kMeshInstanceFloats, 5);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats_.drawCalls;
        stats_.instances += b.count;
    }
    glBindVertexArray(0);
}

void RenderSystem::DrawSprites(const CameraView& view) {
    struct SpriteItem {
        const SpriteBase* sprite;
        Matrix4x4 model;
        float depth;
    };
    std::vector<SpriteItem> list;
    for (const SpriteBase* s : RenderLists::Get().sprites) {
        if (!view.camera->DrawsLayer(s->gameObject()->layer()) || s->color.a <= 0.0f) continue;
        Transform* t = s->transform();
        Matrix4x4 model;
        Vector3 pos = t->position();
        if (s->facesCamera()) {
            const auto* b = static_cast<const Billboard*>(s);
            Vector3 ls = t->lossyScale();
            Quaternion rot = view.rotation * Quaternion::AngleAxis(b->rotation, Vector3::forward());
            model = Matrix4x4::TRS(pos, rot, {s->size.x * ls.x, s->size.y * ls.y, 1});
        } else {
            model = t->localToWorldMatrix() * Matrix4x4::Scale({s->size.x, s->size.y, 1});
        }
        float radius = 0.75f * MaxScale(model);
        if (!view.Visible(pos, radius)) continue;
        list.push_back({s, model, Vector3::Dot(pos - view.position, view.forward)});
    }
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(), [](const SpriteItem& a, const SpriteItem& b) { return a.depth > b.depth; });

    instanceData_.clear();
    struct SpriteBatch {
        const Image* image;
        ImagePtr imagePtr;
        BlendMode blend;
        size_t firstFloat;
        int count;
    };
    std::vector<SpriteBatch> batches;
    for (const SpriteItem& it : list) {
        const SpriteBase& s = *it.sprite;
        if (batches.empty() || batches.back().image != s.sprite.get() || batches.back().blend != s.blend)
            batches.push_back({s.sprite.get(), s.sprite, s.blend, instanceData_.size(), 0});
        AppendInstance(instanceData_, it.model, s.color);
        instanceData_.insert(instanceData_.end(), {s.uvRect.x, s.uvRect.y, s.uvRect.z, s.uvRect.w});
        ++batches.back().count;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, instanceData_.size() * sizeof(float), instanceData_.data(), GL_STREAM_DRAW);

    gl::Program& p = programs_->sprite;
    p.Use();
    p.Set("uViewProj", view.viewProj);
    p.Set("uTex", 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(quadVao_);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, samplerClamp_);
    for (const SpriteBatch& b : batches) {
        SetBlend(b.blend);
        GLuint tex = b.imagePtr ? TextureFor(b.imagePtr, false) : whiteTexture_;
        glBindTexture(GL_TEXTURE_2D, tex);
        p.Set("uHasTex", b.imagePtr ? 1 : 0);
        PointInstances(instanceVbo_, b.firstFloat, kSpriteInstanceFloats, 6);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, b.count);
        ++stats_.drawCalls;
        stats_.sprites += b.count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void RenderSystem::DrawScreenOverlays(int width, int height) {
    std::vector<ScreenOverlay*> list = RenderLists::Get().overlays;
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(), [](const ScreenOverlay* a, const ScreenOverlay* b) { return a->order < b->order; });
    for (ScreenOverlay* o : list) {
        if (o->color.a <= 0.0f) continue;
        if (o->sprite)
            draw2D_->Image(o->sprite, 0, 0, static_cast<float>(width), static_cast<float>(height), o->color);
        else
            draw2D_->Rect(0, 0, static_cast<float>(width), static_cast<float>(height), o->color);
    }
    draw2D_->Flush();
}

Image RenderSystem::ReadPixels() {
    if (!ok_ || !windowOpen()) return {};
    if (lastFrameOffscreen_ && frame_->valid()) return gl::ReadFramebuffer(frame_->fbo(), frame_->width(), frame_->height(), true);
    return gl::ReadFramebuffer(0, window_.drawableWidth(), window_.drawableHeight(), true);
}

bool SaveScreenshot(const std::string& path) {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) {
        LogError("no renderer: cannot write the screenshot " + path);
        return false;
    }
    Image img = rs->ReadPixels();
    if (img.empty()) {
        LogError("nothing drawn: cannot write the screenshot " + path);
        return false;
    }
    return img.SavePNG(path);
}

Image RenderTexture::ReadPixels() const {
    RenderSystem* rs = RenderSystem::Current();
    if (!rs || !rs->windowOpen() || !gpu_ || !gpu_->drawn || !gpu_->target.valid()) return {};
    return gl::ReadFramebuffer(gpu_->target.fbo(), gpu_->target.width(), gpu_->target.height(), false);
}

}  // namespace engine::render
