/*
 * Keeps the screen size, mode, frame rate and cursor lock in one shared state and passes requests
 * on to a backend when one is set. Frame rate and cursor lock are stored first and then forwarded,
 * whereas a size request handed to the backend changes nothing here until NotifySize is called.
 */
#include "engine/window/screen.h"

namespace engine {

namespace {
struct ScreenState {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int targetFrameRate = 60;
    bool cursorLocked = false;
    Screen::Backend backend;
    bool hasBackend = false;
};
ScreenState& State() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
bool Screen::fullScreen() {
    return State().fullscreen;
}

void Screen::SetResolution(int w, int h, bool fullscreen, int /*refreshRate*/) {
    if (w < 1 || h < 1) return;
    ScreenState& s = State();
    // Each backend function may be left empty; without setResolution the request is stored
    // directly, as if there were no backend.
    if (s.hasBackend && s.backend.setResolution) {
        s.backend.setResolution(w, h, fullscreen);
        return;
    }
    s.width = w;
    s.height = h;
    // As with a window: only a windowed request changes the mode the user chose.
    if (!fullscreen) s.fullscreen = false;
}

int Screen::targetFrameRate() {
    return State().targetFrameRate;
}

void Screen::SetTargetFrameRate(int fps) {
    ScreenState& s = State();
    s.targetFrameRate = fps;
    if (s.hasBackend && s.backend.setTargetFrameRate) s.backend.setTargetFrameRate(fps);
}

bool Screen::cursorLocked() {
    return State().cursorLocked;
}

void Screen::SetCursorLocked(bool locked) {
    ScreenState& s = State();
    s.cursorLocked = locked;
    if (s.hasBackend && s.backend.setCursorLocked) s.backend.setCursorLocked(locked);
}

// Values stored earlier are not forwarded to the new backend; only later setter calls reach it.
void Screen::SetBackend(Backend backend) {
    State().backend = std::move(backend);
    State().hasBackend = true;
}

void Screen::ClearBackend() {
    State().backend = {};
    State().hasBackend = false;
}

void Screen::NotifySize(int w, int h, bool fullscreen) {
    State().width = w;
    State().height = h;
    State().fullscreen = fullscreen;
}

// Has no effect while a backend is set, so it cannot overwrite the size the backend reported.
void Screen::SetHeadlessSize(int w, int h, bool fullscreen) {
    if (State().hasBackend || w < 1 || h < 1) return;
    State().width = w;
    State().height = h;
    State().fullscreen = fullscreen;
}

}  // namespace engine
