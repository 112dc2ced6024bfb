#pragma once
// What the interface draws in a frame: textured, coloured quads in screen pixels, in draw order.
//
// Coordinates are pixels with the origin at the top-left of the screen and y down (the renderer
// draws with a top-left orthographic projection). UVs have v = 0 at the top row of the picture,
// as engine::Image stores it. A quad is drawn as the triangles (0, 1, 2) and (0, 2, 3); a triangle
// is a quad whose last two corners are the same point.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/math.h"

namespace engine::ui {

// The picture a quad samples. A null image draws plain colour.
struct TextureRef {
    const engine::Image* image = nullptr;
    uint64_t id = 0;       // unique per picture: renderers cache uploads by it
    uint64_t version = 0;  // rises when the picture's pixels change
    int atlasPage = -1;    // a page of the shared glyph atlas (looked up when drawn: pages move as they grow)
    int renderTexture = -1;  // a render texture by its slot (RenderTextureSlot): what a camera drew
    bool operator==(const TextureRef&) const = default;
};

// The picture to sample (the atlas page for glyphs), with its current version; null for plain colour.
const engine::Image* ResolveTexture(const TextureRef& ref, uint64_t* version = nullptr);
// The reference for a page of the shared glyph atlas.
TextureRef AtlasPageRef(int page);
// Render textures are named by the cameras that draw them ("MinmapTexture"); the interface refers
// to them by a slot that stays the same for a name, and the renderer finds the texture when it
// draws. The interface never reads their pixels.
int RenderTextureSlot(std::string_view name);
const std::string& RenderTextureName(int slot);
TextureRef RenderTextureRef(std::string_view name);

struct DrawVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

struct ClipRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const ClipRect&) const = default;
};

struct DrawQuad {
    DrawVertex v[4];
    Color color = Color::white();  // multiplies the texel (straight alpha)
    TextureRef texture;
    bool clipped = false;  // drawn only inside `clip`
    ClipRect clip;
};

class DrawList {
  public:
    void Clear() { quads_.clear(); }
    size_t size() const { return quads_.size(); }
    bool empty() const { return quads_.empty(); }
    const std::vector<DrawQuad>& quads() const { return quads_; }
    void Add(const DrawQuad& q) { quads_.push_back(q); }
    // An axis-aligned rectangle from (x0, y0) to (x1, y1), UVs over the whole picture by default.
    void AddRect(float x0, float y0, float x1, float y1, Color color, TextureRef texture = {}, float u0 = 0,
                 float v0 = 0, float u1 = 1, float v1 = 1);

  private:
    std::vector<DrawQuad> quads_;
};

// Unique ids for pictures that renderers cache (sprites, atlas pages).
uint64_t NewTextureId();

// Draws the list into an image on the CPU (tests, screenshots without a GPU): pixel centres inside
// a quad take the nearest texel times the colour, blended over what is there. Render textures
// live on the GPU only: their quads are left out.
void Rasterize(const DrawList& list, engine::Image& target);

}  // namespace engine::ui
