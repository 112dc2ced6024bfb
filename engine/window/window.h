#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (or the nearest the driver
// gives: a newer desktop context, or OpenGL ES 3), the event pump, frame pacing, full screen,
// resolution changes, relative mouse mode and text input.
//
// Game code uses engine/window/screen.h. Nothing touches SDL video or GL until Open succeeds, so a
// headless run never needs a display.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "skirmish";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // desktop full screen
    bool vsync = false;
    int targetFrameRate = 60;  // frame pacing by sleeping; 0 or less: none
    bool resizable = true;
    bool hidden = false;
    bool preferGLES = false;  // ask for OpenGL ES 3.0 first (what a phone build gets)
};

class Window {
  public:
    // Opens the window and its GL context and makes it the current window. Returns null and fills
    // `error` when SDL video or a usable GL context is not available. One window at a time.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    // The open window, or null.
    static Window* Current();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Events. Every SDL event goes to every listener, in the order they were added.
    using EventListener = std::function<void(const SDL_Event&)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);
    // Hands the pending events to the listeners; returns false once a quit was requested (window
    // closed, SDL_QUIT). A quit also asks the engine to stop. Alt+Enter toggles full screen.
    bool PumpEvents();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit();

    // Shows the frame, then sleeps until the next frame is due at the target rate.
    void Present();
    void SwapBuffers();
    void PaceFrame();
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps);
    void SetVSync(bool on);

    // Window size in screen coordinates, and the size of its drawable in pixels.
    int width() const;
    int height() const;
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    // The resolution the game draws at: the drawable size, unless a fixed resolution was set with
    // SetResolution(..., fullscreen = true), which is then upscaled to the drawable.
    int renderWidth() const { return fixedW_ > 0 ? fixedW_ : drawableW_; }
    int renderHeight() const { return fixedH_ > 0 ? fixedH_ : drawableH_; }

    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    // Full screen: desktop full screen, drawing at w x h. Windowed: the window becomes w x h.
    void SetResolution(int w, int h, bool fullscreen);

    void SetRelativeMouseMode(bool on);
    bool relativeMouseMode() const;
    void StartTextInput();
    void StopTextInput();
    bool textInputActive() const;

    // The GL context.
    bool isGLES() const { return gles_; }
    int glVersion() const { return glVersion_; }  // 33 for 3.3, 45 for 4.5, 30 for ES 3.0
    const std::string& glDescription() const { return glDescription_; }
    SDL_Window* sdlWindow() const { return window_; }
    // Differs for every window opened in the process (a closed window's serial is never reused).
    uint64_t serial() const { return serial_; }

  private:
    Window() = default;
    void RefreshSize();
    void InstallScreenBackend();

    uint64_t serial_ = 0;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool gles_ = false;
    int glVersion_ = 0;
    std::string glDescription_;
    int drawableW_ = 0, drawableH_ = 0;
    int fixedW_ = 0, fixedH_ = 0;
    bool fullscreen_ = false;
    bool quitRequested_ = false;
    int targetFrameRate_ = 60;
    std::chrono::steady_clock::time_point nextFrame_{};
    struct Listener {
        int id;
        EventListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace engine
