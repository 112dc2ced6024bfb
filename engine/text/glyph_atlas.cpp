/*
 * Packs glyphs rendered by FontSet into square page images, as white pixels whose alpha is the
 * coverage. Get returns a cached entry or renders the glyph, finds room through Place, enlarges
 * the last page with Grow or adds a page when there is no room, and then writes the pixels. A
 * page's version rises when its image changes, and generation_ when a page grows or is added.
 */
#include "engine/text/glyph_atlas.h"

#include <algorithm>

namespace text {

namespace {
constexpr int kPadding = 1;  // transparent gap so that filtering never reads a neighbour
// Transparent white: filtering at glyph edges then fades the alpha without darkening the colour.
constexpr engine::Color kBlank{1, 1, 1, 0};
}  // namespace

// maxSize_ is computed from initialSize_, so initialSize_ must be declared first in the class.
GlyphAtlas::GlyphAtlas(FontSet& fonts, int initialSize, int maxSize)
    : fonts_(fonts), initialSize_(std::max(16, initialSize)), maxSize_(std::max(initialSize_, maxSize)) {}

bool GlyphAtlas::Place(AtlasPage& page, int w, int h, int& x, int& y) {
    const int pw = page.image.width;
    const int ph = page.image.height;
    // Best shelf: the lowest one that is tall enough and not more than a third taller.
    Shelf* best = nullptr;
    for (Shelf& shelf : page.shelves) {
        // For h = 12 this accepts shelves 12 to 18 high (12 + 4 + 2), which limits the space
        // wasted above short glyphs.
        if (shelf.height < h || shelf.height > h + h / 3 + 2) continue;
        if (shelf.cursor + w > pw) continue;
        if (best == nullptr || shelf.height < best->height) best = &shelf;
    }
    if (best == nullptr) {
        const int top = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().height;
        if (top + h > ph || w > pw) return false;
        page.shelves.push_back({top, h, 0});
        best = &page.shelves.back();
    }
    x = best->cursor;
    y = best->y;
    best->cursor += w;
    return true;
}

// Pixels keep their x and y and the shelves stay valid, but coordinates divided by the page size
// change.
void GlyphAtlas::Grow(AtlasPage& page) {
    const int size = page.image.width * 2;
    engine::Image grown(size, size, kBlank);
    for (int y = 0; y < page.image.height; ++y) {
        std::copy_n(page.image.At(0, y), static_cast<size_t>(page.image.width) * 4, grown.At(0, y));
    }
    page.image = std::move(grown);
    ++page.version;
    ++generation_;
}

const AtlasGlyph& GlyphAtlas::Get(GlyphId glyph, int pixelSize) {
    const auto key = std::make_tuple(glyph.face, glyph.index, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    GlyphBitmap bitmap = fonts_.Render(glyph, pixelSize);
    AtlasGlyph out;
    out.advance = bitmap.advance;
    out.bearingX = bitmap.bearingX;
    out.bearingY = bitmap.bearingY;
    out.width = bitmap.width;
    out.height = bitmap.height;
    // Glyphs without pixels, such as a space, take no room but are still cached for their advance.
    if (bitmap.width > 0 && bitmap.height > 0) {
        // Oversized glyphs are cropped so that, padding included, they fit an empty page of
        // maxSize_; otherwise the loop below would never end.
        const int w = std::min(bitmap.width, maxSize_ - kPadding) + kPadding;
        const int h = std::min(bitmap.height, maxSize_ - kPadding) + kPadding;
        out.width = w - kPadding;
        out.height = h - kPadding;
        int x = 0, y = 0;
        int pageIndex = pages_.empty() ? -1 : static_cast<int>(pages_.size()) - 1;
        while (true) {
            if (pageIndex >= 0) {
                AtlasPage& page = pages_[pageIndex];
                if (Place(page, w, h, x, y)) break;
                if (page.image.width < maxSize_) {
                    Grow(page);
                    continue;
                }
            }
            pages_.push_back({engine::Image(initialSize_, initialSize_, kBlank), {}, 0});
            ++generation_;
            pageIndex = static_cast<int>(pages_.size()) - 1;
        }
        AtlasPage& page = pages_[pageIndex];
        for (int row = 0; row < out.height; ++row) {
            // The source stride is the uncropped bitmap width, not out.width.
            const uint8_t* src = &bitmap.coverage[static_cast<size_t>(row) * bitmap.width];
            uint8_t* dst = page.image.At(x, y + row);
            for (int col = 0; col < out.width; ++col, dst += 4) {
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = src[col];
            }
        }
        ++page.version;
        out.page = pageIndex;
        out.x = x;
        out.y = y;
    }
    return glyphs_.emplace(key, out).first->second;
}

}  // namespace text
