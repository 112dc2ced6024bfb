#pragma once
// Numbers and small symbols drawn with strokes, so that pictures with numbers on them (level
// badges, streak icons) look the same on every machine, whatever fonts it has.
#include "content/art/canvas.h"

namespace art {

struct StrokeStyle {
    Color fill{1, 1, 1, 1};
    Color outline{0, 0, 0, 0.85f};
    float width = 4;         // stroke width of the digits, pixels
    float outlineWidth = 2;  // extra on each side; 0 for none
};

// Width of `value` drawn at `height` pixels.
float NumberWidth(int value, float height);
// Draws the decimal `value` (non-negative) centred on (cx, cy).
void DrawNumber(Canvas& canvas, int value, float cx, float cy, float height, const StrokeStyle& style);

// Simple pictograms, centred on (cx, cy) within a box of `size` pixels.
void DrawSkull(Canvas& canvas, float cx, float cy, float size, Color color, Color holes);
void DrawHead(Canvas& canvas, float cx, float cy, float size, Color color);
void DrawCrosshairMark(Canvas& canvas, float cx, float cy, float size, float width, Color color);

}  // namespace art
