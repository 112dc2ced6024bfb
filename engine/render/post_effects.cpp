// Camera image effects: bloom, chromatic aberration with vignette, colour curves. The bright pass
// and blur run at a quarter of the size; everything else is one full-size pass.
#include <algorithm>

#include "engine/render/gl_renderer.h"

namespace engine::render {

namespace {

// A bound sampler overrides the texture's own filter and wrap settings on that unit. The unit also
// stays active, which decides where a later plain glBindTexture lands.
void BindTexture(int unit, GLuint texture, GLuint sampler) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(unit, sampler);
}

// The viewport is set with each target because the bloom passes are smaller than the world
// picture.
void BeginPass(const gl::Target& dst) {
    glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo());
    glViewport(0, 0, dst.width(), dst.height());
}

}  // namespace

// Resolves first, since the passes sample the single-sample texture. The result goes straight to
// the frame, or through a scratch target and back, because a pass cannot read the texture it is
// writing.
void GlRenderer::ApplyEffects(const ImageEffects& effects, gl::Target& world, bool toFrame) {
    world.Resolve();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Runs before the destination is bound, as the bloom passes bind framebuffers and viewports of
    // their own. Without bloom, the white texture keeps unit 1 filled.
    const GLuint bloomTexture = effects.bloom ? BloomTexture(*effects.bloom, world) : whiteTexture_;
    if (effects.curves) UploadCurves(*effects.curves);

    gl::Target* scratch = nullptr;
    if (toFrame) {
        glBindFramebuffer(GL_FRAMEBUFFER, plan_.frameFbo);
        glViewport(0, 0, plan_.renderWidth, plan_.renderHeight);
    } else {
        scratch = &Scratch(0, world.width(), world.height(), world.hdr());
        BeginPass(*scratch);
    }
    DrawEffectsPass(effects, world.texture(), bloomTexture);
    if (scratch) CopyBackIntoWorld(*scratch, world);

    // Left bound, these samplers would override the settings of textures drawn later on units 2
    // and 1. Unit 0 keeps samplerClamp_.
    for (int unit = 2; unit >= 1; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindSampler(unit, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // Only depth writing and testing come back on; blending, culling and scissoring stay off for
    // whatever draws next.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// The world's bright pixels at a quarter of its size, blurred.
GLuint GlRenderer::BloomTexture(const BloomSettings& bloom, const gl::Target& world) {
    const int w = world.width(), h = world.height();
    // 1920x1080 gives 480x270; a side under 4 pixels would divide to 0, hence the lower bound of
    // 1.
    const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
    gl::Target& a = Scratch(1, bw, bh, world.hdr());
    gl::Target& c = Scratch(2, bw, bh, world.hdr());
    Programs& p = *programs_;
    BeginPass(a);
    p.bright.Use();
    BindTexture(0, world.texture(), samplerClamp_);
    p.bright.Set("uTex", 0);
    // One texel of the full-size source, not of the quarter-size destination.
    p.bright.Set("uTexel", Vector2{1.0f / w, 1.0f / h});
    p.bright.Set("uThreshold", bloom.threshold);
    DrawFullscreen();
    p.blur.Use();
    p.blur.Set("uTex", 0);
    // Each round blurs sideways from a into c, then vertically back into a, so the result ends in
    // a. With no rounds, a holds the unblurred bright pass.
    for (int i = 0; i < bloom.blurIterations; ++i) {
        // The step widens each round: a blurSpread of 2 gives 2, 3, 4 texels.
        const float spread = bloom.blurSpread * (1.0f + i * 0.5f);
        BeginPass(c);
        BindTexture(0, a.texture(), samplerClamp_);
        p.blur.Set("uStep", Vector2{spread / bw, 0});
        DrawFullscreen();
        BeginPass(a);
        BindTexture(0, c.texture(), samplerClamp_);
        p.blur.Set("uStep", Vector2{0, spread / bh});
        DrawFullscreen();
    }
    return a.texture();
}

void GlRenderer::UploadCurves(const CurvesSettings& curves) {
    glBindTexture(GL_TEXTURE_2D, curvesTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads 256 RGBA entries, so the lookup must hold at least 1024 bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, curves.lookup.data());
}

void GlRenderer::DrawEffectsPass(const ImageEffects& effects, GLuint world, GLuint bloomTexture) {
    const auto& bloom = effects.bloom;
    const auto& vignette = effects.vignette;
    const auto& curves = effects.curves;
    gl::Program& p = programs_->effects;
    p.Use();
    BindTexture(0, world, samplerClamp_);
    BindTexture(1, bloomTexture, samplerClamp_);
    BindTexture(2, curvesTexture_, samplerClamp_);
    p.Set("uTex", 0);
    p.Set("uBloom", 1);
    p.Set("uCurves", 2);
    // Uniforms keep their values between draws, so each one is set even when its effect is absent;
    // otherwise a camera would inherit the settings of the one before.
    p.Set("uUseBloom", bloom ? 1 : 0);
    p.Set("uBloomIntensity", bloom ? bloom->intensity : 0.0f);
    p.Set("uUseCurves", curves ? 1 : 0);
    p.Set("uSaturation", curves ? curves->saturation : 1.0f);
    p.Set("uUseVignette", vignette ? 1 : 0);
    p.Set("uIntensity", vignette ? vignette->intensity : 0.0f);
    p.Set("uSmoothness", vignette ? vignette->smoothness : 0.5f);
    p.Set("uAberration", vignette ? vignette->chromaticAberration : 0.0f);
    DrawFullscreen();
}

// Back into the world picture, keeping its depth for the cameras that follow.
void GlRenderer::CopyBackIntoWorld(const gl::Target& picture, gl::Target& world) {
    // Goes to the multisampled twin when there is one, so that later cameras and the next Resolve
    // build on this picture. ApplyEffects has already turned depth writes off.
    glBindFramebuffer(GL_FRAMEBUFFER, world.drawFbo());
    glViewport(0, 0, world.width(), world.height());
    programs_->blit.Use();
    BindTexture(0, picture.texture(), samplerClamp_);
    programs_->blit.Set("uTex", 0);
    DrawFullscreen();
}

}  // namespace engine::render
