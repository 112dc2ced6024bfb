#pragma once
// A small software renderer for baking models into pictures (item icons, kill-feed silhouettes,
// portraits): orthographic, depth-buffered, lit by one directional light, supersampled.
#include <cstddef>

#include "engine/core/image.h"
#include "engine/core/math.h"
#include "engine/core/meshdata.h"

namespace art {

struct IconView {
    int width = 256;
    int height = 128;
    float margin = 8;                            // pixels kept free on every side
    engine::Quaternion rotation;                 // model to view (view: x right, y up, looking along +z)
    engine::Vector3 light{0.45f, -0.65f, 0.6f};  // direction the light travels, view space
    float ambient = 0.45f;
    int supersample = 3;
    // Zoom about the fitted framing (1 = the whole model fits).
    float zoom = 1.0f;
    // Where the model's bounds centre lands, as a fraction of the image (0.5, 0.5 is the middle).
    engine::Vector2 centre{0.5f, 0.5f};
};

// Renders `mesh`; indices [0, texturedIndexCount) sample `texture` (if given) times the vertex
// colour, the rest use the vertex colour alone. Background transparent.
engine::Image RenderMesh(const engine::MeshData& mesh, const engine::Image* texture,
                         size_t texturedIndexCount, const IconView& view);

}  // namespace art
