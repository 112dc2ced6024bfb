/*
 * Draws a stack of notices from the bottom of the screen upward, each a dark box with text on it.
 * The shorter DrawToasts fetches the notices from the provider, if one is set, and passes them to
 * the longer one. That one collects all quads locally and appends them to the draw list only after
 * a pass that left the glyph atlas unchanged, or after the fourth pass.
 */
#include "engine/ui/toast.h"

#include <algorithm>
#include <cmath>

#include "engine/text/text_system.h"

namespace engine::ui {

namespace {

ToastProvider& Provider() {
    static ToastProvider p;
    return p;
}

constexpr float kFadeIn = 0.15f;
constexpr float kFadeOut = 0.35f;

// The smaller of the two ramps wins, so a notice too short for both fades never jumps. With a
// duration of 2, ages 0.075 and 1.825 both give 0.5; past the duration `left` is negative and the
// clamp gives 0.
float Opacity(const ToastView& t) {
    float a = t.age < kFadeIn ? t.age / kFadeIn : 1.0f;
    float left = t.duration - t.age;
    if (left < kFadeOut) a = std::min(a, left / kFadeOut);
    return Mathf::Clamp01(a);
}

}  // namespace

void SetToastProvider(ToastProvider provider) {
    Provider() = std::move(provider);
}

void DrawToasts(DrawList& list, int w, int h) {
    if (Provider()) DrawToasts(list, w, h, Provider()());
}

void DrawToasts(DrawList& list, int w, int h, const std::vector<ToastView>& toasts) {
    text::TextSystem& ts = text::TextSystem::Shared();
    if (!ts.HasFont() || toasts.empty() || w <= 0 || h <= 0) return;
    // A height of 720 gives 30 pixel text and a pad of 18.
    const int fontPx = std::clamp(static_cast<int>(std::lround(h / 24.0)), 14, 48);
    const float pad = std::round(fontPx * 0.6f);
    text::TextStyle style;
    style.pixelSize = fontPx;
    style.align = text::Align::Center;
    style.richText = false;
    style.maxWidth = std::max(1.0f, w * 0.8f - 2 * pad);

    text::GlyphAtlas* atlas = ts.Atlas();
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Glyphs added during the pass can change the atlas and make the UVs of earlier quads
        // stale, so the generation is compared again at the end.
        uint64_t generation = atlas->Generation();
        std::vector<DrawQuad> quads;
        float bottom = h - h * 0.12f;  // y down: the lowest toast ends here
        // The newest notice is last in the list, so walking backwards puts it lowest.
        for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
            float a = Opacity(*it);
            if (a <= 0.0f || it->text.empty()) continue;
            text::TextLayout layout = ts.Layout(it->text, style);
            // Wrapped lines are aligned in the full width; the box hugs the widest one.
            float boxW = layout.width + 2 * pad, boxH = layout.height + 2 * pad;
            float x0 = std::round((w - boxW) * 0.5f), y0 = std::round(bottom - boxH);
            DrawList box;
            box.AddRect(x0, y0, x0 + boxW, y0 + boxH, {0.08f, 0.08f, 0.08f, 0.8f * a});
            quads.push_back(box.quads().front());
            float textX = std::round((w - style.maxWidth) * 0.5f);
            for (const text::GlyphQuad& g : ts.Quads(layout, textX, y0 + pad)) {
                DrawQuad q;
                q.v[0] = {g.x0, g.y1, g.u0, g.v1};
                q.v[1] = {g.x0, g.y0, g.u0, g.v0};
                q.v[2] = {g.x1, g.y0, g.u1, g.v0};
                q.v[3] = {g.x1, g.y1, g.u1, g.v1};
                q.color = {g.color.r / 255.0f, g.color.g / 255.0f, g.color.b / 255.0f,
                           g.color.a / 255.0f * a};
                q.texture = AtlasPageRef(g.page);
                quads.push_back(q);
            }
            // Skipped notices never get here, so they leave no gap in the stack.
            bottom = y0 - pad * 0.5f;
        }
        if (atlas->Generation() != generation && attempt < 3) continue;
        for (const DrawQuad& q : quads) list.Add(q);
        return;
    }
}

}  // namespace engine::ui
