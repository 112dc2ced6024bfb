#pragma once
// Glyphs rasterised on demand and packed into atlas pages (white RGB, coverage in alpha).
//
// A page starts small and doubles up to the largest size; when the largest page is full a new page
// opens. Glyph rectangles are kept in pixels, so a grown page keeps every glyph where it was but
// changes the UVs: whoever draws from the atlas rebuilds its quads when Generation() changes and
// re-uploads a page when its version changes.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/image.h"
#include "engine/text/font.h"

namespace text {

struct AtlasGlyph {
    int page = 0;
    int x = 0, y = 0;           // top-left of the glyph's pixels in the page
    int width = 0, height = 0;  // 0 for blank glyphs (space)
    int bearingX = 0, bearingY = 0;
    float advance = 0;
};

class GlyphAtlas {
  public:
    explicit GlyphAtlas(FontSet& fonts, int initialSize = 256, int maxSize = 2048);

    const AtlasGlyph& Get(GlyphId glyph, int pixelSize);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    const engine::Image& Page(int index) const { return pages_[index].image; }
    // Rises whenever the page's pixels change.
    uint64_t PageVersion(int index) const { return pages_[index].version; }
    // Rises whenever a page grows or a page is added (UVs computed before are stale).
    uint64_t Generation() const { return generation_; }
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }

  private:
    struct Shelf {
        int y = 0, height = 0, cursor = 0;
    };
    struct AtlasPage {
        engine::Image image;
        std::vector<Shelf> shelves;
        uint64_t version = 0;
    };
    bool Place(AtlasPage& page, int w, int h, int& x, int& y);
    void Grow(AtlasPage& page);

    FontSet& fonts_;
    int initialSize_;
    int maxSize_;
    std::vector<AtlasPage> pages_;
    std::map<std::tuple<int, uint32_t, int>, AtlasGlyph> glyphs_;
    uint64_t generation_ = 0;
};

}  // namespace text
