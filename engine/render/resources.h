#pragma once
// What the renderer draws with: meshes, pictures, render targets and materials. All plain data;
// the GPU copies are made by the RenderSystem when a window exists, so a headless run can build,
// load and change every one of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/image.h"
#include "engine/core/math.h"
#include "engine/core/meshdata.h"

namespace engine::render {

using MeshPtr = std::shared_ptr<const MeshData>;
using ImagePtr = std::shared_ptr<const Image>;

// A picture the cameras can draw into (the minimap and its markers): colour and depth of a fixed
// size, usable as a material texture or a 2D image, and readable back to an Image.
class RenderTexture {
  public:
    RenderTexture(int width, int height, std::string name = {});
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    // Changes the size; the contents are lost.
    void Resize(int width, int height);

    // What was last drawn into it, rows top to bottom. Empty when nothing was drawn (no window).
    Image ReadPixels() const;

    // Shared targets by name, so a scene's camera and the interface that shows its picture meet
    // ("MinimapTexture"). Made on first request with the given size; later requests get the same.
    static std::shared_ptr<RenderTexture> Named(const std::string& name, int width = 256, int height = 256);
    static std::shared_ptr<RenderTexture> FindNamed(std::string_view name);

    // GPU side, owned by the renderer.
    struct Gpu;
    Gpu* gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<Gpu, void (*)(Gpu*)> gpu) { gpu_ = std::move(gpu); }
    uint64_t sizeVersion() const { return sizeVersion_; }

  private:
    int width_;
    int height_;
    std::string name_;
    uint64_t sizeVersion_ = 0;
    std::unique_ptr<Gpu, void (*)(Gpu*)> gpu_{nullptr, nullptr};
};

enum class BlendMode { Opaque, Alpha, Additive };

// Surface of a mesh. Shared between renderers: changing a shared material changes every renderer
// that uses it (MeshRenderer::material() makes a renderer its own copy first).
struct Material {
    std::string name;
    Color color = Color::white();
    ImagePtr mainTexture;                          // procedural picture, or
    std::shared_ptr<RenderTexture> renderTexture;  // what a camera drew (wins over mainTexture)
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};  // tiling
    Color emission = Color::black();
    bool unlit = false;                   // colour and texture only, no lights or fog
    BlendMode blend = BlendMode::Opaque;  // Alpha / Additive: drawn back to front after opaque
    bool doubleSided = false;
    bool useVertexColors = true;

    bool transparent() const { return blend != BlendMode::Opaque; }
};
using MaterialPtr = std::shared_ptr<Material>;

// Named meshes, pictures and materials that scene files refer to. The renderer's own primitives
// are always there: meshes "Cube" (1 m, centred), "Plane" (10 m, facing up), "Quad" (1 m, facing -Z,
// the camera side of a sprite) and "Sphere" (1 m across); the picture "White".
class Library {
  public:
    static void RegisterMesh(const std::string& name, MeshPtr mesh);
    static MeshPtr FindMesh(std::string_view name);
    static void RegisterImage(const std::string& name, ImagePtr image);
    static ImagePtr FindImage(std::string_view name);
    static void RegisterMaterial(const std::string& name, MaterialPtr material);
    static MaterialPtr FindMaterial(std::string_view name);
    // Drops everything registered by code (the primitives come back on the next lookup).
    static void Clear();
};

// Primitive meshes with normals and UVs (v = 0 is the top row of a picture), clockwise fronts.
MeshData MakeCube(Vector3 size = Vector3::one(), Color color = Color::white());
MeshData MakePlane(float size = 10.0f, Color color = Color::white());
MeshData MakeQuad(float size = 1.0f, Color color = Color::white());
MeshData MakeSphere(float diameter = 1.0f, int segments = 16, Color color = Color::white());

}  // namespace engine::render
