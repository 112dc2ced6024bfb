#include "engine/text/rich_text.h"

#include <gtest/gtest.h>

namespace {

using text::TextColor;
using text::TextRun;

constexpr TextColor kBase{255, 255, 255, 255};
constexpr TextColor kGreen{0, 255, 0, 255};
constexpr TextColor kRed{255, 0, 0, 255};

TEST(RichText, TagsBecomeRuns) {
    struct Case {
        const char* source;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"", {}},
        {"plain", {{"plain", kBase}}},
        {"<color=#00FF00>小明（你）</color>", {{"小明（你）", kGreen}}},
        {"a<color=#00ff00>b</color>c", {{"a", kBase}, {"b", kGreen}, {"c", kBase}}},
        {"<color=#FF000080>half</color>", {{"half", {255, 0, 0, 128}}}},
        {"<color=#f00>short</color>", {{"short", kRed}}},
        {"<COLOR=red>x</Color>", {{"x", kRed}}},
        {"<color=\"yellow\">y</color>", {{"y", {255, 255, 0, 255}}}},
        {"<color=red>r<color=#00FF00>g</color>r</color>", {{"r", kRed}, {"g", kGreen}, {"r", kRed}}},
        // an empty span leaves no run behind, and equal neighbours merge
        {"a<color=red></color>b", {{"ab", kBase}}},
        {"<color=white>a</color>b", {{"ab", kBase}}},
        // left open: the colour runs to the end
        {"x<color=#00FF00>rest", {{"x", kBase}, {"rest", kGreen}}},
        // a colour we cannot read keeps the tag as text, and so does its close
        {"<color=#GG0000>bad</color>", {{"<color=#GG0000>bad</color>", kBase}}},
        {"<color=#12345>n</color>", {{"<color=#12345>n</color>", kBase}}},
        {"<color=chartreuse>n", {{"<color=chartreuse>n", kBase}}},
        {"<color=>n", {{"<color=>n", kBase}}},
        // a close with nothing open, other tags and lone brackets are text
        {"a</color>b", {{"a</color>b", kBase}}},
        {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
        {"1<2 and 3>2", {{"1<2 and 3>2", kBase}}},
        {"<color=red", {{"<color=red", kBase}}},
        {"<<color=red>x</color>", {{"<", kBase}, {"x", kRed}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ParseRichText(c.source, kBase), c.runs) << c.source;
    }
}

TEST(RichText, ColourValues) {
    EXPECT_EQ(text::ParseColor("#00D9EC"), (TextColor{0, 217, 236, 255}));
    EXPECT_EQ(text::ParseColor("green"), (TextColor{0, 128, 0, 255}));
    EXPECT_EQ(text::ParseColor("#1234"), (TextColor{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FALSE(text::ParseColor("#").has_value());
    EXPECT_FALSE(text::ParseColor("00FF00").has_value());
    EXPECT_FALSE(text::ParseColor("#00FF00FF00").has_value());
}

TEST(RichText, StripKeepsWhatThePlayerReads) {
    EXPECT_EQ(text::StripRichText("<color=#00FF00>12</color> kills <b>"), "12 kills <b>");
}

}  // namespace
