/*
 * Draws whole numbers and three small symbols using only canvas strokes and fills. A digit starts
 * as polylines in a unit box; DrawNumber turns the value into text, centres it by the total from
 * NumberWidth, scales the polylines into pixel boxes and strokes them, outline below fill. The
 * symbols skip that path and paint shapes straight onto the canvas as fractions of their size.
 * Nothing is kept between calls, and later shapes cover earlier ones, so drawing order matters.
 */
#include "content/art/glyphs.h"

#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace {

using Stroke = std::vector<Vector2>;

// Points on an ellipse arc in the digit box; angles in degrees, 0 = up, clockwise.
void ArcTo(Stroke& s, float cx, float cy, float rx, float ry, float a0, float a1, int steps = 10) {
    // Both ends are included, giving steps + 1 points. They are appended, so an arc added to a
    // stroke that already has points is joined to it by a straight segment.
    for (int i = 0; i <= steps; ++i) {
        const float a =
            (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * engine::Mathf::Deg2Rad;
        s.push_back({cx + std::sin(a) * rx, cy - std::cos(a) * ry});
    }
}

// Strokes of a digit in a box 0.6 wide and 1 high, y down.
std::vector<Stroke> DigitStrokes(int d) {
    std::vector<Stroke> out;
    Stroke s;
    switch (d) {
        case 0:
            // A full turn brings the last point back onto the first, so the loop meets itself
            // although DrawNumber does not ask Polyline to close it.
            ArcTo(s, 0.3f, 0.5f, 0.28f, 0.48f, 0, 360, 24);
            out.push_back(s);
            break;
        case 1:
            out.push_back({{0.12f, 0.2f}, {0.34f, 0.02f}, {0.34f, 0.98f}});
            break;
        case 2:
            ArcTo(s, 0.3f, 0.28f, 0.26f, 0.26f, -70, 100, 10);
            s.push_back({0.04f, 0.98f});
            s.push_back({0.58f, 0.98f});
            out.push_back(s);
            break;
        case 3:
            ArcTo(s, 0.29f, 0.26f, 0.24f, 0.24f, -65, 180, 10);
            ArcTo(s, 0.29f, 0.73f, 0.27f, 0.25f, 0, 245, 10);
            out.push_back(s);
            break;
        case 4:
            out.push_back({{0.44f, 0.98f}, {0.44f, 0.02f}, {0.02f, 0.68f}, {0.6f, 0.68f}});
            break;
        case 5:
            s = {{0.54f, 0.02f}, {0.1f, 0.02f}, {0.06f, 0.45f}};
            ArcTo(s, 0.3f, 0.68f, 0.27f, 0.29f, -50, 235, 12);
            out.push_back(s);
            break;
        case 6:
            ArcTo(s, 0.32f, 0.68f, 0.26f, 0.29f, 0, 360, 16);
            out.push_back(s);
            out.push_back({{0.52f, 0.06f}, {0.3f, 0.08f}, {0.1f, 0.3f}, {0.06f, 0.62f}});
            break;
        case 7:
            out.push_back({{0.02f, 0.02f}, {0.58f, 0.02f}, {0.22f, 0.98f}});
            break;
        case 8:
            ArcTo(s, 0.3f, 0.26f, 0.22f, 0.23f, 0, 360, 16);
            out.push_back(s);
            // The upper loop is already copied into the result; without the clear, the second
            // stroke would trace it again.
            s.clear();
            ArcTo(s, 0.3f, 0.73f, 0.27f, 0.25f, 0, 360, 16);
            out.push_back(s);
            break;
        default:  // 9
            ArcTo(s, 0.28f, 0.32f, 0.26f, 0.29f, 0, 360, 16);
            out.push_back(s);
            out.push_back({{0.54f, 0.38f}, {0.5f, 0.7f}, {0.3f, 0.92f}, {0.08f, 0.94f}});
            break;
    }
    return out;
}

constexpr float kDigitWidth = 0.6f;
constexpr float kDigitGap = 0.16f;

}  // namespace

// Gaps lie only between digits: 120 at height 50 gives 50 * (3 * 0.6 + 2 * 0.16) = 106. Negative
// values measure as 0, the same clamp as in DrawNumber; the two must agree or the number drifts
// off centre.
float NumberWidth(int value, float height) {
    const int digits = static_cast<int>(std::to_string(std::max(0, value)).size());
    return height * (static_cast<float>(digits) * kDigitWidth + static_cast<float>(digits - 1) * kDigitGap);
}

void DrawNumber(Canvas& canvas, int value, float cx, float cy, float height, const StrokeStyle& style) {
    const std::string text = std::to_string(std::max(0, value));
    const float total = NumberWidth(value, height);
    // Inner stroke padding keeps round caps inside the box.
    const float pad = style.width * 0.5f;
    // Both height and height * 0.6 must exceed style.width, or the scaled digits collapse or flip.
    // The padding leaves out outlineWidth, so an outline may reach past the box.
    const float scaleY = height - 2 * pad;
    const float x0 = cx - total * 0.5f, y0 = cy - height * 0.5f + pad;
    std::vector<std::vector<Vector2>> strokes;
    for (size_t i = 0; i < text.size(); ++i) {
        const float left = x0 + static_cast<float>(i) * height * (kDigitWidth + kDigitGap);
        for (const Stroke& s : DigitStrokes(text[i] - '0')) {
            std::vector<Vector2> pts;
            for (const Vector2& p : s)
                pts.push_back(
                    {left + pad + p.x * (height * kDigitWidth - 2 * pad) / kDigitWidth, y0 + p.y * scaleY});
            strokes.push_back(pts);
        }
    }
    // All outlines go down before any fill; otherwise the outline of a later stroke, such as the
    // tail of a 6, would cut across a fill already drawn.
    if (style.outlineWidth > 0) {
        for (const auto& pts : strokes)
            canvas.Polyline(pts, style.width + 2 * style.outlineWidth, style.outline);
    }
    for (const auto& pts : strokes) canvas.Polyline(pts, style.width, style.fill);
}

void DrawSkull(Canvas& canvas, float cx, float cy, float size, Color color, Color holes) {
    const float s = size;
    canvas.Circle(cx, cy - 0.08f * s, 0.34f * s, color);
    canvas.RoundedRect(cx - 0.2f * s, cy + 0.05f * s, cx + 0.2f * s, cy + 0.38f * s, 0.06f * s, color);
    // Sockets, nose and teeth are painted over the bone, not cut out of it, so `holes` needs
    // enough alpha to show.
    canvas.Circle(cx - 0.13f * s, cy - 0.02f * s, 0.09f * s, holes);
    canvas.Circle(cx + 0.13f * s, cy - 0.02f * s, 0.09f * s, holes);
    Path nose;
    nose.Polygon(
        {{cx, cy + 0.08f * s}, {cx + 0.045f * s, cy + 0.16f * s}, {cx - 0.045f * s, cy + 0.16f * s}});
    canvas.Fill(nose, holes);
    for (const float x : {-0.1f, 0.0f, 0.1f}) {
        canvas.Line({cx + x * s, cy + 0.25f * s}, {cx + x * s, cy + 0.36f * s}, 0.035f * s, holes);
    }
}

void DrawHead(Canvas& canvas, float cx, float cy, float size, Color color) {
    const float s = size;
    canvas.Circle(cx, cy - 0.12f * s, 0.24f * s, color);
    Path shoulders;
    shoulders.MoveTo(cx - 0.42f * s, cy + 0.48f * s)
        .QuadTo(cx - 0.4f * s, cy + 0.14f * s, cx, cy + 0.14f * s)
        .QuadTo(cx + 0.4f * s, cy + 0.14f * s, cx + 0.42f * s, cy + 0.48f * s);
    canvas.Fill(shoulders, color);
}

void DrawCrosshairMark(Canvas& canvas, float cx, float cy, float size, float width, Color color) {
    const float r = size * 0.36f;
    canvas.Ring(cx, cy, r, width, color);
    // The arms cross the ring: at size 100 it has radius 36 and they run from 16.2 to 50 pixels
    // out. Stroke width does not scale with size.
    const float in = r * 0.45f, out = size * 0.5f;
    canvas.Line({cx, cy - out}, {cx, cy - in}, width, color);
    canvas.Line({cx, cy + in}, {cx, cy + out}, width, color);
    canvas.Line({cx - out, cy}, {cx - in, cy}, width, color);
    canvas.Line({cx + in, cy}, {cx + out, cy}, width, color);
    canvas.Circle(cx, cy, width * 0.8f, color);
}

}  // namespace art
