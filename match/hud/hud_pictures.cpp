/*
 * Computes the HUD's few simple pictures pixel by pixel and makes them available by sprite name
 * alongside the art library's. A painter hands Radial a shading function, which turns distance and
 * angle into a colour, usually by stacking translucent layers with Over from the bottom up.
 * UseHudPictures installs the resolver that ties both sources together, so it has to run before
 * Sprite can count on finding either kind. No picture is stored here between calls.
 */
#include "match/hud/hud_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "content/art/library.h"
#include "engine/core/image.h"

namespace hud {

namespace {

using engine::Color;

// How much of a pixel lies inside a circle edge at `edge` when the pixel's centre is at `d`.
float Inside(float d, float edge) {
    // The edge is a ramp one pixel wide: for an edge at 60, a distance of 59.5 gives 1, 60 gives
    // 0.5 and 60.5 gives 0. Multiplying by one minus a smaller circle's value leaves a
    // smooth-edged band.
    return std::clamp(edge - d + 0.5f, 0.0f, 1.0f);
}

// Paints every pixel from its distance to the centre and its angle (degrees, 0 = up, clockwise).
engine::Image Radial(int size, const std::function<Color(float d, float angle)>& shade) {
    engine::Image img(size, size);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measures from pixel centres, hence the added half. Row 0 is the top, so y is flipped
            // to make dy positive upward.
            float dx = x + 0.5f - c, dy = c - (y + 0.5f);
            float d = std::sqrt(dx * dx + dy * dy);
            // The arguments are swapped from the usual atan2(y, x), which puts 0 at the top and
            // runs clockwise. A pixel straight to the left gives -90, which the next line turns
            // into 270.
            float angle = std::atan2(dx, dy) * 57.29578f;
            if (angle < 0) angle += 360.0f;
            img.SetPixel(x, y, shade(d, angle));
        }
    }
    return img;
}

// Straight-alpha "over" of two colours.
Color Over(Color top, Color below) {
    // Two half-transparent colours give an alpha of 0.75, in which the top colour weighs two
    // thirds and the lower one a third. The zero test below guards the division in mix.
    float a = top.a + below.a * (1 - top.a);
    if (a <= 0) return Color::clear();
    auto mix = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}

engine::Image RoundButton() {
    const Color glass{0.06f, 0.08f, 0.12f, 0.62f};
    const Color rim{1, 1, 1, 0.75f};
    return Radial(128, [&](float d, float) {
        Color c = WithAlpha(glass, Inside(d, 60.0f));
        // The rim spans 58.5 to 62 and the glass ends at 60, so the glass edge lies under the rim
        // and no gap shows between them.
        float ring = Inside(d, 62.0f) * (1.0f - Inside(d, 58.5f));
        return Over(WithAlpha(rim, ring), c);
    });
}

engine::Image MinimapDisc() {
    const Color glass{0.04f, 0.07f, 0.10f, 0.62f};
    const Color line{0.75f, 0.9f, 1.0f, 0.35f};
    const Color rim{0.85f, 0.93f, 1.0f, 0.85f};
    const Color north{1.0f, 0.78f, 0.25f, 1.0f};
    return Radial(256, [&](float d, float angle) {
        Color c = WithAlpha(glass, Inside(d, 124.0f));
        for (float r : {42.0f, 84.0f})
            c = Over(WithAlpha(line, Inside(d, r + 1.0f) * (1.0f - Inside(d, r - 1.0f))), c);
        // Cross hairs every 90 degrees, fading toward the centre.
        for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
            // remainder wraps the difference into -180 to 180, so 359 degrees counts as 1 degree
            // from 0. Converting to radians and multiplying by d gives an arc length in pixels,
            // which keeps the line equally thick at every radius: full strength up to half a pixel
            // off, gone at 1.5.
            float off = std::abs(std::remainder(angle - a, 360.0f)) * 0.01745f * d;
            if (d < 122.0f && d > 8.0f)
                c = Over(WithAlpha(line, std::clamp(1.5f - off, 0.0f, 1.0f) * 0.8f), c);
        }
        float ring = Inside(d, 126.0f) * (1.0f - Inside(d, 121.5f));
        c = Over(WithAlpha(rim, ring), c);
        // The north tick: a short bright wedge at the top of the rim.
        float wedge = std::abs(std::remainder(angle, 360.0f));
        // Drawn after the rim so that it covers it. The tick is solid within 4 degrees of north
        // and fades out over the fifth.
        if (wedge < 5.0f && d > 104.0f && d < 126.0f)
            c = Over(WithAlpha(north, std::clamp(5.0f - wedge, 0.0f, 1.0f)), c);
        return c;
    });
}

engine::Image Ring() {
    return Radial(128, [](float d, float) {
        float ring = Inside(d, 62.0f) * (1.0f - Inside(d, 52.0f));
        // The glow peaks at 0.35 in the middle of the band and reaches zero 12 pixels to either
        // side. Taking the larger of the two, not the sum, keeps alpha within 1.
        float glow = std::clamp(1.0f - std::abs(d - 57.0f) / 12.0f, 0.0f, 1.0f) * 0.35f;
        return Color{1.0f, 0.92f, 0.6f, std::max(ring, glow)};
    });
}

engine::Image Dot() {
    return Radial(32, [](float d, float) {
        float a = std::clamp(1.0f - d / 15.0f, 0.0f, 1.0f);
        // Smoothstep: the fade starts and ends with no slope, so neither the centre nor the edge
        // shows a crease. Halfway out, at 7.5, alpha is 0.5.
        return Color{1, 1, 1, a * a * (3 - 2 * a)};
    });
}

}  // namespace

engine::ui::SpriteRef MakeHudPicture(std::string_view name) {
    if (name == "Hud_RoundButton") return engine::ui::MakeSprite(std::string(name), RoundButton());
    if (name == "Hud_MinimapDisc") return engine::ui::MakeSprite(std::string(name), MinimapDisc());
    if (name == "Hud_Ring") return engine::ui::MakeSprite(std::string(name), Ring());
    if (name == "Hud_Dot") return engine::ui::MakeSprite(std::string(name), Dot());
    return nullptr;
}

namespace {

engine::ui::SpriteRef ArtPicture(std::string_view name) {
    art::Library& library = art::Library::Get();
    const engine::Image* picture = library.FindImage(name);
    if (!picture) return nullptr;
    auto wrapped = engine::ui::WrapPicture(std::string(name), picture);
    art::SliceBorder border = library.GetSliceBorder(name);
    if (border.empty()) return wrapped;
    // The borders go on a copy, leaving the wrapped sprite as it was; a picture without borders is
    // returned without this step.
    auto sliced = std::make_shared<engine::ui::Sprite>(*wrapped);
    sliced->borderLeft = border.left;
    sliced->borderTop = border.top;
    sliced->borderRight = border.right;
    sliced->borderBottom = border.bottom;
    return sliced;
}

}  // namespace

void UseHudPictures() {
    engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
        // The HUD's own names win over the art library, which is asked only when MakeHudPicture
        // returns null.
        if (engine::ui::SpriteRef own = MakeHudPicture(name)) return own;
        return ArtPicture(name);
    });
}

engine::ui::SpriteRef Sprite(std::string_view name) {
    return engine::ui::SpriteLibrary::Find(name);
}

}  // namespace hud
