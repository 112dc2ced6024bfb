// Camera image effects: bloom, chromatic aberration with vignette, colour curves. The bright pass
// and blur run at a quarter of the size; everything else is one full-size pass.
#include <algorithm>

#include "engine/core/gameobject.h"
#include "engine/render/render_internal.h"

namespace engine::render {

namespace {

void BindTexture(int unit, GLuint texture, GLuint sampler) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(unit, sampler);
}

void BeginPass(const gl::Target& dst) {
    glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo());
    glViewport(0, 0, dst.width(), dst.height());
}

uint8_t CurveByte(const std::vector<Vector2>& curve, float x) {
    return static_cast<uint8_t>(Mathf::Clamp01(ColorCurves::Evaluate(curve, x)) * 255.0f + 0.5f);
}

}  // namespace

void RenderSystem::ApplyEffects(Camera& camera, gl::Target& world, bool toFrame, unsigned frameFbo, int frameW,
                                int frameH) {
    const ColorCurves* curves = nullptr;
    const VignetteAndChromaticAberration* vignette = nullptr;
    const Bloom* bloom = nullptr;
    for (ImageEffect* e : camera.gameObject()->GetComponents<ImageEffect>()) {
        if (!e->isActiveAndEnabled()) continue;
        if (!curves && e->kind() == ColorCurves::kKind) curves = static_cast<const ColorCurves*>(e);
        if (!vignette && e->kind() == VignetteAndChromaticAberration::kKind)
            vignette = static_cast<const VignetteAndChromaticAberration*>(e);
        if (!bloom && e->kind() == Bloom::kKind) bloom = static_cast<const Bloom*>(e);
    }

    world.Resolve();
    const int w = world.width(), h = world.height();
    const bool hdr = world.hdr();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    Programs& p = *programs_;
    const GLuint src = world.texture();

    GLuint bloomTexture = whiteTexture_;
    if (bloom) {
        const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
        gl::Target& a = Scratch(1, bw, bh, hdr);
        gl::Target& c = Scratch(2, bw, bh, hdr);
        BeginPass(a);
        p.bright.Use();
        BindTexture(0, src, samplerClamp_);
        p.bright.Set("uTex", 0);
        p.bright.Set("uTexel", Vector2{1.0f / w, 1.0f / h});
        p.bright.Set("uThreshold", std::max(0.0f, bloom->threshold));
        DrawFullscreen(p.bright);
        p.blur.Use();
        p.blur.Set("uTex", 0);
        for (int i = 0; i < std::clamp(bloom->blurIterations, 1, 4); ++i) {
            const float spread = bloom->blurSpread * (1.0f + i * 0.5f);
            BeginPass(c);
            BindTexture(0, a.texture(), samplerClamp_);
            p.blur.Set("uStep", Vector2{spread / bw, 0});
            DrawFullscreen(p.blur);
            BeginPass(a);
            BindTexture(0, c.texture(), samplerClamp_);
            p.blur.Set("uStep", Vector2{0, spread / bh});
            DrawFullscreen(p.blur);
        }
        bloomTexture = a.texture();
    }
    if (curves) {
        uint8_t lut[256 * 4];
        for (int i = 0; i < 256; ++i) {
            const float x = i / 255.0f;
            lut[i * 4 + 0] = CurveByte(curves->red, x);
            lut[i * 4 + 1] = CurveByte(curves->green, x);
            lut[i * 4 + 2] = CurveByte(curves->blue, x);
            lut[i * 4 + 3] = 255;
        }
        glBindTexture(GL_TEXTURE_2D, curvesTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, lut);
    }

    gl::Target* scratch = nullptr;
    if (toFrame) {
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glViewport(0, 0, frameW, frameH);
    } else {
        scratch = &Scratch(0, w, h, hdr);
        BeginPass(*scratch);
    }
    p.effects.Use();
    BindTexture(0, src, samplerClamp_);
    BindTexture(1, bloomTexture, samplerClamp_);
    BindTexture(2, curvesTexture_, samplerClamp_);
    p.effects.Set("uTex", 0);
    p.effects.Set("uBloom", 1);
    p.effects.Set("uCurves", 2);
    p.effects.Set("uUseBloom", bloom ? 1 : 0);
    p.effects.Set("uBloomIntensity", bloom ? std::max(0.0f, bloom->intensity) : 0.0f);
    p.effects.Set("uUseCurves", curves ? 1 : 0);
    p.effects.Set("uSaturation", curves ? curves->saturation : 1.0f);
    p.effects.Set("uUseVignette", vignette ? 1 : 0);
    p.effects.Set("uIntensity", vignette ? Mathf::Clamp01(vignette->intensity) : 0.0f);
    p.effects.Set("uSmoothness", vignette ? Mathf::Clamp(vignette->smoothness, 0.01f, 1.0f) : 0.5f);
    p.effects.Set("uAberration", vignette ? std::max(0.0f, vignette->chromaticAberration) * 0.01f : 0.0f);
    DrawFullscreen(p.effects);

    if (scratch) {
        // Back into the world picture, keeping its depth for the cameras that follow.
        glBindFramebuffer(GL_FRAMEBUFFER, world.drawFbo());
        glViewport(0, 0, w, h);
        p.blit.Use();
        BindTexture(0, scratch->texture(), samplerClamp_);
        p.blit.Set("uTex", 0);
        DrawFullscreen(p.blit);
    }
    for (int unit = 2; unit >= 1; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindSampler(unit, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::render
