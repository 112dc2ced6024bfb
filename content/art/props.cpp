/*
 * Builds map props as vertex-coloured meshes by overlapping boxes, cylinders and tori, with
 * slightly different sizes so that details stand proud of the body behind them. BuildProp picks a
 * builder by exact name, then projects the UVs and names the mesh. Colour variants share one
 * builder and differ in the paint passed in.
 */
#include "content/art/props.h"

#include "content/art/mesh_builder.h"

namespace art {

namespace {

MeshData Crate() {
    MeshData m;
    const Color wood{0.62f, 0.45f, 0.25f, 1}, frame{0.45f, 0.31f, 0.16f, 1};
    AddBox(m, {0.96f, 0.96f, 0.96f}, wood, Place({0, 0.5f, 0}));
    // h puts the beam centres at 0.465, so their outer faces land on 0.465 + 0.035 = 0.5 and the
    // crate measures 1 m. The four sign pairs of a and b give four beams per axis, the twelve
    // edges.
    const float e = 0.07f, h = 0.5f - e * 0.5f;
    for (const float a : {-h, h}) {
        for (const float b : {-h, h}) {
            AddBox(m, {e, 1.0f, e}, frame, Place({a, 0.5f, b}));      // uprights
            AddBox(m, {1.0f, e, e}, frame, Place({0, 0.5f + a, b}));  // along X
            AddBox(m, {e, e, 1.0f}, frame, Place({a, 0.5f + b, 0}));  // along Z
        }
    }
    // a diagonal brace on each side face
    AddBox(m, {0.99f, 0.06f, 1.1f}, frame, Place({0, 0.5f, 0}, {45, 0, 0}, {1, 1, 1}));
    // One box runs right through the crate and shows on both Z faces, as the previous one does on
    // both X faces. It stands 0.495 out, between the panel at 0.48 and the frame at 0.5.
    AddBox(m, {1.1f, 0.06f, 0.99f}, frame, Place({0, 0.5f, 0}, {0, 0, 45}, {1, 1, 1}));
    return m;
}

MeshData Container(Color paint) {
    MeshData m;
    const Vector3 size{2.44f, 2.59f, 6.06f};
    const Color dark{paint.r * 0.7f, paint.g * 0.7f, paint.b * 0.7f, 1};
    AddBox(m, {size.x - 0.04f, size.y - 0.04f, size.z - 0.04f}, paint, Place({0, size.y * 0.5f, 0}));
    // corrugation ribs on both long sides
    for (int i = 0; i < 24; ++i) {
        // Dividing by 23, the gaps between 24 ribs, puts the first at z = -2.83 and the last at
        // 2.83.
        const float z = -size.z * 0.5f + 0.2f + static_cast<float>(i) * (size.z - 0.4f) / 23.0f;
        for (const float x : {-size.x * 0.5f, size.x * 0.5f})
            AddBox(m, {0.05f, size.y - 0.2f, 0.08f}, paint, Place({x, size.y * 0.5f, z}));
    }
    // frame rails and corner posts
    for (const float x : {-size.x * 0.5f + 0.05f, size.x * 0.5f - 0.05f}) {
        for (const float y : {0.06f, size.y - 0.06f})
            AddBox(m, {0.12f, 0.12f, size.z}, dark, Place({x, y, 0}));
        for (const float z : {-size.z * 0.5f + 0.05f, size.z * 0.5f - 0.05f})
            AddBox(m, {0.12f, size.y, 0.12f}, dark, Place({x, size.y * 0.5f, z}));
    }
    // door bars on the +Z end
    for (const float x : {-0.8f, -0.35f, 0.35f, 0.8f}) {
        AddCylinder(m, 0.025f, 0.025f, size.y - 0.3f, 8, {0.6f, 0.6f, 0.6f, 1},
                    Place({x, 0.15f, size.z * 0.5f + 0.02f}));
    }
    return m;
}

MeshData Barrel(Color paint) {
    MeshData m;
    const float r = 0.29f, h = 0.88f;
    const Color rim{paint.r * 0.75f, paint.g * 0.75f, paint.b * 0.75f, 1};
    AddCylinder(m, r, r, h, 24, paint);
    for (const float y : {0.29f, 0.59f}) AddTorus(m, r, 0.012f, 24, 6, rim, Place({0, y, 0}));
    for (const float y : {0.01f, h - 0.01f}) AddTorus(m, r - 0.005f, 0.014f, 24, 6, rim, Place({0, y, 0}));
    // AddCylinder starts at its own y = 0, so placing it at h rests it on the lid.
    AddCylinder(m, 0.03f, 0.03f, 0.012f, 10, rim, Place({0.15f, h, 0.05f}));  // bung
    return m;
}

MeshData Railing() {
    MeshData m;
    const Color paint{0.85f, 0.70f, 0.10f, 1}, post{0.35f, 0.35f, 0.37f, 1};
    for (const float x : {-1.0f, 0.0f, 1.0f}) {
        AddCylinder(m, 0.025f, 0.025f, 1.0f, 10, post, Place({x, 0, 0}));
        AddBox(m, {0.12f, 0.01f, 0.12f}, post, Place({x, 0.005f, 0}));  // foot plate
    }
    // Turning 90 degrees about Z lays the +Y cylinder along -X, so each rail starts at x = 1.025
    // and ends at 1.025 - 2.05 = -1.025, flush with the outer posts' sides.
    for (const float y : {0.5f, 1.0f})
        AddCylinder(m, 0.022f, 0.022f, 2.05f, 10, paint, Place({1.025f, y, 0}, {0, 0, 90}));
    return m;
}

MeshData StairsStep() {
    MeshData m;
    AddBox(m, {1.2f, 0.18f, 0.3f}, {0.55f, 0.55f, 0.57f, 1}, Place({0, 0.09f, 0}));
    // The strip rises to 0.185 and reaches z = 0.155, 0.005 past the step both ways, so no faces
    // coincide and flicker.
    AddBox(m, {1.2f, 0.02f, 0.04f}, {0.95f, 0.75f, 0.10f, 1}, Place({0, 0.175f, 0.135f}));  // nosing strip
    return m;
}

}  // namespace

const std::vector<std::string>& PropNames() {
    // Keep these strings in step with the comparisons in BuildProp: a name listed here but not
    // handled there yields an empty mesh.
    static const std::vector<std::string> names = {"Crate",           "Container", "Container_Blue",
                                                   "Container_Green", "Barrel",    "Barrel_Red",
                                                   "Barrel_Rust",     "Railing",   "StairsStep"};
    return names;
}

engine::MeshData BuildProp(std::string_view name) {
    MeshData m;
    if (name == "Crate") m = Crate();
    if (name == "Container") m = Container({0.72f, 0.25f, 0.14f, 1});
    if (name == "Container_Blue") m = Container({0.15f, 0.32f, 0.60f, 1});
    if (name == "Container_Green") m = Container({0.22f, 0.45f, 0.25f, 1});
    if (name == "Barrel") m = Barrel({0.16f, 0.34f, 0.62f, 1});
    if (name == "Barrel_Red") m = Barrel({0.78f, 0.12f, 0.10f, 1});
    if (name == "Barrel_Rust") m = Barrel({0.45f, 0.26f, 0.14f, 1});
    if (name == "Railing") m = Railing();
    if (name == "StairsStep") m = StairsStep();
    // Runs after the builder because it replaces the UVs of the finished mesh. An unknown name
    // passes through here too and still gets its name set.
    ProjectUvs(m, 1.0f);
    m.name = std::string(name);
    return m;
}

}  // namespace art
