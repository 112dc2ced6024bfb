/*
 * A software renderer that draws a mesh into a small image with transparent surroundings.
 * RenderMesh rotates the vertices, fits their bounds into the picture with a parallel projection,
 * and fills triangles against a depth buffer at supersampled resolution, lighting each sample. A
 * final pass averages the samples into 8-bit pixels with straight alpha. Nothing is kept between
 * calls.
 */
#include "content/art/raster3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace art {

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

Color Sample(const engine::Image& t, Vector2 uv) {
    // Subtracting the floor wraps the texture, so -0.25 reads at 0.75. A tiny negative value can
    // round up to exactly 1, hence the clamp to the last texel. The texture needs at least one
    // texel.
    const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    const int x = std::clamp(static_cast<int>(u * static_cast<float>(t.width)), 0, t.width - 1);
    const int y = std::clamp(static_cast<int>(v * static_cast<float>(t.height)), 0, t.height - 1);
    const uint8_t* p = t.At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
}

}  // namespace

engine::Image RenderMesh(const engine::MeshData& mesh, const engine::Image* texture,
                         size_t texturedIndexCount, const IconView& view) {
    const int ss = std::max(1, view.supersample);
    const int w = view.width * ss, h = view.height * ss;
    engine::Image out(view.width, view.height);
    if (mesh.positions.empty()) return out;

    std::vector<Vector3> pos(mesh.positions.size()), nrm(mesh.positions.size());
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        pos[i] = view.rotation * mesh.positions[i];
        nrm[i] = i < mesh.normals.size() ? view.rotation * mesh.normals[i] : Vector3{0, 0, -1};
        lo = Vector3::Min(lo, pos[i]);
        hi = Vector3::Max(hi, pos[i]);
    }
    // The lower limit avoids dividing by zero when the mesh is flat along an axis.
    const float spanX = std::max(1e-6f, hi.x - lo.x), spanY = std::max(1e-6f, hi.y - lo.y);
    // The smaller ratio wins so that both sides fit. A 2 x 0.5 mesh in 256 x 128 with margin 12
    // gives min(232 / 2, 104 / 0.5) = 116 pixels per unit, before supersampling and zoom. A zoom
    // above 1 can push it past the margin.
    const float scale = std::min((static_cast<float>(view.width) - 2 * view.margin) / spanX,
                                 (static_cast<float>(view.height) - 2 * view.margin) / spanY) *
                        static_cast<float>(ss) * view.zoom;
    const float cx = view.centre.x * static_cast<float>(w), cy = view.centre.y * static_cast<float>(h);
    const float mx = (lo.x + hi.x) * 0.5f, my = (lo.y + hi.y) * 0.5f;
    std::vector<Vector3> screen(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        // Image rows grow downward, so y is flipped. z stays unscaled because it is only compared.
        screen[i] = {cx + (pos[i].x - mx) * scale, cy - (pos[i].y - my) * scale, pos[i].z};
    }

    std::vector<float> depth(static_cast<size_t>(w) * h, std::numeric_limits<float>::infinity());
    std::vector<Color> colour(static_cast<size_t>(w) * h, Color::clear());
    const Vector3 toLight = (-view.light).normalized();
    // With a parallel projection the direction to the viewer is (0, 0, -1) everywhere, so one
    // halfway vector serves the whole picture.
    const Vector3 halfway = (toLight + Vector3{0, 0, -1}).normalized();

    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        if (ia >= pos.size() || ib >= pos.size() || ic >= pos.size()) continue;
        // The camera looks along +z: a face is towards it when its outward normal has z < 0.
        if (Vector3::Cross(pos[ib] - pos[ia], pos[ic] - pos[ia]).z >= 0) continue;
        const Vector3 a = screen[ia], b = screen[ib], c = screen[ic];
        // Twice the signed screen area. Dividing by it makes the three weights sum to 1 and come
        // out positive inside for either sign.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-9f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // t is a position in the index list, not a triangle number, so it compares directly with
        // texturedIndexCount.
        const bool textured = texture != nullptr && t < texturedIndexCount && !mesh.uvs.empty();
        const auto colorOf = [&](uint32_t i) {
            return i < mesh.colors.size() ? mesh.colors[i] : Color::white();
        };
        const auto uvOf = [&](uint32_t i) { return i < mesh.uvs.size() ? mesh.uvs[i] : Vector2{}; };
        // Edge functions stepped along each row instead of recomputed per sample.
        const float inv = 1.0f / area;
        const float dwaX = -(c.y - b.y) * inv, dwbX = -(a.y - c.y) * inv;
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float px0 = static_cast<float>(x0) + 0.5f;
            // Each weight is computed afresh at the row start, so rounding from the stepping does
            // not build up across rows.
            float wa = ((b.x - px0) * (c.y - py) - (b.y - py) * (c.x - px0)) * inv;
            float wb = ((c.x - px0) * (a.y - py) - (c.y - py) * (a.x - px0)) * inv;
            for (int x = x0; x <= x1; ++x, wa += dwaX, wb += dwbX) {
                const float wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const float z = a.z * wa + b.z * wb + c.z * wc;
                float& d = depth[static_cast<size_t>(y) * w + x];
                // Smaller z is nearer. On equal depth the earlier triangle stays, which also
                // settles samples on a shared edge, where both triangles pass the inclusive test.
                if (z >= d) continue;
                d = z;
                // Blending unit normals shortens them, so the result is normalized again before
                // lighting.
                const Vector3 n = (nrm[ia] * wa + nrm[ib] * wb + nrm[ic] * wc).normalized();
                Color base = colorOf(ia) * wa + colorOf(ib) * wb + colorOf(ic) * wc;
                if (textured) base = base * Sample(*texture, uvOf(ia) * wa + uvOf(ib) * wb + uvOf(ic) * wc);
                const float diffuse = std::max(0.0f, Vector3::Dot(n, toLight));
                const float h1 = std::max(0.0f, Vector3::Dot(n, halfway));
                const float h3 = h1 * h1 * h1, h6 = h3 * h3, h12 = h6 * h6;
                const float spec = h12 * h12 * 0.35f;  // a tight highlight, power 24
                // Runs from ambient in shade to 1 in full light: ambient 0.4 with diffuse 0.5
                // gives 0.7. The highlight is added afterwards, so it whitens the colour.
                const float k = view.ambient + (1 - view.ambient) * diffuse;
                colour[static_cast<size_t>(y) * w + x] = {std::min(1.0f, base.r * k + spec),
                                                          std::min(1.0f, base.g * k + spec),
                                                          std::min(1.0f, base.b * k + spec), 1};
            }
        }
    }

    // Box filter down to the output size; alpha is the share of covered samples.
    const float inv = 1.0f / static_cast<float>(ss * ss);  // samples per pixel
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            float r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const Color& c = colour[static_cast<size_t>(y * ss + sy) * w + (x * ss + sx)];
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    cover += c.a;
                }
            }
            uint8_t* p = out.At(x, y);
            // Colour is divided by the covered samples, not by all of them, so edges do not
            // darken. With 2 x 2 samples and one pure red hit, red is 255 and alpha 64. The test
            // also avoids dividing by zero.
            if (cover > 0) {
                p[0] = static_cast<uint8_t>(r / cover * 255 + 0.5f);
                p[1] = static_cast<uint8_t>(g / cover * 255 + 0.5f);
                p[2] = static_cast<uint8_t>(b / cover * 255 + 0.5f);
            }
            p[3] = static_cast<uint8_t>(cover * inv * 255 + 0.5f);
        }
    }
    return out;
}

}  // namespace art
