#pragma once
// Scene components of the renderer. They hold plain data and work headless; the RenderSystem
// draws them when a window exists.
//
// Scene-file fields (all optional):
//   MeshFilter      "mesh": a library mesh name ("Cube", "Plane", "Quad", "Sphere" or registered)
//   MeshRenderer    "material": a library material name, or inline "color", "texture" (library
//                   picture), "textureOffset" [x, y], "textureScale" [x, y], "emission", "unlit",
//                   "blend" ("Opaque", "Alpha", "Additive"), "doubleSided"; and "tint" (this
//                   renderer only)
//   Camera          "fieldOfView", "nearClipPlane", "farClipPlane", "cullingMask" (number or list
//                   of layers), "depth", "clearFlags" ("Skybox", "SolidColor", "Depth",
//                   "Nothing"), "backgroundColor", "rect" [x, y, w, h], "orthographic",
//                   "orthographicSize", "allowHDR", "targetTexture" (a named render texture:
//                   "name" or {"name", "width", "height"})
//   Light           "lightType" ("Directional", "Point"), "color", "intensity", "range"
//   SpriteRenderer  "sprite" (library picture), "color", "size" [w, h], "uvRect" [x, y, w, h],
//   Billboard       "blend" ("Alpha", "Additive"), and for Billboard "rotation" (degrees)
//   ScreenOverlay   "sprite", "color", "order"
//   RenderEnvironment "ambient", "skyTop", "skyHorizon", "skyGround", "fog", "fogColor",
//                   "fogStart", "fogEnd"
//   ColorCurves     "saturation", "red", "green", "blue" (lists of [x, y] points)
//   VignetteAndChromaticAberration "intensity", "chromaticAberration", "smoothness"
//   Bloom           "threshold", "intensity", "blurIterations", "blurSpread"
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/resources.h"

namespace engine::render {

class MeshFilter final : public ComponentT<MeshFilter> {
  public:
    const MeshPtr& mesh() const { return mesh_; }
    void set_mesh(MeshPtr mesh) { mesh_ = std::move(mesh); }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;

  private:
    MeshPtr mesh_;
};

class MeshRenderer final : public ComponentT<MeshRenderer> {
  public:
    MeshRenderer();
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    // The material as shared with other renderers.
    const MaterialPtr& sharedMaterial() const { return material_; }
    void set_sharedMaterial(MaterialPtr m);
    // This renderer's own material: the first call replaces a shared material by a copy.
    Material& material();
    // Multiplies the material colour for this renderer only (hit flashes, team colours); renderers
    // with different tints still draw in one batch.
    const Color& tint() const { return tint_; }
    void set_tint(const Color& c) { tint_ = c; }

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;

  private:
    MaterialPtr material_;
    bool ownMaterial_ = false;
    Color tint_ = Color::white();
};

class Camera final : public ComponentT<Camera> {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n is drawn
    float depth = 0.0f;                  // lower draws first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    Vector4 rect{0, 0, 1, 1};  // normalized viewport: x, y (from the bottom-left), width, height
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    bool allowHDR = false;
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras in drawing order (depth, then the order they were enabled).
    static std::vector<Camera*> allCameras();

    // Size in pixels of the part of its target the camera draws (the screen size comes from
    // engine::Screen).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // Screen points: pixels from the bottom-left of the target, z = distance along the view.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Layer helpers.
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }

    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;

    uint64_t enableOrder() const { return enableOrder_; }

  private:
    uint64_t enableOrder_ = 0;
};

enum class LightType { Directional, Point };

class Light final : public ComponentT<Light> {
  public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // point lights

    Light() = default;
    Light(const Light&) = default;
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// A textured quad. SpriteRenderer lies in its object's XY plane facing -Z (a bullet hole on a wall:
// point the object's forward into the wall); Billboard always faces the camera (muzzle flashes,
// smoke, explosions). Both draw after the opaque geometry, back to front.
class SpriteBase : public Component {
  public:
    ImagePtr sprite;  // null: plain colour
    Color color = Color::white();
    Vector2 size{1, 1};          // world units, times the object's scale
    Vector4 uvRect{0, 0, 1, 1};  // part of the picture: x, y (from the top-left), w, h
    BlendMode blend = BlendMode::Alpha;

    SpriteBase() = default;
    SpriteBase(const SpriteBase&) = default;
    ~SpriteBase() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    virtual bool facesCamera() const = 0;
};

class SpriteRenderer final : public ComponentT<SpriteRenderer, SpriteBase> {
  public:
    bool facesCamera() const override { return false; }
};

class Billboard final : public ComponentT<Billboard, SpriteBase> {
  public:
    float rotation = 0.0f;  // degrees about the view axis
    bool facesCamera() const override { return true; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// A picture or colour over the whole screen, above the cameras and below the interface (the
// flashbang's white-out). Fade it by changing the colour's alpha.
class ScreenOverlay final : public ComponentT<ScreenOverlay> {
  public:
    ImagePtr sprite;
    Color color = Color::white();
    int order = 0;  // lower draws first

    ScreenOverlay() = default;
    ScreenOverlay(const ScreenOverlay&) = default;
    ~ScreenOverlay() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// Scene-wide light and sky.
struct RenderSettings {
    static inline Color ambientLight{0.35f, 0.37f, 0.42f, 1.0f};
    static inline Color skyTop{0.32f, 0.52f, 0.80f, 1.0f};
    static inline Color skyHorizon{0.72f, 0.80f, 0.88f, 1.0f};
    static inline Color skyGround{0.36f, 0.36f, 0.38f, 1.0f};
    static inline bool fog = false;
    static inline Color fogColor{0.66f, 0.75f, 0.83f, 1.0f};
    static inline float fogStart = 60.0f;
    static inline float fogEnd = 220.0f;
    static void Reset();
};

// Sets RenderSettings when its scene starts (scene files carry their sky and fog this way).
class RenderEnvironment final : public ComponentT<RenderEnvironment> {
  public:
    Color ambient = RenderSettings::ambientLight;
    Color skyTop = RenderSettings::skyTop;
    Color skyHorizon = RenderSettings::skyHorizon;
    Color skyGround = RenderSettings::skyGround;
    bool fog = false;
    Color fogColor = RenderSettings::fogColor;
    float fogStart = RenderSettings::fogStart;
    float fogEnd = RenderSettings::fogEnd;

    void Awake() override { Apply(); }
    void Apply() const;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// Image effects on a camera, applied to everything drawn on the screen up to and including that
// camera, in one pass and a fixed order: bloom, chromatic aberration, colour curves, vignette.
// They run when enabled and the quality level allows image effects; one of each kind counts.
class ImageEffect : public Component {
  public:
    virtual int kind() const = 0;
};

class ColorCurves final : public ComponentT<ColorCurves, ImageEffect> {
  public:
    float saturation = 1.0f;
    // Points (input, output) in 0..1, sorted by input; linear between points. Identity by default.
    std::vector<Vector2> red{{0, 0}, {1, 1}};
    std::vector<Vector2> green{{0, 0}, {1, 1}};
    std::vector<Vector2> blue{{0, 0}, {1, 1}};

    static constexpr int kKind = 1;
    int kind() const override { return kKind; }
    // The curve at x (0..1), for the lookup table.
    static float Evaluate(const std::vector<Vector2>& curve, float x);
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

class VignetteAndChromaticAberration final : public ComponentT<VignetteAndChromaticAberration, ImageEffect> {
  public:
    float intensity = 0.3f;            // darkening at the corners, 0..1
    float smoothness = 0.8f;           // width of the fall-off
    float chromaticAberration = 0.2f;  // colour fringe at the edges, in percent of the screen width

    static constexpr int kKind = 2;
    int kind() const override { return kKind; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

class Bloom final : public ComponentT<Bloom, ImageEffect> {
  public:
    float threshold = 0.7f;  // brightness above which pixels glow
    float intensity = 0.6f;
    int blurIterations = 2;  // 1..4
    float blurSpread = 1.0f;

    static constexpr int kKind = 3;
    int kind() const override { return kKind; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// Registers every component above with engine::ComponentRegistry under its class name.
void RegisterComponents();

// What the renderer walks each frame: the enabled components, kept up to date by their
// OnEnable/OnDisable.
struct RenderLists {
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<SpriteBase*> sprites;
    std::vector<ScreenOverlay*> overlays;
    static RenderLists& Get();
};

}  // namespace engine::render
