#pragma once
// Game time, advanced by the engine once per frame.

namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;  // scaled frame time (in FixedUpdate: the fixed step)
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    static inline float time = 0.0f;  // scaled game time since the engine started
    static inline float unscaledTime = 0.0f;
    static inline float fixedTime = 0.0f;
    static inline float timeScale = 1.0f;
    static inline long frameCount = 0;
    static inline bool inFixedTimeStep = false;
    // Wall-clock seconds since start-up; the only value that does not follow the simulated clock.
    static float realtimeSinceStartup();

    static void Reset();
};

}  // namespace engine
