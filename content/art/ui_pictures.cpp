// Interface pieces: 9-slice panels and buttons, bars, the joystick and the touch buttons.
#include <cmath>
#include <string>

#include "content/art/canvas.h"
#include "content/art/glyphs.h"
#include "content/art/pictures.h"

namespace art {

namespace {

// Slightly transparent white shared by most touch symbols; the parts meant to stand out, the
// bullet in case 0 and the burst in case 8, pass their own colours.
constexpr Color kGlyph{1, 1, 1, 0.95f};

// The rounded corners end 15 px from the image edge (1 px inset plus radius 14). That stays inside
// the 20 px slice border set in AddUiPictures, so stretching the middle does not distort them.
// Raising the radius past 19 would break this.
Image Panel(Color fill, Color border) {
    Image image(64, 64);
    Canvas c(image);
    c.RoundedRect(1, 1, 63, 63, 14, fill);
    c.RoundedRectOutline(2, 2, 62, 62, 13, 2, border);
    return image;
}

// Both states fill the same 64 by 64 image, so a button can swap pictures without changing size.
// Pressing is shown by moving the top edge from 1 to 3 and the bottom of the face from 59 to 63.
Image Button(Color top, Color bottom, bool pressed) {
    Image image(64, 64);
    Canvas c(image);
    // Must be painted before the face. Unpressed, the face stops at 59 and leaves 4 px of this
    // dark shape showing below it as a lip; pressed, the face has the same bounds and covers it.
    c.RoundedRect(1, pressed ? 3.0f : 1.0f, 63, 63, 14, {0, 0, 0, 0.35f});  // drop edge
    c.RoundedRect(1, pressed ? 3.0f : 1.0f, 63, pressed ? 63.0f : 59.0f, 14,
                  LinearGradient({0, 0}, {0, 60}, top, bottom));
    if (!pressed) c.RoundedRect(6, 4, 58, 22, 9, {1, 1, 1, 0.18f});  // gloss
    c.RoundedRectOutline(2, pressed ? 4.0f : 2.0f, 62, pressed ? 62.0f : 58.0f, 13, 1.5f, {1, 1, 1, 0.35f});
    return image;
}

// With `back` set the track is drawn and `fill` is ignored, which is why the caller can pass an
// empty colour.
Image Bar(Color fill, bool back) {
    Image image(32, 16);
    Canvas c(image);
    if (back) {
        c.RoundedRect(0.5f, 0.5f, 31.5f, 15.5f, 7, {0, 0, 0, 0.5f});
        c.RoundedRectOutline(1, 1, 31, 15, 6.5f, 1, {1, 1, 1, 0.3f});
    } else {
        // Inset by 1 px more than the track, with a radius of 6 against 7, so the track's rim
        // stays visible around the fill and the corners run parallel. The gradient ends at 70
        // percent of the fill colour with alpha unchanged: a green of 0.9 becomes 0.63 at the
        // bottom.
        c.RoundedRect(1.5f, 1.5f, 30.5f, 14.5f, 6,
                      LinearGradient({0, 1}, {0, 15}, fill,
                                     Color{fill.r * 0.7f, fill.g * 0.7f, fill.b * 0.7f, fill.a}));
        c.RoundedRect(4, 3, 28, 6.5f, 2, {1, 1, 1, 0.25f});
    }
    return image;
}

Image JoystickBase() {
    constexpr int kSize = 256;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    // Radius 124 around the centre at 128 leaves 4 px free on each side, so the disc is not cut
    // off by the image edge.
    c.Circle(m, m, 124, {0, 0, 0, 0.28f});
    c.Ring(m, m, 121, 4, {1, 1, 1, 0.5f});
    c.Ring(m, m, 80, 1.5f, {1, 1, 1, 0.15f});
    for (int i = 0; i < 4; ++i) {  // direction chevrons
        // Gives 0, 90, 180 and 270 degrees. Each chevron has its arms at radius 96, nine degrees
        // to either side, and its tip at radius 108, so it points away from the centre.
        const float a = 90.0f * static_cast<float>(i);
        c.Polyline({OnCircle(m, m, 96, a - 9), OnCircle(m, m, 108, a), OnCircle(m, m, 96, a + 9)}, 4,
                   {1, 1, 1, 0.55f});
    }
    return image;
}

Image JoystickKnob() {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    // The shadow goes first and 3 px lower, so only a crescent shows beneath the knob. Its lowest
    // point is 64 + 3 + 58 = 125, still inside the 128 px image.
    c.Circle(m, m + 3, 58, {0, 0, 0, 0.3f});
    // The gradient centre lies up and to the left of the middle, at (50, 46), which makes the flat
    // disc look like a dome lit from that side.
    c.Circle(m, m, 56,
             RadialGradient({m - 14, m - 18}, 80, {0.95f, 0.97f, 1, 0.9f}, {0.55f, 0.6f, 0.7f, 0.85f}));
    c.Ring(m, m, 55, 2, {1, 1, 1, 0.7f});
    return image;
}

// A round touch button with a ring; `accent` tints the ring.
void TouchBase(Canvas& c, float m, Color accent) {
    // Painted bottom to top, and before the symbol, which would otherwise be dimmed by this dark
    // disc.
    c.Circle(m, m, 60, {0, 0, 0, 0.32f});
    c.Ring(m, m, 57, 5, accent);
    c.Ring(m, m, 50, 1.5f, {1, 1, 1, 0.25f});
}

// `glyph` is the index of the picture's name in the `touch` array of AddUiPictures, so the cases
// here and the names there must keep the same order. A number without its own case draws the
// scope; 9 relies on that.
Image TouchButton(int glyph) {
    constexpr int kSize = 128;
    const float m = kSize * 0.5f;
    Image image(kSize, kSize);
    Canvas c(image);
    const Color ring = glyph == 0 ? Color{1, 0.35f, 0.25f, 0.9f} : Color{1, 1, 1, 0.75f};
    TouchBase(c, m, ring);
    const float w = 6;
    switch (glyph) {
        case 0:  // fire: a bullet inside a crosshair
            DrawCrosshairMark(c, m, m, 72, 4, kGlyph);
            c.RoundedRect(m - 6, m - 14, m + 6, m + 16, 5, {1, 0.8f, 0.3f, 1});
            break;
        case 1:  // jump
            c.Polyline({{m - 20, m}, {m, m - 22}, {m + 20, m}}, w, kGlyph);
            // The shaft starts 4 px below the arrow's tip at m - 22, so its end stays hidden under
            // the joint of the two arms. Crouch does the same at its lower end.
            c.Line({m, m - 18}, {m, m + 16}, w, kGlyph);
            c.Line({m - 24, m + 26}, {m + 24, m + 26}, w, kGlyph);
            break;
        case 2:  // crouch: arrow down to the floor
            c.Polyline({{m - 20, m - 2}, {m, m + 18}, {m + 20, m - 2}}, w, kGlyph);
            c.Line({m, m - 26}, {m, m + 14}, w, kGlyph);
            c.Line({m - 24, m + 28}, {m + 24, m + 28}, w, kGlyph);
            break;
        case 3:  // stand up again (shown while crouched)
            c.Line({m - 24, m + 28}, {m + 24, m + 28}, w, kGlyph);
            c.Circle(m, m - 22, 8, kGlyph);
            c.Line({m, m - 10}, {m, m + 10}, w, kGlyph);
            c.Line({m, m + 10}, {m - 10, m + 26}, w, kGlyph);
            c.Line({m, m + 10}, {m + 10, m + 26}, w, kGlyph);
            break;
        case 4:  // reload: a circular arrow
            c.Arc(m, m, 24, 40, 330, w, kGlyph);
            c.Fill(Path().Polygon({OnCircle(m, m, 14, 40), OnCircle(m, m, 34, 40), OnCircle(m, m, 24, 75)}),
                   kGlyph);
            break;
        case 5:  // weapon select: two opposed arrows
            c.Line({m - 24, m - 10}, {m + 20, m - 10}, w, kGlyph);
            c.Polyline({{m + 8, m - 22}, {m + 22, m - 10}, {m + 8, m + 2}}, w, kGlyph);
            c.Line({m + 24, m + 12}, {m - 20, m + 12}, w, kGlyph);
            c.Polyline({{m - 8, m}, {m - 22, m + 12}, {m - 8, m + 24}}, w, kGlyph);
            break;
        case 6:  // grenade
            c.Circle(m, m + 6, 20, kGlyph);
            c.RoundedRect(m - 8, m - 24, m + 8, m - 10, 2, kGlyph);
            c.Ring(m + 14, m - 20, 6, 3, kGlyph);
            c.Line({m - 6, m - 18}, {m - 18, m + 2}, 4, kGlyph);
            break;
        case 7:    // melee: a knife
        // The braces give `blade` its own scope; without them the jump to the default label would
        // cross its initialisation, which C++ rejects.
        case 8: {  // heavy melee: the knife with a burst
            Path blade;
            blade.Polygon({{m - 4, m + 6}, {m + 26, m - 26}, {m + 12, m + 10}});
            c.Fill(blade, kGlyph);
            c.Line({m - 12, m + 2}, {m + 4, m + 16}, w, kGlyph);
            c.Line({m - 4, m + 10}, {m - 20, m + 26}, 8, kGlyph);
            if (glyph == 8) {
                for (int i = 0; i < 5; ++i) {
                    // Five rays at 200, 225, 250, 275 and 300 degrees, each running from radius 30
                    // to 40 around a point near the blade.
                    const float a = 200.0f + 25.0f * static_cast<float>(i);
                    c.Line(OnCircle(m + 4, m - 4, 30, a), OnCircle(m + 4, m - 4, 40, a), 3.5f,
                           {1, 0.75f, 0.2f, 1});
                }
            }
            break;
        }
        default:  // scope
            c.Ring(m, m, 24, w, kGlyph);
            c.Line({m - 34, m}, {m - 12, m}, 4, kGlyph);
            c.Line({m + 12, m}, {m + 34, m}, 4, kGlyph);
            c.Line({m, m - 34}, {m, m - 12}, 4, kGlyph);
            c.Line({m, m + 12}, {m, m + 34}, 4, kGlyph);
            break;
    }
    return image;
}

}  // namespace

// Only registers recipes: each lambda draws its picture when it is called, so nothing is painted
// here. The names are the keys other code would have to match exactly.
void AddUiPictures(Recipes& out) {
    const SliceBorder panel{20, 20, 20, 20};
    out.push_back({"UI_Panel", [] { return Panel({0.07f, 0.09f, 0.13f, 0.85f}, {1, 1, 1, 0.22f}); }, panel});
    out.push_back({"UI_PanelLight",
                   [] {
                       return Panel({0.92f, 0.94f, 0.97f, 0.95f}, {0.55f, 0.6f, 0.7f, 0.8f});
                   },
                   panel});
    out.push_back({"UI_Button",
                   [] {
                       return Button({1, 0.7f, 0.2f, 1}, {0.92f, 0.42f, 0.05f, 1}, false);
                   },
                   panel});
    out.push_back({"UI_ButtonPressed",
                   [] {
                       return Button({0.85f, 0.5f, 0.1f, 1}, {0.75f, 0.32f, 0.04f, 1}, true);
                   },
                   panel});
    out.push_back({"UI_ButtonBlue",
                   [] {
                       return Button({0.35f, 0.7f, 1, 1}, {0.1f, 0.38f, 0.85f, 1}, false);
                   },
                   panel});
    out.push_back({"UI_ButtonGrey",
                   [] {
                       return Button({0.6f, 0.62f, 0.66f, 1}, {0.38f, 0.4f, 0.44f, 1}, false);
                   },
                   panel});
    // Bars need a smaller border than panels, since their image is only 32 by 16 and two 20 px
    // borders would not fit in either direction.
    const SliceBorder bar{8, 7, 8, 7};
    out.push_back({"UI_BarBack", [] { return Bar({}, true); }, bar});
    out.push_back({"UI_BarHealth", [] { return Bar({0.3f, 0.9f, 0.35f, 1}, false); }, bar});
    out.push_back({"UI_BarExp", [] { return Bar({0.35f, 0.75f, 1, 1}, false); }, bar});
    out.push_back({"UI_BarDurability", [] { return Bar({1, 0.75f, 0.2f, 1}, false); }, bar});
    // Round pictures get an empty border, because slicing and stretching would spoil their shape.
    out.push_back({"UI_Joystick_Base", [] { return JoystickBase(); }, {}});
    out.push_back({"UI_Joystick_Knob", [] { return JoystickKnob(); }, {}});
    const char* touch[] = {"Touch_Fire",       "Touch_Jump",         "Touch_Crouch",  "Touch_Stand",
                           "Touch_Reload",     "Touch_WeaponSelect", "Touch_Grenade", "Touch_Melee",
                           "Touch_MeleeHeavy", "Touch_Scope"};
    // `g` is captured by value because the lambda outlives the loop variable. The bound must equal
    // the number of names in `touch`.
    for (int g = 0; g < 10; ++g) out.push_back({touch[g], [g] { return TouchButton(g); }, {}});
}

}  // namespace art
