/*
 * Turns a weapon name into a colour scheme and then into a square texture. SkinFor tries a table
 * of theme words, then the gold suffix, then three camouflage suffixes, and falls back to a plain
 * look based on the weapon's shape. SkinTexture hashes the stored weapon name into a seed and asks
 * Shade for the colour of each pixel, and Shade passes the call to one function per pattern. The
 * pattern functions keep no state: the result depends on the skin, the position and the seed. They
 * may return channels above 1, which SkinTexture clamps when it writes bytes.
 */
#include "content/art/skins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "content/art/items.h"
#include "content/art/noise.h"

namespace art {

namespace {

using engine::Color;
constexpr float kTau = 2.0f * engine::Mathf::PI;

// One row of the name table. Rows are filled by position, so the field order here must match the
// order of values in Themes().
struct Theme {
    std::string_view word;  // found anywhere in the name
    std::string_view theme;
    Pattern pattern;
    Color base, accent;
    int tier;
};

// Shared by the gold rows of the table and the "-G" suffix in SkinFor, so both routes give the
// same gold.
constexpr Color kGold{0.96f, 0.76f, 0.26f};
constexpr Color kDarkGold{0.55f, 0.38f, 0.08f};

// First match wins, so the more specific words come first.
const std::vector<Theme>& Themes() {
    // "龙" is contained in "黑龙" and the other dragon names, and "水晶" in "蓝水晶", so the short words
    // must stay below the long ones or they would hide them. The search is case-sensitive: "Pink"
    // matches but "PINK" does not.
    static const std::vector<Theme> themes = {
        {"源-", "origin", Pattern::Circuit, {0.07f, 0.09f, 0.13f}, {0.10f, 0.95f, 0.90f}, 2},
        {"蓝水晶", "crystal", Pattern::Crystal, {0.30f, 0.66f, 1.00f}, {0.85f, 0.95f, 1.00f}, 2},
        {"红水晶", "crystal", Pattern::Crystal, {0.95f, 0.22f, 0.30f}, {1.00f, 0.85f, 0.88f}, 2},
        {"翡翠", "jade", Pattern::Crystal, {0.16f, 0.72f, 0.45f}, {0.80f, 1.00f, 0.86f}, 2},
        {"水晶", "crystal", Pattern::Crystal, {0.70f, 0.90f, 1.00f}, {1.00f, 1.00f, 1.00f}, 2},
        {"黑龙", "dragon", Pattern::Scales, {0.10f, 0.10f, 0.12f}, {0.92f, 0.14f, 0.10f}, 2},
        {"战龙", "dragon", Pattern::Scales, {0.14f, 0.28f, 0.66f}, {1.00f, 0.80f, 0.30f}, 2},
        {"翔龙", "dragon", Pattern::Scales, {0.95f, 0.74f, 0.28f}, {0.25f, 0.88f, 1.00f}, 2},
        {"天龙", "dragon", Pattern::Scales, {0.92f, 0.92f, 0.96f}, kGold, 2},
        {"狂龙", "dragon", Pattern::Scales, {0.42f, 0.12f, 0.60f}, kGold, 2},
        {"屠龙", "dragon", Pattern::Scales, {0.48f, 0.06f, 0.06f}, kGold, 2},
        {"龙啸", "dragon", Pattern::Scales, {0.08f, 0.46f, 0.52f}, {0.85f, 0.95f, 0.95f}, 2},
        {"龙", "dragon", Pattern::Scales, {0.12f, 0.45f, 0.20f}, kGold, 2},
        {"死神", "reaper", Pattern::Flames, {0.09f, 0.07f, 0.13f}, {0.66f, 0.30f, 1.00f}, 2},
        {"王者", "king", Pattern::Royal, kGold, {0.46f, 0.14f, 0.72f}, 2},
        {"修罗", "asura", Pattern::Flames, {0.14f, 0.04f, 0.05f}, {1.00f, 0.18f, 0.12f}, 2},
        {"炼狱", "inferno", Pattern::Flames, {0.20f, 0.05f, 0.02f}, {1.00f, 0.50f, 0.08f}, 2},
        {"火麒麟", "qilin", Pattern::Flames, {0.68f, 0.10f, 0.05f}, {1.00f, 0.80f, 0.20f}, 2},
        {"烈焰", "flame", Pattern::Flames, {0.30f, 0.07f, 0.02f}, {1.00f, 0.55f, 0.10f}, 1},
        {"火鹰", "flame", Pattern::Flames, {0.34f, 0.10f, 0.03f}, {1.00f, 0.62f, 0.14f}, 1},
        {"毁灭", "doom", Pattern::Flames, {0.07f, 0.07f, 0.08f}, {1.00f, 0.38f, 0.05f}, 2},
        {"雷神", "thunder", Pattern::Lightning, {0.09f, 0.13f, 0.30f}, {0.55f, 0.86f, 1.00f}, 2},
        {"圣诞", "christmas", Pattern::Candy, {0.86f, 0.10f, 0.12f}, {0.97f, 0.97f, 0.97f}, 1},
        {"万圣节", "halloween", Pattern::Stripes, {1.00f, 0.50f, 0.05f}, {0.10f, 0.08f, 0.10f}, 1},
        {"樱", "sakura", Pattern::Petals, {1.00f, 0.76f, 0.84f}, {0.93f, 0.36f, 0.58f}, 1},
        {"茉莉", "jasmine", Pattern::Petals, {0.95f, 0.95f, 0.90f}, {0.34f, 0.64f, 0.34f}, 1},
        {"Pink", "pink", Pattern::Dots, {1.00f, 0.55f, 0.75f}, {1.00f, 0.92f, 0.96f}, 1},
        {"QT", "cute", Pattern::Dots, {0.95f, 0.62f, 0.88f}, {1.00f, 1.00f, 1.00f}, 1},
        {"哔哩哔哩", "bilibili", Pattern::Stripes, {0.00f, 0.63f, 0.84f}, {0.98f, 0.45f, 0.62f}, 1},
        {"♂", "joke", Pattern::Stripes, {0.58f, 0.20f, 0.80f}, {1.00f, 0.42f, 0.72f}, 1},
        {"狼牙", "wolf", Pattern::Camouflage, {0.46f, 0.48f, 0.52f}, {0.82f, 0.84f, 0.86f}, 1},
        {"天神", "deity", Pattern::Royal, {0.95f, 0.95f, 0.98f}, kGold, 2},
        {"擎天", "titan", Pattern::Royal, {0.34f, 0.44f, 0.60f}, kGold, 2},
        {"征服者", "conqueror", Pattern::Carbon, {0.15f, 0.15f, 0.17f}, {0.82f, 0.10f, 0.10f}, 1},
        {"黄金", "gold", Pattern::Gold, kGold, kDarkGold, 1},
        {"纯金", "gold", Pattern::Gold, kGold, kDarkGold, 1},
    };
    return themes;
}

// The length test has to come first: with a name shorter than the tail, the unsigned subtraction
// would wrap and substr would throw.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}
// Scales brightness only and leaves alpha alone. Factors above 1 are allowed, so a channel can
// pass 1 until SkinTexture clamps it.
Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// Uses floor, so negative input wraps upwards too: -0.25 gives 0.75. Stripes relies on this
// because its argument can be below zero.
float Frac(float x) {
    return x - std::floor(x);
}
// S-shaped ramp from 0 at e0 to 1 at e1, flat at both ends. Halfway, t = 0.5 gives 0.25 * 2 = 0.5.
// The two edges must differ, since their difference is the divisor.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Fallback look when no theme or suffix matched. Starts as dark gunmetal, then lets the shape, the
// "AK" text and finally an unknown rifle's hash adjust it. The weapon and metal fields are left
// for SkinFor to fill in.
Skin PlainSkin(std::string_view name) {
    Skin s;
    const WeaponShape shape = ShapeOf(name);
    s.pattern = Pattern::Gunmetal;
    s.theme = "standard";
    s.base = {0.22f, 0.23f, 0.25f};
    s.accent = {0.09f, 0.09f, 0.10f};
    // Only the fields that differ from gunmetal are set in each case. A machine gun, for example,
    // gets a green base but keeps the dark accent.
    switch (shape) {
        case WeaponShape::Knife:
        case WeaponShape::Axe:
        case WeaponShape::Shovel:
            s.base = {0.70f, 0.72f, 0.75f};
            s.accent = {0.12f, 0.12f, 0.12f};
            break;
        case WeaponShape::Club:
            s.pattern = Pattern::Wood;
            s.base = {0.62f, 0.40f, 0.20f};
            s.accent = {0.30f, 0.18f, 0.08f};
            break;
        case WeaponShape::Grenade:
            s.base = {0.30f, 0.36f, 0.22f};
            s.accent = {0.80f, 0.70f, 0.20f};
            break;
        case WeaponShape::SmokeGrenade:
            s.base = {0.46f, 0.50f, 0.46f};
            s.accent = {0.85f, 0.85f, 0.85f};
            break;
        case WeaponShape::Flashbang:
            s.base = {0.26f, 0.32f, 0.44f};
            s.accent = {0.95f, 0.90f, 0.50f};
            break;
        case WeaponShape::MachineGun:
            s.base = {0.33f, 0.36f, 0.24f};
            break;
        default:
            break;
    }
    // Runs after the switch, so wood replaces whatever colours the shape chose for a name
    // containing "AK".
    if (name.find("AK") != std::string_view::npos) {
        s.pattern = Pattern::Wood;
        s.base = {0.56f, 0.32f, 0.15f};
        s.accent = {0.28f, 0.15f, 0.06f};
    }
    if (!IsCatalogueWeapon(name) && shape == WeaponShape::Rifle &&
        name.find("AK") == std::string_view::npos) {
        // An unknown gun keeps the gunmetal look with a hue of its own.
        const float hue = static_cast<float>(HashText(name) % 360) / 360.0f;
        // Red and blue follow a circle while green stays at 0.45, and only a quarter of the tint
        // is mixed in. With hue 0 the tint is (0.5, 0.45, 0.8), which moves the base from (0.22,
        // 0.23, 0.25) to about (0.29, 0.285, 0.39).
        s.base = Mix(s.base, {0.5f + 0.3f * std::sin(hue * kTau), 0.45f, 0.5f + 0.3f * std::cos(hue * kTau)},
                     0.25f);
    }
    return s;
}

// ---- patterns: each returns the colour at (u, v) in [0, 1) and tiles ----

Color Gunmetal(const Skin& s, float u, float v, uint32_t seed) {
    // The first noise runs at an eighth of the speed along v, which draws the grain out into
    // streaks. The second adds soft blotches, with its own seed so the two do not line up.
    const float grain = TileNoise(u, v * 0.125f, 64, seed) * 0.5f + TileFbm(u, v, 8, 3, seed + 7) * 0.5f;
    // The brightness factor is centred on 1: a grain of 0.5 gives 0.88 + 0.12 = 1.0, the unchanged
    // base.
    return Scale(s.base, 0.88f + 0.24f * grain);
}

Color Wood(const Skin& s, float u, float v, uint32_t seed) {
    // The warp bends the straight rings. It is added to a whole number of rings, 9, so that the
    // pattern still meets itself at v = 1.
    const float warp = TileFbm(u, v, 4, 3, seed) * 2.0f;
    const float ring = Frac(v * 9.0f + warp);
    // Each ring brightens over its first 15%, stays light to 55% and then fades to its end. At
    // ring 0.3 both factors are 1, so the mix below gives the pure base colour.
    const float streak = Smooth(0.0f, 0.15f, ring) * (1 - Smooth(0.55f, 1.0f, ring));
    return Mix(s.accent, s.base, 0.45f + 0.55f * streak) * (0.92f + 0.08f * TileNoise(u, v, 32, seed + 3));
}

Color Camouflage(const Skin& s, float u, float v, uint32_t seed) {
    const float n = TileFbm(u, v, 4, 4, seed);
    // A second field with a distant seed, so the dark patches are placed independently of the
    // accent patches.
    const float m = TileFbm(u, v, 4, 4, seed + 999);
    const Color dark = Scale(Mix(s.base, s.accent, 0.3f), 0.55f);
    // The order of the tests is the layering: accent patches cover dark ones, and dark ones cover
    // the two base tones. Swapping the tests changes which colour wins where the fields overlap.
    if (n > 0.58f) return s.accent;
    if (m > 0.60f) return dark;
    if (n < 0.38f) return Scale(s.base, 0.82f);
    return s.base;
}

Color Gold(const Skin& s, float u, float v, uint32_t seed) {
    // Whole multiples of u and v make the wave complete full turns across the tile, 2 one way and
    // 3 the other, so the sheen has no seam.
    const float sheen = 0.5f + 0.5f * std::sin((u * 2 + v * 3) * kTau);
    const float grain = TileNoise(u, v, 32, seed);
    Color c = Mix(Scale(s.base, 0.78f), Mix(s.base, {1, 0.97f, 0.8f}, 0.55f), sheen * 0.8f + grain * 0.2f);
    // engraved lines along the part
    const float line = std::fabs(Frac(v * 8.0f + 0.15f * std::sin(u * 4 * kTau)) - 0.5f);
    // The line value is the distance from the middle of one of 8 bands, so 0.035 on each side
    // makes an engraving 7% of a band wide.
    if (line < 0.035f) c = Mix(c, s.accent, 0.7f);
    return c;
}

// Distance to the nearest and second-nearest jittered cell point on a wrapping grid.
void Cells(float u, float v, int cells, uint32_t seed, float& d1, float& d2, uint32_t& id) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    d1 = d2 = 1e9f;
    id = 0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            // The hash uses the wrapped cell while the position below uses the unwrapped one, so a
            // point across the edge has the same jitter but the right distance. With 6 cells, gx =
            // -1 reads cell 5. The extra addition is needed because % keeps the sign of a negative
            // number.
            const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
            const float px = static_cast<float>(gx) + 0.15f + 0.7f * HashUnit(wx, wy, seed);
            const float py = static_cast<float>(gy) + 0.15f + 0.7f * HashUnit(wx, wy, seed + 1);
            const float d = std::hypot(x - px, y - py);
            // When a closer point turns up, the old nearest becomes the second nearest. It must be
            // saved before d1 is overwritten.
            if (d < d1) {
                d2 = d1;
                d1 = d;
                id = Hash2(wx, wy, seed + 2);
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
}

Color Crystal(const Skin& s, float u, float v, uint32_t seed) {
    float d1, d2;
    uint32_t id;
    Cells(u, v, 6, seed, d1, d2, id);
    // One brightness step for the whole facet, from 0 to 0.999, because the id does not change
    // inside a cell.
    const float facet = static_cast<float>(id % 1000) / 1000.0f;
    // On the border between two facets both distances are equal, so d2 - d1 is 0 and the edge is
    // at full strength. It fades out once the difference reaches 0.08.
    const float edge = 1 - Smooth(0.0f, 0.08f, d2 - d1);
    Color c = Mix(Scale(s.base, 0.65f), Mix(s.base, s.accent, 0.35f), facet);
    c = Mix(c, s.accent, edge * 0.9f);
    // Sparkles are chosen on a fixed 128 x 128 grid. At size 128 each is one pixel, and at 256 it
    // covers 2 x 2 pixels.
    const float glint = HashUnit(static_cast<int>(u * 128), static_cast<int>(v * 128), seed + 5);
    if (glint > 0.995f) c = {1, 1, 1, 1};
    return c;
}

Color Candy(const Skin& s, float u, float v, uint32_t seed) {
    // stripe count and phase vary with the weapon; whole numbers of stripes keep the tile seamless
    const float count = static_cast<float>(3 + seed % 3);
    // A seed of 100 gives 3 + 1 = 4 stripes and a phase of 3 / 97. The phase shifts the whole
    // pattern equally, so it does not affect the seam.
    const float t = Frac((u + v) * count + static_cast<float>(seed % 97) / 97.0f);
    // Each repeat is 42% base, 8% green and 50% accent.
    if (t < 0.42f) return s.base;
    if (t < 0.50f) return {0.10f, 0.55f, 0.22f, 1};
    return s.accent;
}

Color Scales(const Skin& s, float u, float v, uint32_t seed) {
    // The row count must be even: every other row is shifted, and row 8 has to have the same shift
    // as row 0, which it meets at the wrap.
    constexpr int kRows = 8, kCols = 8;
    const float y = v * kRows;
    const int row = static_cast<int>(std::floor(y));
    // Each scale is a disc centred on the bottom edge of its cell, every other row shifted by half a
    // scale; the row below overlaps the one above.
    float best = 1.0f;
    int bestRow = row, bestCol = 0;
    // Only the discs of this row and the next can cover the pixel. The later hit overwrites the
    // earlier one, even if it is farther from its centre, and that gives the overlap.
    for (int r = row; r <= row + 1; ++r) {
        const float xr = u * kCols + ((r & 1) ? 0.5f : 0.0f);
        const float cx = std::floor(xr) + 0.5f;
        const float d = std::hypot(xr - cx, (y - static_cast<float>(r)) * 1.2f);
        if (d < 0.62f) {
            best = d;
            bestRow = r;
            bestCol = static_cast<int>(std::floor(xr));
        }
    }
    // If neither disc covers the pixel, best is still 1.0, so the rim is full and the gap takes on
    // mostly the accent colour.
    const float rim = Smooth(0.40f, 0.60f, best);
    // Row and column wrap before hashing, so a scale cut by the tile edge has the same shade on
    // both sides. The half shift can push the column to 8, which becomes 0.
    const float shade = 0.75f + 0.25f * HashUnit(bestRow % kRows, ((bestCol % kCols) + kCols) % kCols, seed);
    return Mix(Scale(s.base, shade), s.accent, rim * 0.85f);
}

Color Flames(const Skin& s, float u, float v, uint32_t seed) {
    const float n = TileFbm(u, v * 0.5f, 4, 4, seed);
    // The ramp climbs twice over the tile and the noise makes its front ragged. Halfway up a band
    // with n = 0.5, the value is 0.3 + 0.4 = 0.7, which is about 88% of the way from base to
    // accent.
    const float tongue = Frac(v * 2.0f) * 0.6f + n * 0.8f;  // flames rise towards v = 0 of each band
    const Color hot = Mix(s.accent, {1.0f, 0.95f, 0.7f, 1}, 0.5f);
    if (tongue > 0.95f) return hot;
    // The divisors here and below are the widths of their ranges, 0.95 - 0.72 and 0.72 - 0.55.
    // Change them along with the thresholds or the colours will jump where the ranges meet.
    if (tongue > 0.72f) return Mix(s.accent, hot, (tongue - 0.72f) / 0.23f);
    if (tongue > 0.55f) return Mix(s.base, s.accent, (tongue - 0.55f) / 0.17f);
    return Scale(s.base, 0.85f + 0.3f * n);
}

Color Lightning(const Skin& s, float u, float v, uint32_t seed) {
    const float n = TileFbm(u, v, 4, 5, seed);
    // The places where the noise crosses 0.5 form thin winding lines. The distance from that value
    // serves as the distance from a bolt: a bright core, then a halo, then the background.
    const float ridge = std::fabs(n - 0.5f);
    const Color glow = Mix(s.accent, {1, 1, 1, 1}, 0.5f);
    if (ridge < 0.012f) return glow;
    if (ridge < 0.05f) return Mix(s.accent, s.base, (ridge - 0.012f) / 0.038f);
    return Scale(s.base, 0.8f + 0.4f * TileNoise(u, v, 8, seed + 3));
}

Color Petals(const Skin& s, float u, float v, uint32_t seed) {
    constexpr int kCells = 4;
    Color c = Scale(s.base, 0.95f + 0.05f * TileNoise(u, v, 16, seed));
    const float x = u * kCells, y = v * kCells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    // Flowers are jittered within their cell and have a radius of up to 0.3, so one can reach into
    // the next cell. Checking the neighbours keeps petals from being cut off at cell borders.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const int wx = ((gx % kCells) + kCells) % kCells, wy = ((gy % kCells) + kCells) % kCells;
            const float px = static_cast<float>(gx) + 0.2f + 0.6f * HashUnit(wx, wy, seed);
            const float py = static_cast<float>(gy) + 0.2f + 0.6f * HashUnit(wx, wy, seed + 1);
            const float dx = x - px, dy = y - py;
            const float r = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx) + HashUnit(wx, wy, seed + 2) * kTau;
            // The outline radius swings five times per turn between 0.06 and 0.30, giving five
            // petals. Each flower's angle is offset by its own hash.
            const float petal = 0.18f + 0.12f * std::cos(a * 5.0f);
            // Returning here puts the yellow centre above any petal drawn so far. Petals only
            // overwrite c, so among overlapping flowers the last one visited wins.
            if (r < 0.06f) return {1.0f, 0.9f, 0.4f, 1};
            if (r < petal) c = Mix(s.accent, s.base, r / petal * 0.5f);
        }
    }
    return c;
}

Color Dots(const Skin& s, float u, float v, uint32_t seed) {
    const int cells = 5 + static_cast<int>(seed % 3);
    const float shift = static_cast<float>(seed % 89) / 89.0f;
    const float x = Frac(u * cells + shift), y = Frac(v * cells);
    // A second grid shifted by half a cell both ways puts a dot between every four dots of the
    // first. The closest centre of either grid decides the colour.
    const float x2 = Frac(u * cells + shift + 0.5f), y2 = Frac(v * cells + 0.5f);
    const float d = std::min(std::hypot(x - 0.5f, y - 0.5f), std::hypot(x2 - 0.5f, y2 - 0.5f));
    return d < 0.2f ? s.accent : s.base;
}

Color Stripes(const Skin& s, float u, float v, uint32_t seed) {
    // Both multipliers are whole numbers, so the slanted stripes meet at the tile edges. The small
    // noise term only makes the borders wobble.
    const float t = Frac(u * 2 - v * static_cast<float>(2 + seed % 3) + 0.05f * TileNoise(u, v, 8, seed));
    if (t < 0.5f) return s.base;
    if (t < 0.56f) return Mix(s.base, s.accent, 0.5f);
    return s.accent;
}

Color Royal(const Skin& s, float u, float v, uint32_t seed) {
    constexpr int kCells = 4;
    const float x = Frac(u * kCells), y = Frac(v * kCells);
    // Adding the two distances gives diamond-shaped contours. The value goes on to 1 at the cell
    // corners, so the 0.5 test below draws a closed diamond line in each cell.
    const float diamond = std::fabs(x - 0.5f) + std::fabs(y - 0.5f);  // 0 centre, 0.5 at the lattice
    const float sheen = 0.5f + 0.5f * std::sin((u + v) * 2 * kTau);
    Color c = Mix(Scale(s.base, 0.8f), Mix(s.base, {1, 1, 1, 1}, 0.35f),
                  sheen * 0.7f + 0.3f * TileNoise(u, v, 32, seed));
    if (std::fabs(diamond - 0.5f) < 0.04f) c = Mix(s.accent, {1, 1, 1, 1}, 0.1f);
    // A stud in the middle of each diamond: 35% white at its centre, fading to the plain accent at
    // a distance of 0.12.
    if (diamond < 0.12f) c = Mix(s.accent, {1, 1, 1, 1}, 0.35f * (1 - diamond / 0.12f));
    return c;
}

Color Circuit(const Skin& s, float u, float v, uint32_t seed) {
    constexpr int kCells = 8;
    const float x = u * kCells, y = v * kCells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(cx), fy = y - static_cast<float>(cy);
    // The low three bits decide what the cell holds: 1 a horizontal track, 2 a vertical track, 4 a
    // node. A hash ending in binary 101 gives a horizontal track with a node on it.
    const uint32_t h = Hash2(cx % kCells, cy % kCells, seed);
    Color c = Scale(s.base, 0.9f + 0.2f * TileNoise(u, v, 16, seed + 1));
    const float w = 0.07f;
    // Tracks run through the middle of the cell from edge to edge, so those of neighbouring cells
    // join up without knowing about each other.
    const bool horizontal = (h & 1) && std::fabs(fy - 0.5f) < w;
    const bool vertical = (h & 2) && std::fabs(fx - 0.5f) < w;
    const bool node = (h & 4) && std::hypot(fx - 0.5f, fy - 0.5f) < 0.16f;
    if (horizontal || vertical) c = Mix(s.accent, s.base, 0.25f);
    if (node) c = s.accent;
    return c;
}

Color Carbon(const Skin& s, float u, float v, uint32_t) {
    constexpr int kCells = 16;
    const float x = Frac(u * kCells), y = Frac(v * kCells);
    const int cx = static_cast<int>(std::floor(u * kCells)), cy = static_cast<int>(std::floor(v * kCells));
    // Alternate cells are shaded along y and along x, which reads as threads going over and under.
    // Each thread is brightest in its middle, at 0.7 + 0.5 = 1.2 times the base. The even cell
    // count keeps the checkerboard intact across the seam.
    const bool across = ((cx + cy) & 1) == 0;
    const float shade = across ? 0.7f + 0.5f * std::sin(y * engine::Mathf::PI)
                               : 0.7f + 0.5f * std::sin(x * engine::Mathf::PI);
    Color c = Scale(s.base, shade);
    if (Frac(v * 2) < 0.04f) c = s.accent;  // a thin racing line
    return c;
}

// Picks the pattern function. A new Pattern value needs a case here and a name in PatternName. A
// value with no case gets the flat base colour.
Color Shade(const Skin& s, float u, float v, uint32_t seed) {
    switch (s.pattern) {
        case Pattern::Gunmetal:
            return Gunmetal(s, u, v, seed);
        case Pattern::Wood:
            return Wood(s, u, v, seed);
        case Pattern::Camouflage:
            return Camouflage(s, u, v, seed);
        case Pattern::Gold:
            return Gold(s, u, v, seed);
        case Pattern::Crystal:
            return Crystal(s, u, v, seed);
        case Pattern::Candy:
            return Candy(s, u, v, seed);
        case Pattern::Scales:
            return Scales(s, u, v, seed);
        case Pattern::Flames:
            return Flames(s, u, v, seed);
        case Pattern::Lightning:
            return Lightning(s, u, v, seed);
        case Pattern::Petals:
            return Petals(s, u, v, seed);
        case Pattern::Dots:
            return Dots(s, u, v, seed);
        case Pattern::Stripes:
            return Stripes(s, u, v, seed);
        case Pattern::Royal:
            return Royal(s, u, v, seed);
        case Pattern::Circuit:
            return Circuit(s, u, v, seed);
        case Pattern::Carbon:
            return Carbon(s, u, v, seed);
    }
    return s.base;
}

}  // namespace

// The first rule that matches decides the look, so a name with both a theme word and a suffix
// takes the theme: "黑龙-A" is a dragon, not camouflage.
Skin SkinFor(std::string_view name) {
    Skin skin;
    bool themed = false;
    for (const Theme& t : Themes()) {
        if (name.find(t.word) == std::string_view::npos) continue;
        skin.theme = t.theme;
        skin.pattern = t.pattern;
        skin.base = t.base;
        skin.accent = t.accent;
        skin.tier = t.tier;
        themed = true;
        break;
    }
    if (!themed && EndsWith(name, "-G")) {
        skin.theme = "gold";
        skin.pattern = Pattern::Gold;
        skin.base = kGold;
        skin.accent = kDarkGold;
        skin.tier = 1;
        themed = true;
    }
    if (!themed) {
        // Suffix letters mark camouflage editions.
        struct Camo {
            std::string_view suffix;
            Color base, accent;
        };
        const Camo camos[] = {
            {"-A", {0.78f, 0.68f, 0.48f}, {0.52f, 0.42f, 0.28f}},
            {"-S", {0.50f, 0.52f, 0.55f}, {0.25f, 0.26f, 0.28f}},
            {"-H", {0.32f, 0.40f, 0.22f}, {0.18f, 0.22f, 0.12f}},
        };
        // There is no break, but the suffixes have equal length and differ, so at most one can
        // match.
        for (const Camo& c : camos) {
            if (!EndsWith(name, c.suffix)) continue;
            skin.theme = "camouflage";
            skin.pattern = Pattern::Camouflage;
            skin.base = c.base;
            skin.accent = c.accent;
            skin.tier = 0;
            themed = true;
        }
    }
    if (!themed) {
        const Skin plain = PlainSkin(name);
        // Replaces the whole skin, including an empty weapon name, so the name and the metal
        // colour have to be set after this point.
        skin = plain;
    }
    skin.weapon = std::string(name);
    // Bare metal is dark grey with a hint of the base, 12%, or 45% for gold. For kGold the red
    // channel becomes 0.15 + 0.45 * 0.81, about 0.51.
    skin.metal = Mix({0.15f, 0.15f, 0.17f, 1}, skin.base, skin.pattern == Pattern::Gold ? 0.45f : 0.12f);
    return skin;
}

engine::Image SkinTexture(const Skin& skin, int size) {
    size = std::max(8, size);
    engine::Image image(size, size);
    // Seeding from the weapon name gives weapons that share a theme different noise. It also means
    // that changing skin.weapon changes the texture.
    const uint32_t seed = HashText(skin.weapon);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres, so u and v stay strictly between 0 and 1. For size 128 the
            // first sample is 0.5 / 128 and the last 127.5 / 128.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Color c = Shade(skin, u, v, seed);
            c.a = 1;
            uint8_t* p = image.At(x, y);
            // Clamping comes before the cast because converting an out-of-range float to a byte is
            // undefined. The added 0.5 rounds to nearest: 0.5 becomes 128.
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = 255;
        }
    }
    return image;
}

std::string_view PatternName(Pattern pattern) {
    // Indexed by the enum value without a check, so the names must stay in the order of Pattern.
    static constexpr std::array<std::string_view, 15> names = {
        "gunmetal",  "wood",   "camouflage", "gold",    "crystal", "candy",   "scales", "flames",
        "lightning", "petals", "dots",       "stripes", "royal",   "circuit", "carbon",
    };
    return names[static_cast<size_t>(pattern)];
}

}  // namespace art
