#pragma once
// The text service: one font set and its glyph atlas, with layout, measuring, drawing into an
// image (labels baked at start-up, tests) and glyph quads for the renderer.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/image.h"
#include "engine/text/font.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/text_layout.h"

namespace text {

// One textured rectangle: pixels with y down from the point the layout was placed at, UVs in the
// atlas page with v = 0 at its top row.
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    TextColor color;
    int page = 0;
};

struct TextSize {
    float width = 0;
    float height = 0;
};

class TextSystem {
  public:
    // Takes ownership of `fonts`; with no fonts every text measures and draws as nothing.
    explicit TextSystem(std::unique_ptr<FontSet> fonts);

    // The process-wide service over the system font, made on first use.
    static TextSystem& Shared();

    bool HasFont() const { return fonts_ != nullptr; }
    FontSet* Fonts() { return fonts_.get(); }
    GlyphAtlas* Atlas() { return atlas_.get(); }

    TextLayout Layout(std::string_view source, const TextStyle& style);
    // Size the text takes with this style (wrapped when the style has a width).
    TextSize PreferredSize(std::string_view source, const TextStyle& style);
    float PreferredWidth(std::string_view source, int pixelSize);

    // Blends the glyphs over `target` with the layout's top-left at (x, y); clipped to the image.
    void Draw(const TextLayout& layout, engine::Image& target, float x, float y);
    // The text alone in an image just large enough for it (plus `padding` on every side).
    engine::Image Render(std::string_view source, const TextStyle& style, int padding = 0);
    // Quads of every visible glyph, the layout's top-left placed at (x, y).
    std::vector<GlyphQuad> Quads(const TextLayout& layout, float x, float y);

  private:
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;
};

}  // namespace text
