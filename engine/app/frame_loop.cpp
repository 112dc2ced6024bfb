#include "engine/app/frame_loop.h"

#include "engine/core/engine.h"

namespace engine::app {

long RunFrames(float dt, long frameLimit, FrameView* view) {
    Engine& engine = Engine::Get();
    long frame = 0;
    for (; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (engine.quitRequested()) break;
        if (view && (!view->BeforeFrame() || engine.quitRequested())) break;
        engine.Frame(dt);
        if (view) view->AfterFrame();
    }
    return frame;
}

}  // namespace engine::app
