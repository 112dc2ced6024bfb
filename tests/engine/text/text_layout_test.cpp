/*
 * Checks text layout, rasterising and the glyph atlas through one shared TextSystem built on
 * whatever font the machine provides. Since that font varies, expectations compare measured widths
 * with one another or use loose ink counts, not exact pixels. Layout tests turn each line's glyph
 * range back into a string, and render tests judge the alpha and colour of the finished image. The
 * atlas test builds its own FontSet and atlas, so its small page sizes stay out of the shared
 * system.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/text/text_system.h"
#include "engine/text/utf8.h"

namespace {

using text::Align;
using text::TextStyle;

// Built on the first call and kept for the rest of the run, so state inside the system carries
// over from one test to the next.
text::TextSystem& Text() {
    static text::TextSystem system(text::FontSet::CreateSystem());
    return system;
}

// A maxWidth of 0 means no limit: text then breaks only at its own newlines.
TextStyle Style(int size, float maxWidth = 0, Align align = Align::Left) {
    TextStyle style;
    style.pixelSize = size;
    style.maxWidth = maxWidth;
    style.align = align;
    return style;
}

// Counts pixels whose alpha is above 32 of 255, so the faintest antialiased edges do not pass for
// ink.
int CountInk(const engine::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) n += image.At(x, y)[3] > 32 ? 1 : 0;
    return n;
}

// A line is a range of indices into the layout's shared glyph array. Whitespace produces no glyph,
// so it is missing from the result: "hello world" comes back as "helloworld".
std::string LineText(const text::TextLayout& layout, size_t line) {
    std::u32string s;
    const auto& l = layout.lines[line];
    for (size_t i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i) s += layout.glyphs[i].codepoint;
    return text::EncodeUtf8(s);
}

std::vector<std::string> Lines(const text::TextLayout& layout) {
    std::vector<std::string> out;
    for (size_t i = 0; i < layout.lines.size(); ++i) out.push_back(LineText(layout, i));
    return out;
}

TEST(SystemFont, FindsAFontWithChineseCoverage) {
    auto file = text::FindSystemFont();
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(Text().HasFont());
    const text::GlyphId glyph = Text().Fonts()->Resolve(U'运');
    // Index 0 is the font's missing-glyph entry, so any other value means the character is really
    // covered.
    EXPECT_NE(glyph.index, 0u) << "font " << file->path << " has no glyph for 运";
}

TEST(TextRender, ChineseTextLeavesVisibleGlyphs) {
    const engine::Image image = Text().Render("运输船", Style(32), 2);
    // Three characters at 24 pixels each give 72, a loose lower bound for 32-pixel text that
    // allows for narrow glyphs.
    ASSERT_GT(image.width, 3 * 24);
    EXPECT_GT(image.height, 30);
    const int ink = CountInk(image);
    EXPECT_GT(ink, 3 * 60);
    // The upper bound catches a picture filled with solid blocks, which would pass the minimum
    // above.
    EXPECT_LT(ink, image.width * image.height / 2);
    // Each of the three characters draws in its own third of the picture.
    for (int third = 0; third < 3; ++third) {
        int n = 0;
        // Multiplying before dividing keeps the thirds gapless: a width of 100 splits into 0-33,
        // 33-66 and 66-100, with no column lost to rounding.
        for (int y = 0; y < image.height; ++y)
            for (int x = image.width * third / 3; x < image.width * (third + 1) / 3; ++x)
                n += image.At(x, y)[3] > 32 ? 1 : 0;
        EXPECT_GT(n, 40) << "character " << third;
    }
}

TEST(TextRender, ColourTagsTintTheirGlyphs) {
    TextStyle style = Style(28);
    engine::Image image = Text().Render("<color=#FF0000>红</color><color=#0000FF>蓝</color>", style);
    int reds = 0, blues = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            // Partly covered edge pixels are skipped, so only solid glyph interiors are judged by
            // colour.
            if (p[3] < 200) continue;
            if (x < image.width / 2 && p[0] > 200 && p[2] < 50) ++reds;
            if (x >= image.width / 2 && p[2] > 200 && p[0] < 50) ++blues;
        }
    EXPECT_GT(reds, 20);
    EXPECT_GT(blues, 20);
}

TEST(TextRender, ANicknameOfAnyBytesRenders) {
    // Invalid bytes, symbols, emoji and control characters never stop the text.
    const std::string nick = "\xFF玩家\xC0\x80★\U0001F600\x01ok";
    const text::TextLayout layout = Text().Layout(nick, Style(24));
    // Decoding gives nine printable characters: one replacement for \xFF, two for \xC0\x80, and
    // six real ones. Seven leaves some slack while still proving that the text goes on past the
    // bad bytes.
    EXPECT_GE(layout.glyphs.size(), 7u);
    EXPECT_GT(CountInk(Text().Render(nick, Style(24))), 50);
}

TEST(TextLayout, PreferredWidthAddsAdvancesAndIgnoresTags) {
    const float a = Text().PreferredWidth("AK", 20);
    const float b = Text().PreferredWidth("47", 20);
    EXPECT_GT(a, 0);
    // The tolerance leaves room for a small spacing difference where K meets 4, a pair that
    // neither half contains.
    EXPECT_NEAR(Text().PreferredWidth("AK47", 20), a + b, 2.0f);
    EXPECT_FLOAT_EQ(Text().PreferredWidth("<color=#00FF00>AK47</color>", 20),
                    Text().PreferredWidth("AK47", 20));
    // Twice the size should be nearly twice as wide; 1.8 allows for advances that do not scale
    // exactly.
    EXPECT_GT(Text().PreferredWidth("AK47", 40), Text().PreferredWidth("AK47", 20) * 1.8f);
    // Trailing spaces do not widen the text; leading ones do.
    EXPECT_FLOAT_EQ(Text().PreferredWidth("AK47   ", 20), Text().PreferredWidth("AK47", 20));
    EXPECT_GT(Text().PreferredWidth("  AK47", 20), Text().PreferredWidth("AK47", 20));
    EXPECT_EQ(Text().PreferredWidth("", 20), 0.0f);
}

TEST(TextLayout, LineBreaksAndHeight) {
    const auto one = Text().PreferredSize("正在加载", Style(24));
    const auto three = Text().PreferredSize("正在加载总排行榜\n  \t请稍等。。。\r\n末", Style(24));
    const text::TextLayout layout = Text().Layout("正在加载总排行榜\n  \t请稍等。。。\r\n末", Style(24));
    // Must be an ASSERT, because lines[1] is indexed further down. The \r\n pair counts as a
    // single break, otherwise there would be four lines.
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"正在加载总排行榜", "请稍等。。。", "末"}));
    EXPECT_GT(three.height, one.height * 2.5f);
    // Two spaces and a tab (four spaces wide) indent the second line.
    const float twoSpaces = Text().PreferredWidth("  x", 24) - Text().PreferredWidth("x", 24);
    EXPECT_GT(twoSpaces, 0);
    // The indent is six spaces in all, hence three times the width of two. It shows only in the x
    // of the first visible glyph, as the whitespace itself has no entry.
    EXPECT_NEAR(layout.glyphs[layout.lines[1].firstGlyph].x, twoSpaces * 3, 1.0f);
    EXPECT_GT(layout.lines[1].baseline, layout.lines[0].baseline);
}

TEST(TextLayout, WrapsLatinBetweenWordsAndCjkBetweenCharacters) {
    const float wordWidth = Text().PreferredWidth("hello world", 20);
    struct Case {
        const char* source;
        float width;
        std::vector<std::string> lines;
    };
    const float cjk = Text().PreferredWidth("一", 20);
    // Widths are measured from the font, plus a little slack so that rounding cannot push out the
    // last character meant to fit. In the punctuation case two characters fit, but the comma may
    // not begin a line, so 二 moves down with it and leaves 一 alone.
    const Case cases[] = {
        {"hello world again", wordWidth + 1, {"helloworld", "again"}},
        {"hello world", 0, {"helloworld"}},
        {"一二三四五六七", cjk * 3 + 1, {"一二三", "四五六", "七"}},
        // closing punctuation stays with the character before it
        {"一二，三四", cjk * 2 + 1, {"一", "二，", "三四"}},
        // mixed: a Latin word is not split, the Chinese around it is
        {"击杀了Player", Text().PreferredWidth("击杀了Pla", 20), {"击杀了", "Player"}},
        // a word wider than the box is split where it overflows
        {"abcdefghij", Text().PreferredWidth("abcde", 20) + 0.5f, {"abcde", "fghij"}},
    };
    for (const Case& c : cases) {
        const text::TextLayout layout = Text().Layout(c.source, Style(20, c.width));
        EXPECT_EQ(Lines(layout), c.lines) << c.source;
        // Without a limit, 1e9 stands in for the box so the same check can run for every case.
        for (const auto& line : layout.lines) EXPECT_LE(line.width, c.width > 0 ? c.width : 1e9f) << c.source;
    }
}

TEST(TextLayout, AlignmentPlacesLinesInTheBox) {
    const float box = 300;
    // Measured without a box, so box - w is the free space: none of it goes before the text on the
    // left, half when centred, all of it on the right.
    const float w = Text().PreferredWidth("GP 不足哦！", 24);
    const auto firstX = [&](Align align) {
        return Text().Layout("GP 不足哦！", Style(24, box, align)).glyphs.front().x;
    };
    EXPECT_FLOAT_EQ(firstX(Align::Left), 0.0f);
    EXPECT_NEAR(firstX(Align::Center), (box - w) / 2, 1.0f);
    EXPECT_NEAR(firstX(Align::Right), box - w, 0.5f);
}

TEST(GlyphAtlas, GrowsAndPagesWithoutLosingGlyphs) {
    auto fonts = text::FontSet::CreateSystem();
    ASSERT_NE(fonts, nullptr);
    // The sizes are small against 29 characters at 48 pixels, which forces the atlas both to grow
    // and to open another page.
    text::GlyphAtlas atlas(*fonts, 64, 256);
    const std::u32string chars = U"团队模式刀战大头手枪爆破杀敌分钟简单中等困难胜利失败运输船";
    // Keyed by page, then corner. The characters must all differ, since a repeated one could
    // return its earlier spot and look like a collision.
    std::set<std::pair<int, std::pair<int, int>>> spots;
    uint64_t generation = atlas.Generation();
    for (char32_t cp : chars) {
        const text::AtlasGlyph& g = atlas.Get(fonts->Resolve(cp), 48);
        ASSERT_GT(g.width, 0);
        EXPECT_TRUE(spots.insert({g.page, {g.x, g.y}}).second) << "two glyphs share a spot";
    }
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_GT(atlas.PageCount(), 1);
    // Every glyph still has its pixels after the pages grew.
    for (char32_t cp : chars) {
        const text::AtlasGlyph& g = atlas.Get(fonts->Resolve(cp), 48);
        const engine::Image& page = atlas.Page(g.page);
        // These stop the test before the loop below reads pixels outside the page.
        ASSERT_LE(g.x + g.width, page.width);
        ASSERT_LE(g.y + g.height, page.height);
        int ink = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) ink += page.At(g.x + x, g.y + y)[3] > 32 ? 1 : 0;
        EXPECT_GT(ink, 30);
    }
}

TEST(GlyphQuads, OneQuadPerVisibleGlyphInsideItsPage) {
    const text::TextLayout layout = Text().Layout("<color=#00FF00>M4A1</color> 黑龙\n第 1 名", Style(24));
    const auto quads = Text().Quads(layout, 10, 20);
    // Equality holds although the text has spaces and a newline, because the layout keeps no
    // glyphs for them.
    EXPECT_EQ(quads.size(), layout.glyphs.size());
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().color, (text::TextColor{0, 255, 0, 255}));
    for (const auto& q : quads) {
        EXPECT_LT(q.x0, q.x1);
        EXPECT_LT(q.y0, q.y1);
        EXPECT_GE(q.u0, 0.0f);
        EXPECT_LE(q.u1, 1.0f);
        EXPECT_GE(q.v0, 0.0f);
        EXPECT_LE(q.v1, 1.0f);
        // The layout is placed at (10, 20); four pixels are allowed for glyph images that start
        // slightly before their pen position.
        EXPECT_GE(q.x0, 10.0f - 4);
        EXPECT_GE(q.y0, 20.0f - 4);
    }
}

}  // namespace
