/*
 * Measures wall-clock seconds on a steady clock and puts the simulated clock back to its starting
 * values; a reset leaves the wall clock's start point alone.
 */
#include "engine/core/time.h"

#include <chrono>

namespace engine {

namespace {
const auto kStart = std::chrono::steady_clock::now();
}

float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - kStart).count();
}

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    time = unscaledTime = fixedTime = 0.0f;
    timeScale = 1.0f;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace engine
