#pragma once
// Drawable widgets: the Graphic base, Image (sprites, fills) and Text.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_system.h"
#include "engine/ui/drawlist.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

// What a graphic draws, in its rectangle's local space (y up); the renderer places it on screen.
class GraphicMesh {
  public:
    struct Vertex {
        Vector2 position;
        Vector2 uv;  // v = 0 at the top of the picture
    };
    struct Quad {
        Vertex v[4];
        Color color;
        TextureRef texture;
    };
    void AddQuad(const Vertex (&v)[4], Color color, TextureRef texture = {});
    // A rectangle with UVs u0..u1 left to right and v1 (bottom) .. v0 (top).
    void AddRect(const Rect& r, Color color, TextureRef texture = {}, float u0 = 0, float v0 = 0,
                 float u1 = 1, float v1 = 1);
    void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c, Color color, TextureRef texture = {});
    const std::vector<Quad>& quads() const { return quads_; }
    void Clear() { quads_.clear(); }

  private:
    std::vector<Quad> quads_;
};

class Graphic : public Component {
  public:
    Color color = Color::white();
    // Pointers stop at this graphic (and reach its widget) only when set.
    bool raycastTarget = true;
    // Multiplies the colour; selectables tint their target graphic here and leave `color` alone.
    Color tint = Color::white();

    RectTransform* rectTransform() const;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The shapes in local space. `pixelScale` is screen pixels per local unit (text picks its
    // glyph size from it).
    virtual void Populate(GraphicMesh& mesh, float pixelScale) = 0;

  protected:
    void ReadGraphicFields(const nlohmann::json& fields);
    void WriteGraphicFields(nlohmann::json& fields) const;

  private:
    mutable Handle<RectTransform> rect_;
};

class Image final : public ComponentT<Image, Graphic> {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins: Horizontal Left/Right (0/1), Vertical Bottom/Top (0/1), Radial90 BottomLeft,
    // TopLeft, TopRight, BottomRight (0-3), Radial180 and Radial360 Bottom, Left, Top, Right (0-3).
    SpriteRef sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    bool fillCenter = true;                // sliced: draw the middle part
    float pixelsPerUnitMultiplier = 1.0f;  // sliced: border pixels per interface unit

    // Shows a picture the caller keeps alive (wrapped without copying).
    void set_picture(const engine::Image* picture);
    // The sprite's pixel size (0 without a sprite).
    Vector2 nativeSize() const;
    void SetNativeSize();

    void Populate(GraphicMesh& mesh, float pixelScale) override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    void PopulateSliced(GraphicMesh& mesh, const Rect& r, Color c, TextureRef tex, float u0, float v0,
                        float u1, float v1);
    void PopulateFilled(GraphicMesh& mesh, const Rect& r, Color c, TextureRef tex, float u0, float v0,
                        float u1, float v1);
};

// Shows what a camera draws into a named render texture (the minimap), drawn by the renderer
// straight from the texture each frame: nothing is read back.
class RenderTextureImage final : public ComponentT<RenderTextureImage, Graphic> {
  public:
    std::string textureName;  // the camera's render texture ("MinmapTexture")

    void Populate(GraphicMesh& mesh, float pixelScale) override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public ComponentT<Text, Graphic> {
  public:
    enum class HorizontalWrap { Wrap, Overflow };
    enum class VerticalWrap { Truncate, Overflow };

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
    VerticalWrap verticalOverflow = VerticalWrap::Truncate;
    float lineSpacing = 1.0f;

    // The width the text needs on one line, and its height wrapped in the current width, in local units.
    float preferredWidth() const;
    float preferredHeight() const;
    // The laid-out glyphs at a pixel scale (what Populate draws), for callers that place carets.
    text::TextLayout Layout(float pixelScale) const;

    void Populate(GraphicMesh& mesh, float pixelScale) override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    text::TextStyle Style(float pixelScale) const;
    // The last layout, kept while nothing that shapes it changes.
    struct Cache {
        std::string text;
        int pixelSize = 0;
        float maxWidth = -1;
        int align = -1;
        float lineSpacing = 0;
        bool richText = true;
        Color color;
        uint64_t atlasGeneration = ~0ull;
        text::TextLayout layout;
        std::vector<text::GlyphQuad> quads;
    };
    Cache cache_;
};

text::TextColor ToTextColor(Color c);
Color FromTextColor(text::TextColor c);

}  // namespace engine::ui
