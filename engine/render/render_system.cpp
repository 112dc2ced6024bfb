/*
 * Runs a frame in two halves: the builder gathers what the cameras see into list_, and GlRenderer
 * draws that list. Render alternates between them, because cameras can be collected only once the
 * GL side has sized their targets. Most other methods forward to GlRenderer, while the free
 * functions and RenderTexture::ReadPixels reach the renderer through the one registered last.
 */
#include "engine/render/render_system.h"

#include "engine/core/log.h"
#include "engine/render/gl_renderer.h"
#include "engine/window/quality.h"

namespace engine::render {

namespace {

RenderSystem* g_current = nullptr;

// Read again for each frame, so a quality change takes effect at the next Render.
DrawListSettings CurrentDrawListSettings() {
    const Quality& quality = QualitySettings::current();
    return {quality.imageEffects, quality.maxPointLights};
}

}  // namespace

RenderSystem* RenderSystem::Current() {
    return g_current;
}

RenderSystem::RenderSystem(Window& window) : gl_(std::make_unique<GlRenderer>(window)) {
    g_current = this;
}

RenderSystem::~RenderSystem() {
    // Done by hand so that the GL side goes before builder_ and list_; member order alone would
    // destroy it after them.
    gl_.reset();
    // If a newer RenderSystem has registered itself, it stays current.
    if (g_current == this) g_current = nullptr;
}

bool RenderSystem::ok() const {
    return gl_->ok();
}
bool RenderSystem::windowOpen() const {
    return gl_->windowOpen();
}

void RenderSystem::Render() {
    // Cleared first, so a frame that returns early reports zeros instead of the previous counts.
    stats_ = {};
    if (!windowOpen()) return;
    if (!gl_->ok()) {
        gl_->ClearWindow();
        return;
    }
    builder_.BeginFrame(CurrentDrawListSettings(), list_);
    if (!gl_->BeginFrame(list_)) return;
    CollectCameras();
    gl_->DrawFrame(list_);
    stats_ = gl_->stats();
    // Culling is counted during collection, so it has to be added after the GL counts overwrite
    // stats_.
    stats_.culled = list_.culled;
}

// Each camera is collected for the size of the target the GL side made for it.
void RenderSystem::CollectCameras() {
    const std::vector<GlRenderer::CameraTarget>& targets = gl_->targets();
    // Targets and cameras share an index; a camera whose target is not ready is not collected.
    for (size_t i = 0; i < list_.cameras.size(); ++i)
        if (targets[i].ready) builder_.CollectCamera(i, targets[i].width, targets[i].height, list_);
}

int RenderSystem::AddOverlay(std::function<void(int, int)> draw, int order) {
    return gl_->AddOverlay(std::move(draw), order);
}
void RenderSystem::RemoveOverlay(int id) {
    gl_->RemoveOverlay(id);
}
Draw2D& RenderSystem::draw2D() {
    return gl_->draw2D();
}

Image RenderSystem::ReadPixels() {
    return gl_->ReadPixels();
}
void RenderSystem::SetKeepLastFrame(bool keep) {
    gl_->SetKeepLastFrame(keep);
}

unsigned RenderSystem::TextureFor(const Image& image, bool allowMipmaps) {
    return gl_->TextureFor(image, allowMipmaps);
}
unsigned RenderSystem::TextureFor(const ImagePtr& image, bool allowMipmaps) {
    return gl_->TextureFor(image, allowMipmaps);
}
unsigned RenderSystem::TextureFor(RenderTexture& texture) {
    return gl_->TextureFor(texture);
}
void RenderSystem::InvalidateImage(const Image* image) {
    gl_->InvalidateImage(image);
}

bool SeenLastFrame(const GameObject* root) {
    RenderSystem* r = RenderSystem::Current();
    return r && r->builder_.Drew(root);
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
    // Needs a live context and a texture that has been drawn; otherwise the caller gets an empty
    // Image.
    if (!rs || !rs->windowOpen() || !gpu_ || !gpu_->drawn || !gpu_->target.valid()) return {};
    return gl::ReadFramebuffer(gpu_->target.fbo(), gpu_->target.width(), gpu_->target.height(), false);
}

}  // namespace engine::render
