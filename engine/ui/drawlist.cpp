/*
 * Collects coloured quads in draw order, hands out texture ids and slots, and draws a finished
 * list into an image on the CPU. A quad carries a TextureRef instead of pixels, and Rasterize
 * resolves it only when it draws. Ids and names sit in function-local statics that are not
 * emptied, so a value once handed out holds for the rest of the run.
 */
#include "engine/ui/drawlist.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/text/text_system.h"

namespace engine::ui {

void DrawList::AddRect(float x0, float y0, float x1, float y1, Color color, TextureRef texture, float u0,
                       float v0, float u1, float v1) {
    DrawQuad q;
    q.v[0] = {x0, y1, u0, v1};
    q.v[1] = {x0, y0, u0, v0};
    q.v[2] = {x1, y0, u1, v0};
    q.v[3] = {x1, y1, u1, v1};
    q.color = color;
    q.texture = texture;
    quads_.push_back(q);
}

// Counting starts at 1, so the default TextureRef id of 0 is not handed out, and the atomic
// increment gives concurrent callers different numbers.
uint64_t NewTextureId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

namespace {
std::vector<std::string>& RenderTextureNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

// Fills the table up to the page asked for: a first call with page 2 makes ids for 0, 1 and 2. The
// page must be zero or more, since it indexes the table.
TextureRef AtlasPageRef(int page) {
    static std::vector<uint64_t> ids;
    while (static_cast<int>(ids.size()) <= page) ids.push_back(NewTextureId());
    TextureRef r;
    r.atlasPage = page;
    r.id = ids[static_cast<size_t>(page)];
    return r;
}

int RenderTextureSlot(std::string_view name) {
    std::vector<std::string>& names = RenderTextureNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

// The reference for a known slot points into the name table, which may move when RenderTextureSlot
// adds a name, so copy the string to keep it.
const std::string& RenderTextureName(int slot) {
    static const std::string none;
    const std::vector<std::string>& names = RenderTextureNames();
    return slot >= 0 && slot < static_cast<int>(names.size()) ? names[static_cast<size_t>(slot)] : none;
}

TextureRef RenderTextureRef(std::string_view name) {
    TextureRef r;
    r.renderTexture = RenderTextureSlot(name);
    return r;
}

// An atlas page takes precedence over the image pointer. When the atlas or the page is not there,
// the version is left untouched.
const engine::Image* ResolveTexture(const TextureRef& ref, uint64_t* version) {
    if (ref.atlasPage >= 0) {
        text::GlyphAtlas* atlas = text::TextSystem::Shared().Atlas();
        if (!atlas || ref.atlasPage >= atlas->PageCount()) return nullptr;
        if (version) *version = atlas->PageVersion(ref.atlasPage);
        return &atlas->Page(ref.atlasPage);
    }
    if (version) *version = ref.version;
    return ref.image;
}

namespace {

// Twice the signed area of the triangle a, b, p: for (0,0), (10,0), (0,10) it is 100. The sign
// tells on which side of ab the point lies.
float Edge(const DrawVertex& a, const DrawVertex& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Barycentric weights of (px, py) in triangle abc, when it lies inside (either winding).
bool Inside(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, float px, float py, float& wa,
            float& wb, float& wc) {
    float area = Edge(a, b, c.x, c.y);
    // The second half of a triangle stored as a quad has no area, and would divide by zero below.
    if (std::fabs(area) < 1e-12f) return false;
    // Dividing by the signed area cancels the sign of the winding, so inside points get weights of
    // zero or more either way.
    float w0 = Edge(b, c, px, py) / area;
    float w1 = Edge(c, a, px, py) / area;
    float w2 = Edge(a, b, px, py) / area;
    const float eps = -1e-6f;
    if (w0 < eps || w1 < eps || w2 < eps) return false;
    wa = w0;
    wb = w1;
    wc = w2;
    return true;
}

Color Sample(const engine::Image& img, float u, float v) {
    if (img.empty()) return Color::white();
    // The clamp keeps the far edge inside: with a width of 4, u = 1 gives 4 and becomes column 3.
    int x = std::clamp(static_cast<int>(std::floor(u * img.width)), 0, img.width - 1);
    int y = std::clamp(static_cast<int>(std::floor(v * img.height)), 0, img.height - 1);
    return img.GetPixel(x, y);
}

}  // namespace

void Rasterize(const DrawList& list, engine::Image& target) {
    if (target.empty()) return;
    for (const DrawQuad& q : list.quads()) {
        float minX = q.v[0].x, maxX = q.v[0].x, minY = q.v[0].y, maxY = q.v[0].y;
        for (const DrawVertex& v : q.v) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        if (q.clipped) {
            minX = std::max(minX, q.clip.x0);
            maxX = std::min(maxX, q.clip.x1);
            minY = std::max(minY, q.clip.y0);
            maxY = std::min(maxY, q.clip.y1);
        }
        if (q.texture.renderTexture >= 0) continue;
        const engine::Image* tex = ResolveTexture(q.texture);
        // Null also means plain colour, so a quad that names a picture which did not resolve is
        // skipped here instead of being filled solid.
        if ((q.texture.image || q.texture.atlasPage >= 0) && !tex) continue;
        // The integer range is rounded outwards and the centre tests trim it: bounds of 2.5 to 4.2
        // visit pixels 2 to 5 but draw 2 and 3.
        int x0 = std::max(0, static_cast<int>(std::floor(minX)));
        int x1 = std::min(target.width - 1, static_cast<int>(std::ceil(maxX)));
        int y0 = std::max(0, static_cast<int>(std::floor(minY)));
        int y1 = std::min(target.height - 1, static_cast<int>(std::ceil(maxY)));
        for (int y = y0; y <= y1; ++y) {
            float py = y + 0.5f;
            if (py < minY || py > maxY) continue;
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f;
                if (px < minX || px > maxX) continue;
                float wa, wb, wc;
                const DrawVertex *a = &q.v[0], *b = &q.v[1], *c = &q.v[2];
                // The second triangle is tried only when the first misses, so a pixel on the
                // shared diagonal is blended once.
                if (!Inside(*a, *b, *c, px, py, wa, wb, wc)) {
                    b = &q.v[2];
                    c = &q.v[3];
                    if (!Inside(*a, *b, *c, px, py, wa, wb, wc)) continue;
                }
                Color col = q.color;
                if (tex) {
                    float u = a->u * wa + b->u * wb + c->u * wc;
                    float v = a->v * wa + b->v * wb + c->v * wc;
                    col = col * Sample(*tex, u, v);
                }
                if (col.a <= 0.0f) continue;
                target.BlendPixel(x, y, col);
            }
        }
    }
}

}  // namespace engine::ui
