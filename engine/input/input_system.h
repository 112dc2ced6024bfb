#pragma once
// The frame hook that applies the queued input at the start of every frame, and the order of the
// input-related systems within BeginFrame (lower runs first).
#include "engine/core/engine.h"

namespace engine::input {

inline constexpr int kScriptPriority = -300;       // input scripts push their due events
inline constexpr int kInputPriority = -200;        // the queue is applied
inline constexpr int kEventSystemPriority = -100;  // the interface routes pointers and keys
inline constexpr int kControlsPriority = -50;      // touch controls publish their axes and buttons

class InputSystem final : public System {
  public:
    // A new engine starts with a clean input state.
    InputSystem();
    void BeginFrame() override;
};

// Adds the InputSystem to the engine unless it is there already.
void InstallCore();

}  // namespace engine::input
