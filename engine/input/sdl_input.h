#pragma once
// The SDL side of the input: turns SDL events into input events and carries out the platform hooks
// (relative mouse mode, text input with the input method). The only file of the input that sees SDL.
union SDL_Event;

namespace engine::input {

// Window size in SDL's coordinates and the drawable size in pixels (they differ on high-DPI screens).
struct SdlViewport {
    int windowWidth = 0, windowHeight = 0;
    int pixelWidth = 0, pixelHeight = 0;
};

// Pushes the input events that `e` stands for. Returns whether it was an input event.
bool FeedSdlEvent(const SDL_Event& e, const SdlViewport& viewport);

// Sets the platform hooks, opens the game controllers already connected and turns SDL's default text
// input off until an input field asks for it. Call after SDL_Init with video and game controllers.
void InstallSdlBackend();

}  // namespace engine::input
