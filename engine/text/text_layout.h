#pragma once
// Lays a (rich) text out in lines: breaks at "\n", wraps within a width (between words for Latin
// text, between any two characters for Chinese, Japanese and Korean, keeping closing punctuation
// such as "，" off the start of a line) and aligns each line left, centred or right.
//
// Coordinates are pixels with y down: the layout box starts at (0, 0) and the first baseline lies
// one ascender below its top. Widths are pen advances; trailing spaces of a line do not count.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/rich_text.h"

namespace text {

enum class Align { Left, Center, Right };

struct TextStyle {
    int pixelSize = 24;
    float maxWidth = 0;  // 0: no wrapping
    Align align = Align::Left;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    TextColor color{255, 255, 255, 255};
    bool richText = true;  // honour <color> tags
};

struct PlacedGlyph {
    GlyphId glyph;
    char32_t codepoint = 0;
    float x = 0;         // pen position
    float baseline = 0;  // y of the baseline
    TextColor color;
    int line = 0;
};

struct LaidOutLine {
    float width = 0;
    float baseline = 0;
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
};

struct TextLayout {
    int pixelSize = 0;
    std::vector<PlacedGlyph> glyphs;  // drawable glyphs only (no spaces, tabs or line breaks)
    std::vector<LaidOutLine> lines;
    float width = 0;   // widest line
    float height = 0;  // top of the first line to the bottom of the last
};

// True for ideographs, kana, hangul and full-width forms: text that may break between any two characters.
bool IsCjk(char32_t cp);

TextLayout LayoutText(FontSet& fonts, std::string_view source, const TextStyle& style);

}  // namespace text
