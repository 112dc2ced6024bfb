#pragma once
// Turns the scene into a FrameDrawList, without GL or a window. A frame is built in two steps,
// because how large a camera's target is may depend on what the cameras need (image effects and
// HDR draw the screen cameras offscreen, at the render scale):
//
//   builder.BeginFrame(settings, list);       // cameras, renderers, lights, sky, screen overlays
//   for each camera i whose target exists:    // (the GL side decides the sizes)
//       builder.CollectCamera(i, width, height, list);  // culled, sorted and grouped
//
// Every renderer a camera collects goes into the drawn record with all its parents; the record
// holds until the next BeginFrame (animators that cull off-screen models ask it).
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/components.h"
#include "engine/render/draw_list.h"

namespace engine {
class GameObject;
}

namespace engine::render {

struct DrawListSettings {
    bool imageEffects = true;  // whether camera image effects may run at all
    int maxPointLights = Quality::kMaxPointLights;
};

// The normalized camera rectangle in pixels of a target, clipped to it.
Viewport CameraViewport(const Vector4& rect, int targetWidth, int targetHeight);
// The camera's matrices and view volume for a viewport of the given aspect (width / height).
CameraView MakeCameraView(const Camera& camera, float aspect);
// The colour-curve table the effect pass looks up: red, green, blue and 255 for each input byte.
std::array<uint8_t, 256 * 4> CurvesLookup(const ColorCurves& curves);

class DrawListBuilder {
  public:
    void BeginFrame(const DrawListSettings& settings, FrameDrawList& list);
    void CollectCamera(size_t index, int targetWidth, int targetHeight, FrameDrawList& list);

    // Whether a renderer at or below the object was collected by a camera this frame.
    bool Drew(const GameObject* object) const { return drawn_.count(object) > 0; }

  private:
    struct MeshBounds {
        std::weak_ptr<const MeshData> source;
        Vector3 center;
        float radius = 0;
    };
    struct RendererItem {
        const GameObject* object;
        const MeshPtr* mesh;
        const Material* material;
        Matrix4x4 model;
        Color color;
        int layer;
        Vector3 center;
        float radius;
    };
    struct Candidate {
        const RendererItem* item;
        float depth;
    };
    struct PointLight {
        Vector3 position;
        float range;
        Vector3 color;
        float distance;  // squared, from the camera being collected
    };

    const MeshBounds* BoundsOf(const MeshPtr& mesh);
    void ReleaseExpiredBounds();
    void CollectRenderers();
    void CollectLights();
    void StartCameraPasses(FrameDrawList& list);
    ImageEffects EffectsOf(const Camera& camera) const;
    static void CollectScreenOverlays(FrameDrawList& list);

    LightSetup LightsFor(const Vector3& cameraPosition);
    void CollectMeshes(const Camera& camera, CameraPass& pass, int& culled);
    void SortAndGroupMeshes(CameraPass& pass);
    static void AppendGroups(const std::vector<Candidate>& sorted, CameraPass& pass,
                             std::vector<MeshGroup>& groups);
    static void CollectSprites(const Camera& camera, CameraPass& pass);
    void NoteDrawn(const std::vector<Candidate>& drawn);

    DrawListSettings settings_;
    long frames_ = 0;
    std::unordered_map<const MeshData*, MeshBounds> bounds_;
    std::vector<Camera*> cameras_;
    std::vector<RendererItem> items_;
    std::vector<Candidate> opaque_, transparent_;
    const Light* sun_ = nullptr;
    std::vector<PointLight> points_;
    std::unordered_set<const GameObject*> drawn_;
};

}  // namespace engine::render
