#pragma once
// Shared between the renderer's source files.
#include "engine/render/gl_util.h"
#include "engine/render/render_system.h"

namespace engine::render {

struct RenderSystem::Programs {
    gl::Program mesh, sprite, sky, blit, effects, bright, blur, ui;
};

}  // namespace engine::render
