/*
 * Joins a font set and its glyph atlas into measuring, drawing and quad building. Layout produces
 * pen positions without touching the atlas; Draw and Quads then fetch each glyph from the atlas at
 * the layout's pixel size and add its bearings. Draw blends on the CPU into an image, and Render
 * uses it on an image sized from the layout, while Quads returns rectangles with UVs. Quads go
 * stale when the atlas generation changes.
 */
#include "engine/text/text_system.h"

#include <algorithm>
#include <cmath>

namespace text {

// The atlas is built on the font set that fonts_ owns, so it must come after it; members are
// destroyed in reverse order, which removes the atlas first. Without fonts atlas_ stays null, and
// Draw and Quads return early on that.
TextSystem::TextSystem(std::unique_ptr<FontSet> fonts) : fonts_(std::move(fonts)) {
    if (fonts_) atlas_ = std::make_unique<GlyphAtlas>(*fonts_);
}

TextSystem& TextSystem::Shared() {
    static TextSystem shared(FontSet::CreateSystem());
    return shared;
}

TextLayout TextSystem::Layout(std::string_view source, const TextStyle& style) {
    if (!fonts_) return TextLayout{};
    return LayoutText(*fonts_, source, style);
}

TextSize TextSystem::PreferredSize(std::string_view source, const TextStyle& style) {
    const TextLayout layout = Layout(source, style);
    return {layout.width, layout.height};
}

// Uses the default style for the rest, so the text is not wrapped and colour tags do not count
// towards the width.
float TextSystem::PreferredWidth(std::string_view source, int pixelSize) {
    TextStyle style;
    style.pixelSize = pixelSize;
    return PreferredSize(source, style).width;
}

void TextSystem::Draw(const TextLayout& layout, engine::Image& target, float x, float y) {
    if (!atlas_) return;
    for (const PlacedGlyph& placed : layout.glyphs) {
        const AtlasGlyph& g = atlas_->Get(placed.glyph, layout.pixelSize);
        if (g.width == 0 || g.height == 0) continue;
        // Fetched after Get for each glyph, because Get may grow a page or add one.
        const engine::Image& page = atlas_->Page(g.page);
        const int left = static_cast<int>(std::lround(x + placed.x)) + g.bearingX;
        // The vertical bearing counts upwards from the baseline while y runs down, so it is
        // subtracted.
        const int top = static_cast<int>(std::lround(y + placed.baseline)) - g.bearingY;
        // Clips in glyph columns and rows: a glyph 10 wide at left -3 starts at column 3, and at
        // left 95 in an image 100 wide it stops before column 5. A glyph wholly outside gives an
        // empty range.
        const int x0 = std::max(0, -left), y0 = std::max(0, -top);
        const int x1 = std::min(g.width, target.width - left), y1 = std::min(g.height, target.height - top);
        const TextColor c = placed.color;
        for (int row = y0; row < y1; ++row) {
            const uint8_t* src = page.At(g.x, g.y + row);
            uint8_t* dst = target.At(left, top + row);
            for (int col = x0; col < x1; ++col) {
                const int coverage = src[col * 4 + 3];
                if (coverage == 0) continue;
                const float sa = coverage * c.a / (255.0f * 255.0f);
                uint8_t* d = dst + col * 4;
                const float da = d[3] / 255.0f;
                // Source-over blending with colours not premultiplied, hence the division by the
                // resulting alpha in mix. An opaque red at coverage 128 over a fully transparent
                // pixel stores full red with alpha 128, not a darkened red.
                const float outA = sa + da * (1 - sa);
                const auto mix = [&](uint8_t src8, uint8_t dst8) {
                    return static_cast<uint8_t>(std::lround((src8 * sa + dst8 * da * (1 - sa)) / outA));
                };
                d[0] = mix(c.r, d[0]);
                d[1] = mix(c.g, d[1]);
                d[2] = mix(c.b, d[2]);
                d[3] = static_cast<uint8_t>(std::lround(outA * 255.0f));
            }
        }
    }
}

engine::Image TextSystem::Render(std::string_view source, const TextStyle& style, int padding) {
    const TextLayout layout = Layout(source, style);
    // A wrapped text keeps its full box width, since centred and right-aligned lines were placed
    // within that box.
    const float boxWidth = style.maxWidth > 0 ? style.maxWidth : layout.width;
    const int w = static_cast<int>(std::ceil(boxWidth)) + padding * 2;
    const int h = static_cast<int>(std::ceil(layout.height)) + padding * 2;
    // An empty text without padding can come out with no width, so each side is at least one
    // pixel.
    engine::Image image(std::max(1, w), std::max(1, h));
    Draw(layout, image, static_cast<float>(padding), static_cast<float>(padding));
    return image;
}

std::vector<GlyphQuad> TextSystem::Quads(const TextLayout& layout, float x, float y) {
    std::vector<GlyphQuad> quads;
    if (!atlas_) return quads;
    // Rasterise first: a page that grows while we go would change the UVs of quads already made.
    for (const PlacedGlyph& placed : layout.glyphs) atlas_->Get(placed.glyph, layout.pixelSize);
    quads.reserve(layout.glyphs.size());
    for (const PlacedGlyph& placed : layout.glyphs) {
        const AtlasGlyph& g = atlas_->Get(placed.glyph, layout.pixelSize);
        if (g.width == 0 || g.height == 0) continue;
        const engine::Image& page = atlas_->Page(g.page);
        GlyphQuad q;
        // Rounds half away from zero as lround does in Draw, so quads and drawn glyphs land on the
        // same pixels.
        q.x0 = std::round(x + placed.x) + static_cast<float>(g.bearingX);
        q.y0 = std::round(y + placed.baseline) - static_cast<float>(g.bearingY);
        q.x1 = q.x0 + static_cast<float>(g.width);
        q.y1 = q.y0 + static_cast<float>(g.height);
        // Divides by the page's present size: x = 64 is 0.25 on a page 256 wide but 0.125 once it
        // has grown to 512.
        q.u0 = static_cast<float>(g.x) / static_cast<float>(page.width);
        q.v0 = static_cast<float>(g.y) / static_cast<float>(page.height);
        q.u1 = static_cast<float>(g.x + g.width) / static_cast<float>(page.width);
        q.v1 = static_cast<float>(g.y + g.height) / static_cast<float>(page.height);
        q.color = placed.color;
        q.page = g.page;
        quads.push_back(q);
    }
    return quads;
}

}  // namespace text
