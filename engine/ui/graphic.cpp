/*
 * Turns interface widgets into lists of textured, coloured quads in the local space of their
 * rectangle, and loads and saves their settings as JSON. A caller passes a GraphicMesh to
 * Populate; pictures go in as one rectangle, up to nine border pieces or a partial fill, and text
 * goes in as one quad per visible glyph. Shapes are worked out from the current fields and
 * rectangle on each call, while text also keeps its last layout and rebuilds it when an input of
 * that layout changes. The final colour combines `color` with `tint`, so a widget can be tinted
 * without altering its saved colour. Loading passes the present value as the fallback for each
 * field.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_registry.h"

namespace engine::ui {

void GraphicMesh::AddQuad(const Vertex (&v)[4], Color color, TextureRef texture) {
    Quad q;
    for (int i = 0; i < 4; ++i) q.v[i] = v[i];
    q.color = color;
    q.texture = texture;
    quads_.push_back(q);
}

void GraphicMesh::AddRect(const Rect& r, Color color, TextureRef texture, float u0, float v0, float u1,
                          float v1) {
    // Corners run bottom-left, top-left, top-right, bottom-right. Positions have y up while v = 0
    // is the top of the picture, so yMin pairs with v1 and yMax with v0; swapping them would draw
    // the picture upside down.
    Vertex v[4] = {{{r.xMin(), r.yMin()}, {u0, v1}},
                   {{r.xMin(), r.yMax()}, {u0, v0}},
                   {{r.xMax(), r.yMax()}, {u1, v0}},
                   {{r.xMax(), r.yMin()}, {u1, v1}}};
    AddQuad(v, color, texture);
}

void GraphicMesh::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c, Color color,
                              TextureRef texture) {
    // The mesh holds only quads, so the last corner is repeated and the second half of the quad
    // has no area.
    Vertex v[4] = {a, b, c, c};
    AddQuad(v, color, texture);
}

RectTransform* Graphic::rectTransform() const {
    RectTransform* r = rect_.get();
    // The cached handle is looked up again when it is empty or when its rectangle belongs to
    // another object. The result is null if the object has no RectTransform, so callers check it.
    if (!r || r->gameObject() != gameObject()) {
        r = GetComponent<RectTransform>();
        rect_ = r;
    }
    return r;
}

void Graphic::Awake() {
    RequireRect(gameObject());
}

void Graphic::OnEnable() {
    // Registration lasts only while the component is enabled; OnDisable must undo exactly what is
    // added here.
    PerObject<Graphic>::Add(this);
}

void Graphic::OnDisable() {
    PerObject<Graphic>::Remove(this);
}

void Graphic::ReadGraphicFields(const nlohmann::json& f) {
    color = ReadColor(f, "color", color);
    raycastTarget = ReadBool(f, "raycastTarget", raycastTarget);
}

void Graphic::WriteGraphicFields(nlohmann::json& f) const {
    f["color"] = ToJson(color);
    f["raycastTarget"] = raycastTarget;
}

// ---- Image ----

void Image::set_picture(const engine::Image* picture) {
    sprite = WrapPicture("picture", picture);
}

Vector2 Image::nativeSize() const {
    if (!sprite) return {};
    return {sprite->pixelWidth(), sprite->pixelHeight()};
}

void Image::SetNativeSize() {
    RectTransform* r = rectTransform();
    if (!r || !sprite) return;
    // The anchors are brought together first, so that the size set next is the whole size and not
    // an amount added to a stretched span.
    r->set_anchorMax(r->anchorMin());
    r->set_sizeDelta(nativeSize());
}

void Image::Populate(GraphicMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    // Without a sprite texture the reference stays at its default and the shape is drawn with this
    // colour alone.
    Color c = color * tint;
    TextureRef tex;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (sprite && sprite->texture) {
        tex = sprite->Ref();
        sprite->UVs(u0, v0, u1, v1);
        // All four sizes must be positive, because both aspect ratios below divide by a height and
        // the result is divided by again.
        if (preserveAspect && sprite->pixelWidth() > 0 && sprite->pixelHeight() > 0 && r.width > 0 &&
            r.height > 0) {
            float aspect = sprite->pixelWidth() / sprite->pixelHeight();
            Vector2 pivot = rt->pivot();
            // The rectangle is shrunk along its longer side only, and the pivot decides where the
            // spare room goes. A square sprite in a 200 by 100 rectangle gets w = 100, and with
            // pivot.x = 0.5 it moves right by 50.
            if (r.width / r.height > aspect) {
                float w = r.height * aspect;
                r.x += (r.width - w) * pivot.x;
                r.width = w;
            } else {
                float h = r.width / aspect;
                r.y += (r.height - h) * pivot.y;
                r.height = h;
            }
        }
    }
    if (type == Type::Filled) {
        PopulateFilled(mesh, r, c, tex, u0, v0, u1, v1);
        return;
    }
    // A sliced image whose sprite has no border falls through to the plain rectangle below.
    if (type == Type::Sliced && sprite && sprite->hasBorder()) {
        PopulateSliced(mesh, r, c, tex, u0, v0, u1, v1);
        return;
    }
    mesh.AddRect(r, c, tex, u0, v0, u1, v1);
}

namespace {

// Where a ray from `c` at `angle` (degrees) leaves the unit square.
Vector2 SquareExit(Vector2 c, float angle) {
    // Finds the nearest side the ray meets by taking the smallest distance t. Components below
    // 1e-6 count as zero: for a centre on the bottom edge and an angle of 180, rounding can leave
    // a tiny downward dy, which would give t = 0 and collapse the ray onto its centre.
    float dx = std::cos(angle * Mathf::Deg2Rad), dy = std::sin(angle * Mathf::Deg2Rad);
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (1.0f - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1.0f - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

void Image::PopulateSliced(GraphicMesh& mesh, const Rect& r, Color c, TextureRef tex, float u0, float v0,
                           float u1, float v1) {
    const float pw = sprite->pixelWidth(), ph = sprite->pixelHeight();
    if (pw <= 0 || ph <= 0) return;
    float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
    // Borders in local units; a rectangle smaller than its borders shrinks them evenly.
    float l = sprite->borderLeft / ppu, rgt = sprite->borderRight / ppu;
    float b = sprite->borderBottom / ppu, t = sprite->borderTop / ppu;
    // With borders of 30 and 10 in a width of 20, k is 0.5 and they become 15 and 5. The middle
    // column then has no width and is skipped in the loop. The second test keeps the division away
    // from zero.
    if (l + rgt > r.width && l + rgt > 0) {
        float k = r.width / (l + rgt);
        l *= k;
        rgt *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rgt, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    const float du = u1 - u0, dv = v1 - v0;  // v1 is the bottom
    // Texture cuts use the unscaled borders in sprite pixels, so a shrunken border still shows its
    // whole part of the picture, only squeezed.
    const float us[4] = {u0, u0 + du * sprite->borderLeft / pw, u1 - du * sprite->borderRight / pw, u1};
    // Runs from bottom to top like ys, hence from v1 towards v0. Both arrays must keep the same
    // order, as the loop uses one index for the two.
    const float vs[4] = {v1, v1 - dv * sprite->borderBottom / ph, v0 + dv * sprite->borderTop / ph, v0};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            mesh.AddRect({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, c, tex, us[i], vs[j + 1],
                         us[i + 1], vs[j]);
        }
    }
}

void Image::PopulateFilled(GraphicMesh& mesh, const Rect& r, Color c, TextureRef tex, float u0, float v0,
                           float u1, float v1) {
    float amount = Mathf::Clamp01(fillAmount);
    if (amount <= 0.0f) return;
    // Everything in unit-square coordinates (0,0 bottom-left), mapped to the rect and UVs at the end.
    auto vertex = [&](Vector2 n) {
        // Position and UV come from the same point, so a partial fill uncovers part of the picture
        // instead of squeezing all of it in.
        return GraphicMesh::Vertex{{r.x + n.x * r.width, r.y + n.y * r.height},
                                   {u0 + (u1 - u0) * n.x, v1 + (v0 - v1) * n.y}};
    };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        float a0 = 0, a1 = amount;
        // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1. Any other value
        // fills from the left or bottom.
        if (fillOrigin == 1) {
            a0 = 1.0f - amount;
            a1 = 1.0f;
        }
        Vector2 lo = fillMethod == FillMethod::Horizontal ? Vector2{a0, 0} : Vector2{0, a0};
        Vector2 hi = fillMethod == FillMethod::Horizontal ? Vector2{a1, 1} : Vector2{1, a1};
        GraphicMesh::Vertex v[4] = {vertex(lo), vertex({lo.x, hi.y}), vertex(hi), vertex({hi.x, lo.y})};
        mesh.AddQuad(v, c, tex);
        return;
    }
    // A full radial fill is the whole rectangle, so one quad replaces the fan.
    if (amount >= 1.0f) {
        mesh.AddRect(r, c, tex, u0, v0, u1, v1);
        return;
    }
    Vector2 centre;
    float start = 0, total = 360;
    int o = std::clamp(fillOrigin, 0, 3);
    if (fillMethod == FillMethod::Radial90) {
        static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Direction from each corner into the square, in degrees counter-clockwise from the right.
        // The start lies half the total angle to one side of it: bottom-left filled clockwise
        // starts at 45 + 45 = 90, straight up, and sweeps down to 0. The Radial180 table works the
        // same way with 90 on either side.
        static const float inward[4] = {45, -45, -135, 135};
        centre = corners[o];
        total = 90;
        start = fillClockwise ? inward[o] + 45 : inward[o] - 45;
    } else if (fillMethod == FillMethod::Radial180) {
        static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float inward[4] = {90, 0, -90, 180};
        centre = edges[o];
        total = 180;
        start = fillClockwise ? inward[o] + 90 : inward[o] - 90;
    } else {
        static const float starts[4] = {-90, 180, 90, 0};
        centre = {0.5f, 0.5f};
        start = starts[o];
    }
    // Angles grow counter-clockwise, so a clockwise fill has a negative sweep.
    float sweep = total * amount * (fillClockwise ? -1.0f : 1.0f);
    // The fan's rim: where the first ray leaves the square, the corners passed on the way, the last ray.
    std::vector<std::pair<float, Vector2>> rim;
    rim.push_back({0.0f, SquareExit(centre, start)});
    static const Vector2 square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (Vector2 k : square) {
        Vector2 d = k - centre;
        // For Radial90 the centre is itself a corner, and it has no direction to measure.
        if (d.sqrMagnitude() < 1e-10f) continue;
        float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
        // Degrees travelled from the start in the direction of the fill, wrapped into one turn.
        // Corners at either end of the sweep are left out because the end rays already supply
        // those points. Bottom-left, clockwise, amount 0.75: the sweep is 67.5 and corner (1,1)
        // lies at 45, so it is added and the fan has two triangles.
        float along = Mathf::Repeat((a - start) * (sweep < 0 ? -1.0f : 1.0f), 360.0f);
        if (along > 1e-4f && along < std::fabs(sweep) - 1e-4f) rim.push_back({along, k});
    }
    rim.push_back({std::fabs(sweep), SquareExit(centre, start + sweep)});
    // The corners were visited in a fixed order that need not match the start or direction of the
    // fill; unsorted, the triangles would overlap or leave gaps.
    std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        mesh.AddTriangle(vertex(centre), vertex(rim[i].second), vertex(rim[i + 1].second), c, tex);
}

void RenderTextureImage::Populate(GraphicMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt || textureName.empty()) return;
    mesh.AddRect(rt->rect(), color * tint, RenderTextureRef(textureName));
}

void RenderTextureImage::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadGraphicFields(f);
    textureName = ReadString(f, "texture", textureName);
}

void RenderTextureImage::Serialize(nlohmann::json& f) const {
    WriteGraphicFields(f);
    f["texture"] = textureName;
}

void Image::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadGraphicFields(f);
    // A missing or non-string field leaves the sprite alone, an empty name clears it, and an
    // unknown name clears it and reports an error.
    if (const nlohmann::json* v = FindField(f, "sprite"); v && v->is_string()) {
        std::string name = v->get<std::string>();
        sprite = name.empty() ? nullptr : SpriteLibrary::Find(name);
        if (!sprite && !name.empty())
            ReportFieldError("no picture named '" + name + "' for '" + this->name() + "'");
    }
    type =
        static_cast<Type>(ReadEnum(f, "imageType", {"Simple", "Sliced", "Filled"}, static_cast<int>(type)));
    fillCenter = ReadBool(f, "fillCenter", fillCenter);
    pixelsPerUnitMultiplier = ReadFloat(f, "pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    fillMethod = static_cast<FillMethod>(
        ReadEnum(f, "fillMethod", {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"},
                 static_cast<int>(fillMethod)));
    fillOrigin = ReadInt(f, "fillOrigin", fillOrigin);
    fillClockwise = ReadBool(f, "fillClockwise", fillClockwise);
    fillAmount = Mathf::Clamp01(ReadFloat(f, "fillAmount", fillAmount));
    preserveAspect = ReadBool(f, "preserveAspect", preserveAspect);
}

void Image::Serialize(nlohmann::json& f) const {
    WriteGraphicFields(f);
    if (sprite) f["sprite"] = sprite->name;
    static const char* types[] = {"Simple", "Sliced", "Filled"};
    static const char* methods[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
    f["imageType"] = types[static_cast<int>(type)];
    f["fillMethod"] = methods[static_cast<int>(fillMethod)];
    f["fillOrigin"] = fillOrigin;
    f["fillClockwise"] = fillClockwise;
    f["fillAmount"] = fillAmount;
    f["preserveAspect"] = preserveAspect;
}

// ---- Text ----

text::TextColor ToTextColor(Color c) {
    // Clamping comes first because a value outside 0 to 1 would not fit in a byte. Rounding makes
    // 0.5 into 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

Color FromTextColor(text::TextColor c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

namespace {
int Column(TextAnchor a) {
    // The anchors are declared in rows of three, left to right and top to bottom: LowerCenter is
    // 7, giving column 1 and row 2.
    return static_cast<int>(a) % 3;
}
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}
}  // namespace

text::TextStyle Text::Style(float pixelScale) const {
    text::TextStyle style;
    // Glyphs are sized in whole screen pixels, at least one: size 14 at scale 1.5 gives 21.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelScale)));
    style.align = Column(alignment) == 0
                      ? text::Align::Left
                      : (Column(alignment) == 1 ? text::Align::Center : text::Align::Right);
    style.lineSpacing = lineSpacing;
    style.richText = richText;
    // Tags replace the colour; alpha and tint apply to every glyph afterwards.
    style.color = ToTextColor({color.r, color.g, color.b, 1.0f});
    style.maxWidth = 0;
    if (horizontalOverflow == HorizontalWrap::Wrap) {
        if (RectTransform* rt = rectTransform())
            style.maxWidth = std::max(1.0f, rt->rect().width * pixelScale);
    }
    return style;
}

text::TextLayout Text::Layout(float pixelScale) const {
    return text::TextSystem::Shared().Layout(text, Style(pixelScale));
}

float Text::preferredWidth() const {
    text::TextStyle style = Style(1.0f);
    // Wrapping is switched off to measure the unbroken width. At scale 1 the pixels of the result
    // equal local units; preferredHeight keeps the wrap width instead.
    style.maxWidth = 0;
    return text::TextSystem::Shared().PreferredSize(text, style).width;
}

float Text::preferredHeight() const {
    return text::TextSystem::Shared().PreferredSize(text, Style(1.0f)).height;
}

void Text::Populate(GraphicMesh& mesh, float pixelScale) {
    text::TextSystem& ts = text::TextSystem::Shared();
    RectTransform* rt = rectTransform();
    if (!ts.HasFont() || !rt || text.empty() || pixelScale <= 0) return;
    Rect r = rt->rect();
    text::TextStyle style = Style(pixelScale);
    Color base{color.r, color.g, color.b, 1.0f};
    // Alpha and tint are not compared, so fading or tinting text reuses the layout. A new atlas
    // generation forces a rebuild, since the stored quads refer to places in the atlas.
    if (cache_.text != text || cache_.pixelSize != style.pixelSize || cache_.maxWidth != style.maxWidth ||
        cache_.align != static_cast<int>(style.align) || cache_.lineSpacing != lineSpacing ||
        cache_.richText != richText || !(cache_.color == base) ||
        cache_.atlasGeneration != ts.Atlas()->Generation()) {
        cache_.text = text;
        cache_.pixelSize = style.pixelSize;
        cache_.maxWidth = style.maxWidth;
        cache_.align = static_cast<int>(style.align);
        cache_.lineSpacing = lineSpacing;
        cache_.richText = richText;
        cache_.color = base;
        cache_.layout = ts.Layout(text, style);
        cache_.quads = ts.Quads(cache_.layout, 0, 0);
        // Read after the quads are built, so the stored number describes the atlas as it stands
        // once that work is done.
        cache_.atlasGeneration = ts.Atlas()->Generation();
    }
    const text::TextLayout& layout = cache_.layout;
    const float ps = pixelScale;
    float boxW = r.width * ps, boxH = r.height * ps;
    float offX = 0;
    // Unwrapped text is placed as one block: column 0, 1 or 2 takes none, half or all of the spare
    // width. A 120 pixel layout centred in 200 moves by 40. Wrapped text gets its alignment from
    // the layout through the style.
    if (style.maxWidth <= 0) offX = (boxW - layout.width) * (Column(alignment) * 0.5f);
    // Layout coordinates are screen pixels with y down from the top. If the text is taller than
    // the box this is negative and the text rises above the top edge, which is kept only when
    // overflow is allowed.
    float offY = (boxH - layout.height) * (Row(alignment) * 0.5f);
    if (verticalOverflow == VerticalWrap::Truncate && layout.height > boxH + 0.5f)
        offY = 0;  // keep the first lines
    // Lines that do not fit whole are left out when truncating.
    float visibleBottom = 1e30f;
    if (verticalOverflow == VerticalWrap::Truncate && !layout.lines.empty()) {
        text::LineMetrics m = ts.Fonts()->Metrics(layout.pixelSize);
        // Stays at -1 if no line fits. With a box of 50 and line bottoms at 20, 40 and 60 it ends
        // at 40, and glyphs whose top lies below that are dropped. Half a pixel of slack stops
        // rounding from hiding a line that just fits.
        visibleBottom = -1.0f;
        for (const text::LaidOutLine& line : layout.lines)
            if (line.baseline + m.descender <= boxH - offY + 0.5f)
                visibleBottom = line.baseline + m.descender;
    }
    Color multiply = tint * Color{1, 1, 1, color.a};
    for (const text::GlyphQuad& q : cache_.quads) {
        if (q.y0 > visibleBottom) continue;
        // Dividing by the pixel scale returns to local units, and y is measured down from the top
        // of the rectangle.
        float x0 = r.x + (offX + q.x0) / ps, x1 = r.x + (offX + q.x1) / ps;
        float yTop = r.yMax() - (offY + q.y0) / ps, yBottom = r.yMax() - (offY + q.y1) / ps;
        GraphicMesh::Vertex v[4] = {{{x0, yBottom}, {q.u0, q.v1}},
                                    {{x0, yTop}, {q.u0, q.v0}},
                                    {{x1, yTop}, {q.u1, q.v0}},
                                    {{x1, yBottom}, {q.u1, q.v1}}};
        // The glyph colour may come from a rich text tag, so the text's own alpha and the tint are
        // applied here, over whatever colour the tag chose.
        mesh.AddQuad(v, FromTextColor(q.color) * multiply, AtlasPageRef(q.page));
    }
}

void Text::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadGraphicFields(f);
    text = ReadString(f, "text", text);
    // A size below 1 in the data is raised to 1.
    fontSize = std::max(1, ReadInt(f, "fontSize", fontSize));
    alignment = static_cast<TextAnchor>(
        ReadEnum(f, "alignment",
                 {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                  "LowerLeft", "LowerCenter", "LowerRight"},
                 static_cast<int>(alignment)));
    richText = ReadBool(f, "richText", richText);
    horizontalOverflow = static_cast<HorizontalWrap>(
        ReadEnum(f, "horizontalOverflow", {"Wrap", "Overflow"}, static_cast<int>(horizontalOverflow)));
    verticalOverflow = static_cast<VerticalWrap>(
        ReadEnum(f, "verticalOverflow", {"Truncate", "Overflow"}, static_cast<int>(verticalOverflow)));
    lineSpacing = ReadFloat(f, "lineSpacing", lineSpacing);
}

void Text::Serialize(nlohmann::json& f) const {
    WriteGraphicFields(f);
    f["text"] = text;
    f["fontSize"] = fontSize;
    f["alignment"] = static_cast<int>(alignment);
    f["richText"] = richText;
}

}  // namespace engine::ui
