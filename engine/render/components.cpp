/*
 * Implements the scene components that describe what is drawn: they read their settings from JSON,
 * and the visible ones keep themselves in the shared RenderLists while enabled. Deserialize mostly
 * hands the current value to the Read helpers as the fallback, so a field left out changes
 * nothing. OnEnable adds a raw pointer, and both OnDisable and the destructor take it out, so the
 * lists own nothing. Camera also converts points between world, viewport and screen space from its
 * own matrices and pixel size.
 */
#include "engine/render/components.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/window/screen.h"

namespace engine::render {

using nlohmann::json;

namespace {

// Does nothing when the item is absent, so the destructor can call it again after OnDisable has
// already done the work. The rest of the list keeps its order.
template <class T>
void Remove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Keeps a pointer in the list at most once, so a repeated OnEnable does not draw an object twice
// and a single Remove is enough.
template <class T>
void Add(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Names are matched by exact case: "alpha" logs a warning and gives the fallback, while an empty
// string gives the fallback silently.
BlendMode ReadBlend(const json& j, BlendMode fallback) {
    std::string s = ReadString(j, "blend");
    if (s == "Opaque") return BlendMode::Opaque;
    if (s == "Alpha") return BlendMode::Alpha;
    if (s == "Additive") return BlendMode::Additive;
    if (!s.empty()) LogWarning("unknown blend mode '" + s + "'");
    return fallback;
}

// Null means either no name or an unknown picture. Callers assign only a non-null result, so a bad
// name keeps the picture they had.
ImagePtr ReadImage(const json& j, std::string_view key) {
    std::string name = ReadString(j, key);
    if (name.empty()) return nullptr;
    ImagePtr img = Library::FindImage(name);
    if (!img) ReportFieldError("unknown picture '" + name + "'");
    return img;
}

// All or nothing: [0, 0, 1] or a list with one string in it gives the whole fallback, never a mix
// of both.
Vector4 ReadVector4(const json& j, std::string_view key, Vector4 fallback) {
    auto it = j.find(std::string(key));
    if (it == j.end() || !it->is_array() || it->size() != 4) return fallback;
    // Types are checked before any conversion because get<float>() throws on a value that is not a
    // number.
    for (auto& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

// Bad points are dropped one by one and good ones clamped: [[0, 0], ["a", 1], [2, 0.5]] gives (0,
// 0) and (1, 0.5).
std::vector<Vector2> ReadCurve(const json& j, std::string_view key, std::vector<Vector2> fallback) {
    auto it = j.find(std::string(key));
    if (it == j.end()) return fallback;
    std::vector<Vector2> out;
    if (it->is_array())
        for (auto& p : *it)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                out.push_back({Mathf::Clamp01(p[0].get<float>()), Mathf::Clamp01(p[1].get<float>())});
    // Also reached when the field is not an array or when every point was dropped. An empty curve
    // would count as identity in Evaluate, so the earlier curve is kept instead.
    if (out.empty()) {
        LogWarning("curve '" + std::string(key) + "' has no points; keeping the default");
        return fallback;
    }
    // Evaluate walks the points from left to right and relies on rising x.
    std::sort(out.begin(), out.end(), [](Vector2 a, Vector2 b) { return a.x < b.x; });
    return out;
}

// Shared by all cameras. It is incremented before use, so the first camera enabled gets 1, while
// enableOrder_ starts at 0.
uint64_t g_enableCounter = 0;

}  // namespace

// The function-local static is built on first use, so callers do not depend on the initialization
// order of globals.
RenderLists& RenderLists::Get() {
    static RenderLists lists;
    return lists;
}

// MeshFilter

void MeshFilter::Deserialize(const json& fields, SceneLoadContext&) {
    std::string name = ReadString(fields, "mesh");
    if (name.empty()) return;
    // The result is stored even when null, so an unknown name clears an earlier mesh, while a
    // missing or empty name leaves it alone.
    mesh_ = Library::FindMesh(name);
    if (!mesh_) ReportFieldError("unknown mesh '" + name + "'");
}

// MeshRenderer

MeshRenderer::MeshRenderer() : material_(std::make_shared<Material>()), ownMaterial_(true) {}

// Copies the pointer, not the Material, and marks it as not owned. The copy's first material()
// call therefore clones it, and edits made there do not reach the source.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentT<MeshRenderer>(other), material_(other.material_), ownMaterial_(false), tint_(other.tint_) {}

MeshRenderer::~MeshRenderer() {
    Remove(RenderLists::Get().renderers, this);
}

// Null is replaced by a default Material, so material_ stays non-null and material() can
// dereference it without a check.
void MeshRenderer::set_sharedMaterial(MaterialPtr m) {
    material_ = m ? std::move(m) : std::make_shared<Material>();
    ownMaterial_ = false;
}

// Copy on write: the clone happens once, and later calls return the same object until
// set_sharedMaterial replaces it. Even a call that only reads makes the copy, so use
// sharedMaterial() for reading.
Material& MeshRenderer::material() {
    if (!ownMaterial_) {
        material_ = std::make_shared<Material>(*material_);
        ownMaterial_ = true;
    }
    return *material_;
}

void MeshRenderer::OnEnable() {
    Add(RenderLists::Get().renderers, this);
}
void MeshRenderer::OnDisable() {
    Remove(RenderLists::Get().renderers, this);
}

void MeshRenderer::Deserialize(const json& fields, SceneLoadContext&) {
    // The named material is applied first and inline fields then edit a private copy of it.
    // "material" with "color" gives this renderer a recoloured version and leaves the library's
    // material untouched.
    std::string shared = ReadString(fields, "material");
    if (!shared.empty()) {
        if (MaterialPtr m = Library::FindMaterial(shared))
            set_sharedMaterial(m);
        else
            LogWarning("unknown material '" + shared + "'");
    }
    // A new inline field must be listed here as well as read below, or a file that sets only that
    // field would have no effect.
    static const char* inlineKeys[] = {"color",    "texture", "textureOffset", "textureScale",
                                       "emission", "unlit",   "blend",         "doubleSided"};
    // material() is called only when an inline key is present, because the call would clone a
    // shared material for nothing.
    bool hasInline = false;
    for (const char* k : inlineKeys) hasInline |= fields.contains(k);
    if (hasInline) {
        Material& m = material();
        m.color = ReadColor(fields, "color", m.color);
        if (ImagePtr img = ReadImage(fields, "texture")) m.mainTexture = img;
        m.mainTextureOffset = ReadVector2(fields, "textureOffset", m.mainTextureOffset);
        m.mainTextureScale = ReadVector2(fields, "textureScale", m.mainTextureScale);
        m.emission = ReadColor(fields, "emission", m.emission);
        m.unlit = ReadBool(fields, "unlit", m.unlit);
        m.blend = ReadBlend(fields, m.blend);
        m.doubleSided = ReadBool(fields, "doubleSided", m.doubleSided);
    }
    // The tint belongs to the renderer and not to the material, so setting it does not force a
    // copy.
    tint_ = ReadColor(fields, "tint", tint_);
}

// Camera

Camera* Camera::main() {
    // Follows drawing order, so of two tagged cameras the one with the lower depth wins, even if
    // it was enabled later. Each call copies and sorts the camera list, so keep the result rather
    // than calling this in a tight loop.
    for (Camera* c : allCameras())
        if (c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// Returns a sorted copy, so the caller can enable or disable cameras while walking it. Cameras
// with depths 0, -1, 0, enabled in that order, come out as second, first, third.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out = RenderLists::Get().cameras;
    // OnEnable hands out a new number each time, so switching a camera off and on moves it behind
    // others of equal depth.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : Screen::width();
    // Adding 0.5 before the cast rounds to the nearest pixel: half of 1281 gives 641. The minimum
    // of 1 covers a zero-sized rect and keeps aspect() from dividing by zero.
    return std::max(1, static_cast<int>(w * Mathf::Clamp01(rect.z) + 0.5f));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, static_cast<int>(h * Mathf::Clamp01(rect.w) + 0.5f));
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    // Only position and rotation go in, so scaling the camera's object does not distort the view.
    return Matrix4x4::View(t->position(), t->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
    // The near plane is settled first, since the far plane is measured against the corrected
    // value. Near 0 and far 0 become 0.0001 and 0.0011 instead of an empty depth range.
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
    if (orthographic) {
        // Both are half extents: a size of 5 at aspect 2 shows 20 by 10 world units.
        float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    // The limits keep the angle off 0 and 180 degrees, where the tangent of half the angle is zero
    // or unbounded.
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 0.01f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1.0f};
    // Under perspective a point level with the camera has w near 0, and this avoids dividing by
    // it. Points behind the camera keep their negative w, so their x and y come out mirrored; test
    // z before using them.
    float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    // Maps -1..1 to 0..1, so the view centre is 0.5. The z returned is the distance along the
    // view, not a depth-buffer value.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    int tw = targetTexture ? targetTexture->width() : Screen::width();
    int th = targetTexture ? targetTexture->height() : Screen::height();
    // The rect places the viewport inside the whole target, so the full size is used here and not
    // pixelWidth(). With rect x 0.5 and width 0.5 on a target 1000 wide, viewport x 0.5 lands on
    // pixel 750.
    return {(rect.x + v.x * rect.z) * tw, (rect.y + v.y * rect.w) * th, v.z};
}

// Runs WorldToScreenPoint backwards: undo the rect, rebuild the clip position, then apply the
// inverse projection and the inverse view. The caller picks the depth in screen.z; under
// perspective, 0 gives the camera's own position for any pixel.
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    int tw = targetTexture ? targetTexture->width() : Screen::width();
    int th = targetTexture ? targetTexture->height() : Screen::height();
    // Pixel 750 of 1000 with rect x 0.5 and width 0.5 gives (0.75 - 0.5) / 0.5 = 0.5. The lower
    // bound guards against a viewport of no width.
    float vx = (screen.x / tw - rect.x) / std::max(1e-6f, rect.z);
    float vy = (screen.y / th - rect.y) / std::max(1e-6f, rect.w);
    // A point at view depth z: clip w = z for a perspective camera, 1 for an orthographic one.
    Matrix4x4 proj = projectionMatrix();
    float z = screen.z;
    float w = orthographic ? 1.0f : z;
    // Clip z depends only on depth here, so a point on the view axis supplies it before x and y
    // are known.
    Vector4 clipZ = proj * Vector4{0, 0, z, 1};
    Vector4 clip{(vx * 2 - 1) * w, (vy * 2 - 1) * w, clipZ.z, w};
    Vector4 view = proj.inverse() * clip;
    Vector3 v{view.x / view.w, view.y / view.w, z};
    return worldToCameraMatrix().inverse().MultiplyPoint3x4(v);
}

Camera::~Camera() {
    Remove(RenderLists::Get().cameras, this);
}

void Camera::OnEnable() {
    // Also replaces the number that the default copy constructor takes over from another camera.
    enableOrder_ = ++g_enableCounter;
    Add(RenderLists::Get().cameras, this);
}
void Camera::OnDisable() {
    Remove(RenderLists::Get().cameras, this);
}

void Camera::Deserialize(const json& fields, SceneLoadContext&) {
    fieldOfView = ReadFloat(fields, "fieldOfView", fieldOfView);
    nearClipPlane = ReadFloat(fields, "nearClipPlane", nearClipPlane);
    farClipPlane = ReadFloat(fields, "farClipPlane", farClipPlane);
    if (const json* it = FindField(fields, "cullingMask")) {
        if (it->is_number_integer()) {
            // Read as 64 bits and then narrowed, so -1 becomes 0xFFFFFFFF and selects all layers.
            cullingMask = static_cast<uint32_t>(it->get<int64_t>());
        } else if (it->is_array()) {
            // A list replaces the mask instead of adding to it: [0, 3] gives 1 + 8 = 9, and an
            // empty list draws no layer.
            cullingMask = 0;
            // Entries outside 0..31 are skipped, since shifting a 32-bit value by 32 or more is
            // undefined.
            for (auto& l : *it)
                if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32)
                    cullingMask |= 1u << l.get<int>();
        } else {
            LogWarning("cullingMask must be a number or a list of layers");
        }
    }
    depth = ReadFloat(fields, "depth", depth);
    // An unknown name only logs a warning, and the current clearFlags stay.
    std::string clear = ReadString(fields, "clearFlags");
    if (clear == "Skybox")
        clearFlags = CameraClearFlags::Skybox;
    else if (clear == "SolidColor")
        clearFlags = CameraClearFlags::SolidColor;
    else if (clear == "Depth")
        clearFlags = CameraClearFlags::Depth;
    else if (clear == "Nothing")
        clearFlags = CameraClearFlags::Nothing;
    else if (!clear.empty())
        LogWarning("unknown clearFlags '" + clear + "'");
    backgroundColor = ReadColor(fields, "backgroundColor", backgroundColor);
    rect = ReadVector4(fields, "rect", rect);
    orthographic = ReadBool(fields, "orthographic", orthographic);
    orthographicSize = ReadFloat(fields, "orthographicSize", orthographicSize);
    allowHDR = ReadBool(fields, "allowHDR", allowHDR);
    // A string or an object with a name goes through RenderTexture::Named, while an object without
    // one creates a new texture for this camera. Values of other types leave the target as it is.
    if (const json* it = FindField(fields, "targetTexture")) {
        if (it->is_string()) {
            targetTexture = RenderTexture::Named(it->get<std::string>());
        } else if (it->is_object()) {
            std::string name = ReadString(*it, "name");
            // A missing size becomes 256, 0 becomes 1 and 10000 becomes 4096.
            int w = std::clamp(ReadInt(*it, "width", 256), 1, 4096);
            int h = std::clamp(ReadInt(*it, "height", 256), 1, 4096);
            targetTexture =
                name.empty() ? std::make_shared<RenderTexture>(w, h) : RenderTexture::Named(name, w, h);
        }
    }
}

// Light

Light::~Light() {
    Remove(RenderLists::Get().lights, this);
}

void Light::OnEnable() {
    Add(RenderLists::Get().lights, this);
}
void Light::OnDisable() {
    Remove(RenderLists::Get().lights, this);
}

void Light::Deserialize(const json& fields, SceneLoadContext&) {
    // An unknown type keeps the current one, and the remaining fields are still read.
    std::string t = ReadString(fields, "lightType");
    if (t == "Directional")
        type = LightType::Directional;
    else if (t == "Point")
        type = LightType::Point;
    else if (!t.empty())
        LogWarning("unknown light type '" + t + "'");
    color = ReadColor(fields, "color", color);
    intensity = ReadFloat(fields, "intensity", intensity);
    range = ReadFloat(fields, "range", range);
}

// Sprites

SpriteBase::~SpriteBase() {
    Remove(RenderLists::Get().sprites, this);
}

void SpriteBase::OnEnable() {
    // SpriteRenderer and Billboard share this list; facesCamera() tells them apart.
    Add(RenderLists::Get().sprites, this);
}
void SpriteBase::OnDisable() {
    Remove(RenderLists::Get().sprites, this);
}

void SpriteBase::Deserialize(const json& fields, SceneLoadContext&) {
    if (ImagePtr img = ReadImage(fields, "sprite")) sprite = img;
    color = ReadColor(fields, "color", color);
    size = ReadVector2(fields, "size", size);
    uvRect = ReadVector4(fields, "uvRect", uvRect);
    blend = ReadBlend(fields, blend);
    // Sprites are drawn blended after the opaque geometry, so "Opaque" turns into Alpha without a
    // warning. The change is made only here, not when code assigns blend directly.
    if (blend == BlendMode::Opaque) blend = BlendMode::Alpha;
}

void Billboard::Deserialize(const json& fields, SceneLoadContext& ctx) {
    // The shared sprite fields are read by the base; without this call only the rotation would
    // load.
    SpriteBase::Deserialize(fields, ctx);
    rotation = ReadFloat(fields, "rotation", rotation);
}

ScreenOverlay::~ScreenOverlay() {
    Remove(RenderLists::Get().overlays, this);
}

void ScreenOverlay::OnEnable() {
    Add(RenderLists::Get().overlays, this);
}
void ScreenOverlay::OnDisable() {
    Remove(RenderLists::Get().overlays, this);
}

void ScreenOverlay::Deserialize(const json& fields, SceneLoadContext&) {
    if (ImagePtr img = ReadImage(fields, "sprite")) sprite = img;
    color = ReadColor(fields, "color", color);
    order = ReadInt(fields, "order", order);
}

// Environment

void RenderSettings::Reset() {
    // These values repeat the initializers in the header. Change both together, or a reset scene
    // will look different from a fresh start.
    ambientLight = {0.35f, 0.37f, 0.42f, 1.0f};
    skyTop = {0.32f, 0.52f, 0.80f, 1.0f};
    skyHorizon = {0.72f, 0.80f, 0.88f, 1.0f};
    skyGround = {0.36f, 0.36f, 0.38f, 1.0f};
    fog = false;
    fogColor = {0.66f, 0.75f, 0.83f, 1.0f};
    fogStart = 60.0f;
    fogEnd = 220.0f;
}

// Writes to static settings, so the last environment applied wins. Awake calls this once; fields
// changed afterwards need another call to take effect.
void RenderEnvironment::Apply() const {
    RenderSettings::ambientLight = ambient;
    RenderSettings::skyTop = skyTop;
    RenderSettings::skyHorizon = skyHorizon;
    RenderSettings::skyGround = skyGround;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStart = fogStart;
    RenderSettings::fogEnd = fogEnd;
}

// Fills only the component's own fields; RenderSettings does not change until Apply runs. Apart
// from fog, fields left out keep the RenderSettings values that were current when the component
// was constructed.
void RenderEnvironment::Deserialize(const json& fields, SceneLoadContext&) {
    ambient = ReadColor(fields, "ambient", ambient);
    skyTop = ReadColor(fields, "skyTop", skyTop);
    skyHorizon = ReadColor(fields, "skyHorizon", skyHorizon);
    skyGround = ReadColor(fields, "skyGround", skyGround);
    fog = ReadBool(fields, "fog", fog);
    fogColor = ReadColor(fields, "fogColor", fogColor);
    fogStart = ReadFloat(fields, "fogStart", fogStart);
    fogEnd = ReadFloat(fields, "fogEnd", fogEnd);
}

// Image effects

float ColorCurves::Evaluate(const std::vector<Vector2>& curve, float x) {
    // An empty curve counts as identity. Outside its first and last points a curve stays flat at
    // their y.
    if (curve.empty()) return x;
    if (x <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i) {
        if (x <= curve[i].x) {
            const Vector2 a = curve[i - 1], b = curve[i];
            // The test against a.x has already failed, so x lies past a and no further than b.
            // With (0, 0) and (0.5, 0.8), x = 0.25 gives t = 0.5 and a result of 0.4.
            float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 1.0f;
            return a.y + (b.y - a.y) * t;
        }
    }
    return curve.back().y;
}

void ColorCurves::Deserialize(const json& fields, SceneLoadContext&) {
    saturation = ReadFloat(fields, "saturation", saturation);
    // Each channel falls back on its own, so a file may change red and leave green and blue as
    // they were.
    red = ReadCurve(fields, "red", red);
    green = ReadCurve(fields, "green", green);
    blue = ReadCurve(fields, "blue", blue);
}

void VignetteAndChromaticAberration::Deserialize(const json& fields, SceneLoadContext&) {
    intensity = ReadFloat(fields, "intensity", intensity);
    smoothness = ReadFloat(fields, "smoothness", smoothness);
    chromaticAberration = ReadFloat(fields, "chromaticAberration", chromaticAberration);
}

void Bloom::Deserialize(const json& fields, SceneLoadContext&) {
    threshold = ReadFloat(fields, "threshold", threshold);
    intensity = ReadFloat(fields, "intensity", intensity);
    // The limits also apply to the current value when the field is missing: 0 becomes 1 and 9
    // becomes 4.
    blurIterations = std::clamp(ReadInt(fields, "blurIterations", blurIterations), 1, 4);
    blurSpread = ReadFloat(fields, "blurSpread", blurSpread);
}

// A new component needs a line here to be found by name. The strings are the lookup keys, so
// changing one breaks whatever uses the old name. SpriteBase and ImageEffect are abstract and
// cannot be created, so they are not listed.
void RegisterComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<MeshFilter>("MeshFilter");
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<Camera>("Camera");
    r.Register<Light>("Light");
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<Billboard>("Billboard");
    r.Register<ScreenOverlay>("ScreenOverlay");
    r.Register<RenderEnvironment>("RenderEnvironment");
    r.Register<ColorCurves>("ColorCurves");
    r.Register<VignetteAndChromaticAberration>("VignetteAndChromaticAberration");
    r.Register<Bloom>("Bloom");
}

}  // namespace engine::render
