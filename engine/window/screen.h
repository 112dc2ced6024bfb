#pragma once
// The screen as game code sees it: the resolution the game draws at, full-screen state, the target
// frame rate and the cursor lock. Plain state that works with no window at all; an open Window
// installs itself as the backend and carries the requests out.
#include <functional>

namespace engine {

class Screen {
  public:
    // Size of the picture the game draws, in pixels (the interface lays itself out on it).
    static int width();
    static int height();
    static bool fullScreen();
    // A request from the game. With a window open: fullscreen requests keep the window mode the
    // user chose and draw at width x height, upscaled to the window; windowed requests resize the
    // window. Without a window the size is recorded and the mode follows the same rule, so a
    // headless run reports what a windowed one would. Sizes below 1 are ignored.
    static void SetResolution(int width, int height, bool fullscreen, int refreshRate = 60);

    // 0 or less: no pacing.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Locks the cursor into the window and hides it (relative mouse mode).
    static bool cursorLocked();
    static void SetCursorLocked(bool locked);

    // What an open window does with the requests above.
    struct Backend {
        std::function<void(int w, int h, bool fullscreen)> setResolution;
        std::function<void(int fps)> setTargetFrameRate;
        std::function<void(bool locked)> setCursorLocked;
    };
    static void SetBackend(Backend backend);
    static void ClearBackend();
    // Called by the backend when the drawn size changes (window resized, resolution applied).
    static void NotifySize(int width, int height, bool fullscreen);
    // The size and window mode reported while no window is open (the app sets them from
    // --width/--height/--fullscreen).
    static void SetHeadlessSize(int width, int height, bool fullscreen = false);
};

}  // namespace engine
