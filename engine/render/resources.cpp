/*
 * Keeps the tables that map names to meshes, images, materials and render textures, and builds the
 * primitive shapes. The tables live in one shared state, and the built-in shapes are added to it
 * when a mesh or image is looked up. The flat shapes are assembled from AddFace, while the sphere
 * makes its own vertex grid; both wind their triangles the same way.
 */
#include "engine/render/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace engine::render {

namespace {

// std::less<> lets the Find methods search by string_view without building a string. Render
// textures are held weakly, so the table does not keep them alive.
struct LibraryState {
    std::map<std::string, MeshPtr, std::less<>> meshes;
    std::map<std::string, ImagePtr, std::less<>> images;
    std::map<std::string, MaterialPtr, std::less<>> materials;
    std::map<std::string, std::weak_ptr<RenderTexture>, std::less<>> targets;
};

// Built on first use, so registering from another file's static initialiser works. The tables have
// no lock.
LibraryState& State() {
    static LibraryState s;
    return s;
}

// Fills only missing names, so a mesh registered as "Cube" beforehand wins, and the primitives
// return after Clear as new objects.
void AddPrimitives(LibraryState& s) {
    if (!s.meshes.count("Cube")) s.meshes["Cube"] = std::make_shared<MeshData>(MakeCube());
    if (!s.meshes.count("Plane")) s.meshes["Plane"] = std::make_shared<MeshData>(MakePlane());
    if (!s.meshes.count("Quad")) s.meshes["Quad"] = std::make_shared<MeshData>(MakeQuad());
    if (!s.meshes.count("Sphere")) s.meshes["Sphere"] = std::make_shared<MeshData>(MakeSphere());
    if (!s.images.count("White")) s.images["White"] = std::make_shared<Image>(4, 4, Color::white());
}

// One rectangle seen from outside along -normal: `right` and `up` span it as the viewer sees it.
// UV (0, 0) is its top-left corner.
void AddFace(MeshData& m, Vector3 center, Vector3 normal, Vector3 up, float width, float height,
             Color color) {
    // `up` and `normal` must be perpendicular unit vectors, or the face comes out skewed or
    // scaled.
    Vector3 right = Vector3::Cross(up, -normal);
    // Taken before the corners are added, so indices count from this face: a cube's second face
    // starts at 4.
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& uv : corners) {
        // v grows downwards while `up` points upwards, hence the flipped sign: uv (0, 0) lands
        // half a width left and half a height up.
        m.positions.push_back(center + right * ((uv.x - 0.5f) * width) + up * ((0.5f - uv.y) * height));
        m.normals.push_back(normal);
        m.uvs.push_back(uv);
        m.colors.push_back(color);
    }
    // Top-left, top-right, bottom-right: clockwise as the viewer sees it.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

}  // namespace

void Library::RegisterMesh(const std::string& name, MeshPtr mesh) {
    State().meshes[name] = std::move(mesh);
}

MeshPtr Library::FindMesh(std::string_view name) {
    LibraryState& s = State();
    AddPrimitives(s);
    auto it = s.meshes.find(name);
    return it == s.meshes.end() ? nullptr : it->second;
}

void Library::RegisterImage(const std::string& name, ImagePtr image) {
    State().images[name] = std::move(image);
}

ImagePtr Library::FindImage(std::string_view name) {
    LibraryState& s = State();
    AddPrimitives(s);
    auto it = s.images.find(name);
    return it == s.images.end() ? nullptr : it->second;
}

void Library::RegisterMaterial(const std::string& name, MaterialPtr material) {
    State().materials[name] = std::move(material);
}

MaterialPtr Library::FindMaterial(std::string_view name) {
    auto it = State().materials.find(name);
    return it == State().materials.end() ? nullptr : it->second;
}

// The render texture table is kept, so Named still finds textures that someone holds instead of
// making a second one under the same name.
void Library::Clear() {
    LibraryState& s = State();
    s.meshes.clear();
    s.images.clear();
    s.materials.clear();
}

RenderTexture::RenderTexture(int width, int height, std::string name)
    : width_(std::max(1, width)), height_(std::max(1, height)), name_(std::move(name)) {}

RenderTexture::~RenderTexture() = default;

void RenderTexture::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping, so sizeVersion_ moves only on a real change: 0 to 1 is none.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    ++sizeVersion_;
}

// A live texture is returned as it is, ignoring the width and height passed in. An expired entry
// is replaced.
std::shared_ptr<RenderTexture> RenderTexture::Named(const std::string& name, int width, int height) {
    auto& targets = State().targets;
    if (auto it = targets.find(name); it != targets.end())
        if (auto live = it->second.lock()) return live;
    auto rt = std::make_shared<RenderTexture>(width, height, name);
    targets[name] = rt;
    return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::FindNamed(std::string_view name) {
    auto& targets = State().targets;
    auto it = targets.find(name);
    // The entry outlives its texture, in which case lock() gives null, the same as for an unknown
    // name.
    return it == targets.end() ? nullptr : it->second.lock();
}

// Each face has its own four vertices, 24 in all, because the faces meeting at a corner need
// different normals and UVs.
MeshData MakeCube(Vector3 size, Color color) {
    MeshData m;
    m.name = "Cube";
    const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
    AddFace(m, {0, 0, hz}, Vector3::forward(), Vector3::up(), size.x, size.y, color);
    AddFace(m, {0, 0, -hz}, Vector3::back(), Vector3::up(), size.x, size.y, color);
    // Seen from the side, the cube's width runs along z.
    AddFace(m, {hx, 0, 0}, Vector3::right(), Vector3::up(), size.z, size.y, color);
    AddFace(m, {-hx, 0, 0}, Vector3::left(), Vector3::up(), size.z, size.y, color);
    // Vector3::up is parallel to this normal and would make the face's `right` zero, so another
    // direction serves as up.
    AddFace(m, {0, hy, 0}, Vector3::up(), Vector3::forward(), size.x, size.z, color);
    AddFace(m, {0, -hy, 0}, Vector3::down(), Vector3::back(), size.x, size.z, color);
    return m;
}

MeshData MakePlane(float size, Color color) {
    MeshData m;
    m.name = "Plane";
    AddFace(m, {0, 0, 0}, Vector3::up(), Vector3::forward(), size, size, color);
    return m;
}

MeshData MakeQuad(float size, Color color) {
    MeshData m;
    m.name = "Quad";
    AddFace(m, {0, 0, 0}, Vector3::back(), Vector3::up(), size, size, color);
    return m;
}

MeshData MakeSphere(float diameter, int segments, Color color) {
    MeshData m;
    m.name = "Sphere";
    // At least 4 segments, so there are at least 2 rings and some vertices off the poles.
    segments = std::max(4, segments);
    const int rings = segments / 2;
    const float r = diameter * 0.5f;
    for (int y = 0; y <= rings; ++y) {
        float v = static_cast<float>(y) / rings;
        float theta = v * Mathf::PI;
        // One column more than there are segments: the last repeats the first position with u = 1,
        // so the texture does not run backwards across the seam.
        for (int x = 0; x <= segments; ++x) {
            float u = static_cast<float>(x) / segments;
            float phi = u * 2.0f * Mathf::PI;
            // Unit length, so it serves as the normal and, scaled by r, as the position. Row 0 is
            // the top pole.
            Vector3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
            m.positions.push_back(n * r);
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
            m.colors.push_back(color);
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int y = 0; y < rings; ++y)
        for (int x = 0; x < segments; ++x) {
            // With 4 segments a row is 5 vertices, so y = 1, x = 2 gives a = 7, b = 8, c = 12, d =
            // 13.
            uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
            for (auto tri : {std::array<uint32_t, 3>{a, b, d}, std::array<uint32_t, 3>{a, d, c}}) {
                Vector3 pa = m.positions[tri[0]], pb = m.positions[tri[1]], pc = m.positions[tri[2]];
                Vector3 n = Vector3::Cross(pb - pa, pc - pa);
                if (n.sqrMagnitude() < 1e-12f) continue;  // the poles' empty triangles
                // The sphere is centred on the origin, so the sum of the corners points outwards.
                // Swapping two corners when the cross product points inwards gives the same
                // winding as AddFace.
                if (Vector3::Dot(n, pa + pb + pc) < 0) std::swap(tri[1], tri[2]);
                m.indices.insert(m.indices.end(), tri.begin(), tri.end());
            }
        }
    return m;
}

}  // namespace engine::render
