#pragma once
// An RGBA8 picture in memory; rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, RGBA

    Image() = default;
    Image(int w, int h, Color fill = Color::clear());
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Alpha-blends c over the pixel.
    void BlendPixel(int x, int y, Color c);
    void Fill(Color c);

    // PNG through libpng. Return false (and log) on failure; the image is left unchanged on a failed load.
    bool SavePNG(const std::string& path) const;
    bool LoadPNG(const std::string& path);
    // Turns the image upside down (GL read-backs come bottom row first).
    void FlipVertical();
};

}  // namespace engine
