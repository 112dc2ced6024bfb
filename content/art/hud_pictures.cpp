// Crosshairs, scope overlays, the damage arrow, minimap markers, muzzle flashes and impact marks.
#include <cmath>
#include <string>

#include "content/art/canvas.h"
#include "content/art/glyphs.h"
#include "content/art/noise.h"
#include "content/art/pictures.h"

namespace art {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kShade{0, 0, 0, 0.55f};

// White strokes with a soft dark edge: the HUD tints them (green, yellow, cyan, red on a hit).
void Stroke(Canvas& c, Vector2 a, Vector2 b, float width) {
    // The dark line goes first and is 2 pixels wider, so 1 pixel of it shows on each side of the
    // white one.
    c.Line(a, b, width + 2.0f, kShade);
    c.Line(a, b, width, kWhite);
}

// Shape 2 is a ring with four ticks; other shapes are a four-armed cross. Spread moves the marks
// outwards and lengthens the arms: at spread 2 the gap is 3 + 6.4 = 9.4 and the arm 10, so it ends
// 19.4 pixels from the centre. The cross fits the 64-pixel half width up to spread 13.
Image Crosshair(int shape, int spread) {
    constexpr int kSize = 128;
    Image image(kSize, kSize);
    Canvas c(image);
    const float m = kSize * 0.5f;
    const float gap = 3.0f + 3.2f * static_cast<float>(spread);
    const float len = 9.0f + 0.5f * static_cast<float>(spread);
    const float w = 2.2f;
    if (shape == 2) {
        const float r = 5.0f + 3.2f * static_cast<float>(spread);
        c.Ring(m, m, r, w + 2.0f, kShade);
        c.Ring(m, m, r, w, kWhite);
        for (int i = 0; i < 4; ++i) {
            const Vector2 a = OnCircle(m, m, r + 2, 90.0f * i), b = OnCircle(m, m, r + 7, 90.0f * i);
            Stroke(c, a, b, w);
        }
    } else {
        Stroke(c, {m, m - gap - len}, {m, m - gap}, w);
        Stroke(c, {m, m + gap}, {m, m + gap + len}, w);
        Stroke(c, {m - gap - len, m}, {m - gap, m}, w);
        Stroke(c, {m + gap, m}, {m + gap + len, m}, w);
    }
    // Shape 0 keeps its centre open; the others get a dot, again dark below white.
    if (shape != 0) {
        c.Circle(m, m, 2.6f, kShade);
        c.Circle(m, m, 1.7f, kWhite);
    }
    return image;
}

// Black all round a clear circle, with the reticle drawn inside.
Image ScopeOverlay(int type) {
    // The lens radius of 236 leaves 20 pixels of surround at the middle of each side, which is the
    // room the coloured rims and their notches have to fit in.
    constexpr int kSize = 512;
    const float m = kSize * 0.5f, r = 236.0f;
    Image image(kSize, kSize);
    Canvas c(image);
    // the dark surround: everything outside the lens, with a soft inner edge
    c.FillShape([&](float x, float y) { return -(SdCircle(x, y, m, m, r)); }, 0, 0, kSize, kSize,
                Solid({0, 0, 0, 1}));
    // The absolute value turns the circle into a band 6 pixels either side of radius 230, so the
    // half-dark edge covers 224 to 236 and meets the black surround.
    c.FillShape([&](float x, float y) { return std::fabs(SdCircle(x, y, m, m, r - 6)) - 6; }, 0, 0, kSize,
                kSize, Solid({0, 0, 0, 0.45f}));
    // These defaults serve type 0, which draws no rim; types 1 to 3 replace both colours.
    Color line{0, 0, 0, 0.9f}, rim{0.1f, 0.1f, 0.1f, 1};
    if (type == 1) line = {0.95f, 0.78f, 0.25f, 0.95f}, rim = {0.85f, 0.65f, 0.2f, 1};
    if (type == 2) line = {1.0f, 0.25f, 0.1f, 0.95f}, rim = {0.7f, 0.12f, 0.05f, 1};
    if (type == 3) line = {0.75f, 0.45f, 1.0f, 0.95f}, rim = {0.95f, 0.78f, 0.25f, 1};
    // The rim must follow the surround, which would otherwise black it out. It spans radius 235 to
    // 243, hiding the lens edge. The notches start at 15 degrees and so miss the reticle's axes.
    if (type != 0) {
        c.Ring(m, m, r + 3, 8, rim);
        for (int i = 0; i < 12; ++i) {  // ornamental notches round the rim
            const Vector2 a = OnCircle(m, m, r + 4, 30.0f * i + 15),
                          b = OnCircle(m, m, r + 16, 30.0f * i + 15);
            c.Line(a, b, 5, rim);
        }
    }
    // duplex reticle: thick outer posts, thin centre lines
    const float thin = 1.6f, thick = 6.0f, inner = 70.0f;
    c.Line({m - r, m}, {m - inner, m}, thick, line);
    c.Line({m + inner, m}, {m + r, m}, thick, line);
    c.Line({m, m + inner}, {m, m + r}, thick, line);
    // Only type 0 has a post at the top; the other types keep that part of the view open.
    if (type == 0) c.Line({m, m - r}, {m, m - inner}, thick, line);
    c.Line({m - inner, m}, {m + inner, m}, thin, line);
    c.Line({m, m - inner}, {m, m + inner}, thin, line);
    // The marks sit 14, 28, 42 and 56 pixels out, all on the thin lines, which end at 70. None are
    // drawn above the centre.
    for (int i = 1; i <= 4; ++i) {  // range marks
        const float d = 14.0f * static_cast<float>(i);
        c.Circle(m + d, m, 2.2f, line);
        c.Circle(m - d, m, 2.2f, line);
        c.Circle(m, m + d, 2.2f, line);
    }
    if (type == 1) c.Ring(m, m, 22, 2, line);
    if (type == 2) {  // chevron
        c.Polyline({{m - 14, m + 16}, {m, m + 2}, {m + 14, m + 16}}, 2.5f, line);
    }
    if (type == 3) {  // crown of three points over the centre
        c.Polyline({{m - 18, m - 10},
                    {m - 12, m - 26},
                    {m - 4, m - 14},
                    {m, m - 30},
                    {m + 4, m - 14},
                    {m + 12, m - 26},
                    {m + 18, m - 10}},
                   2.2f, line);
    }
    return image;
}

Image RedDot() {
    Image image(64, 64);
    Canvas c(image);
    c.Ring(32, 32, 26, 3, {0.1f, 0.1f, 0.1f, 0.8f});
    // The glow fades to zero alpha exactly at its own radius, so it has no hard edge. The solid
    // dot and its off-centre highlight go on top.
    c.Circle(32, 32, 9, RadialGradient({32, 32}, 9, {1, 0.2f, 0.1f, 0.55f}, {1, 0, 0, 0}));
    c.Circle(32, 32, 3.2f, {1, 0.15f, 0.1f, 1});
    c.Circle(31.2f, 31.2f, 1.0f, {1, 0.8f, 0.7f, 1});
    return image;
}

// Points up from the image centre; the HUD turns it about the centre towards the attacker.
Image DamageArrow() {
    // A wide faint arc lies under a shorter, brighter one. The tip is the farthest point, 126
    // pixels from the centre of a 256-pixel image, so turning the picture about its centre pushes
    // nothing over the border.
    constexpr int kSize = 256;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    c.Arc(m, m, 96, -28, 28, 14, {0.9f, 0.05f, 0.05f, 0.45f});
    c.Arc(m, m, 96, -18, 18, 9, {1, 0.12f, 0.08f, 0.85f});
    Path head;
    head.Polygon({{m, m - 126}, {m + 14, m - 108}, {m - 14, m - 108}});
    c.Fill(head, {1, 0.15f, 0.1f, 0.95f});
    return image;
}

// `kind` follows the order of the names in AddHudPictures, and values outside 0 to 4 give the
// bomb. Each marker puts its wider rim shape down first, so that the fill leaves a border showing.
Image MinimapMarker(int kind) {
    constexpr int kSize = 32;
    Image image(kSize, kSize);
    Canvas c(image);
    const float m = kSize * 0.5f;
    const Color rim{0.05f, 0.05f, 0.05f, 0.9f};
    switch (kind) {
        case 0: {  // own marker, dead
            c.Line({9, 9}, {23, 23}, 6, rim);
            c.Line({23, 9}, {9, 23}, 6, rim);
            c.Line({9, 9}, {23, 23}, 3.5f, {0.6f, 0.6f, 0.6f, 1});
            c.Line({23, 9}, {9, 23}, 3.5f, {0.6f, 0.6f, 0.6f, 1});
            break;
        }
        case 1: {  // own marker, alive: an arrow pointing where the player looks
            // The third point lies 6 pixels above the two tail corners and notches the back,
            // making a dart whose direction can be read at a small size.
            c.Fill(Path().Polygon({{m, 3}, {m + 10, 27}, {m, 21}, {m - 10, 27}}), rim);
            c.Fill(Path().Polygon({{m, 7}, {m + 7, 24}, {m, 19.5f}, {m - 7, 24}}), {0.3f, 1, 0.4f, 1});
            break;
        }
        case 2:  // a teammate's point, dead
            c.Circle(m, m, 7, rim);
            c.Circle(m, m, 5, {0.45f, 0.45f, 0.45f, 1});
            break;
        case 3:  // a teammate's point, alive
            c.Circle(m, m, 7.5f, {1, 1, 1, 0.95f});
            c.Circle(m, m, 5.5f, {0.2f, 0.55f, 1, 1});
            break;
        case 4:  // an enemy
            c.Circle(m, m, 7.5f, rim);
            c.Circle(m, m, 5.5f, {1, 0.2f, 0.15f, 1});
            break;
        default: {  // the bomb
            c.Circle(m, m + 2, 9, rim);
            c.Circle(m, m + 2, 7, {1, 0.55f, 0.1f, 1});
            // The body sits 2 pixels below the middle to make room for this fuse, which starts
            // inside the dark border, about 7.6 pixels from the body's centre.
            c.Line({m + 3, m - 5}, {m + 8, m - 11}, 2.5f, rim);
            break;
        }
    }
    return image;
}

// Living GR or BL soldier, or an empty slot, for the bomb-mode rows.
Image TeamIcon(int team) {
    // Team 1 is blue, 0 is red and anything else grey. Only negative values also get the diagonal
    // strike that marks an empty slot.
    Image image(64, 64);
    Canvas c(image);
    const Color fill = team == 1 ? Color{0.25f, 0.5f, 1, 1}
                                 : (team == 0 ? Color{1, 0.3f, 0.2f, 1} : Color{0.3f, 0.3f, 0.32f, 0.8f});
    c.RoundedRect(4, 4, 60, 60, 10, {0, 0, 0, 0.45f});
    DrawHead(c, 32, 34, 44, fill);
    if (team < 0) c.Line({14, 50}, {50, 14}, 4, {0.6f, 0.6f, 0.6f, 0.9f});
    return image;
}

Image MuzzleFlash(int variant) {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    // Variant changes both the seed and the number of spikes, which is 9, 11, 13 or 15 for
    // variants 0 to 3.
    const uint32_t seed = 77u + static_cast<uint32_t>(variant) * 13u;
    std::vector<Vector2> spikes;
    const int n = 9 + variant * 2;
    // Even points are long tips and odd ones the notches between them, so n spikes take 2n points.
    // Variant 0 has 18, spaced 20 degrees apart before the HashUnit offset.
    for (int i = 0; i < n * 2; ++i) {
        const float angle =
            360.0f * static_cast<float>(i) / static_cast<float>(n * 2) + HashUnit(i, variant, seed) * 8;
        const float r = (i % 2 == 0) ? 34 + 26 * HashUnit(i, 1, seed) : 10 + 6 * HashUnit(i, 2, seed);
        spikes.push_back(OnCircle(m, m, r, angle));
    }
    c.Fill(Path().Polygon(spikes), RadialGradient({m, m}, 60, {1, 0.95f, 0.7f, 1}, {1, 0.45f, 0.05f, 0.0f}));
    // The bright core goes over the spikes and covers the middle, where the notches come in
    // closest.
    c.Circle(m, m, 16, RadialGradient({m, m}, 16, {1, 1, 0.95f, 1}, {1, 0.8f, 0.3f, 0.6f}));
    return image;
}

// Bullet holes and slash marks, seen straight on; the game rolls slash marks as it needs.
Image ImpactMark(int surface) {
    constexpr int kSize = 64;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    const uint32_t seed = 501u + static_cast<uint32_t>(surface);
    // A slash has no hole or halo, so it returns before those are drawn. The scratches are centred
    // on y = 23, 32 and 41, and each rises 8 pixels from left to right.
    if (surface == 3) {  // slash: three scratches
        for (int i = -1; i <= 1; ++i) {
            const float y = m + static_cast<float>(i) * 9;
            c.Line({8, y + 4}, {56, y - 4}, 5, {0.05f, 0.05f, 0.05f, 0.55f});
            c.Line({10, y + 3.5f}, {54, y - 3.5f}, 2, {0.0f, 0.0f, 0.0f, 0.85f});
        }
        return image;
    }
    const Color ring =
        surface == 0 ? Color{0.75f, 0.75f, 0.78f, 0.9f}
                     : (surface == 1 ? Color{0.55f, 0.4f, 0.22f, 0.85f} : Color{0.4f, 0.38f, 0.35f, 0.6f});
    // Both ends of the gradient share one colour and differ only in alpha, so the halo fades out
    // without changing hue.
    c.Circle(m, m, 14,
             RadialGradient({m, m}, 14, {ring.r, ring.g, ring.b, ring.a}, {ring.r, ring.g, ring.b, 0}));
    if (surface == 1) {  // splinters
        for (int i = 0; i < 7; ++i) {
            const float a = 360.0f * HashUnit(i, 0, seed);
            // Splinters start 5 pixels from the centre, inside the 5.5-pixel hole drawn later,
            // which hides their inner ends.
            c.Line(OnCircle(m, m, 5, a), OnCircle(m, m, 12 + 8 * HashUnit(i, 1, seed), a), 2,
                   {0.35f, 0.22f, 0.1f, 0.9f});
        }
    }
    if (surface == 0) c.Ring(m, m, 6.5f, 2.5f, {0.9f, 0.9f, 0.92f, 1});
    // The hole comes last, so it also trims the inner edge of the metal ring, which begins at
    // radius 5.25.
    c.Circle(m, m, 5.5f, {0.03f, 0.03f, 0.03f, 1});
    return image;
}

// Grenade effects, seen as camera-facing sprites: the fireball, a smoke puff and the flash.
Image EffectPicture(int kind) {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    if (kind == 0) {
        const uint32_t seed = 911u;
        std::vector<Vector2> rim;
        // 24 points at 15-degree steps make one full turn, and varying the radius from a base of
        // 40 gives the fireball its ragged edge.
        for (int i = 0; i < 24; ++i)
            rim.push_back(OnCircle(m, m, 40 + 18 * HashUnit(i, 0, seed), 15.0f * static_cast<float>(i)));
        c.Fill(Path().Polygon(rim), RadialGradient({m, m}, 60, {1, 0.9f, 0.55f, 1}, {0.9f, 0.25f, 0.02f, 0}));
        c.Circle(m, m, 22, RadialGradient({m, m}, 22, {1, 1, 0.9f, 1}, {1, 0.7f, 0.2f, 0.5f}));
    } else if (kind == 1) {
        // Five soft discs overlap round the centre and build up opacity: where two are at their
        // full 0.55, the result is 1 - 0.45 * 0.45, about 0.8. They reach 16 + 34 = 50 pixels out,
        // inside the 64 available.
        for (int i = 0; i < 5; ++i) {
            const Vector2 at = OnCircle(m, m, 16, 72.0f * static_cast<float>(i) + 20);
            c.Circle(at.x, at.y, 34, RadialGradient(at, 34, {1, 1, 1, 0.55f}, {1, 1, 1, 0}));
        }
        c.Circle(m, m, 40, RadialGradient({m, m}, 40, {1, 1, 1, 0.6f}, {1, 1, 1, 0}));
    } else {
        // Any other kind is the flash; radius 62 leaves a 2-pixel clear margin.
        c.Circle(m, m, 62, RadialGradient({m, m}, 62, {1, 1, 1, 1}, {1, 1, 0.95f, 0}));
    }
    return image;
}

Image EmptySlot() {
    Image image(128, 64);
    Canvas c(image);
    c.RoundedRect(4, 4, 124, 60, 10, {0, 0, 0, 0.25f});
    // Dashes are 6 pixels long with 5.5 between them, and the last ends at 113.5 + 6 = 119.5,
    // inside the panel's right edge at 124. Only the top and bottom edges are dashed.
    for (int i = 0; i < 10; ++i) {  // dashed border
        const float x = 10 + static_cast<float>(i) * 11.5f;
        c.Line({x, 6}, {x + 6, 6}, 2, {1, 1, 1, 0.4f});
        c.Line({x, 58}, {x + 6, 58}, 2, {1, 1, 1, 0.4f});
    }
    c.Line({56, 32}, {72, 32}, 3, {1, 1, 1, 0.45f});
    c.Line({64, 24}, {64, 40}, 3, {1, 1, 1, 0.45f});
    return image;
}

}  // namespace

// Appends a name and a drawing function for each picture; nothing is painted here. The functions
// run after the loops have moved on, so they capture their indices by value; a reference would be
// left dangling.
void AddHudPictures(Recipes& out) {
    for (int s = 0; s < kCrosshairShapes; ++s) {
        for (int i = 0; i < kCrosshairSpreads; ++i) {
            out.push_back({"Crosshair_" + std::to_string(s) + "_" + std::to_string(i),
                           [s, i] { return Crosshair(s, i); },
                           {}});
        }
        // the options panel shows each shape at rest
        out.push_back({"CrosshairPreview_" + std::to_string(s), [s] { return Crosshair(s, 2); }, {}});
    }
    for (int t = 0; t < 4; ++t)
        out.push_back({"Scope_" + std::to_string(t), [t] { return ScopeOverlay(t); }, {}});
    out.push_back({"RedDot", [] { return RedDot(); }, {}});
    out.push_back({"DamageArrow", [] { return DamageArrow(); }, {}});
    // The position of a name is the `kind` passed to MinimapMarker, so this list and that switch
    // must be reordered together.
    const char* markers[] = {"Minimap_Self_Dead", "Minimap_Self",  "Minimap_Mate_Dead",
                             "Minimap_Mate",      "Minimap_Enemy", "Minimap_Bomb"};
    for (int k = 0; k < 6; ++k) out.push_back({markers[k], [k] { return MinimapMarker(k); }, {}});
    // The number chooses the colours in TeamIcon: GR is 1, BL is 0 and the empty slot is -1.
    out.push_back({"Team_GR", [] { return TeamIcon(1); }, {}});
    out.push_back({"Team_BL", [] { return TeamIcon(0); }, {}});
    out.push_back({"Team_Empty", [] { return TeamIcon(-1); }, {}});
    for (int v = 0; v < 4; ++v)
        out.push_back({"MuzzleFlash_" + std::to_string(v), [v] { return MuzzleFlash(v); }, {}});
    // Same pairing with ImpactMark: index 3 must stay the slash, which takes its own branch there.
    const char* marks[] = {"Mark_Metal", "Mark_Wood", "Mark_Plain", "Mark_Slash"};
    for (int k = 0; k < 4; ++k) out.push_back({marks[k], [k] { return ImpactMark(k); }, {}});
    out.push_back({"Slot_Empty", [] { return EmptySlot(); }, {}});
    // The order matches the branches of EffectPicture: 0 fireball, 1 smoke, 2 flash.
    const char* effects[] = {"FX_Explosion", "FX_Smoke", "FX_Flash"};
    for (int k = 0; k < 3; ++k) out.push_back({effects[k], [k] { return EffectPicture(k); }, {}});
}

}  // namespace art
