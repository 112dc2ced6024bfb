/*
 * Turns the scene's live components into plain draw lists, one pass per camera, without touching
 * the GPU. BeginFrame gathers renderers and lights once into items_, points_ and sun_ and starts
 * the passes; CollectCamera then culls, sorts and groups those shared items for one camera and
 * target size. Member vectors serve as scratch space, so cameras are collected one after another.
 * Candidates point into items_ and cameras_ is indexed like list.cameras, so BeginFrame must run
 * first and the scene must stay as it was until the last camera is collected.
 */
#include "engine/render/draw_list_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/core/transform.h"

namespace engine::render {

namespace {

// Mesh bounds of meshes that are gone are dropped this often (frames).
constexpr long kBoundsSweepInterval = 120;

// The first three columns are the object's axes in world space, so their lengths are its scales.
// Taking the largest keeps a bounding sphere big enough under uneven scaling: scales of 1, 3 and 2
// give 3, and a radius of 0.5 grows to 1.5.
float MaxScale(const Matrix4x4& m) {
    float sx = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0) + m.at(2, 0) * m.at(2, 0));
    float sy = std::sqrt(m.at(0, 1) * m.at(0, 1) + m.at(1, 1) * m.at(1, 1) + m.at(2, 1) * m.at(2, 1));
    float sz = std::sqrt(m.at(0, 2) * m.at(0, 2) + m.at(1, 2) * m.at(1, 2) + m.at(2, 2) * m.at(2, 2));
    return std::max(sx, std::max(sy, sz));
}

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// keeps the cast within a byte when a curve overshoots.
uint8_t CurveByte(const std::vector<Vector2>& curve, float x) {
    return static_cast<uint8_t>(Mathf::Clamp01(ColorCurves::Evaluate(curve, x)) * 255.0f + 0.5f);
}

Matrix4x4 Projection(const Camera& camera, float aspect) {
    // Keeps the near plane in front of the camera and the far plane behind the near one, since the
    // projection divides by their difference. Near and far both 0 become 0.0001 and 0.0011.
    const float n = std::max(1e-4f, camera.nearClipPlane), f = std::max(n + 1e-3f, camera.farClipPlane);
    if (camera.orthographic) {
        // orthographicSize is half the visible height: size 5 at aspect 2 shows 20 by 10 units.
        const float h = camera.orthographicSize, w = h * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    // The tangent of half the angle has no finite value at 180 degrees and is zero at 0, so both
    // ends are cut off.
    return Matrix4x4::Perspective(Mathf::Clamp(camera.fieldOfView, 0.01f, 179.0f), aspect, n, f);
}

// The planes of a view volume from the rows of its view-projection matrix, normalized.
std::array<Vector4, 6> FrustumPlanes(const Matrix4x4& m) {
    auto row = [&](int i) { return Vector4{m.at(i, 0), m.at(i, 1), m.at(i, 2), m.at(i, 3)}; };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x, y, z <= w in clip space, so w + x >= 0 is row 3 plus row 0
    // applied to the point. Dividing by the normal's length makes the result a true distance,
    // which CameraView::Visible compares with a radius; a zero normal is left undivided.
    auto plane = [](Vector4 a, Vector4 b, float s) {
        Vector4 p{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return len > 0 ? Vector4{p.x / len, p.y / len, p.z / len, p.w / len} : p;
    };
    // Left, right, bottom, top, near, far, with clip depth taken as -w..w as GL does.
    return {plane(r3, r0, 1),  plane(r3, r0, -1), plane(r3, r1, 1),
            plane(r3, r1, -1), plane(r3, r2, 1),  plane(r3, r2, -1)};
}

// Copies the global settings once per frame, so the cameras of one frame share the same sky and
// fog.
SkyAndFog CurrentSkyAndFog() {
    SkyAndFog e;
    e.ambient = RenderSettings::ambientLight;
    e.skyTop = RenderSettings::skyTop;
    e.skyHorizon = RenderSettings::skyHorizon;
    e.skyGround = RenderSettings::skyGround;
    e.fog = RenderSettings::fog;
    e.fogColor = RenderSettings::fogColor;
    e.fogStart = RenderSettings::fogStart;
    e.fogEnd = RenderSettings::fogEnd;
    return e;
}

// Clearing keeps the vectors' memory for the next frame. The emptied viewport also makes the
// renderer skip a camera that is never collected; the view is left alone because CollectCamera
// sets it before use.
void ClearCameraContents(CameraPass& pass) {
    pass.viewport = {};
    pass.lights = {};
    pass.instances.clear();
    pass.opaque.clear();
    pass.transparent.clear();
    pass.spriteInstances.clear();
    pass.sprites.clear();
}

}  // namespace

Viewport CameraViewport(const Vector4& rect, int targetWidth, int targetHeight) {
    Viewport v;
    v.x = static_cast<int>(std::lround(Mathf::Clamp01(rect.x) * targetWidth));
    v.y = static_cast<int>(std::lround(Mathf::Clamp01(rect.y) * targetHeight));
    // Position and size are rounded separately and can add up to one pixel too many. With a width
    // of 5 and a rectangle from 0.5 of width 0.5, both round to 3, and the minimum cuts the width
    // to 2.
    v.width =
        std::min(static_cast<int>(std::lround(Mathf::Clamp01(rect.z) * targetWidth)), targetWidth - v.x);
    v.height =
        std::min(static_cast<int>(std::lround(Mathf::Clamp01(rect.w) * targetHeight)), targetHeight - v.y);
    return v;
}

CameraView MakeCameraView(const Camera& camera, float aspect) {
    CameraView view;
    const Transform* t = camera.transform();
    view.position = t->position();
    view.rotation = t->rotation();
    view.forward = view.rotation * Vector3::forward();
    view.view = Matrix4x4::View(view.position, view.rotation);
    view.proj = Projection(camera, aspect);
    view.viewProj = view.proj * view.view;
    // Taken from the combined matrix, so the planes are in world space and can be tested against
    // world positions directly.
    view.planes = FrustumPlanes(view.viewProj);
    return view;
}

std::array<uint8_t, 256 * 4> CurvesLookup(const ColorCurves& curves) {
    std::array<uint8_t, 256 * 4> lut{};
    for (int i = 0; i < 256; ++i) {
        // Dividing by 255 makes the first and last entries sample the curve at exactly 0 and 1.
        const float x = i / 255.0f;
        lut[i * 4 + 0] = CurveByte(curves.red, x);
        lut[i * 4 + 1] = CurveByte(curves.green, x);
        lut[i * 4 + 2] = CurveByte(curves.blue, x);
        lut[i * 4 + 3] = 255;
    }
    return lut;
}

// Frame start

void DrawListBuilder::BeginFrame(const DrawListSettings& settings, FrameDrawList& list) {
    // Kept as a copy because LightsFor reads the light limit later, during CollectCamera.
    settings_ = settings;
    drawn_.clear();
    if (++frames_ % kBoundsSweepInterval == 0) ReleaseExpiredBounds();
    list.culled = 0;
    list.environment = CurrentSkyAndFog();
    CollectRenderers();
    CollectLights();
    StartCameraPasses(list);
    CollectScreenOverlays(list);
}

// Bounds are computed once per mesh and cached by address, so a living mesh whose vertices change
// in place keeps its first bounds. The pointer leads into the map and stays valid until that entry
// is erased; missing and empty meshes give null.
const DrawListBuilder::MeshBounds* DrawListBuilder::BoundsOf(const MeshPtr& mesh) {
    if (!mesh || mesh->empty()) return nullptr;
    auto [it, added] = bounds_.try_emplace(mesh.get());
    MeshBounds& b = it->second;
    if (added || b.source.expired()) {  // new, or an earlier mesh lived at this address
        Vector3 mn, mx;
        mesh->Bounds(mn, mx);
        b.source = mesh;
        // The sphere encloses the bounding box: its centre, and half its diagonal as radius. A box
        // of 2 by 2 by 1 has a diagonal of 3 and a radius of 1.5.
        b.center = (mn + mx) * 0.5f;
        b.radius = (mx - mn).magnitude() * 0.5f;
    }
    return &b;
}

// This only frees memory. BoundsOf checks for expiry itself, so a stale entry does no harm between
// sweeps.
void DrawListBuilder::ReleaseExpiredBounds() {
    std::erase_if(bounds_, [](const auto& kv) { return kv.second.source.expired(); });
}

void DrawListBuilder::CollectRenderers() {
    items_.clear();
    for (MeshRenderer* r : RenderLists::Get().renderers) {
        const MeshFilter* mf = r->GetComponent<MeshFilter>();
        if (!mf) continue;
        const MeshBounds* bounds = BoundsOf(mf->mesh());
        if (!bounds) continue;
        const Material* material = r->sharedMaterial().get();
        RendererItem item;
        item.object = r->gameObject();
        // Points at the filter's own mesh pointer to spare a reference count per renderer;
        // AppendGroups copies it only when it opens a group.
        item.mesh = &mf->mesh();
        item.material = material;
        item.model = r->transform()->localToWorldMatrix();
        item.color = material->color * r->tint();
        item.layer = item.object->layer();
        item.center = item.model.MultiplyPoint3x4(bounds->center);
        // The sphere in world space, worked out once here and tested by each camera in
        // CollectMeshes.
        item.radius = bounds->radius * MaxScale(item.model);
        items_.push_back(item);
    }
}

void DrawListBuilder::CollectLights() {
    sun_ = nullptr;
    points_.clear();
    for (const Light* l : RenderLists::Get().lights) {
        if (l->type == LightType::Directional) {
            // The strict comparison keeps the first of equally bright lights. A directional light
            // of zero intensity may still be chosen, and then adds no colour.
            if (!sun_ || l->intensity > sun_->intensity) sun_ = l;
        } else if (l->intensity > 0 && l->range > 0) {
            const Color c = l->color * l->intensity;
            // The distance is only a placeholder here; LightsFor fills it in for each camera.
            points_.push_back({l->transform()->position(), l->range, {c.r, c.g, c.b}, 0});
        }
    }
}

void DrawListBuilder::StartCameraPasses(FrameDrawList& list) {
    cameras_ = Camera::allCameras();
    // Resizing keeps the surviving passes and the memory of their vectors from frame to frame.
    list.cameras.resize(cameras_.size());
    for (size_t i = 0; i < cameras_.size(); ++i) {
        const Camera& camera = *cameras_[i];
        CameraPass& pass = list.cameras[i];
        pass.target = camera.targetTexture;
        pass.rect = camera.rect;
        pass.clearFlags = camera.clearFlags;
        pass.backgroundColor = camera.backgroundColor;
        pass.allowHDR = camera.allowHDR;
        // Effects are settled before any target size is known, because the renderer decides from
        // them whether the screen cameras draw offscreen.
        pass.effects = settings_.imageEffects ? EffectsOf(camera) : ImageEffects{};
        ClearCameraContents(pass);
    }
}

// The first enabled component of each kind wins and later ones of that kind are ignored. The
// static_casts rely on kind() naming the actual class.
ImageEffects DrawListBuilder::EffectsOf(const Camera& camera) const {
    ImageEffects effects;
    for (const ImageEffect* e : camera.gameObject()->GetComponents<ImageEffect>()) {
        if (!e->isActiveAndEnabled()) continue;
        if (!effects.bloom && e->kind() == Bloom::kKind) {
            const auto& b = static_cast<const Bloom&>(*e);
            effects.bloom = BloomSettings{std::max(0.0f, b.threshold), std::max(0.0f, b.intensity),
                                          std::clamp(b.blurIterations, 1, 4), b.blurSpread};
        } else if (!effects.vignette && e->kind() == VignetteAndChromaticAberration::kKind) {
            const auto& v = static_cast<const VignetteAndChromaticAberration&>(*e);
            // The component gives aberration in hundredths of the screen width: 2 becomes 0.02.
            effects.vignette =
                VignetteSettings{Mathf::Clamp01(v.intensity), Mathf::Clamp(v.smoothness, 0.01f, 1.0f),
                                 std::max(0.0f, v.chromaticAberration) * 0.01f};
        } else if (!effects.curves && e->kind() == ColorCurves::kKind) {
            const auto& c = static_cast<const ColorCurves&>(*e);
            // The table is rebuilt on each call, at 768 curve evaluations, so edits to the curves
            // show in the next frame.
            effects.curves = CurvesSettings{c.saturation, CurvesLookup(c)};
        }
    }
    return effects;
}

void DrawListBuilder::CollectScreenOverlays(FrameDrawList& list) {
    // Sorts a copy, leaving the registered list in its own order; overlays of equal order stay as
    // registered.
    std::vector<ScreenOverlay*> sorted = RenderLists::Get().overlays;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScreenOverlay* a, const ScreenOverlay* b) { return a->order < b->order; });
    list.screenOverlays.clear();
    for (const ScreenOverlay* o : sorted)
        if (o->color.a > 0.0f) list.screenOverlays.push_back({o->sprite, o->color});
}

// One camera

void DrawListBuilder::CollectCamera(size_t index, int targetWidth, int targetHeight, FrameDrawList& list) {
    // Call this at most once per camera and frame: the instance and group lists are emptied in
    // BeginFrame, not here, so a second call would add everything again.
    CameraPass& pass = list.cameras[index];
    const Camera& camera = *cameras_[index];
    pass.viewport = CameraViewport(pass.rect, targetWidth, targetHeight);
    // Leaves the pass empty, and keeps the aspect below from dividing by a zero height.
    if (pass.viewport.empty()) return;
    pass.view = MakeCameraView(camera, static_cast<float>(pass.viewport.width) / pass.viewport.height);
    pass.lights = LightsFor(pass.view.position);
    CollectMeshes(camera, pass, list.culled);
    SortAndGroupMeshes(pass);
    CollectSprites(camera, pass);
}

LightSetup DrawListBuilder::LightsFor(const Vector3& cameraPosition) {
    LightSetup lights;
    if (sun_) {
        // Without a sun, LightSetup's black default remains and the directional light adds
        // nothing.
        lights.sunDirection = sun_->transform()->forward().normalized();
        lights.sunColor = sun_->color * sun_->intensity;
    }
    // Squared distances order the lights the same way and need no square root.
    for (PointLight& p : points_) p.distance = (p.position - cameraPosition).sqrMagnitude();
    std::sort(points_.begin(), points_.end(),
              [](const PointLight& a, const PointLight& b) { return a.distance < b.distance; });
    // The upper bound is the size of the fixed arrays in LightSetup, so a larger setting cannot
    // write past them.
    const int maxPoints = std::clamp(settings_.maxPointLights, 0, Quality::kMaxPointLights);
    for (const PointLight& p : points_) {
        if (lights.pointCount >= maxPoints) break;
        lights.pointPositions[lights.pointCount] = {p.position.x, p.position.y, p.position.z, p.range};
        lights.pointColors[lights.pointCount] = p.color;
        ++lights.pointCount;
    }
    return lights;
}

void DrawListBuilder::CollectMeshes(const Camera& camera, CameraPass& pass, int& culled) {
    opaque_.clear();
    transparent_.clear();
    for (const RendererItem& item : items_) {
        if (!camera.DrawsLayer(item.layer)) continue;
        if (!pass.view.Visible(item.center, item.radius)) {
            // Counted per camera: a mesh outside two cameras adds 2. Meshes on layers the camera
            // does not draw are not counted.
            ++culled;
            continue;
        }
        const Candidate c{&item, pass.view.Depth(item.center)};
        (item.material->transparent() ? transparent_ : opaque_).push_back(c);
    }
    NoteDrawn(opaque_);
    NoteDrawn(transparent_);
}

// Opaque: grouped by material and mesh, instances nearest first, then groups nearest first, so
// the depth test throws hidden pixels away before they are shaded (a software renderer feels it
// most). Transparent: back to front, a group only for neighbours that share material and mesh.
void DrawListBuilder::SortAndGroupMeshes(CameraPass& pass) {
    // The order of the addresses means nothing; it only brings equal materials and meshes
    // together. Depth decides last, so each group's first instance is its nearest and gives the
    // group its depth.
    std::sort(opaque_.begin(), opaque_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.item->material != b.item->material) return a.item->material < b.item->material;
        if (a.item->mesh->get() != b.item->mesh->get()) return a.item->mesh->get() < b.item->mesh->get();
        return a.depth < b.depth;
    });
    // A stable sort keeps equal depths in scene order, so overlapping surfaces do not swap places
    // between frames.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });
    AppendGroups(opaque_, pass, pass.opaque);
    // Only the group records move. Their instances stay where AppendGroups put them, and `first`
    // still finds them.
    std::stable_sort(pass.opaque.begin(), pass.opaque.end(),
                     [](const MeshGroup& a, const MeshGroup& b) { return a.depth < b.depth; });
    AppendGroups(transparent_, pass, pass.transparent);
}

// Opens a group whenever material or mesh changes and appends the instances in the given order.
// Starting from an empty pass, candidates A, A, B give groups with first 0, count 2 and first 2,
// count 1.
void DrawListBuilder::AppendGroups(const std::vector<Candidate>& sorted, CameraPass& pass,
                                   std::vector<MeshGroup>& groups) {
    for (const Candidate& c : sorted) {
        const RendererItem& item = *c.item;
        if (groups.empty() || groups.back().material != item.material || groups.back().mesh != *item.mesh)
            groups.push_back({item.material, *item.mesh, pass.instances.size(), 0, c.depth});
        pass.instances.push_back({item.model, item.color});
        ++groups.back().count;
    }
}

void DrawListBuilder::CollectSprites(const Camera& camera, CameraPass& pass) {
    struct SpriteItem {
        const SpriteBase* sprite;
        Matrix4x4 model;
        float depth;
    };
    const CameraView& view = pass.view;
    std::vector<SpriteItem> visible;
    for (const SpriteBase* s : RenderLists::Get().sprites) {
        if (!camera.DrawsLayer(s->gameObject()->layer()) || s->color.a <= 0.0f) continue;
        const Transform* t = s->transform();
        const Vector3 pos = t->position();
        Matrix4x4 model;
        if (s->facesCamera()) {
            const auto* b = static_cast<const Billboard*>(s);
            const Vector3 ls = t->lossyScale();
            // Takes the camera's rotation, so the sprite faces it, after a roll about its own
            // forward axis.
            const Quaternion rot = view.rotation * Quaternion::AngleAxis(b->rotation, Vector3::forward());
            model = Matrix4x4::TRS(pos, rot, {s->size.x * ls.x, s->size.y * ls.y, 1});
        } else {
            model = t->localToWorldMatrix() * Matrix4x4::Scale({s->size.x, s->size.y, 1});
        }
        // A unit quad's corners lie about 0.707 from its centre; 0.75 rounds that up, and the
        // largest scale covers the longer side.
        if (!view.Visible(pos, 0.75f * MaxScale(model))) continue;
        visible.push_back({s, model, view.Depth(pos)});
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const SpriteItem& a, const SpriteItem& b) { return a.depth > b.depth; });
    for (const SpriteItem& it : visible) {
        const SpriteBase& s = *it.sprite;
        // Only neighbours in depth order may share a call, or blending would go wrong. Colour and
        // picture rectangle are per instance, so they do not split a group.
        if (pass.sprites.empty() || pass.sprites.back().image != s.sprite ||
            pass.sprites.back().blend != s.blend)
            pass.sprites.push_back({s.sprite, s.blend, pass.spriteInstances.size(), 0});
        pass.spriteInstances.push_back({it.model, s.color, s.uvRect});
        ++pass.sprites.back().count;
    }
}

// An object enters the set together with all its ancestors, so meeting one already there ends the
// climb. Siblings thus cost one step each after the first.
void DrawListBuilder::NoteDrawn(const std::vector<Candidate>& drawn) {
    for (const Candidate& c : drawn)
        for (const Transform* t = c.item->object->transform(); t; t = t->parent())
            if (!drawn_.insert(t->gameObject()).second) break;  // its parents are in already
}

}  // namespace engine::render
