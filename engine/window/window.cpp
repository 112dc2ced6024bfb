/*
 * Opens an SDL window with a usable OpenGL context, then runs its events, frame pacing, size and
 * mode changes. Open tries several context requests in turn and, on success, makes the window the
 * current one and installs it as the Screen backend; the destructor undoes both. Requests from
 * game code reach the window through that backend, and RefreshSize reports the resulting drawn
 * size back to Screen. A frame loop is expected to call PumpEvents for input and Present to show
 * and pace the frame.
 */
#include "engine/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/window/screen.h"

namespace engine {

namespace {

// Does not own the window: Open sets it, the destructor clears it, and a non-null value makes Open
// refuse a second window.
Window* g_current = nullptr;
// Raised before it is used, so the first window gets 1 and 0 means a window that never finished
// opening.
uint64_t g_serial = 0;

struct ContextRequest {
    int profile;  // SDL_GL_CONTEXT_PROFILE_*, 0 for the driver's default
    int major;
    int minor;
    const char* label;
};

// Tried in order: the core profile the shaders are written for, whatever desktop context the
// driver gives by default (accepted from 3.3 on), then OpenGL ES 3.0.
const ContextRequest kRequests[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
    {0, 0, 0, "default OpenGL"},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
};

// Has to run before SDL_CreateWindow, because the window's pixel format is chosen from these
// attributes. The reset clears what the previous attempt asked for; with profile 0 no version is
// requested at all.
void SetAttributes(const ContextRequest& r) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (r.profile != 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, r.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, r.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, r.minor);
    }
}

const char* const kNoDisplay =
    "no display to open a window on (DISPLAY or WAYLAND_DISPLAY is not set); run with --headless";

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A window needs an X or Wayland display, unless SDL is told which video driver to use.
bool HasDisplay() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

// SDL falls back to drivers that draw nowhere; only a run that asked for one gets it.
bool OnScreenDriver(const char* driver) {
    if (!driver) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    // Drivers without a visible window are accepted only if SDL_VIDEODRIVER is exactly that
    // driver's name.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
}

}  // namespace

// Each failure returns null with `error` filled. A half-built window is released by its
// destructor, which leaves Screen alone because the window has not become current yet.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (g_current) {
        error = "a window is already open";
        return nullptr;
    }
    if (!HasDisplay()) {
        error = kNoDisplay;
        return nullptr;
    }
    // Let the desktop's screen saver be: SDL would otherwise hold it off over D-Bus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    if (!OnScreenDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = kNoDisplay;
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = std::max(1, options.width), height = std::max(1, options.height);

    std::vector<ContextRequest> requests(std::begin(kRequests), std::end(kRequests));
    // Moves the last entry to the front, giving ES, core, default. This relies on the ES request
    // staying last in kRequests.
    if (options.preferGLES) std::rotate(requests.begin(), requests.end() - 1, requests.end());
    std::string attempts;
    // Every attempt creates a new window, since a window keeps the pixel format it was created
    // with.
    for (const ContextRequest& r : requests) {
        SetAttributes(r);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
        if (!w->window_) {
            attempts += std::string(r.label) + ": " + SDL_GetError() + "; ";
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            // The epoxy queries below read the context that is current, so it has to be made
            // current first.
            SDL_GL_MakeCurrent(w->window_, w->context_);
            bool desktop = epoxy_is_desktop_gl();
            int version = epoxy_gl_version();
            // epoxy reports versions as major * 10 + minor, so 33 is 3.3. The check matters most
            // for the default request, where the driver may return something as old as 2.1.
            if ((desktop && version >= 33) || (!desktop && version >= 30)) {
                w->gles_ = !desktop;
                w->glVersion_ = version;
                break;
            }
            attempts += std::string(r.label) + ": version " + std::to_string(version) + " too old; ";
            SDL_GL_DeleteContext(w->context_);
            w->context_ = nullptr;
        } else {
            attempts += std::string(r.label) + ": " + SDL_GetError() + "; ";
        }
        // Reached both when no context could be made and when it was too old, so the next attempt
        // starts with neither.
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (!w->context_) {
        error = "no usable OpenGL context (" + attempts + ")";
        return nullptr;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->glDescription_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
    // Desktop GL's version text is bare ("4.5 (Core Profile) Mesa ..."); ES says "OpenGL ES" itself.
    const char* api = w->glDescription_.rfind("OpenGL", 0) == 0 ? "" : "OpenGL ";
    LogInfo("window " + std::to_string(width) + "x" + std::to_string(height) + ", " + api +
            w->glDescription_);

    w->serial_ = ++g_serial;
    w->fullscreen_ = options.fullscreen;
    w->SetVSync(options.vsync);
    w->targetFrameRate_ = options.targetFrameRate;
    // Must come before RefreshSize, which reports the size to Screen only for the current window.
    g_current = w.get();
    w->RefreshSize();
    w->InstallScreenBackend();
    Screen::SetTargetFrameRate(options.targetFrameRate);
    return w;
}

Window* Window::Current() {
    return g_current;
}

// The backend's functions hold a pointer to this window, so they are removed from Screen before
// anything is destroyed. The context goes before the window it was made for.
Window::~Window() {
    if (g_current == this) {
        g_current = nullptr;
        Screen::ClearBackend();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL video stays up for the next window: quitting it unloads the GL driver, which then can
    // neither be reopened cheaply nor account for what it still holds at exit.
}

void Window::InstallScreenBackend() {
    Screen::Backend b;
    b.setResolution = [this](int w, int h, bool fullscreen) {
        if (fullscreen) {
            // The user picked the window mode; a game request only changes the drawn resolution.
            bool follow = w == drawableW_ && h == drawableH_;
            // 0 means "follow the drawable". A request equal to the drawable size is stored as 0,
            // so later window resizes still change the drawn size. With a 1920x1080 drawable,
            // asking for 1280x720 fixes that size, and asking for 1920x1080 lifts it again.
            fixedW_ = follow ? 0 : w;
            fixedH_ = follow ? 0 : h;
            RefreshSize();
        } else {
            SetResolution(w, h, false);
        }
    };
    // Sets the field directly: Window::SetTargetFrameRate would call Screen again, which would
    // lead back here.
    b.setTargetFrameRate = [this](int fps) { targetFrameRate_ = fps; };
    b.setCursorLocked = [this](bool locked) { SetRelativeMouseMode(locked); };
    Screen::SetBackend(std::move(b));
}

// Sizes are kept at 1 or more, so code dividing by them is not handed a zero. Screen gets the
// render size, which differs from the drawable while a fixed resolution is set.
void Window::RefreshSize() {
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    drawableW_ = std::max(1, drawableW_);
    drawableH_ = std::max(1, drawableH_);
    if (g_current == this) Screen::NotifySize(renderWidth(), renderHeight(), fullscreen_);
}

int Window::AddEventListener(EventListener listener) {
    int id = nextListenerId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Window::RequestQuit() {
    quitRequested_ = true;
    Engine::Get().Quit();
}

// Empties the whole queue even after a quit, and the quit flag is not reset, so later calls return
// false too. The window reacts to each event before the listeners do, so they already see the new
// size or mode.
bool Window::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) RequestQuit();
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            RefreshSize();
        }
        // Repeats are skipped so that holding the keys does not keep switching the mode. The key
        // event still goes on to the listeners.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_RETURN &&
            (e.key.keysym.mod & KMOD_ALT)) {
            SetFullscreen(!fullscreen_);
        }
        // A listener may add or remove listeners; work on a copy.
        std::vector<Listener> snapshot = listeners_;
        // Because of the copy, a listener removed during this event still receives it, and one
        // added during it starts with the next event.
        for (auto& l : snapshot) l.fn(e);
    }
    return !quitRequested_;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

void Window::Present() {
    SwapBuffers();
    PaceFrame();
}

void Window::PaceFrame() {
    using clock = std::chrono::steady_clock;
    if (targetFrameRate_ <= 0) return;
    auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate_));
    auto now = clock::now();
    // Far behind (a stall, a first frame): start counting again from now instead of rushing.
    if (nextFrame_.time_since_epoch().count() == 0 || now > nextFrame_ + period) nextFrame_ = now;
    // The deadline advances by one period rather than being set from now, so time spent on the
    // frame shortens the sleep. At 60 frames per second the period is about 16.7 ms: arriving 5 ms
    // after the last deadline sleeps about 11.7 ms.
    nextFrame_ += period;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

void Window::SetTargetFrameRate(int fps) {
    targetFrameRate_ = fps;
    Screen::SetTargetFrameRate(fps);
}

void Window::SetVSync(bool on) {
    // Warns only when switching on fails; the setting applies to the GL context that is current.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on) LogWarning("vsync not available");
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

// If SDL refuses, mode and resolution stay as they were. Leaving full screen also drops a fixed
// resolution, so the picture follows the window again.
void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning(std::string("cannot switch full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on) fixedW_ = fixedH_ = 0;
    RefreshSize();
}

// Unlike the backend's full-screen request, this one does change the window mode. Full screen is
// left before the resize, so that the new size applies to the normal window.
void Window::SetResolution(int w, int h, bool fullscreen) {
    if (w < 1 || h < 1) return;
    if (fullscreen) {
        if (!fullscreen_) SetFullscreen(true);
        fixedW_ = w;
        fixedH_ = h;
    } else {
        if (fullscreen_) SetFullscreen(false);
        fixedW_ = fixedH_ = 0;
        SDL_SetWindowSize(window_, w, h);
    }
    RefreshSize();
}

void Window::SetRelativeMouseMode(bool on) {
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && on)
        LogWarning(std::string("relative mouse mode not available: ") + SDL_GetError());
}

bool Window::relativeMouseMode() const {
    return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

// SDL keeps one text input state for the whole process, not one per window.
void Window::StartTextInput() {
    SDL_StartTextInput();
}
void Window::StopTextInput() {
    SDL_StopTextInput();
}
bool Window::textInputActive() const {
    return SDL_IsTextInputActive() == SDL_TRUE;
}

}  // namespace engine
