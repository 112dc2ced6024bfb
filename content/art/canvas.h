#pragma once
// Anti-aliased 2D drawing into an engine::Image: filled paths (non-zero winding, exact area
// coverage), distance-field shapes (circles, rings, rounded boxes, thick polylines, arcs) and a few
// whole-image passes (outline, shadow, tint). Pixel (x, y) covers [x, x+1) x [y, y+1); y grows down.
// Every colour is straight (not premultiplied) alpha and blends "over" what is there.
#include <functional>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/math.h"

namespace art {

using engine::Color;
using engine::Image;
using engine::Vector2;

// Colour of a point, for gradients and textures.
using Paint = std::function<Color(float x, float y)>;

Paint Solid(Color c);
Paint LinearGradient(Vector2 from, Vector2 to, Color a, Color b);
Paint RadialGradient(Vector2 centre, float radius, Color inner, Color outer);

// Closed contours; a contour wound the other way cuts a hole.
class Path {
  public:
    Path& MoveTo(float x, float y);
    Path& LineTo(float x, float y);
    Path& QuadTo(float cx, float cy, float x, float y);
    Path& Close();
    Path& Polygon(const std::vector<Vector2>& points);
    Path& Rect(float x0, float y0, float x1, float y1);
    Path& RoundedRect(float x0, float y0, float x1, float y1, float radius);
    Path& Circle(float cx, float cy, float r, bool hole = false);
    // Regular star or polygon (inner == outer) with `points` tips, the first pointing up.
    Path& Star(float cx, float cy, float outer, float inner, int points, float rotationDeg = 0);
    // Maps every point: scale about the origin, rotate, then move.
    Path Transformed(float scale, float rotationDeg, Vector2 offset) const;

    const std::vector<std::vector<Vector2>>& Contours() const { return contours_; }

  private:
    std::vector<std::vector<Vector2>> contours_;
};

// Signed distance (negative inside) of a point, for FillShape.
using Distance = std::function<float(float x, float y)>;

float SdCircle(float x, float y, float cx, float cy, float r);
float SdRoundedBox(float x, float y, float cx, float cy, float halfW, float halfH, float r);
float SdSegment(float x, float y, Vector2 a, Vector2 b);

class Canvas {
  public:
    explicit Canvas(Image& target) : image_(target) {}
    Image& image() { return image_; }
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    void Fill(const Path& path, const Paint& paint);
    void Fill(const Path& path, Color c) { Fill(path, Solid(c)); }
    // Any shape given by its distance; `x0..y1` bound the pixels that can be touched.
    void FillShape(const Distance& d, float x0, float y0, float x1, float y1, const Paint& paint);

    void Circle(float cx, float cy, float r, Color c);
    void Circle(float cx, float cy, float r, const Paint& paint);
    void Ring(float cx, float cy, float r, float width, Color c);
    // Ring from angle a0 to a1 (degrees, 0 = up, clockwise on screen), round ends.
    void Arc(float cx, float cy, float r, float a0, float a1, float width, Color c);
    void RoundedRect(float x0, float y0, float x1, float y1, float r, Color c);
    void RoundedRect(float x0, float y0, float x1, float y1, float r, const Paint& paint);
    void RoundedRectOutline(float x0, float y0, float x1, float y1, float r, float width, Color c);
    void Line(Vector2 a, Vector2 b, float width, Color c);
    void Polyline(const std::vector<Vector2>& points, float width, Color c, bool closed = false);

  private:
    void Blend(int x, int y, Color c, float coverage);
    Image& image_;
};

// A point on a circle: angle in degrees, 0 = up, clockwise on screen.
Vector2 OnCircle(float cx, float cy, float r, float angleDeg);

// Whole-image passes.
// Draws `color` under the picture wherever it lies within `radius` pixels of its opaque parts.
void AddOutline(Image& image, float radius, Color color);
// A blurred, shifted copy of the picture's shape under it.
void AddShadow(Image& image, int dx, int dy, int blur, Color color);
// Replaces every colour by `c`, keeping the alpha (white silhouettes and the like).
void Recolor(Image& image, Color c);
// `top` drawn over `bottom` at (x, y).
void Composite(Image& bottom, const Image& top, int x, int y);
// Halves both sides, averaging 2x2 blocks with alpha weighting.
Image Downsample2x(const Image& image);

}  // namespace art
