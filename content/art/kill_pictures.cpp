// Kill icons: the streak medallions (1 to 8 kills), headshot pictures (plain and premium), the
// kill-count row marks and the small marks of the kill feed.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/art/canvas.h"
#include "content/art/glyphs.h"
#include "content/art/pictures.h"

namespace art {

namespace {

// Nearly black and slightly see-through. It backs the discs and tags and gives the stars their
// dark edge.
constexpr Color kDark{0.05f, 0.05f, 0.07f, 0.9f};

// Ring colour of a streak medallion: bronze, silver, gold, then hotter colours.
Color StreakColor(int n) {
    const Color colors[] = {{0.80f, 0.52f, 0.28f, 1}, {0.80f, 0.82f, 0.86f, 1}, {1.00f, 0.80f, 0.25f, 1},
                            {1.00f, 0.55f, 0.15f, 1}, {1.00f, 0.28f, 0.20f, 1}, {0.95f, 0.25f, 0.60f, 1},
                            {0.65f, 0.35f, 1.00f, 1}, {0.30f, 0.85f, 1.00f, 1}};
    // Out of range counts take the nearest end: 0 gives bronze and 9 gives the same pale blue as
    // 8.
    return colors[std::clamp(n, 1, 8) - 1];
}

// Draws three feathers on each side, mirrored by the sign of side. With size 128 the rows sit
// about 15 pixels apart around cy, and the tips reach about 61, 52 and 44 pixels from cx, so the
// wing narrows from the first row to the last.
void Wings(Canvas& c, float cx, float cy, float size, Color color) {
    for (const float side : {-1.0f, 1.0f}) {
        for (int f = 0; f < 3; ++f) {
            const float y = cy - 0.12f * size + static_cast<float>(f) * 0.12f * size;
            const float reach = (0.48f - 0.07f * static_cast<float>(f)) * size;
            Path feather;
            // The feather starts a quarter of size from the centre, 32 pixels at size 128. That is
            // inside the 40 pixel disc the callers draw next, which hides the roots.
            feather.Polygon({{cx + side * 0.25f * size, y - 0.05f * size},
                             {cx + side * reach, y - 0.1f * size},
                             {cx + side * (reach - 0.06f * size), y + 0.04f * size},
                             {cx + side * 0.25f * size, y + 0.06f * size}});
            c.Fill(feather, color);
        }
    }
}

// Streak medallion n (1..8): a ring with n stars, a skull for the first kill, the number after.
Image StreakIcon(int n) {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    const Color ring = StreakColor(n);
    // Wings come with the fifth kill and must be drawn before the disc, or their roots would lie
    // over it.
    if (n >= 5) Wings(c, m, m + 4, 128, Color{ring.r, ring.g, ring.b, 0.9f});
    c.Circle(m, m, 40, kDark);
    c.Ring(m, m, 38, 6, ring);
    c.Ring(m, m, 31, 1.5f, Color{ring.r, ring.g, ring.b, 0.6f});
    if (n == 1) {
        DrawSkull(c, m, m, 46, {0.95f, 0.95f, 0.95f, 1}, kDark);
    } else {
        StrokeStyle style;
        style.fill = {1, 1, 1, 1};
        style.width = 6;
        style.outlineWidth = 0;
        DrawNumber(c, n, m, m + 2, 34, style);
    }
    for (int i = 0; i < n; ++i) {  // stars along the top of the ring
        // Spreads the stars evenly about zero in steps of 17: one star gets 0, three get -17, 0
        // and 17, and eight run from -59.5 to 59.5.
        const float a = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * 17.0f;
        // At radius 50 the stars sit outside the 40 pixel disc, and their 6.5 pixel points end at
        // 56.5, still inside the 64 pixel half width of the picture.
        const Vector2 p = OnCircle(m, m, 50, a);
        // The larger dark star goes down first, so a thin dark rim remains around the coloured one
        // and keeps it readable on bright backgrounds.
        c.Fill(Path().Star(p.x, p.y, 6.5f, 2.8f, 5), kDark);
        c.Fill(Path().Star(p.x, p.y, 5.0f, 2.0f, 5), ring);
    }
    return image;
}

// Headshot pictures: 9 and 10 plain (red, orange), 11 and 12 premium (gold, violet, winged).
Image HeadshotIcon(int index) {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    const bool premium = index >= 11;
    // Index 12 has no test of its own: whatever is not 9, 10 or 11 gets violet.
    const Color mark = index == 9    ? Color{1, 0.15f, 0.1f, 1}
                       : index == 10 ? Color{1, 0.55f, 0.1f, 1}
                       : index == 11 ? Color{1, 0.8f, 0.25f, 1}
                                     : Color{0.75f, 0.45f, 1, 1};
    if (premium) Wings(c, m, m + 6, 128, mark);
    c.Circle(m, m, 40, kDark);
    c.Ring(m, m, 38, premium ? 6 : 4, mark);
    DrawHead(c, m, m + 6, 58, {0.92f, 0.92f, 0.92f, 1});
    // Drawn after the head so that the mark lies on top of it.
    DrawCrosshairMark(c, m, m - 2, 34, 3.5f, mark);
    if (premium) c.Fill(Path().Star(m, m - 50, 10, 4.5f, 5), mark);
    return image;
}

// Index 0 stands for ten kills, 1 is a skull for an ordinary kill, and 2 and 3 are headshots in
// the same red and orange as headshot pictures 9 and 10. A higher index draws like 3.
Image KillCountMark(int index) {
    constexpr int kSize = 48;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    if (index == 0) {  // ten kills folded into one badge
        c.Circle(m, m, 21, kDark);
        c.Ring(m, m, 19.5f, 3, {1, 0.8f, 0.25f, 1});
        StrokeStyle style;
        style.fill = {1, 0.85f, 0.3f, 1};
        style.width = 3.2f;
        style.outlineWidth = 0;
        DrawNumber(c, 10, m, m, 17, style);
    } else if (index == 1) {
        DrawSkull(c, m, m, 36, {0.95f, 0.95f, 0.95f, 1}, kDark);
    } else {
        DrawHead(c, m, m + 3, 32, {0.92f, 0.92f, 0.92f, 1});
        DrawCrosshairMark(c, m, m - 1, 22, 2.5f,
                          index == 2 ? Color{1, 0.15f, 0.1f, 1} : Color{1, 0.55f, 0.1f, 1});
    }
    return image;
}

// "x2" .. "x8" tags beside a feed row.
Image FeedStreak(int n) {
    Image image(64, 32);
    Canvas c(image);
    const Color color = StreakColor(n);
    c.RoundedRect(2, 3, 62, 29, 8, kDark);
    c.RoundedRectOutline(2, 3, 62, 29, 8, 2, color);
    // The "x" is two crossed strokes meeting at (19, 16), half way up the picture and level with
    // the centre of the number at y 16.
    c.Line({14, 10}, {24, 22}, 3, color);
    c.Line({24, 10}, {14, 22}, 3, color);
    StrokeStyle style;
    style.fill = color;
    style.width = 3.5f;
    style.outlineWidth = 0;
    DrawNumber(c, n, 40, 16, 18, style);
    return image;
}

// Library also returns this picture under the name "Kill_Headshot", so a change here shows in both
// places.
Image FeedHeadshot() {
    Image image(40, 40);
    Canvas c(image);
    DrawHead(c, 20, 22, 30, {0.95f, 0.95f, 0.95f, 1});
    DrawCrosshairMark(c, 20, 17, 20, 2.2f, {1, 0.2f, 0.12f, 1});
    return image;
}

}  // namespace

// Only registers names with their makers; nothing is drawn until a maker is called. The empty last
// field leaves the slice border at its default.
void AddKillPictures(Recipes& out) {
    // Entry 0 is the idle picture: nothing shows while no streak runs.
    out.push_back({"KillIcon_0", [] { return Image(128, 128); }, {}});
    // The makers run long after this loop has ended, so they must capture the number by value.
    for (int n = 1; n <= 8; ++n)
        out.push_back({"KillIcon_" + std::to_string(n), [n] { return StreakIcon(n); }, {}});
    for (int i = 9; i <= 12; ++i)
        out.push_back({"KillIcon_" + std::to_string(i), [i] { return HeadshotIcon(i); }, {}});
    for (int i = 0; i <= 3; ++i)
        out.push_back({"KillDisplay_" + std::to_string(i), [i] { return KillCountMark(i); }, {}});
    // Starts at 2 because a single kill has no streak tag; asking for "KillFeedStreak_1" finds no
    // recipe here.
    for (int n = 2; n <= 8; ++n)
        out.push_back({"KillFeedStreak_" + std::to_string(n), [n] { return FeedStreak(n); }, {}});
    out.push_back({"KillFeed_Headshot", [] { return FeedHeadshot(); }, {}});
}

}  // namespace art
