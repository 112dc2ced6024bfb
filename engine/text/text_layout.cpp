/*
 * Turns a text into positioned glyphs in three passes. The first decodes the coloured runs into
 * one flat list of items with advance and kerning; the second cuts each paragraph of that list
 * into line ranges as soon as the paragraph ends; the third places each line by its alignment and
 * emits the drawable glyphs. Lines are index ranges into the shared item list, so a word may
 * change colour in the middle and still wrap as one word.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/text/utf8.h"

namespace text {

namespace {

// Never at the start of a line.
constexpr std::u32string_view kNoBreakBefore = U"，。、！？；：）」』】》〉”’…～·%,.!?;:)]}";
// Never at the end of a line.
constexpr std::u32string_view kNoBreakAfter = U"（「『【《〈“‘([{";

// A tab is a fixed advance of four spaces, not a jump to a tab stop.
constexpr int kTabSpaces = 4;

struct Item {
    char32_t cp = 0;
    GlyphId glyph;
    TextColor color;
    float advance = 0;
    float kern = 0;  // added before this item
};

bool IsSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0x3000 || cp == 0xA0;
}

bool IsDrawable(char32_t cp) {
    return cp >= 0x20 && !IsSpace(cp);
}

// The bans are tested before the permissions, so a closing mark stays with what precedes it even
// after a space. Otherwise a line may break after a space or where either neighbour is CJK, so a
// Latin letter next to an ideograph can be parted from it.
bool BreakAllowedBefore(const std::vector<Item>& items, size_t i) {
    if (i == 0) return false;
    const char32_t prev = items[i - 1].cp;
    const char32_t cur = items[i].cp;
    if (IsSpace(cur)) return false;  // spaces hang at the end of the line they follow
    if (kNoBreakBefore.find(cur) != std::u32string_view::npos) return false;
    if (kNoBreakAfter.find(prev) != std::u32string_view::npos) return false;
    if (IsSpace(prev)) return true;
    return IsCjk(prev) || IsCjk(cur);
}

// Width of items [first, end) without trailing spaces.
float LineWidth(const std::vector<Item>& items, size_t first, size_t end) {
    while (end > first && IsSpace(items[end - 1].cp)) --end;
    float x = 0;
    // The first item's kerning belongs to a neighbour on the previous line, so it is left out,
    // just as in the placing loop of LayoutText.
    for (size_t i = first; i < end; ++i) x += (i > first ? items[i].kern : 0) + items[i].advance;
    return x;
}

}  // namespace

bool IsCjk(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x303F) ||
           (cp >= 0x3040 && cp <= 0x31FF) || (cp >= 0x3200 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

TextLayout LayoutText(FontSet& fonts, std::string_view source, const TextStyle& style) {
    TextLayout layout;
    layout.pixelSize = std::max(1, style.pixelSize);
    const int size = layout.pixelSize;
    const LineMetrics metrics = fonts.Metrics(size);
    const float lineStep = metrics.lineHeight * style.lineSpacing;

    std::vector<TextRun> runs = style.richText ? ParseRichText(source, style.color)
                                               : std::vector<TextRun>{{std::string(source), style.color}};

    const float spaceAdvance = fonts.Advance(fonts.Resolve(U' '), size);
    struct Range {
        size_t first, end;
    };
    std::vector<Item> items;
    std::vector<Range> lines;
    size_t paragraphStart = 0;

    // Cuts items [first, end) greedily into lines and adds at least one line even for an empty
    // range, so blank lines keep their height. With 10-pixel characters and a width of 50, "aaa
    // bbb" fits up to the first b (50); the second b makes 60, so the line ends at the last break,
    // before the first b, and measures 30 without its space.
    const auto wrapParagraph = [&](size_t first, size_t end) {
        if (style.maxWidth <= 0) {
            lines.push_back({first, end});
            return;
        }
        size_t lineStart = first;
        size_t lastBreak = first;  // a break opportunity after lineStart, or lineStart for none
        for (size_t i = first; i < end; ++i) {
            if (i > lineStart && BreakAllowedBefore(items, i)) lastBreak = i;
            // Spaces never force a wrap, and the first item of a line stays there even when it
            // alone is too wide, so each line takes in something and the loop moves on.
            if (IsSpace(items[i].cp) || i == lineStart) continue;
            if (LineWidth(items, lineStart, i + 1) <= style.maxWidth) continue;
            const size_t breakAt = lastBreak > lineStart ? lastBreak : i;  // a word wider than the box splits
            lines.push_back({lineStart, breakAt});
            lineStart = breakAt;
            while (lineStart < end && IsSpace(items[lineStart].cp)) ++lineStart;
            lastBreak = lineStart;
            // Cannot wrap below zero, since a new line starts after at least one item.
            i = lineStart - 1;  // the loop steps onto the first item of the new line
        }
        lines.push_back({lineStart, end});
    };

    for (const TextRun& run : runs) {
        size_t pos = 0;
        while (pos < run.text.size()) {
            const char32_t cp = DecodeNext(run.text, pos);
            // Dropping the carriage return makes "\r\n" behave like "\n".
            if (cp == U'\r') continue;
            if (cp == U'\n') {
                wrapParagraph(paragraphStart, items.size());
                paragraphStart = items.size();
                continue;
            }
            Item item;
            item.cp = cp;
            item.color = run.color;
            // A tab keeps a default glyph that is never resolved, which is why the kerning test
            // below skips a preceding tab.
            if (cp == U'\t') {
                item.advance = spaceAdvance * kTabSpaces;
            } else if (cp >= 0x20) {
                item.glyph = fonts.Resolve(cp);
                item.advance = fonts.Advance(item.glyph, size);
                // The paragraph test stops kerning from reaching across a line break in the
                // source.
                if (items.size() > paragraphStart && items.back().cp >= 0x20 && items.back().cp != U'\t')
                    item.kern = fonts.Kerning(items.back().glyph, item.glyph, size);
            }
            items.push_back(item);
        }
    }
    // Closes the last paragraph, which has no "\n" of its own. Empty text thus gives one empty
    // line, and a text ending in "\n" gives an empty last line.
    wrapParagraph(paragraphStart, items.size());

    for (const Range& range : lines)
        layout.width = std::max(layout.width, LineWidth(items, range.first, range.end));
    // Without a wrap width the widest line serves as the box, so centring and right alignment
    // still work between lines of different length.
    const float boxWidth = style.maxWidth > 0 ? style.maxWidth : layout.width;

    for (size_t l = 0; l < lines.size(); ++l) {
        const Range& range = lines[l];
        LaidOutLine line;
        line.width = LineWidth(items, range.first, range.end);
        line.baseline = metrics.ascender + lineStep * static_cast<float>(l);
        line.firstGlyph = layout.glyphs.size();
        float x = 0;
        // Rounded down so that a centred line starts on a whole pixel: a 33-pixel line in a box of
        // 100 starts at 33, not 33.5.
        if (style.align == Align::Center) x = std::floor((boxWidth - line.width) * 0.5f);
        if (style.align == Align::Right) x = boxWidth - line.width;
        for (size_t i = range.first; i < range.end; ++i) {
            if (i > range.first) x += items[i].kern;
            if (IsDrawable(items[i].cp)) {
                layout.glyphs.push_back(
                    {items[i].glyph, items[i].cp, x, line.baseline, items[i].color, static_cast<int>(l)});
            }
            x += items[i].advance;
        }
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.lines.push_back(line);
    }
    // There is always at least one line, so the subtraction cannot underflow. With ascender 20,
    // descender 5 and a step of 30, three lines are 85 high.
    layout.height = metrics.ascender + metrics.descender + lineStep * static_cast<float>(lines.size() - 1);
    return layout;
}

}  // namespace text
