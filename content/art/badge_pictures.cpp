// Level badges 1 to 100: ten tiers of ten levels, each tier a shape and colour of its own, the
// level number drawn on it.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/art/canvas.h"
#include "content/art/glyphs.h"
#include "content/art/pictures.h"

namespace art {

namespace {

// `light` and `dark` are the top and bottom of the body's gradient and also colour the feathers.
// `rim` is the border, and darkened to 0.6 it outlines the number.
struct Tier {
    Color light, dark, rim;
};

// Indexed by (level - 1) / 10, so the order of the rows is the order of the tiers and must match
// the cases of BodyPath.
const Tier kTiers[10] = {
    {{0.93f, 0.66f, 0.42f, 1}, {0.55f, 0.31f, 0.14f, 1}, {0.36f, 0.20f, 0.09f, 1}},  // bronze
    {{0.95f, 0.96f, 0.98f, 1}, {0.55f, 0.58f, 0.64f, 1}, {0.33f, 0.35f, 0.40f, 1}},  // silver
    {{1.00f, 0.90f, 0.45f, 1}, {0.80f, 0.55f, 0.10f, 1}, {0.50f, 0.33f, 0.05f, 1}},  // gold
    {{0.55f, 0.95f, 0.65f, 1}, {0.10f, 0.55f, 0.30f, 1}, {0.05f, 0.30f, 0.16f, 1}},  // jade
    {{0.55f, 0.75f, 1.00f, 1}, {0.12f, 0.30f, 0.80f, 1}, {0.06f, 0.15f, 0.45f, 1}},  // sapphire
    {{0.85f, 0.60f, 1.00f, 1}, {0.45f, 0.15f, 0.70f, 1}, {0.25f, 0.08f, 0.40f, 1}},  // amethyst
    {{1.00f, 0.55f, 0.55f, 1}, {0.70f, 0.06f, 0.10f, 1}, {0.40f, 0.03f, 0.05f, 1}},  // ruby
    {{1.00f, 0.80f, 0.35f, 1}, {0.95f, 0.35f, 0.05f, 1}, {0.50f, 0.15f, 0.02f, 1}},  // flame
    {{0.80f, 1.00f, 1.00f, 1}, {0.15f, 0.70f, 0.90f, 1}, {0.05f, 0.35f, 0.50f, 1}},  // diamond
    {{1.00f, 0.92f, 0.50f, 1}, {0.85f, 0.20f, 0.15f, 1}, {0.45f, 0.08f, 0.05f, 1}},  // crown
};

// Starts at the top left and runs clockwise. The left side is not drawn: Fill joins the last point
// to the first. The top edge bows up to 0.49 of `h` above the centre, halfway between its ends at
// 0.42 and its control point at 0.56.
Path ShieldPath(float cx, float cy, float w, float h) {
    Path p;
    p.MoveTo(cx - w * 0.5f, cy - h * 0.42f)
        .QuadTo(cx, cy - h * 0.56f, cx + w * 0.5f, cy - h * 0.42f)
        .LineTo(cx + w * 0.5f, cy + h * 0.02f)
        .QuadTo(cx + w * 0.45f, cy + h * 0.32f, cx, cy + h * 0.5f)
        .QuadTo(cx - w * 0.45f, cy + h * 0.32f, cx - w * 0.5f, cy + h * 0.02f);
    return p;
}

// LevelBadge calls this twice with the same centre, once for the rim and once smaller for the
// face, so each shape must scale with `size` alone.
Path BodyPath(int tier, float cx, float cy, float size) {
    switch (tier) {
        case 0:
        case 1:
        case 2:
            return ShieldPath(cx, cy, size * 0.78f, size * 0.9f);
        case 3:
        case 4:
            // With equal radii the six-pointed star becomes a regular twelve-sided figure.
            return Path().Star(cx, cy, size * 0.47f, size * 0.47f, 6, 30);
        case 5:
        case 6:
            // The points are 45 degrees apart, so the turn of 22.5 puts a notch at the top instead
            // of a point.
            return Path().Star(cx, cy, size * 0.5f, size * 0.36f, 8, 22.5f);
        case 7:
            return Path().Star(cx, cy, size * 0.5f, size * 0.4f, 12);
        case 8:
            return Path().Polygon({{cx, cy - size * 0.5f},
                                   {cx + size * 0.42f, cy},
                                   {cx, cy + size * 0.5f},
                                   {cx - size * 0.42f, cy}});
        default:
            return Path().Star(cx, cy, size * 0.5f, size * 0.42f, 16);
    }
}

// Draws three feathers a side, each lower one shorter. At a size of 96 they reach 48, 42.2 and
// 36.5 pixels from the centre, so the longest just touches the image's edge. Their inner ends
// start 19.2 pixels out and are overlapped by the body, which must therefore be drawn later.
void Wings(Canvas& c, float cx, float cy, float size, const Tier& t) {
    for (const float side : {-1.0f, 1.0f}) {
        for (int f = 0; f < 3; ++f) {
            const float y = cy - 0.14f * size + static_cast<float>(f) * 0.13f * size;
            const float reach = (0.5f - 0.06f * static_cast<float>(f)) * size;
            Path feather;
            feather.Polygon({{cx + side * 0.2f * size, y - 0.04f * size},
                             {cx + side * reach, y - 0.12f * size},
                             {cx + side * (reach - 0.05f * size), y + 0.03f * size},
                             {cx + side * 0.2f * size, y + 0.07f * size}});
            c.Fill(feather, LinearGradient({0, y - 0.1f * size}, {0, y + 0.06f * size}, t.light, t.dark));
            c.Polyline(feather.Contours().front(), 1.5f, t.rim, true);
        }
    }
}

}  // namespace

Image LevelBadge(int level) {
    level = std::clamp(level, 1, kLevelCount);
    // Level 10 is still tier 0 and level 11 opens tier 1; level 100 gives tier 9, the last row of
    // kTiers.
    const int tier = (level - 1) / 10;
    const Tier& t = kTiers[tier];
    constexpr int kSize = 96;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    // The winged tiers get a smaller body to leave room for the feathers.
    const float body = tier >= 6 ? 66.0f : 78.0f;
    if (tier >= 6) Wings(c, m, m + 2, 96, t);
    // Drawn before the body, whose top point at y 19 then covers the crown's base at y 20.
    if (tier == 9) {  // crown on top
        Path crown;
        crown.Polygon({{m - 20, m - 28},
                       {m - 24, m - 44},
                       {m - 10, m - 34},
                       {m, m - 47},
                       {m + 10, m - 34},
                       {m + 24, m - 44},
                       {m + 20, m - 28}});
        c.Fill(crown, LinearGradient({0, m - 47}, {0, m - 28}, {1, 0.95f, 0.6f, 1}, {0.85f, 0.6f, 0.1f, 1}));
    }
    const Path shape = BodyPath(tier, m, m + (tier == 9 ? 4.0f : 0.0f), body);
    c.Fill(shape, t.rim);
    // Eight pixels smaller than the shape beneath, which leaves a rim of up to 4 pixels showing.
    const Path inner = BodyPath(tier, m, m + (tier == 9 ? 4.0f : 0.0f), body - 8);
    c.Fill(inner, LinearGradient({0, m - body * 0.5f}, {0, m + body * 0.5f}, t.light, t.dark));
    // a shine across the top
    c.Fill(inner, [&](float x, float y) {
        // Coverage falls from 1 to 0 across one pixel at the circle's edge, which keeps the shine
        // smooth; filling `inner` keeps it off the rim.
        const float inside = std::clamp(0.5f - SdCircle(x, y, m - 10, m - 18, 16), 0.0f, 1.0f);
        return Color{1, 1, 1, 0.18f * inside};
    });
    const int digits = static_cast<int>(std::to_string(level).size());
    // One and two digits keep the full 34 pixels, as two would allow 54 / 1.36 = 39.7. Three
    // digits shrink to 54 / 2.12 = 25.5.
    const float height =
        std::min(34.0f, 54.0f / (static_cast<float>(digits) * 0.6f + static_cast<float>(digits - 1) * 0.16f));
    StrokeStyle style;
    style.fill = {1, 1, 1, 1};
    style.outline = {t.rim.r * 0.6f, t.rim.g * 0.6f, t.rim.b * 0.6f, 0.95f};
    style.width = std::max(3.5f, height * 0.16f);
    style.outlineWidth = 2.0f;
    DrawNumber(c, level, m, m + (tier == 9 ? 6.0f : 2.0f), height, style);
    return image;
}

void AddBadgePictures(Recipes& out) {
    for (int level = 1; level <= kLevelCount; ++level) {
        // `level` is captured by value because the recipe may run after the loop has ended; no
        // badge is drawn here.
        out.push_back({"Level_" + std::to_string(level), [level] { return LevelBadge(level); }, {}});
    }
}

}  // namespace art
