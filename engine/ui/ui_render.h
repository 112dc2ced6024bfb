#pragma once
// Walking the interface: every visible graphic in draw order with its fade and clip, and the draw
// list built from them.
#include <vector>

#include "engine/ui/drawlist.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

struct GraphicVisit {
    Graphic* graphic = nullptr;
    float alpha = 1.0f;       // fade groups above it
    bool clipped = false;     // inside a mask
    Rect clip;                // the mask's rectangle in screen pixels (y up)
    bool raycastable = true;  // no group above lets pointers through
    int canvasOrder = 0;      // sorting order of its canvas
    Matrix4x4 localToWorld;   // of the graphic's object, at the time of the walk
};

// Every enabled graphic under an active canvas, bottom first. Lays nothing out: call
// Canvas::LayoutAll first.
std::vector<GraphicVisit> CollectGraphics();

// Screen pixels per local unit of an object (its world scale along x).
float PixelScale(const Transform* t);
float PixelScale(const Matrix4x4& localToWorld);
// A screen point in the local space of a flat object with this matrix (false when degenerate).
bool ScreenToLocal(const Matrix4x4& localToWorld, Vector2 screen, Vector2& local);

// Lays out every canvas for a screen of w x h pixels and appends the quads of every visible graphic.
void BuildDrawList(DrawList& out, int w, int h);

}  // namespace engine::ui
