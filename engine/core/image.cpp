/*
 * Edits RGBA8 pixels in memory and moves them to and from PNG files. Colors are floats from 0 to 1
 * at the pixel methods and bytes in storage. Reading a pixel outside the picture gives clear, and
 * writing one does nothing. Saving and loading use libpng's simplified API with tightly packed
 * rows, the layout that pixels already has.
 */
#include "engine/core/image.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "engine/core/log.h"

namespace engine {

namespace {
uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}
}  // namespace

Image::Image(int w, int h, Color fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4) {
    Fill(fill);
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = At(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Image::BlendPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Color d = GetPixel(x, y);
    float a = c.a + d.a * (1.0f - c.a);
    // A fully clear result has no color to recover, and the division below would be by zero.
    if (a <= 0.0f) {
        SetPixel(x, y, Color::clear());
        return;
    }
    // Stored colors are not premultiplied, so the weighted sum is divided by the new alpha.
    // Half-opaque red over opaque blue gives a = 0.5 + 1 * 0.5 = 1 and color (0.5, 0, 0.5).
    Color o{(c.r * c.a + d.r * d.a * (1.0f - c.a)) / a, (c.g * c.a + d.g * d.a * (1.0f - c.a)) / a,
            (c.b * c.a + d.b * d.a * (1.0f - c.a)) / a, a};
    SetPixel(x, y, o);
}

void Image::Fill(Color c) {
    uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        pixels[i] = b[0];
        pixels[i + 1] = b[1];
        pixels[i + 2] = b[2];
        pixels[i + 3] = b[3];
    }
}

void Image::FlipVertical() {
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // The middle row of an odd height stays put: with height 5, rows 0 and 4 swap, then 1 and 3.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &pixels[y * row];
        uint8_t* b = &pixels[(height - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
}

bool Image::SavePNG(const std::string& path) const {
    if (empty()) {
        LogError("image: nothing to save to " + path);
        return false;
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        LogError("image: cannot write " + path + ": " + img.message);
        return false;
    }
    return true;
}

bool Image::LoadPNG(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        LogError("image: cannot read " + path + ": " + img.message);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it; libpng converts
    // gray, palette or RGB files to it.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        LogError("image: cannot decode " + path + ": " + img.message);
        png_image_free(&img);
        return false;
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    pixels = std::move(buf);
    return true;
}

}  // namespace engine
