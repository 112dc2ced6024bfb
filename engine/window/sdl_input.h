#pragma once
// The SDL side of the input: turns SDL events into input events and carries out the input's
// platform hooks (relative mouse mode, text input with the input method), for the window or for a
// program that drives SDL itself.
union SDL_Event;

namespace engine {

class Window;

// Window size in SDL's coordinates and the drawable size in pixels (they differ on high-DPI screens).
struct SdlViewport {
    int windowWidth = 0, windowHeight = 0;
    int pixelWidth = 0, pixelHeight = 0;
};

// Pushes the input events that `e` stands for. Returns whether it was an input event.
bool FeedSdlEvent(const SDL_Event& e, const SdlViewport& viewport);

// Starts SDL's game-controller support and opens the controllers already connected (more are
// opened as their events arrive). False when SDL cannot.
bool OpenGameControllers();

// For a program that drives SDL itself: sets the platform hooks to plain SDL calls, opens the game
// controllers and turns SDL's default text input off until an input field asks for it. (The game's
// window connects itself instead, see ConnectInput.)
void InstallSdlBackend();

// Feeds the window's events to the input, carries cursor lock (through engine::Screen) and text
// input out through the window, turns text input off until an input field asks for it and starts
// game-controller support.
void ConnectInput(Window& window);

// One short rumble of every open game controller (the desktop's stand-in for the phone's vibration).
void RumbleGamepads(float strength = 0.6f, int milliseconds = 150);

// Tells SDL where the caret is (pixels with y up in the last viewport seen), for the input method.
void SetTextInputRect(float x, float y, float w, float h);

}  // namespace engine
