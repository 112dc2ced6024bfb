// Camera image effects: colour curves, vignette with chromatic aberration, bloom.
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

}  // namespace

void RenderSystem::ApplyEffects(Camera& camera, gl::Target& world) {
    world.Resolve();
    const int w = world.width(), h = world.height();
    const bool hdr = world.hdr();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);

    GLuint src = world.texture();
    int pingPong = 0;
    Programs& p = *programs_;
    for (ImageEffect* effect : camera.gameObject()->GetComponents<ImageEffect>()) {
        if (!effect->isActiveAndEnabled()) continue;
        gl::Target& dst = Scratch(pingPong, w, h, hdr);
        switch (effect->kind()) {
            case ColorCurves::kKind: {
                const auto& cc = static_cast<const ColorCurves&>(*effect);
                uint8_t lut[256 * 4];
                for (int i = 0; i < 256; ++i) {
                    float x = i / 255.0f;
                    lut[i * 4 + 0] = static_cast<uint8_t>(Mathf::Clamp01(ColorCurves::Evaluate(cc.red, x)) * 255 + 0.5f);
                    lut[i * 4 + 1] = static_cast<uint8_t>(Mathf::Clamp01(ColorCurves::Evaluate(cc.green, x)) * 255 + 0.5f);
                    lut[i * 4 + 2] = static_cast<uint8_t>(Mathf::Clamp01(ColorCurves::Evaluate(cc.blue, x)) * 255 + 0.5f);
                    lut[i * 4 + 3] = 255;
                }
                glBindTexture(GL_TEXTURE_2D, curvesTexture_);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, lut);
                BeginPass(dst);
                p.curves.Use();
                BindTexture(0, src, samplerClamp_);
                BindTexture(1, curvesTexture_, samplerClamp_);
                p.curves.Set("uTex", 0);
                p.curves.Set("uCurves", 1);
                p.curves.Set("uSaturation", cc.saturation);
                DrawFullscreen(p.curves);
                break;
            }
            case VignetteAndChromaticAberration::kKind: {
                const auto& v = static_cast<const VignetteAndChromaticAberration&>(*effect);
                BeginPass(dst);
                p.vignette.Use();
                BindTexture(0, src, samplerClamp_);
                p.vignette.Set("uTex", 0);
                p.vignette.Set("uIntensity", Mathf::Clamp01(v.intensity));
                p.vignette.Set("uSmoothness", Mathf::Clamp(v.smoothness, 0.01f, 1.0f));
                p.vignette.Set("uAberration", v.chromaticAberration * 0.01f);
                DrawFullscreen(p.vignette);
                break;
            }
            case Bloom::kKind: {
                const auto& b = static_cast<const Bloom&>(*effect);
                const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
                gl::Target& a = Scratch(2, bw, bh, hdr);
                gl::Target& c = Scratch(3, bw, bh, hdr);
                BeginPass(a);
                p.bright.Use();
                BindTexture(0, src, samplerClamp_);
                p.bright.Set("uTex", 0);
                p.bright.Set("uTexel", Vector2{1.0f / w, 1.0f / h});
                p.bright.Set("uThreshold", std::max(0.0f, b.threshold));
                DrawFullscreen(p.bright);
                p.blur.Use();
                p.blur.Set("uTex", 0);
                for (int i = 0; i < std::clamp(b.blurIterations, 1, 4); ++i) {
                    float spread = b.blurSpread * (1.0f + i * 0.5f);
                    BeginPass(c);
                    BindTexture(0, a.texture(), samplerClamp_);
                    p.blur.Set("uStep", Vector2{spread / bw, 0});
                    DrawFullscreen(p.blur);
                    BeginPass(a);
                    BindTexture(0, c.texture(), samplerClamp_);
                    p.blur.Set("uStep", Vector2{0, spread / bh});
                    DrawFullscreen(p.blur);
                }
                BeginPass(dst);
                p.bloomCompose.Use();
                BindTexture(0, src, samplerClamp_);
                BindTexture(1, a.texture(), samplerClamp_);
                p.bloomCompose.Set("uTex", 0);
                p.bloomCompose.Set("uBloom", 1);
                p.bloomCompose.Set("uIntensity", std::max(0.0f, b.intensity));
                DrawFullscreen(p.bloomCompose);
                break;
            }
            default:
                continue;
        }
        src = dst.texture();
        pingPong ^= 1;
    }

    // Back into the world picture, keeping its depth for the cameras that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, world.drawFbo());
    glViewport(0, 0, w, h);
    p.blit.Use();
    BindTexture(0, src, samplerClamp_);
    p.blit.Set("uTex", 0);
    DrawFullscreen(p.blit);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(1, 0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::render
