/*
 * Draws anti-aliased shapes into 8-bit images with straight alpha and reworks finished images.
 * Fill rasterises the contours of a Path through AccumulateLine, while circles, arcs, boxes and
 * lines hand FillShape a distance function to sample at pixel centres. Both ask a Paint for the
 * colour and end in Blend. AddOutline and AddShadow build a layer from the image's alpha and put
 * the image back over it with Composite. Coordinates are pixels with y growing downward, and
 * angles run clockwise from straight up.
 */
#include "content/art/canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr float kPi = engine::Mathf::PI;

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// 0..1 to a byte, rounded.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

// Area coverage of one line segment, accumulated the way font rasterisers do it: every pixel
// a segment crosses receives the signed area to its right; a running sum along the row then gives
// the winding-weighted coverage of each pixel.
void AccumulateLine(std::vector<float>& acc, int w, int h, Vector2 p0, Vector2 p1) {
    // A level edge bounds no area to its right, and the slope below would divide by zero.
    if (std::fabs(p0.y - p1.y) <= 1e-6f) return;
    float dir = 1.0f;
    // Edges are walked downward, and `dir` keeps the original direction as a sign. Contours
    // running opposite ways therefore cancel, which is how holes come about.
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        dir = -1.0f;
    }
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    // Moves x to where the edge enters row 0: from y -2 with a slope of 0.5 it shifts by 1.
    if (p0.y < 0) x -= p0.y * dxdy;
    const int yStart = std::max(0, static_cast<int>(p0.y));
    const int yEnd = std::min(h, static_cast<int>(std::ceil(p1.y)));
    // Two spare cells end each row, because an edge clamped to x = w still writes to cells w and w
    // + 1.
    const int stride = w + 2;
    for (int y = yStart; y < yEnd; ++y) {
        float* row = &acc[static_cast<size_t>(y) * stride];
        const float dy = std::min(static_cast<float>(y + 1), p1.y) - std::max(static_cast<float>(y), p0.y);
        const float xNext = x + dxdy * dy;
        const float d = dy * dir;
        float xa = std::min(x, xNext), xb = std::max(x, xNext);
        // What lies left of the box is pressed onto column 0, so it still covers the whole row.
        // What lies right of it lands in the spare cells, which Fill does not read.
        xa = std::clamp(xa, 0.0f, static_cast<float>(w));
        xb = std::clamp(xb, 0.0f, static_cast<float>(w));
        const float xaFloor = std::floor(xa);
        const int xai = static_cast<int>(xaFloor);
        const float xbCeil = std::ceil(xb);
        const int xbi = static_cast<int>(xbCeil);
        // The edge stays within one pixel column. Going from x 2.25 to 2.75 over a full row adds
        // 0.5 to cells 2 and 3, so the running sum is 0.5 in pixel 2 and 1 after it.
        if (xbi <= xai + 1) {
            const float xmf = 0.5f * (xa + xb) - xaFloor;
            row[xai] += d - d * xmf;
            row[xai + 1] += d * xmf;
        } else {
            // The edge crosses several columns, so xb - xa is above zero. The shares written below
            // add up to `d`: from x 0.5 to 2.5 over a full row they are 0.0625, 0.4375, 0.4375 and
            // 0.0625, and the running sum climbs to 1.
            const float s = 1.0f / (xb - xa);
            const float xaf = xa - xaFloor;
            const float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
            const float xbf = xb - xbCeil + 1.0f;
            const float am = 0.5f * s * xbf * xbf;
            row[xai] += d * a0;
            if (xbi == xai + 2) {
                row[xai + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - xaf);
                row[xai + 1] += d * (a1 - a0);
                for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += d * s;
                const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
                row[xbi - 1] += d * (1 - a2 - am);
            }
            row[xbi] += d * am;
        }
        x = xNext;
    }
}

}  // namespace

Paint Solid(Color c) {
    return [c](float, float) { return c; };
}

Paint LinearGradient(Vector2 from, Vector2 to, Color a, Color b) {
    const Vector2 axis = to - from;
    // The lower bound covers `from` equal to `to`: the axis is then zero, t is 0 and the paint is
    // plain `a`.
    const float len2 = std::max(1e-6f, Vector2::Dot(axis, axis));
    return [=](float x, float y) {
        const float t = Clamp01(Vector2::Dot(Vector2{x, y} - from, axis) / len2);
        return Color::Lerp(a, b, t);
    };
}

Paint RadialGradient(Vector2 centre, float radius, Color inner, Color outer) {
    return [=](float x, float y) {
        const float t = Clamp01((Vector2{x, y} - centre).magnitude() / std::max(1e-6f, radius));
        return Color::Lerp(inner, outer, t);
    };
}

Path& Path::MoveTo(float x, float y) {
    contours_.push_back({{x, y}});
    return *this;
}

Path& Path::LineTo(float x, float y) {
    // Without a contour the point starts one, so a path may begin with LineTo.
    if (contours_.empty()) contours_.emplace_back();
    contours_.back().push_back({x, y});
    return *this;
}

Path& Path::QuadTo(float cx, float cy, float x, float y) {
    // With no point to curve from, the control point is dropped and the end point starts a
    // contour.
    if (contours_.empty() || contours_.back().empty()) return MoveTo(x, y);
    const Vector2 p0 = contours_.back().back();
    constexpr int kSteps = 12;
    // Twelve straight pieces stand in for the curve. Step 0 is left out because p0 is already in
    // the contour, and step 12 lands on the end point.
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float u = 1 - t;
        contours_.back().push_back(
            {u * u * p0.x + 2 * u * t * cx + t * t * x, u * u * p0.y + 2 * u * t * cy + t * t * y});
    }
    return *this;
}

Path& Path::Close() {
    // No closing edge is stored, since Fill joins the last point to the first anyway. The empty
    // contour makes the next LineTo start afresh, and Fill skips it if it stays empty.
    contours_.emplace_back();
    return *this;
}

Path& Path::Polygon(const std::vector<Vector2>& points) {
    contours_.push_back(points);
    return *this;
}

Path& Path::Rect(float x0, float y0, float x1, float y1) {
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

Path& Path::RoundedRect(float x0, float y0, float x1, float y1, float r) {
    // A radius beyond half the shorter side would make the corners cross; at exactly half, that
    // side becomes a semicircle.
    r = std::min({r, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    if (r <= 0) return Rect(x0, y0, x1, y1);
    std::vector<Vector2> pts;
    // The corners run clockwise from the top right, and corner c starts at c * 90 degrees, so each
    // arc ends where a straight side begins.
    const Vector2 centres[4] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    constexpr int kSteps = 8;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= kSteps; ++i) {
            const float a = (static_cast<float>(c) * 90.0f + 90.0f * i / kSteps) * engine::Mathf::Deg2Rad;
            pts.push_back({centres[c].x + std::sin(a) * r, centres[c].y - std::cos(a) * r});
        }
    }
    return Polygon(pts);
}

Path& Path::Circle(float cx, float cy, float r, bool hole) {
    // Larger circles get more sides: a radius of 10 takes the minimum of 16, 40 takes 60, and from
    // 64 on it stays at 96.
    const int steps = std::clamp(static_cast<int>(r * 1.5f), 16, 96);
    std::vector<Vector2> pts;
    for (int i = 0; i < steps; ++i) {
        // A hole is walked backwards, so inside an ordinary circle its winding takes the sum back
        // to 0 and the area stays empty.
        const float a = 2 * kPi * static_cast<float>(hole ? steps - i : i) / static_cast<float>(steps);
        pts.push_back({cx + std::sin(a) * r, cy - std::cos(a) * r});
    }
    return Polygon(pts);
}

Path& Path::Star(float cx, float cy, float outer, float inner, int points, float rotationDeg) {
    std::vector<Vector2> pts;
    const int n = std::max(3, points);
    for (int i = 0; i < n * 2; ++i) {
        // Outer and inner points alternate at steps of 180 / n degrees, which is 36 for five
        // points. Fewer than three points are raised to three.
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back(
            OnCircle(cx, cy, r, rotationDeg + 180.0f * static_cast<float>(i) / static_cast<float>(n)));
    }
    return Polygon(pts);
}

Path Path::Transformed(float scale, float rotationDeg, Vector2 offset) const {
    Path out;
    const float a = rotationDeg * engine::Mathf::Deg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    for (const auto& contour : contours_) {
        std::vector<Vector2> pts;
        for (const Vector2& p : contour) {
            // Scale comes first, then the turn about the origin, then the offset, so the offset is
            // neither scaled nor turned.
            const float x = p.x * scale, y = p.y * scale;
            pts.push_back({x * c - y * s + offset.x, x * s + y * c + offset.y});
        }
        out.contours_.push_back(pts);
    }
    return out;
}

float SdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float SdRoundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float r) {
    // Measures to a box shrunk by r, then takes r off again to round the corners. At the centre of
    // a 20 by 10 box with r 2, qx is -8 and qy is -3, giving -5: the nearest side is 5 away.
    const float qx = std::fabs(x - cx) - halfW + r;
    const float qy = std::fabs(y - cy) - halfH + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(float x, float y, Vector2 a, Vector2 b) {
    const Vector2 pa{x - a.x, y - a.y};
    const Vector2 ba = b - a;
    const float len2 = Vector2::Dot(ba, ba);
    // Clamping keeps the nearest point on the segment, which gives lines round ends; a segment of
    // no length measures to `a`.
    const float t = len2 > 0 ? Clamp01(Vector2::Dot(pa, ba) / len2) : 0.0f;
    return (pa - ba * t).magnitude();
}

Vector2 OnCircle(float cx, float cy, float r, float angleDeg) {
    const float a = angleDeg * engine::Mathf::Deg2Rad;
    return {cx + std::sin(a) * r, cy - std::cos(a) * r};
}

void Canvas::Blend(int x, int y, Color c, float coverage) {
    const float sa = Clamp01(c.a * coverage);
    // Besides saving work, this keeps outA above zero for the division below. x and y are not
    // checked here, so callers must clip to the image first.
    if (sa <= 0) return;
    uint8_t* d = image_.At(x, y);
    const float da = d[3] / 255.0f;
    const float outA = sa + da * (1 - sa);
    // Divided by 255 because the old colour enters `mix` as a byte while the new one is 0..1.
    const float keep = da * (1 - sa) / 255.0f;
    const auto mix = [&](float s, uint8_t dst) {
        return ToByte((Clamp01(s) * sa + static_cast<float>(dst) * keep) / outA);
    };
    d[0] = mix(c.r, d[0]);
    d[1] = mix(c.g, d[1]);
    d[2] = mix(c.b, d[2]);
    d[3] = ToByte(outA);
}

void Canvas::Fill(const Path& path, const Paint& paint) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& contour : path.Contours()) {
        for (const Vector2& p : contour) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(width(), static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(height(), static_cast<int>(std::ceil(maxY)));
    // Also the way out for a path without points, whose bounds are still inside out, and for one
    // wholly outside the image.
    if (x0 >= x1 || y0 >= y1) return;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<float> acc(static_cast<size_t>(w + 2) * h, 0.0f);
    const Vector2 origin{static_cast<float>(x0), static_cast<float>(y0)};
    for (const auto& contour : path.Contours()) {
        if (contour.size() < 3) continue;
        for (size_t i = 0; i < contour.size(); ++i) {
            // Points are taken relative to the clipped box, as the accumulator covers just that
            // box. The modulo closes the contour even when the path left it open.
            AccumulateLine(acc, w, h, contour[i] - origin, contour[(i + 1) % contour.size()] - origin);
        }
    }
    for (int y = 0; y < h; ++y) {
        float sum = 0;
        const float* row = &acc[static_cast<size_t>(y) * (w + 2)];
        for (int x = 0; x < w; ++x) {
            sum += row[x];
            // The sign depends on the contour's direction, so the absolute value lets either one
            // fill. The limit of 1 keeps overlaps in the same direction from counting twice.
            const float coverage = std::min(1.0f, std::fabs(sum));
            // Less than half a step of a byte: rounding residue in the running sum would otherwise
            // leave faint marks.
            if (coverage < 1.0f / 512.0f) continue;
            const float px = static_cast<float>(x0 + x) + 0.5f, py = static_cast<float>(y0 + y) + 0.5f;
            Blend(x0 + x, y0 + y, paint(px, py), coverage);
        }
    }
}

void Canvas::FillShape(const Distance& d, float fx0, float fy0, float fx1, float fy1, const Paint& paint) {
    // One pixel more on each side leaves room for the soft edge, which reaches half a pixel beyond
    // the shape.
    const int x0 = std::max(0, static_cast<int>(std::floor(fx0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(fy0)) - 1);
    const int x1 = std::min(width(), static_cast<int>(std::ceil(fx1)) + 1);
    const int y1 = std::min(height(), static_cast<int>(std::ceil(fy1)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Full from half a pixel inside the edge and nothing from half a pixel outside; a
            // distance of 0.2 gives 0.3. `d` must therefore return pixels, negative inside.
            const float coverage = Clamp01(0.5f - d(px, py));
            if (coverage <= 0) continue;
            Blend(x, y, paint(px, py), coverage);
        }
    }
}

void Canvas::Circle(float cx, float cy, float r, Color c) {
    Circle(cx, cy, r, Solid(c));
}

void Canvas::Circle(float cx, float cy, float r, const Paint& paint) {
    FillShape([=](float x, float y) { return SdCircle(x, y, cx, cy, r); }, cx - r, cy - r, cx + r, cy + r,
              paint);
}

void Canvas::Ring(float cx, float cy, float r, float width, Color c) {
    const float half = width * 0.5f;
    // `r` is the middle of the stroke: a radius of 10 and a width of 4 cover 8 to 12.
    FillShape([=](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, r)) - half; }, cx - r - half,
              cy - r - half, cx + r + half, cy + r + half, Solid(c));
}

void Canvas::Arc(float cx, float cy, float r, float a0, float a1, float width, Color c) {
    const float half = width * 0.5f;
    const Vector2 e0 = OnCircle(cx, cy, r, a0), e1 = OnCircle(cx, cy, r, a1);
    const float span = a1 - a0;
    FillShape(
        [=](float x, float y) {
            float angle = std::atan2(x - cx, -(y - cy)) * engine::Mathf::Rad2Deg;  // 0 up, clockwise
            float rel = angle - a0;
            // Wraps the angle into one turn counted from a0. For an arc from 350 to 370, a pixel
            // at 5 degrees gives -345, becomes 15 and lies within the span of 20. An arc across
            // the top therefore needs a1 above 360.
            rel -= 360.0f * std::floor(rel / 360.0f);
            if (rel <= span) return std::fabs(SdCircle(x, y, cx, cy, r)) - half;
            // Outside the span the nearer end point counts, which rounds off both ends.
            return std::min(std::hypot(x - e0.x, y - e0.y), std::hypot(x - e1.x, y - e1.y)) - half;
        },
        cx - r - half, cy - r - half, cx + r + half, cy + r + half, Solid(c));
}

void Canvas::RoundedRect(float x0, float y0, float x1, float y1, float r, Color c) {
    RoundedRect(x0, y0, x1, y1, r, Solid(c));
}

void Canvas::RoundedRect(float x0, float y0, float x1, float y1, float r, const Paint& paint) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
    r = std::min({r, hw, hh});
    FillShape([=](float x, float y) { return SdRoundedBox(x, y, cx, cy, hw, hh, r); }, x0, y0, x1, y1, paint);
}

void Canvas::RoundedRectOutline(float x0, float y0, float x1, float y1, float r, float width, Color c) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
    r = std::min({r, hw, hh});
    const float half = width * 0.5f;
    // The stroke is centred on the box's edge, so half its width lies outside and the bounds grow
    // by as much.
    FillShape([=](float x, float y) { return std::fabs(SdRoundedBox(x, y, cx, cy, hw, hh, r)) - half; },
              x0 - half, y0 - half, x1 + half, y1 + half, Solid(c));
}

void Canvas::Line(Vector2 a, Vector2 b, float width, Color c) {
    Polyline({a, b}, width, c);
}

void Canvas::Polyline(const std::vector<Vector2>& points, float width, Color c, bool closed) {
    if (points.empty()) return;
    const float half = width * 0.5f;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector2& p : points) {
        x0 = std::min(x0, p.x - half);
        y0 = std::min(y0, p.y - half);
        x1 = std::max(x1, p.x + half);
        y1 = std::max(y1, p.y + half);
    }
    const size_t n = points.size();
    // A single point still makes one segment, from itself to itself, and draws a dot. A closed
    // line has one more, from the last point back to the first.
    const size_t segments = closed ? n : (n > 1 ? n - 1 : 1);
    FillShape(
        [&](float x, float y) {
            // Taking the nearest segment makes the line one shape, so each pixel is blended once
            // and a translucent colour does not darken at the joints.
            float best = 1e9f;
            for (size_t i = 0; i < segments; ++i) {
                best = std::min(best, SdSegment(x, y, points[i], points[(i + 1) % n]));
            }
            return best - half;
        },
        x0, y0, x1, y1, Solid(c));
}

void AddOutline(Image& image, float radius, Color color) {
    const int w = image.width, h = image.height;
    const int r = static_cast<int>(std::ceil(radius));
    // Weight of a neighbour at each offset: 1 inside the radius, fading over the last pixel.
    std::vector<float> kernel;
    std::vector<int> dxs, dys;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            // With a radius of 2, a neighbour 1 away weighs 1, one 2 away 0.5 and one 2.24 away
            // about 0.26.
            const float weight = Clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
            if (weight <= 0) continue;
            // Dividing here lets the weight be multiplied directly by a byte of alpha.
            kernel.push_back(weight / 255.0f);
            dxs.push_back(dx);
            dys.push_back(dy);
        }
    }
    Image under(w, h);
    const uint8_t cr = ToByte(color.r), cg = ToByte(color.g), cb = ToByte(color.b);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Starts from the pixel's own alpha, so the outline colour also lies beneath the
            // image's soft edges and no gap shows between them. The search stops once full
            // coverage is found.
            float best = image.At(x, y)[3] / 255.0f;
            for (size_t k = 0; k < kernel.size() && best < 1; ++k) {
                const int xx = x + dxs[k], yy = y + dys[k];
                if (xx < 0 || xx >= w || yy < 0 || yy >= h) continue;
                // The strongest neighbour counts, not the sum, so the outline does not thicken
                // beside large solid areas.
                best = std::max(best, image.At(xx, yy)[3] * kernel[k]);
            }
            if (best > 0) {
                uint8_t* p = under.At(x, y);
                p[0] = cr;
                p[1] = cg;
                p[2] = cb;
                p[3] = ToByte(best * Clamp01(color.a));
            }
        }
    }
    // The image is the source of all the samples above, so it is replaced only after the whole
    // layer is built. Its size stays the same, and an outline past the border is cut off.
    Composite(under, image, 0, 0);
    image = std::move(under);
}

void AddShadow(Image& image, int dx, int dy, int blur, Color color) {
    const int w = image.width, h = image.height;
    std::vector<float> alpha(static_cast<size_t>(w) * h, 0.0f), tmp(alpha.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Reads from where the shadow comes from, so a positive dx moves it right and a
            // positive dy down. Pixels with no source stay clear.
            const int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                alpha[static_cast<size_t>(y) * w + x] = image.At(sx, sy)[3] / 255.0f;
        }
    }
    // Two box-blur passes, horizontal then vertical.
    const float norm = 1.0f / static_cast<float>(2 * blur + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int k = -blur; k <= blur; ++k) {
                // Beyond the border the edge pixel is repeated, so the number of samples matches
                // `norm`. Results go to `tmp` because later pixels still need the unblurred
                // values.
                const int xx = std::clamp(x + k, 0, w - 1);
                s += alpha[static_cast<size_t>(y) * w + xx];
            }
            tmp[static_cast<size_t>(y) * w + x] = s * norm;
        }
    }
    Image under(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float s = 0;
            for (int k = -blur; k <= blur; ++k) {
                const int yy = std::clamp(y + k, 0, h - 1);
                s += tmp[static_cast<size_t>(yy) * w + x];
            }
            const float a = s * norm * Clamp01(color.a);
            uint8_t* p = under.At(x, y);
            p[0] = ToByte(color.r);
            p[1] = ToByte(color.g);
            p[2] = ToByte(color.b);
            p[3] = ToByte(a);
        }
    }
    Composite(under, image, 0, 0);
    image = std::move(under);
}

void Recolor(Image& image, Color c) {
    const uint8_t r = ToByte(c.r);
    const uint8_t g = ToByte(c.g);
    const uint8_t b = ToByte(c.b);
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        // Scaling the old alpha instead of replacing it keeps the picture's outline and its soft
        // edges.
        image.pixels[i + 3] = static_cast<uint8_t>(std::lround(image.pixels[i + 3] * Clamp01(c.a)));
    }
}

void Composite(Image& bottom, const Image& top, int ox, int oy) {
    for (int y = 0; y < top.height; ++y) {
        const int by = y + oy;
        // Rows and columns that fall outside the bottom image are dropped, so the offsets may be
        // negative or push the top partly off.
        if (by < 0 || by >= bottom.height) continue;
        for (int x = 0; x < top.width; ++x) {
            const int bx = x + ox;
            if (bx < 0 || bx >= bottom.width) continue;
            const uint8_t* s = top.At(x, y);
            // A clear pixel changes nothing, and over a clear bottom it would make outA zero.
            if (s[3] == 0) continue;
            uint8_t* d = bottom.At(bx, by);
            const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            const float outA = sa + da * (1 - sa);
            const float keep = da * (1 - sa);
            for (int k = 0; k < 3; ++k) {
                d[k] = static_cast<uint8_t>(
                    (static_cast<float>(s[k]) * sa + static_cast<float>(d[k]) * keep) / outA + 0.5f);
            }
            d[3] = ToByte(outA);
        }
    }
}

Image Downsample2x(const Image& image) {
    // Halving drops the last column or row of an odd size.
    Image out(image.width / 2, image.height / 2);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = image.At(x * 2 + (k & 1), y * 2 + (k >> 1));
                const float pa = p[3];
                // Colours are weighted by alpha so that clear pixels do not tint the edge. One
                // opaque red pixel among three clear ones stays fully red with an alpha of 64,
                // where a plain average would darken it.
                r += p[0] * pa;
                g += p[1] * pa;
                b += p[2] * pa;
                a += pa;
            }
            uint8_t* d = out.At(x, y);
            if (a > 0) {
                d[0] = static_cast<uint8_t>(std::lround(r / a));
                d[1] = static_cast<uint8_t>(std::lround(g / a));
                d[2] = static_cast<uint8_t>(std::lround(b / a));
            }
            d[3] = static_cast<uint8_t>(std::lround(a / 4));
        }
    }
    return out;
}

}  // namespace art
