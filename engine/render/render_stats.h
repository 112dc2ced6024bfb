#pragma once

namespace engine::render {

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;  // every glDraw* of the frame
    int instances = 0;  // mesh instances drawn (over all cameras)
    int culled = 0;     // mesh instances skipped by the view frustum
    int sprites = 0;
    long triangles = 0;  // mesh triangles sent (over all cameras)
};

}  // namespace engine::render
