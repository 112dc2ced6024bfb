#pragma once
// What the cameras see in one frame, as plain data. DrawListBuilder fills it from the scene
// without touching GL; the GL renderer draws it without looking at the scene. Materials, meshes,
// pictures and render textures are referred to, not copied: the scene keeps them alive until the
// frame is drawn.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/resources.h"
#include "engine/window/quality.h"

namespace engine::render {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// One mesh instance as the mesh shader reads it: model matrix, then colour (material times tint).
struct MeshInstance {
    Matrix4x4 model;
    Color color;
};
static_assert(sizeof(MeshInstance) == 20 * sizeof(float), "instances go to the GPU as they are");

// Instances of one mesh in one material, drawn in one instanced call.
struct MeshGroup {
    const Material* material = nullptr;
    MeshPtr mesh;
    size_t first = 0;  // into CameraPass::instances
    int count = 0;
    float depth = 0;  // view depth of its first instance (in an opaque group the nearest)
};

// One sprite as the sprite shader reads it: model matrix, colour, picture rectangle.
struct SpriteInstance {
    Matrix4x4 model;
    Color color;
    Vector4 uvRect;
};
static_assert(sizeof(SpriteInstance) == 24 * sizeof(float), "instances go to the GPU as they are");

// Sprites of one picture and blend mode next to each other in back-to-front order.
struct SpriteGroup {
    ImagePtr image;  // null: plain colour
    BlendMode blend = BlendMode::Alpha;
    size_t first = 0;  // into CameraPass::spriteInstances
    int count = 0;
};

// Pixels of the target, from its bottom-left.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a camera looks from, its matrices and the six planes of its view volume (normals inwards).
struct CameraView {
    Vector3 position;
    Vector3 forward;
    Quaternion rotation;
    Matrix4x4 view, proj, viewProj;
    std::array<Vector4, 6> planes{};

    // False when a sphere lies wholly outside one of the planes.
    bool Visible(const Vector3& center, float radius) const {
        for (const Vector4& p : planes)
            if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < -radius) return false;
        return true;
    }
    // Distance of a point along the view direction.
    float Depth(const Vector3& point) const { return Vector3::Dot(point - position, forward); }
};

// The lights a camera's meshes are lit by: the brightest directional light and the nearest point
// lights the quality level allows.
struct LightSetup {
    Vector3 sunDirection{0, -1, 0};
    Color sunColor = Color::black();  // colour times intensity
    int pointCount = 0;
    std::array<Vector4, Quality::kMaxPointLights> pointPositions{};  // position, range in w
    std::array<Vector3, Quality::kMaxPointLights> pointColors{};     // colour times intensity
};
static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Vector4) == 4 * sizeof(float),
              "light arrays go to the GPU as they are");

struct BloomSettings {
    float threshold = 0;
    float intensity = 0;
    int blurIterations = 1;  // 1..4
    float blurSpread = 1;
};

struct VignetteSettings {
    float intensity = 0;            // 0..1
    float smoothness = 0.5f;        // 0.01..1
    float chromaticAberration = 0;  // fraction of the screen width
};

struct CurvesSettings {
    float saturation = 1;
    std::array<uint8_t, 256 * 4> lookup{};  // red, green, blue, 255 for each input byte
};

// The image effects of a camera that run this frame, one of each kind at most.
struct ImageEffects {
    std::optional<BloomSettings> bloom;
    std::optional<VignetteSettings> vignette;
    std::optional<CurvesSettings> curves;
    bool any() const { return bloom || vignette || curves; }
};

struct SkyAndFog {
    Color ambient;
    Color skyTop, skyHorizon, skyGround;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
};

// Everything one camera draws. The first block is known when the frame begins; the rest once the
// size of the camera's target is.
struct CameraPass {
    std::shared_ptr<RenderTexture> target;  // null: the screen
    Vector4 rect{0, 0, 1, 1};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor;
    bool allowHDR = false;
    ImageEffects effects;

    Viewport viewport;
    CameraView view;
    LightSetup lights;
    std::vector<MeshInstance> instances;  // opaque groups' instances, then transparent ones
    std::vector<MeshGroup> opaque;        // nearest group first
    std::vector<MeshGroup> transparent;   // back to front
    std::vector<SpriteInstance> spriteInstances;
    std::vector<SpriteGroup> sprites;  // back to front
};

struct ScreenOverlayItem {
    ImagePtr sprite;  // null: plain colour
    Color color;
};

struct FrameDrawList {
    std::vector<CameraPass> cameras;  // in drawing order
    SkyAndFog environment;
    std::vector<ScreenOverlayItem> screenOverlays;  // lowest order first, invisible ones left out
    int culled = 0;                                 // mesh instances outside a camera's view volume
};

}  // namespace engine::render
